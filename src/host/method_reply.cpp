/*
 * Turns a method reply into one line of text for diagnostics. An error with code "E" and no
 * message starts "error E message null details".
 */
#include "host/method_reply.h"

namespace tessaly {

std::string toDebugString(const MethodReply& reply)
{
    if (const auto* success = std::get_if<MethodSuccess>(&reply)) return "success " + toDebugString(success->value);
    if (const auto* error = std::get_if<MethodError>(&reply)) {
        return "error " + error->code + " message " + (error->message ? "\"" + *error->message + "\"" : "null") +
               " details " + toDebugString(error->details);
    }
    return "not-implemented";
}

}  // namespace tessaly

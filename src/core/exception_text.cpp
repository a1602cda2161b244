/*
 * Rethrows the stored failure to learn its type, after ruling out null, which
 * std::rethrow_exception does not accept.
 */
#include "core/exception_text.h"

namespace tessaly {

std::string exceptionText(const std::exception_ptr& error)
{
    if (!error) return "null";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace tessaly

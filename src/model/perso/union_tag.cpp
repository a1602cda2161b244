/*
 * Builds the error for an unmatched "T" and returns it; throwing is left to the caller.
 */
#include "model/perso/union_tag.h"

#include <string>

#include "core/json_write.h"

namespace tessaly {

JsonReadError invalidUnionType(const boost::json::object& object, std::string_view className)
{
    const boost::json::value* tag = object.if_contains("T");
    std::string shown = "null";
    // A string is taken as it is, since serializing it would add a second pair of quotes inside
    // the message's own.
    if (tag != nullptr && tag->is_string()) {
        shown = std::string(tag->get_string());
    } else if (tag != nullptr && !tag->is_null()) {
        shown = json::serialize(*tag);
    }
    return JsonReadError("Invalid union type \"" + shown + "\"!", "T", std::string(className));
}

}  // namespace tessaly

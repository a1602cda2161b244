/*
 * Picks the two endpoint addresses out of a parsed discovery document, leaving its other members
 * unread.
 */
#include "platform/sso/open_id_configuration.h"

#include "core/json_read.h"

namespace tessaly {

OpenIdConfiguration OpenIdConfiguration::fromJson(const boost::json::object& object)
{
    // Filled by position: the order must match the struct's fields, and as both are strings a swap
    // would still compile.
    return {
        json::read<json::Text>(object, "authorization_endpoint"),
        json::read<json::Text>(object, "token_endpoint"),
    };
}

}  // namespace tessaly

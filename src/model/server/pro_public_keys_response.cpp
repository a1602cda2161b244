/*
 * Reads the two key match flags of a reply; a missing one counts as no match.
 */
#include "model/server/pro_public_keys_response.h"

#include "core/json_read.h"

namespace tessaly {

ProPublicKeysResponse ProPublicKeysResponse::fromMap(const boost::json::object& object)
{
    return {json::readOr<json::Boolean>(object, "matchesSharingPublicKey", false),
            json::readOr<json::Boolean>(object, "matchesSigningPublicKey", false)};
}

}  // namespace tessaly

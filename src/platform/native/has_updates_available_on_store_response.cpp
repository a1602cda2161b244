/*
 * Decodes the store's update answer into either a success or an error alternative. A null map and
 * an empty map differ: the first is a success without updates, the second an error with both
 * default texts, because "status" is missing.
 */
#include "platform/native/has_updates_available_on_store_response.h"

#include "platform/native/reply_map.h"

namespace tessaly {

HasUpdatesAvailableOnStoreResponse HasUpdatesAvailableOnStoreResponse::fromMap(const ChannelMap* map)
{
    if (!map) return HasUpdateAvailableOnStoreSuccessResponse{false};
    const ReplyMap reply(*map, "HasUpdatesAvailableOnStoreResponse");
    const ChannelValue* status = map->find("status");
    // The comparison is exact, so "success" in lower case also takes the error branch.
    if (status && *status == ChannelValue("SUCCESS"))
        return HasUpdateAvailableOnStoreSuccessResponse{reply.optionalBool("hasUpdatesAvailable").value_or(false)};
    return HasUpdateAvailableOnStoreErrorResponse{
        reply.optionalText("errorMessage").value_or("error message not provided"),
        reply.optionalText("errorCode").value_or("error code not provided")};
}

}  // namespace tessaly

/*
 * Decodes the reply to a protected write and prints it. Success has to be stated: a null map, a
 * missing "status" or any value other than "ok" gives error.
 */
#include "platform/native/biometry_upsert_result.h"

#include "platform/native/reply_map.h"

namespace tessaly {

std::string toString(BiometryUpsertStatus status)
{
    return status == BiometryUpsertStatus::ok ? "BiometryUpsertStatus.ok" : "BiometryUpsertStatus.error";
}

BiometryUpsertResult BiometryUpsertResult::fromMap(const ChannelMap* map)
{
    if (!map) return {};
    const ReplyMap reply(*map, "BiometryUpsertResult");
    // Looked up in the map itself and compared as a whole value, so find's null for a missing key
    // must be tested before dereferencing.
    const ChannelValue* status = map->find("status");
    return {status && *status == ChannelValue("ok") ? BiometryUpsertStatus::ok : BiometryUpsertStatus::error,
            reply.optionalText("error")};
}

std::string BiometryUpsertResult::toString() const
{
    return "{status: " + tessaly::toString(status) + ", error: " + error.value_or("null") + " }";
}

}  // namespace tessaly

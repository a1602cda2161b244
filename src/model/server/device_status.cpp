/*
 * Reads the sync state of each device and reduces it to a status that tells whether the device
 * lags behind. Lagging is relative to the other devices, so fromResponses takes the whole list:
 * one pass finds the highest event index, a second builds the statuses in the order of the
 * responses.
 */
#include "model/server/device_status.h"

#include <algorithm>

#include "core/json_read.h"

namespace tessaly {

DeviceSyncStatusResponse DeviceSyncStatusResponse::fromMap(const boost::json::object& object)
{
    return {
        json::read<json::Integer>(object, "deviceIndex"),
        json::read<json::Text>(object, "appVersion"),
        json::read<json::Integer>(object, "lastEventIndex"),
        json::read<json::ListOf<json::Integer>>(object, "missingEventIndices"),
        json::read<json::Date>(object, "createdAt"),
        json::read<json::Date>(object, "activeAt"),
    };
}

std::vector<DeviceStatus> DeviceStatus::fromResponses(
    const std::vector<DeviceSyncStatusResponse>& responses)
{
    std::int64_t highest = 0;
    for (const DeviceSyncStatusResponse& response : responses) {
        highest = std::max(highest, response.lastEventIndex);
    }
    std::vector<DeviceStatus> statuses;
    statuses.reserve(responses.size());
    for (const DeviceSyncStatusResponse& response : responses) {
        // With last indices 7 and 5, the device at 5 is flagged if it lists missing events; the
        // one at 7 is not, even if it lists some.
        statuses.push_back({
            response.deviceIndex,
            response.appVersion,
            response.createdAt,
            response.activeAt,
            response.lastEventIndex < highest && !response.missingEventIndices.empty(),
        });
    }
    return statuses;
}

}  // namespace tessaly

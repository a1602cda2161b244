#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "core/date_time.h"

namespace tessaly {

// One device of a personal vault as the personal server reports it.
struct DeviceSyncStatusResponse {
    std::int64_t deviceIndex = 0;
    std::string appVersion;
    // The highest event index the device has.
    std::int64_t lastEventIndex = 0;
    std::vector<std::int64_t> missingEventIndices;
    DateTime createdAt;
    DateTime activeAt;

    static DeviceSyncStatusResponse fromMap(const boost::json::object& object);

    friend bool operator==(const DeviceSyncStatusResponse&,
                           const DeviceSyncStatusResponse&) = default;
};

// What the interface shows of one personal device.
struct DeviceStatus {
    std::int64_t deviceIndex = 0;
    std::string appVersion;
    DateTime createdAt;
    DateTime activeAt;
    // Below the highest last event index of the reply and missing some events.
    bool isBehind = false;

    // One status per device of the reply, in its order.
    static std::vector<DeviceStatus> fromResponses(
        const std::vector<DeviceSyncStatusResponse>& responses);

    friend bool operator==(const DeviceStatus&, const DeviceStatus&) = default;
};

}  // namespace tessaly

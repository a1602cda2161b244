#pragma once

#include <algorithm>
#include <cstdint>
#include <ranges>

#include "model/events/device_events.h"
#include "model/events/tessaly_event.h"

namespace tessaly {

// The index for a device that joins the vault: 1 plus the largest "deviceIndex" of the device
// additions among `events` (a list, or the values of an index-ordered map, e.g.
// `nextDeviceIndex(std::views::values(eventMap))`), and 1 when there is none. Removals do not
// count, so an index is never given twice.
template <std::ranges::input_range Events>
std::int64_t nextDeviceIndex(Events&& events)
{
    std::int64_t largest = 0;
    for (const TessalyEvent& event : events) {
        if (const auto* addition = event.getIf<DeviceAdditionEvent>()) {
            largest = std::max(largest, addition->deviceIndex());
        }
    }
    // An absurd largest index wraps instead of overflowing.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(largest) + 1);
}

}  // namespace tessaly

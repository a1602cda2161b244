#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "model/events/device_events.h"
#include "model/events/tessaly_event.h"

namespace tessaly {

namespace detail {
inline const TessalyEvent& eventOf(const TessalyEvent& event) { return event; }
template <class Index>
const TessalyEvent& eventOf(const std::pair<Index, TessalyEvent>& entry)
{
    return entry.second;
}
template <class Index>
const TessalyEvent& eventOf(const std::pair<const Index, TessalyEvent>& entry)
{
    return entry.second;
}
}  // namespace detail

// The index for a device that joins the vault: 1 plus the largest "deviceIndex" of the device
// additions among `events` (a list, or an index-ordered map of events), and 1 when there is
// none. Removals do not count, so an index is never given twice. (A map is taken whole: clang 14
// cannot compile libstdc++ 12's views of its values.)
template <class Events>
std::int64_t nextDeviceIndex(const Events& events)
{
    std::int64_t largest = 0;
    for (const auto& item : events) {
        const TessalyEvent& event = detail::eventOf(item);
        if (const auto* addition = event.getIf<DeviceAdditionEvent>()) {
            largest = std::max(largest, addition->deviceIndex());
        }
    }
    // An absurd largest index wraps instead of overflowing.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(largest) + 1);
}

}  // namespace tessaly

#pragma once

#include <cstddef>
#include <optional>

#include "model/server/emergency_message.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

// The urgent-message banner: the message shown, if any, and whether it is unfolded.
struct EmergencyMessageBannerState {
    bool isExpanded = false;
    std::optional<EmergencyMessage> message;

    std::size_t hashCode() const;
    friend bool operator==(const EmergencyMessageBannerState&,
                           const EmergencyMessageBannerState&) = default;
};

// Initially folded, without message; written by the urgent-message stories and the banner.
ValueNotifier<EmergencyMessageBannerState>& emergencyMessageBannerState();

}  // namespace tessaly

#include "state/app/emergency_message_banner_state.h"

#include <functional>

namespace tessaly {

std::size_t EmergencyMessageBannerState::hashCode() const
{
    // Equal messages share their texts object, so its address is a fair summary of the message.
    const std::size_t flag = std::hash<bool>{}(isExpanded);
    const std::size_t text = message ? std::hash<const void*>{}(message->texts.get()) : 0;
    return flag * 31 + text;
}

ValueNotifier<EmergencyMessageBannerState>& emergencyMessageBannerState()
{
    static ValueNotifier<EmergencyMessageBannerState> notifier(EmergencyMessageBannerState{});
    return notifier;
}

}  // namespace tessaly

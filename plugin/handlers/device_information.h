#pragma once

#include <memory>

#include "host/channel_value.h"
#include "host/method_result.h"

namespace tessaly::plugin {

// -> "available_and_enrolled", "available_but_not_enrolled", "disabled_by_policy" or
// "not_available". Returns at once; answers on the calling (platform) thread when the check ends.
void GetBiometryAvailability(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

// -> the device family text ("Linux.Desktop"), or "Unknown windows device" when it cannot be read.
void GetDeviceType(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

}  // namespace tessaly::plugin

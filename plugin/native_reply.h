#pragma once

#include <string_view>

#include "host/channel_value.h"
#include "plugin/native_result.h"

namespace tessaly::plugin {

// {"error": null, "success": true} or {"error": the status's name, "success": false}.
ChannelMap StatusReply(winapi::HRESULT status);

// The status reply followed by the value key: the text on success, else null.
ChannelMap NativeResultReply(const NativeResult& result, std::string_view valueKey);

}  // namespace tessaly::plugin

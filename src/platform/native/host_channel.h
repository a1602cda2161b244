#pragma once

#include <optional>
#include <string>

#include <qcorotask.h>

#include "host/app_method_channel.h"
#include "host/channel_value.h"

namespace tessaly {

// The channel to the host executable, once TessalyPlatformChannel::setMessenger has run.
std::optional<AppMethodChannel> hostChannel();

// Calls a host method without arguments and returns the success value of its reply; without a
// messenger, or when nobody answers, raises MissingPluginException.
QCoro::Task<ChannelValue> invokeHostMethod(std::string method);

}  // namespace tessaly

#pragma once

#include <string>

#include "host/channel_value.h"

namespace tessaly {

// One call on a method channel: the method name and its one argument value (null when absent).
struct MethodCall {
    std::string method;
    ChannelValue arguments;

    friend bool operator==(const MethodCall&, const MethodCall&) = default;
};

}  // namespace tessaly

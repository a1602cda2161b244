#pragma once

#include <optional>
#include <string>
#include <variant>

#include "host/channel_value.h"

namespace tessaly {

struct MethodSuccess {
    ChannelValue value;

    friend bool operator==(const MethodSuccess&, const MethodSuccess&) = default;
};

struct MethodError {
    std::string code;
    std::optional<std::string> message;  // null on the wire when absent
    ChannelValue details;

    friend bool operator==(const MethodError&, const MethodError&) = default;
};

// The empty reply: the other side has no handler for the channel or does not know the method.
struct MethodNotImplemented {
    friend bool operator==(const MethodNotImplemented&, const MethodNotImplemented&) = default;
};

// The one reply of a method call.
using MethodReply = std::variant<MethodSuccess, MethodError, MethodNotImplemented>;

std::string toDebugString(const MethodReply& reply);

}  // namespace tessaly

#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/channel_value.h"

namespace tessaly {

// The other side of a method channel answered with an error reply. The text reads
// "PlatformException(" + code + ", " + message + ", " + details + ")", null for what is absent.
class PlatformChannelException : public std::runtime_error {
public:
    PlatformChannelException(std::string code, std::optional<std::string> message,
                             ChannelValue details = {});

    const std::string& code() const noexcept { return m_code; }
    const std::optional<std::string>& message() const noexcept { return m_message; }
    const ChannelValue& details() const noexcept { return m_details; }

private:
    std::string m_code;
    std::optional<std::string> m_message;
    ChannelValue m_details;
};

// Nobody on the other side of the channel knows the method (the not-implemented reply). The
// text reads "No implementation found for method " + method + " on channel " + channel.
class MissingPluginException : public std::runtime_error {
public:
    MissingPluginException(std::string_view method, std::string_view channel);
};

// A reply of an unexpected shape: a value of the wrong kind, or a required key missing. The
// text names the method and the key, never a value.
class ChannelTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the failure is a PlatformChannelException with that code.
bool isPlatformChannelError(const std::exception_ptr& error, std::string_view code);

}  // namespace tessaly

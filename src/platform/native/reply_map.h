#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <qcorotask.h>

#include "host/app_method_channel.h"
#include "host/channel_value.h"
#include "host/method_reply.h"

namespace tessaly {

// The success value of a reply. An error reply raises PlatformChannelException, the
// not-implemented reply MissingPluginException.
ChannelValue successValueOf(MethodReply reply, std::string_view method, std::string_view channel);

// Calls the method and returns the success value of its reply (see successValueOf).
QCoro::Task<ChannelValue> invokeChannelMethod(AppMethodChannel channel, std::string method,
                                              ChannelValue arguments = {});
// The same for a method that answers a map or nothing (null); another kind raises
// ChannelTypeError.
QCoro::Task<std::optional<ChannelMap>> invokeChannelMapMethod(AppMethodChannel channel, std::string method,
                                                              ChannelValue arguments = {});

// Typed reads of a reply map. A value of the wrong kind, or a required value that is absent or
// null, raises ChannelTypeError naming the source and the key.
class ReplyMap {
public:
    // `source` names the reply in error texts (a method or a type name); both must outlive this.
    ReplyMap(const ChannelMap& map, std::string_view source) : m_map(map), m_source(source) {}

    // Absent and null read as nothing.
    std::optional<std::string> optionalText(std::string_view key) const;
    std::optional<bool> optionalBool(std::string_view key) const;
    std::string text(std::string_view key) const;
    // Whether the value is exactly the boolean true (any other value, or none: false).
    bool isTrue(std::string_view key) const;

private:
    [[noreturn]] void typeError(std::string_view key, std::string_view expected) const;

    const ChannelMap& m_map;
    std::string_view m_source;
};

}  // namespace tessaly

#pragma once

#include <string>
#include <string_view>

#include <QString>
#include <boost/json/object.hpp>

namespace tessaly {

// A frame the app sends on a channel: compact JSON fields and, when `sealedKey` is set, the
// encrypted payload written last under that key. The payload (megabytes for a vault's list) is
// never copied into a JSON value nor escaped when it needs no escaping.
struct ChannelFrame {
    ChannelFrame(boost::json::object fields = {}) : fields(std::move(fields)) {}

    boost::json::object fields;
    std::string_view sealedKey;
    std::string sealed;
};

// The frame's text: the same as the compact JSON of its fields with the payload added at the end.
std::string channelFrameJson(const ChannelFrame& frame);
// The text of a WebSocket text frame.
QString channelFrameText(const ChannelFrame& frame);

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

// The frame's text as pieces that join into it, the payload borrowed from the frame rather than
// copied. Only for an all-ASCII text, whose UTF-8 bytes are its characters: null otherwise.
struct ChannelFramePieces {
    std::string head;
    std::string_view payload;
    std::string_view tail;
};
std::optional<ChannelFramePieces> asciiChannelFramePieces(const ChannelFrame& frame);

// The bytes QWebSocket::sendTextMessage puts on a server's socket for the UTF-8 text the pieces
// join into: unmasked frames of at most `fragmentSize` payload bytes (its outgoingFrameSize), a
// text frame then continuations, the last one final; an empty text is one empty frame. Each run
// of bytes goes to `write` in order, the pieces' own bytes uncopied.
void writeTextMessage(std::initializer_list<std::string_view> pieces, std::uint64_t fragmentSize,
                      const std::function<void(std::string_view bytes)>& write);

}  // namespace tessaly

/*
 * Turns a channel frame into JSON text and cuts text into WebSocket frames. The fields are
 * serialized first and the sealed payload is appended as the last member, so a payload that needs
 * no escaping is copied as it is. The same head serves a UTF-8 string, a QString and a set of
 * separate pieces, and writeTextMessage takes its message in pieces so that they need not be
 * joined.
 */
#include "browser/server/channel_frame.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "core/json_write.h"

namespace tessaly {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Eight bytes at a time: the payloads are megabytes and these builds are not vectorised.
template <class WordTest, class ByteTest>
bool allBytes(std::string_view text, WordTest wordHasOther, ByteTest byteIsOk)
{
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t word;
        // Copied rather than cast, since the text may start at any alignment.
        std::memcpy(&word, text.data() + i, sizeof word);
        if (wordHasOther(word)) return false;
    }
    // The last zero to seven bytes; an empty text passes without a test.
    for (; i < text.size(); ++i) {
        if (!byteIsOk(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool hasZeroByte(std::uint64_t word)
{
    // Subtracting 1 from a zero byte borrows and sets its high bit, while ~word drops bytes that
    // had that bit already. 0x00 gives 0xFF & 0xFF & 0x80 = 0x80; 0x41 gives 0x40 & 0xBE & 0x80 =
    // 0. A borrow can also mark a 0x01 just above a zero byte, which does not matter as only the
    // whole result is tested.
    return ((word - kOnes) & ~word & kHighBits) != 0;
}

bool isAscii(std::string_view text)
{
    return allBytes(
        text, [](std::uint64_t word) { return (word & kHighBits) != 0; },
        [](unsigned char c) { return c < 0x80; });
}

// Printable ASCII without quote or backslash: written between quotes as it is.
bool needsNoEscape(std::string_view text)
{
    return allBytes(
        text,
        [](std::uint64_t word) {
            // The same borrow with 0x20: 0x1F - 0x20 wraps to 0xFF and is caught, 0x20 - 0x20 is 0
            // and passes.
            const bool control = ((word - 0x20 * kOnes) & ~word & kHighBits) != 0;
            // The XOR turns each byte equal to the sought character into zero, which hasZeroByte
            // then finds.
            return control || (word & kHighBits) != 0 || hasZeroByte(word ^ ('"' * kOnes)) ||
                   hasZeroByte(word ^ ('\\' * kOnes));
        },
        [](unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; });
}

// The frame's text up to its payload's opening quote (or the whole frame without a payload).
std::string frameHead(const ChannelFrame& frame)
{
    std::string text = json::serialize(frame.fields);
    if (frame.sealedKey.empty()) return text;
    // Reopens the object by dropping its closing brace: {"a":1} with the key k becomes {"a":1,"k":
    // and the caller must close it. Without fields, {} becomes { and a comma there would be
    // invalid JSON.
    text.pop_back();
    if (!frame.fields.empty()) text += ',';
    json::appendString(text, frame.sealedKey);
    text += ':';
    return text;
}

constexpr std::string_view kPayloadTail = "\"}";

// A server's frame header: no mask, the length in the shortest of its three forms.
std::string_view frameHeader(std::array<char, 10>& header, bool isFirst, bool isLast, std::uint64_t length)
{
    constexpr unsigned char kFinal = 0x80;
    constexpr unsigned char kText = 0x1;
    constexpr unsigned char kContinuation = 0x0;
    // Only the first frame names the text type and only the last has the final bit: a message in
    // one frame starts with 0x81, one in three frames with 0x01, 0x00 and 0x80.
    header[0] = static_cast<char>((isLast ? kFinal : 0) | (isFirst ? kText : kContinuation));
    std::size_t size = 2;
    if (length < 126) {
        header[1] = static_cast<char>(length);
    } else if (length <= 0xFFFF) {
        // Announces two length bytes, highest first: 300 is written as 126, 0x01, 0x2C.
        header[1] = static_cast<char>(126);
        for (int shift = 8; shift >= 0; shift -= 8) header[size++] = static_cast<char>((length >> shift) & 0xFF);
    } else {
        header[1] = static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8) header[size++] = static_cast<char>((length >> shift) & 0xFF);
    }
    // The view points into the caller's array and is good only as long as that array.
    return {header.data(), size};
}

}  // namespace

std::string channelFrameJson(const ChannelFrame& frame)
{
    std::string text = frameHead(frame);
    if (frame.sealedKey.empty()) return text;
    if (needsNoEscape(frame.sealed)) {
        text.reserve(text.size() + frame.sealed.size() + 2);
        text += '"';
        text += frame.sealed;
        text += '"';
    } else {
        json::appendString(text, frame.sealed);
    }
    text += '}';
    return text;
}

QString channelFrameText(const ChannelFrame& frame)
{
    const auto fromUtf8 = [](const std::string& text) {
        const auto size = static_cast<qsizetype>(text.size());
        return isAscii(text) ? QString::fromLatin1(text.data(), size) : QString::fromUtf8(text.data(), size);
    };
    if (frame.sealedKey.empty() || !needsNoEscape(frame.sealed)) return fromUtf8(channelFrameJson(frame));
    // The megabytes of payload are widened once, straight into the text the socket sends.
    QString text = fromUtf8(frameHead(frame));
    text.reserve(text.size() + static_cast<qsizetype>(frame.sealed.size()) + 3);
    text += u'"';
    // Latin-1 is right here because needsNoEscape has already limited the payload to ASCII.
    text += QLatin1StringView(frame.sealed.data(), static_cast<qsizetype>(frame.sealed.size()));
    text += u"\"}";
    return text;
}

// Gives nullopt if the text holds a byte above 0x7F. A payload that merely needs escaping is not
// refused: the whole frame then goes into the head, and the other two pieces stay empty.
std::optional<ChannelFramePieces> asciiChannelFramePieces(const ChannelFrame& frame)
{
    if (frame.sealedKey.empty() || !needsNoEscape(frame.sealed)) {
        std::string text = channelFrameJson(frame);
        if (!isAscii(text)) return std::nullopt;
        return ChannelFramePieces{.head = std::move(text), .payload = {}, .tail = {}};
    }
    std::string head = frameHead(frame);
    if (!isAscii(head)) return std::nullopt;
    head += '"';
    return ChannelFramePieces{.head = std::move(head), .payload = frame.sealed, .tail = kPayloadTail};
}

void writeTextMessage(std::initializer_list<std::string_view> pieces, std::uint64_t fragmentSize,
                      const std::function<void(std::string_view bytes)>& write)
{
    // A size of zero would never lower the remaining count, and the loop below would not end.
    if (fragmentSize == 0) throw std::invalid_argument("A WebSocket fragment holds at least one byte");
    std::uint64_t left = 0;
    for (std::string_view piece : pieces) left += piece.size();
    const auto* piece = pieces.begin();
    std::size_t offset = 0;
    bool isFirst = true;
    // The body runs at least once, so an empty message still goes out as one final frame of length
    // 0.
    do {
        const std::uint64_t length = std::min(left, fragmentSize);
        left -= length;
        std::array<char, 10> header{};
        write(frameHeader(header, isFirst, left == 0, length));
        isFirst = false;
        for (std::uint64_t needed = length; needed > 0;) {
            // Steps over a used-up or empty piece. This cannot run past the last one, because the
            // bytes needed never exceed what the pieces still hold. Pieces of 3 and 5 bytes with a
            // fragment size of 4 are written as header, 3, 1, header, 4.
            if (offset == piece->size()) {
                ++piece;
                offset = 0;
                continue;
            }
            const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(needed, piece->size() - offset));
            write(piece->substr(offset, taken));
            offset += taken;
            needed -= taken;
        }
    } while (left > 0);
}

}  // namespace tessaly

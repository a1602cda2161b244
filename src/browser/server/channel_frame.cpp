#include "browser/server/channel_frame.h"

#include <cstdint>
#include <cstring>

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
        std::memcpy(&word, text.data() + i, sizeof word);
        if (wordHasOther(word)) return false;
    }
    for (; i < text.size(); ++i) {
        if (!byteIsOk(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool hasZeroByte(std::uint64_t word)
{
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
            const bool control = ((word - 0x20 * kOnes) & ~word & kHighBits) != 0;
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
    text.pop_back();
    if (!frame.fields.empty()) text += ',';
    json::appendString(text, frame.sealedKey);
    text += ':';
    return text;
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
    text += QLatin1StringView(frame.sealed.data(), static_cast<qsizetype>(frame.sealed.size()));
    text += u"\"}";
    return text;
}

}  // namespace tessaly

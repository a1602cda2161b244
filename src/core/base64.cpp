#include "core/base64.h"

#include <array>
#include <stdexcept>

namespace tessaly {
namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::size_t encodedSize(std::size_t byteCount)
{
    return (byteCount + 2) / 3 * 4;
}

// Fills encodedSize(in.size()) characters from `next`, which already hold the padding.
void encodeInto(char* next, std::span<const std::uint8_t> in, std::string_view alphabet)
{
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        const std::uint32_t n = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        next[0] = alphabet[(n >> 18) & 63];
        next[1] = alphabet[(n >> 12) & 63];
        next[2] = alphabet[(n >> 6) & 63];
        next[3] = alphabet[n & 63];
        next += 4;
    }
    const std::size_t rest = in.size() - i;
    if (rest > 0) {
        std::uint32_t n = in[i] << 16;
        if (rest == 2) n |= in[i + 1] << 8;
        next[0] = alphabet[(n >> 18) & 63];
        next[1] = alphabet[(n >> 12) & 63];
        if (rest == 2) next[2] = alphabet[(n >> 6) & 63];
    }
}

std::string encode(std::span<const std::uint8_t> in, std::string_view alphabet)
{
    std::string out(encodedSize(in.size()), '=');
    encodeInto(out.data(), in, alphabet);
    return out;
}

std::array<std::int8_t, 256> reverse(std::string_view alphabet)
{
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

const std::array<std::int8_t, 256>& tableOf(std::string_view alphabet)
{
    static const auto standard = reverse(kStandard);
    static const auto urlSafe = reverse(kUrlSafe);
    return alphabet == kStandard ? standard : urlSafe;
}

// Decodes four characters at a time into `out`, which may be the text itself: each group is
// read whole before its three bytes are written, at or before its own position.
std::size_t decodeInto(const char* text, std::size_t size, std::uint8_t* out, std::string_view alphabet)
{
    const auto& table = tableOf(alphabet);
    if (size % 4 != 0) throw FormatException("Invalid Base64 length");
    std::size_t padding = 0;
    if (size > 0 && text[size - 1] == '=') ++padding;
    if (size >= 2 && text[size - 2] == '=') ++padding;
    const auto value = [&](std::size_t i) { return table[static_cast<unsigned char>(text[i])]; };

    const std::size_t fullGroups = padding > 0 ? size - 4 : size;
    std::size_t written = 0;
    for (std::size_t i = 0; i < fullGroups; i += 4) {
        const std::int8_t a = value(i), b = value(i + 1), c = value(i + 2), d = value(i + 3);
        if ((a | b | c | d) < 0) throw FormatException("Invalid Base64 character");
        const std::uint32_t n = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) |
                                std::uint32_t(d);
        out[written] = static_cast<std::uint8_t>(n >> 16);
        out[written + 1] = static_cast<std::uint8_t>(n >> 8);
        out[written + 2] = static_cast<std::uint8_t>(n);
        written += 3;
    }
    if (padding == 0) return written;
    std::uint32_t acc = 0;
    for (std::size_t i = size - 4; i < size - padding; ++i) {
        const std::int8_t v = value(i);
        if (v < 0) throw FormatException("Invalid Base64 character");
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
    }
    if (padding == 1) {
        if (acc & 0x3) throw FormatException("Invalid Base64 padding");
        out[written] = static_cast<std::uint8_t>(acc >> 10);
        out[written + 1] = static_cast<std::uint8_t>(acc >> 2);
        return written + 2;
    }
    if (acc & 0xF) throw FormatException("Invalid Base64 padding");
    out[written] = static_cast<std::uint8_t>(acc >> 4);
    return written + 1;
}

Bytes decode(std::string_view text, std::string_view alphabet)
{
    Bytes out(text.size() / 4 * 3);
    out.resize(decodeInto(text.data(), text.size(), out.data(), alphabet));
    return out;
}

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) { return encode(bytes, kStandard); }

std::string base64Encode(std::string_view bytes)
{
    return encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, kStandard);
}

void base64EncodeAppend(std::string& out, std::span<const std::uint8_t> bytes)
{
    const std::size_t at = out.size();
    out.resize(at + encodedSize(bytes.size()), '=');
    encodeInto(out.data() + at, bytes, kStandard);
}

void base64EncodeInPlace(std::span<char> text, std::size_t byteCount)
{
    const std::size_t size = encodedSize(byteCount);
    if (text.size() != size) throw std::invalid_argument("The text is not as long as the Base64 of its bytes");
    // Four characters are written for each three bytes read, from the start: the writing never
    // reaches the bytes not read yet, which begin a third of their count or more further on.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + size - byteCount);
    encodeInto(text.data(), {bytes, byteCount}, kStandard);
    const std::size_t padding = (3 - byteCount % 3) % 3;
    for (std::size_t i = size - padding; i < size; ++i) text[i] = '=';
}

Bytes base64Decode(std::string_view text) { return decode(text, kStandard); }

std::size_t base64DecodeInPlace(std::span<char> text)
{
    return decodeInto(text.data(), text.size(), reinterpret_cast<std::uint8_t*>(text.data()), kStandard);
}

std::string base64UrlEncode(std::span<const std::uint8_t> bytes) { return encode(bytes, kUrlSafe); }

Bytes base64UrlDecode(std::string_view text)
{
    if (text.size() % 4 == 0) return decode(text, kUrlSafe);
    if (text.size() % 4 == 1) throw FormatException("Invalid Base64 length");
    // Full padding or none: "QQ=" is neither.
    if (text.back() == '=') throw FormatException("Invalid Base64 padding");
    std::string padded(text);
    padded.append(4 - text.size() % 4, '=');
    return decode(padded, kUrlSafe);
}

std::string bytesToString(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Bytes stringToBytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace tessaly

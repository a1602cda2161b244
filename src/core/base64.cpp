#include "core/base64.h"

#include <array>

namespace tessaly {
namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(std::span<const std::uint8_t> in, std::string_view alphabet)
{
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        const std::uint32_t n = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    const std::size_t rest = in.size() - i;
    if (rest > 0) {
        std::uint32_t n = in[i] << 16;
        if (rest == 2) n |= in[i + 1] << 8;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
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

Bytes decode(std::string_view text, std::string_view alphabet)
{
    static const auto standard = reverse(kStandard);
    static const auto urlSafe = reverse(kUrlSafe);
    const auto& table = alphabet == kStandard ? standard : urlSafe;

    if (text.size() % 4 != 0) throw FormatException("Invalid Base64 length");
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;

    Bytes out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    const std::size_t dataChars = text.size() - padding;
    for (std::size_t i = 0; i < dataChars; ++i) {
        const std::int8_t v = table[static_cast<unsigned char>(text[i])];
        if (v < 0) throw FormatException("Invalid Base64 character");
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        if (i % 4 == 3) {
            out.push_back(static_cast<std::uint8_t>(acc >> 16));
            out.push_back(static_cast<std::uint8_t>(acc >> 8));
            out.push_back(static_cast<std::uint8_t>(acc));
            acc = 0;
        }
    }
    if (padding == 1) {
        out.push_back(static_cast<std::uint8_t>(acc >> 10));
        out.push_back(static_cast<std::uint8_t>(acc >> 2));
        if (acc & 0x3) throw FormatException("Invalid Base64 padding");
    } else if (padding == 2) {
        out.push_back(static_cast<std::uint8_t>(acc >> 4));
        if (acc & 0xF) throw FormatException("Invalid Base64 padding");
    }
    return out;
}

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) { return encode(bytes, kStandard); }

std::string base64Encode(std::string_view bytes)
{
    return encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, kStandard);
}

Bytes base64Decode(std::string_view text) { return decode(text, kStandard); }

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

#include "core/base64.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace tessaly {
namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::size_t encodedSize(std::size_t byteCount)
{
    return (byteCount + 2) / 3 * 4;
}

// The two characters of every 12 bits, so that three bytes take two lookups instead of four.
using PairTable = std::array<std::array<char, 2>, 4096>;

constexpr PairTable pairsOf(std::string_view alphabet)
{
    PairTable pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = {alphabet[i >> 6], alphabet[i & 63]};
    return pairs;
}

constexpr PairTable kStandardPairs = pairsOf(kStandard);
constexpr PairTable kUrlSafePairs = pairsOf(kUrlSafe);

// Fills encodedSize(in.size()) characters from `next`, which already hold the padding. Each
// group of three bytes is read whole before its four characters are written.
void encodeInto(char* next, std::span<const std::uint8_t> in, std::string_view alphabet)
{
    const PairTable& pairs = alphabet == kStandard ? kStandardPairs : kUrlSafePairs;
    const std::uint8_t* from = in.data();
    const std::uint8_t* const fullEnd = from + in.size() / 3 * 3;
    for (; from != fullEnd; from += 3) {
        const std::uint32_t n = (std::uint32_t(from[0]) << 16) | (std::uint32_t(from[1]) << 8) | from[2];
        std::memcpy(next, pairs[n >> 12].data(), 2);
        std::memcpy(next + 2, pairs[n & 0xFFF].data(), 2);
        next += 4;
    }
    const std::size_t rest = in.size() % 3;
    if (rest > 0) {
        std::uint32_t n = std::uint32_t(from[0]) << 16;
        if (rest == 2) n |= std::uint32_t(from[1]) << 8;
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

// For each of a group's four places, every character's bits already shifted there; a character
// outside the alphabet sets the top byte, so a group is checked once, after its four lookups.
using PlaceTables = std::array<std::array<std::uint32_t, 256>, 4>;
constexpr std::uint32_t kInvalid = 0xFF000000;

constexpr PlaceTables placesOf(std::string_view alphabet)
{
    PlaceTables tables{};
    for (auto& table : tables) table.fill(kInvalid);
    for (std::uint32_t value = 0; value < alphabet.size(); ++value) {
        const auto c = static_cast<unsigned char>(alphabet[value]);
        for (int place = 0; place < 4; ++place) tables[place][c] = value << (18 - 6 * place);
    }
    return tables;
}

constexpr PlaceTables kStandardPlaces = placesOf(kStandard);
constexpr PlaceTables kUrlSafePlaces = placesOf(kUrlSafe);

// Decodes four characters at a time into `out`, which may be the text itself: each group is
// read whole before its three bytes are written, at or before its own position.
std::size_t decodeInto(const char* text, std::size_t size, std::uint8_t* out, std::string_view alphabet)
{
    const PlaceTables& places = alphabet == kStandard ? kStandardPlaces : kUrlSafePlaces;
    if (size % 4 != 0) throw FormatException("Invalid Base64 length");
    std::size_t padding = 0;
    if (size > 0 && text[size - 1] == '=') ++padding;
    if (size >= 2 && text[size - 2] == '=') ++padding;
    const auto* in = reinterpret_cast<const unsigned char*>(text);

    const std::size_t fullGroups = padding > 0 ? size - 4 : size;
    std::uint8_t* next = out;
    for (std::size_t i = 0; i < fullGroups; i += 4) {
        const std::uint32_t n =
            places[0][in[i]] | places[1][in[i + 1]] | places[2][in[i + 2]] | places[3][in[i + 3]];
        if (n & kInvalid) throw FormatException("Invalid Base64 character");
        next[0] = static_cast<std::uint8_t>(n >> 16);
        next[1] = static_cast<std::uint8_t>(n >> 8);
        next[2] = static_cast<std::uint8_t>(n);
        next += 3;
    }
    const std::size_t written = static_cast<std::size_t>(next - out);
    if (padding == 0) return written;
    std::uint32_t acc = 0;
    for (std::size_t i = size - 4; i < size - padding; ++i) {
        const std::uint32_t value = places[3][in[i]];
        if (value & kInvalid) throw FormatException("Invalid Base64 character");
        acc = (acc << 6) | value;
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

std::size_t base64DecodeTo(std::string_view text, char* out)
{
    return decodeInto(text.data(), text.size(), reinterpret_cast<std::uint8_t*>(out), kStandard);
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

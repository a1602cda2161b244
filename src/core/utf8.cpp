/*
 * Turns texts into bytes and code points and back, and trims Unicode white space.
 * readUtf8CodePoint is the one decoder: trimWhitespace calls it forwards from the front and again
 * at each character found by stepping back from the end. appendUtf8 is the reverse step. Positions
 * are byte offsets, and nothing is kept between calls.
 */
#include "core/utf8.h"

#include <cstring>
#include <string>

namespace tessaly {

Bytes utf8EncodedUnsignedBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

SignedBytes utf8EncodedSignedBytes(std::string_view text)
{
    SignedBytes out;
    out.reserve(text.size());
    // Bytes from 0x80 up become negative: 0xE9 (233) is stored as -23.
    for (const char c : text) out.push_back(static_cast<std::int8_t>(static_cast<unsigned char>(c)));
    return out;
}

Bytes safeBase64Decode(std::string_view text)
{
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '+' || c == '/' || c == '=';
        if (keep) kept += c;
    }
    return base64Decode(kept);
}

// Needs pos <= text.size(), as the unsigned subtraction would wrap otherwise. With 20 ASCII bytes
// from 0 it returns 16, leaving four for the caller.
std::size_t endOfAsciiWords(std::string_view text, std::size_t pos) noexcept
{
    std::uint64_t word;
    while (text.size() - pos >= sizeof word) {
        // memcpy because text.data() + pos need not be aligned for a 64-bit read.
        std::memcpy(&word, text.data() + pos, sizeof word);
        // The mask picks the top bit of each byte, which is set just for non-ASCII bytes, so byte
        // order does not matter.
        if ((word & 0x8080808080808080ULL) != 0) break;
        pos += sizeof word;
    }
    return pos;
}

// Needs pos < text.size(), since the lead byte is read unchecked. Example: E2 82 AC starts with cp
// = 0x2, becomes 0x82, then 0x20AC, and pos moves by 3.
char32_t readUtf8CodePoint(std::string_view text, std::size_t& pos)
{
    constexpr char32_t kReplacement = 0xFFFD;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // C0 and C1 could only begin overlong forms, and F5 and above only values past 0x10FFFF, so
    // they fall through to the replacement along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + length > text.size()) {
        ++pos;
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return cp;
}

namespace {

bool isWhitespace(char32_t cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

}  // namespace

// Returns a view into the same storage, so it lives no longer than the caller's text. A malformed
// byte reads as U+FFFD, which is not white space, and stops the trimming.
std::string_view trimWhitespace(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!isWhitespace(readUtf8CodePoint(text, next))) break;
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last code point (at most four bytes).
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        std::size_t next = start;
        const char32_t cp = readUtf8CodePoint(text, next);
        // The decoded character must end exactly at `end`; otherwise the tail is malformed and
        // stays. For "a" C2 A0, start steps back to 1, next is 3, and end becomes 1.
        if (next != end || !isWhitespace(cp)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace tessaly

/*
 * Measures, converts, cuts and compares UTF-8 text in terms of UTF-16 code units. The functions
 * walk the text by code point through readUtf8CodePoint, which moves the position on, and count
 * code points from 0x10000 up as two units. Only toUtf16 builds a UTF-16 string; length, substring
 * and comparison work directly on the UTF-8 bytes.
 */
#include "core/utf16.h"

#include <cstdint>

#include "core/utf8.h"

namespace tessaly {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A key whose order is the UTF-16 order of the code points: supplementary planes (surrogates
// D800..DFFF in UTF-16) sort after U+D7FF and before U+E000.
std::uint32_t utf16OrderKey(char32_t code) noexcept
{
    if (code < 0xD800) {
        return code;
    }
    if (code >= 0x10000) {
        return 0xD800 + (code - 0x10000);
    }
    // Lifts U+E000 and above over the supplementary keys, which end at 0x10D7FF, while these start
    // at 0x10E000. So U+1F600 (key 0x1CE00) sorts before U+FFFD (key 0x10FFFD), although its code
    // point is larger.
    return code + 0x100000;
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) noexcept
{
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        // Most texts are ASCII: a byte, a unit.
        const std::size_t asciiEnd = endOfAsciiWords(utf8, pos);
        units += asciiEnd - pos;
        pos = asciiEnd;
        if (pos == utf8.size()) break;
        // The word-wise scan may stop in front of a single ASCII byte, which is counted here
        // without decoding.
        if (static_cast<std::uint8_t>(utf8[pos]) < 0x80) {
            ++pos;
            ++units;
            continue;
        }
        units += readUtf8CodePoint(utf8, pos) >= 0x10000 ? 2 : 1;
    }
    return units;
}

std::u16string toUtf16(std::string_view utf8)
{
    std::u16string out;
    // Enough for any input: a sequence of one to three bytes gives one unit, one of four bytes
    // gives two.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t code = readUtf8CodePoint(utf8, pos);
        if (code >= 0x10000) {
            // For U+1F600 the remainder is 0xF600; its upper ten bits are 0x3D and its lower ten
            // 0x200, giving D83D DE00.
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // The second half was used up together with the first.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Replaces this unit alone, so an ordinary character after a lone first half is still
            // read.
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// `unit` is the UTF-16 position of the code point at `pos`. With "a", U+1F600 and "b", the pair
// holds units 1 and 2, so [0, 2) gives "a" and U+FFFD, and [2, 4) gives U+FFFD and "b".
std::string utf16Substring(std::string_view utf8, std::size_t start, std::size_t end)
{
    std::string out;
    std::size_t unit = 0;
    for (std::size_t pos = 0; pos < utf8.size() && unit < end;) {
        const std::size_t from = pos;
        const char32_t code = readUtf8CodePoint(utf8, pos);
        const std::size_t width = code >= 0x10000 ? 2 : 1;
        if (unit >= start && unit + width <= end) {
            // Malformed bytes also decode to U+FFFD; writing the character instead of copying the
            // source keeps them out of the result.
            if (code == kReplacement) {
                appendUtf8(out, code);
            } else {
                out.append(utf8.substr(from, pos - from));
            }
        } else if (unit + width > start) {
            // A surrogate pair with one half inside the bounds.
            appendUtf8(out, kReplacement);
        }
        unit += width;
    }
    return out;
}

std::strong_ordering utf16Compare(std::string_view a, std::string_view b) noexcept
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto x = static_cast<std::uint8_t>(a[i]);
        const auto y = static_cast<std::uint8_t>(b[j]);
        // Two ASCII bytes compare directly; as soon as either side is not ASCII, both are decoded
        // and compared by key.
        if (x < 0x80 && y < 0x80) {
            if (x != y) {
                return x <=> y;
            }
            ++i;
            ++j;
            continue;
        }
        const std::uint32_t left = utf16OrderKey(readUtf8CodePoint(a, i));
        const std::uint32_t right = utf16OrderKey(readUtf8CodePoint(b, j));
        if (left != right) {
            return left <=> right;
        }
    }
    // At least one text is used up here, so only whether something remains matters: "ab" against
    // "abc" compares 0 with 1 and sorts first.
    return (a.size() - i == 0 ? 0 : 1) <=> (b.size() - j == 0 ? 0 : 1);
}

}  // namespace tessaly

/*
 * Turns Boost.JSON trees and plain texts into compact JSON. One set of templates walks the tree
 * for different outputs: TextWriter stores the characters, TextSize only counts them, and a
 * std::string can receive a single JSON string. The serialize functions estimate a length, write
 * through a TextWriter and take its string, while serializeAsBoost copies slices from Boost's own
 * serializer into one. TextWriter keeps m_text sized as working space and m_size marks the written
 * part, so the string gets its final length only in take().
 */
#include "core/json_write.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <boost/json/serialize.hpp>
#include <boost/json/serializer.hpp>
#include <sodium.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly::json {

TextWriter::TextWriter(std::size_t expectedSize) : m_text(expectedSize, '\0') {}

TextWriter::TextWriter(std::size_t expectedSize, Numbers numbers) : m_text(expectedSize, '\0'), m_numbers(numbers) {}

TextWriter::TextWriter(std::string buffer, std::size_t expectedSize) : m_text(std::move(buffer))
{
    m_text.assign(expectedSize, '\0');
}

// The wipe covers all of m_text and not just the first m_size bytes, since clear() only resets
// m_size and leaves earlier text in place.
TextWriter::~TextWriter()
{
    // Whatever was not taken may hold a secret.
    if (!m_text.empty()) sodium_memzero(m_text.data(), m_text.size());
}

std::string TextWriter::take() &&
{
    // While writing, m_size stays within m_text.size(), so this only cuts off unused space. m_size
    // keeps its value after the move, so nothing may be appended afterwards.
    m_text.resize(m_size);
    return std::move(m_text);
}

// Called by room() when count more bytes do not fit; returns where they go and leaves m_size for
// the caller to advance. Doubling keeps moves rare, and the other size covers a large piece or an
// empty buffer: at size 16 with 10 written, 8 more bytes give 32 and 100 more give 110.
char* TextWriter::grow(std::size_t count)
{
    // A new buffer and a wiped old one: resizing would leave a copy of the text so far, which may
    // hold secrets, in freed memory.
    std::string larger(std::max(2 * m_text.size(), m_size + count), '\0');
    if (m_size > 0) std::memcpy(larger.data(), m_text.data(), m_size);
    // The old buffer is wiped before the caller copies its new bytes, so those must not come from
    // this writer's own text().
    if (!m_text.empty()) sodium_memzero(m_text.data(), m_text.size());
    m_text.swap(larger);
    return m_text.data() + m_size;
}

namespace {

using Text = TextWriter;

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether any of the eight bytes is a control character, a quote or a backslash. Each test is
// exact about whether some byte matches, though not about which one.
bool wordNeedsEscape(std::uint64_t word)
{
    const auto hasZeroByte = [](std::uint64_t w) { return (w - kEveryByte) & ~w & kHighBits; };
    // Subtracting 0x20 sets the high bit of a byte below 0x20 (0x0A becomes 0xEA), and & ~word
    // drops bytes of 0x80 and above, so UTF-8 passes as plain. A borrow can also mark the byte
    // above a real match, which is why the position is not usable.
    const std::uint64_t control = (word - 0x20 * kEveryByte) & ~word & kHighBits;
    return (control | hasZeroByte(word ^ ('"' * kEveryByte)) | hasZeroByte(word ^ ('\\' * kEveryByte))) != 0;
}

bool byteNeedsEscape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

#if defined(__SSE2__)
// Bit i set when byte i of the sixteen at `at` is a control character, a quote or a backslash.
[[gnu::always_inline]] inline unsigned escapesIn(const char* at)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
    // SSE2 has no unsigned less-than for bytes, so a byte is at most 0x1F when the minimum of the
    // two is the byte itself. A signed comparison would take UTF-8 bytes such as 0xC3 for negative
    // numbers and mark them.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), control)));
}
#endif

// Where the run of characters that are written as they are ends: sixteen or eight bytes at a
// time, as most of a vault's texts need no escape at all. A text's last bytes are read as one
// more whole group ending at its end, overlapping bytes already known to be plain.
const char* endOfPlainRun(const char* from, const char* end)
{
#if defined(__SSE2__)
    if (end - from >= 16) {
        for (; end - from >= 16; from += 16) {
            if (const unsigned found = escapesIn(from)) return from + std::countr_zero(found);
        }
        if (from == end) return end;
        // For a 20-byte text the loop clears bytes 0 to 15 and this group spans 4 to 19. Bytes 4
        // to 15 cannot set a bit, so the lowest bit is the first escape: bit 14 means byte 18.
        const char* last = end - 16;
        const unsigned found = escapesIn(last);
        return found == 0 ? end : last + std::countr_zero(found);
    }
#endif
    std::uint64_t word;
    constexpr auto kWord = static_cast<std::ptrdiff_t>(sizeof word);
    const char* const start = from;
    // Keeps the tail check below from running after a hit: in a 15-byte text with a quote at byte
    // 2, the last word spans bytes 7 to 14, looks plain and would make the whole text count as
    // plain.
    bool escapeInWord = false;
    while (end - from >= kWord) {
        std::memcpy(&word, from, sizeof word);
        if ((escapeInWord = wordNeedsEscape(word))) break;
        from += sizeof word;
    }
    if (!escapeInWord && from != end && end - start >= kWord) {
        std::memcpy(&word, end - sizeof word, sizeof word);
        if (!wordNeedsEscape(word)) return end;
    }
    while (from != end && !byteNeedsEscape(static_cast<unsigned char>(*from))) ++from;
    return from;
}

// Alternates between copying a plain run and writing one escape. When the last character needs an
// escape, the next run is empty and ends the loop; an empty text gives just the two quotes.
template <class Out>
void writeString(Out& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    const char* from = text.data();
    const char* const end = from + text.size();
    while (true) {
        const char* plainEnd = endOfPlainRun(from, end);
        out.append(from, static_cast<std::size_t>(plainEnd - from));
        if (plainEnd == end) break;
        const auto c = static_cast<unsigned char>(*plainEnd);
        from = plainEnd + 1;
        char escape[6] = {'\\', 0, 0, 0, 0, 0};
        std::size_t length = 2;
        switch (c) {
        case '"': escape[1] = '"'; break;
        case '\\': escape[1] = '\\'; break;
        case '\b': escape[1] = 'b'; break;
        case '\t': escape[1] = 't'; break;
        case '\n': escape[1] = 'n'; break;
        case '\f': escape[1] = 'f'; break;
        case '\r': escape[1] = 'r'; break;
        default:
            escape[1] = 'u';
            escape[2] = '0';
            escape[3] = '0';
            escape[4] = kHex[c >> 4];
            escape[5] = kHex[c & 0x0F];
            length = 6;
        }
        out.append(escape, length);
    }
    out += '"';
}

// The shortest digits that read back as the same double, laid out as the original's number
// to text did: positional between 1e-7 and 1e21 (exclusive) with at least one digit after the
// point, exponential otherwise with a signed exponent.
void writeDouble(std::string& out, double number)
{
    if (!std::isfinite(number)) {
        throw std::invalid_argument("Infinite or NaN number has no JSON form");
    }
    char scientific[32];
    const auto result = std::to_chars(std::begin(scientific), std::end(scientific), number,
                                      std::chars_format::scientific);
    const std::string_view text(scientific, static_cast<std::size_t>(result.ptr - scientific));
    // text is "[-]d[.ddd]e[+-]xx".
    const std::size_t e = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    const char* exponentFrom = text.data() + e + 1;
    // from_chars accepts a minus sign but no plus.
    if (*exponentFrom == '+') {
        ++exponentFrom;
    }
    std::from_chars(exponentFrom, text.data() + text.size(), exponent);
    const int pointAt = exponent + 1;  // digits before the decimal point
    const int count = static_cast<int>(digits.size());

    if (negative) {
        out += '-';
    }
    // 1e21 has pointAt 22 and 1e-7 has pointAt -6, so both take this branch.
    if (pointAt > 21 || pointAt <= -6) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        out += std::to_string(std::abs(exponent));
    } else if (pointAt <= 0) {
        // 0.05 has the digit 5 and pointAt -1, so one zero goes in between.
        out += "0.";
        out.append(static_cast<std::size_t>(-pointAt), '0');
        out += digits;
    } else if (pointAt >= count) {
        // 60 has the digit 6 and pointAt 2, so one zero is added before the ".0". Zero itself
        // comes out as 0.0.
        out += digits;
        out.append(static_cast<std::size_t>(pointAt - count), '0');
        out += ".0";
    } else {
        out.append(digits, 0, static_cast<std::size_t>(pointAt));
        out += '.';
        out.append(digits, static_cast<std::size_t>(pointAt));
    }
}

// Numbers as serialize writes them, or as boost::json::serialize does (documents other devices
// read were written in its forms).
using Numbers = TextWriter::Numbers;

// Declared ahead because objects and arrays call it for their members and it calls them back, one
// level of recursion per level of nesting. Out needs +=, append and integer.
template <class Out>
void writeValue(Out& out, const boost::json::value& value, Numbers numbers);

template <class Out>
void writeObject(Out& out, const boost::json::object& object, Numbers numbers)
{
    out += '{';
    bool first = true;
    for (const auto& entry : object) {
        if (!first) {
            out += ',';
        }
        first = false;
        writeString(out, std::string_view(entry.key().data(), entry.key().size()));
        out += ':';
        writeValue(out, entry.value(), numbers);
    }
    out += '}';
}

template <class Out>
void writeArray(Out& out, const boost::json::array& array, Numbers numbers)
{
    out += '[';
    bool first = true;
    for (const auto& item : array) {
        if (!first) {
            out += ',';
        }
        first = false;
        writeValue(out, item, numbers);
    }
    out += ']';
}

template <class Out>
void writeValue(Out& out, const boost::json::value& value, Numbers numbers)
{
    char digits[24];
    switch (value.kind()) {
    case boost::json::kind::null:
        out += "null";
        break;
    case boost::json::kind::bool_:
        out += value.get_bool() ? "true" : "false";
        break;
    case boost::json::kind::int64:
        out.integer(value.get_int64());
        break;
    case boost::json::kind::uint64:
        out += std::string_view(digits, std::to_chars(std::begin(digits), std::end(digits), value.get_uint64()).ptr);
        break;
    case boost::json::kind::double_: {
        std::string number;
        if (numbers == Numbers::boost) {
            // Boost formats the number here and writeDouble is not called, so its exception for
            // infinite and NaN numbers belongs to Numbers::shortest alone.
            number = boost::json::serialize(value);
        } else {
            writeDouble(number, value.get_double());
        }
        out += number;
        break;
    }
    case boost::json::kind::string:
        writeString(out, std::string_view(value.get_string().data(), value.get_string().size()));
        break;
    case boost::json::kind::array:
        writeArray(out, value.get_array(), numbers);
        break;
    case boost::json::kind::object:
        writeObject(out, value.get_object(), numbers);
        break;
    }
}

void writeShortest(Text& out, const boost::json::value& value) { writeValue(out, value, Numbers::shortest); }
void writeShortest(Text& out, const boost::json::object& object) { writeObject(out, object, Numbers::shortest); }
void writeShortest(Text& out, const boost::json::array& array) { writeArray(out, array, Numbers::shortest); }

// The text's length without escapes and with short numbers: close enough to reserve the text at
// once rather than move megabytes through every doubling of its buffer.
std::size_t estimatedSize(const boost::json::value& value);

std::size_t estimatedSize(const boost::json::array& array)
{
    std::size_t size = 2;
    for (const auto& item : array) size += estimatedSize(item) + 1;
    return size;
}

std::size_t estimatedSize(const boost::json::object& object)
{
    // The 4 stands for two quotes, a colon and a comma: {"id":5} is estimated at 2 + 2 + 4 + 5 =
    // 13 for its 8 characters.
    std::size_t size = 2;
    for (const auto& entry : object) size += entry.key().size() + 4 + estimatedSize(entry.value());
    return size;
}

std::size_t estimatedSize(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::string:
        return value.get_string().size() + 2;
    case boost::json::kind::array:
        return estimatedSize(value.get_array());
    case boost::json::kind::object:
        return estimatedSize(value.get_object());
    default:
        // The length of "false", used for numbers too. A low total costs a grow(), a high one is
        // cut by take().
        return 5;
    }
}

template <class Json>
std::string serializeReserved(const Json& json, void (*write)(Text&, const Json&))
{
    Text out(estimatedSize(json));
    write(out, json);
    return std::move(out).take();
}

}  // namespace

void appendString(std::string& out, std::string_view text)
{
    writeString(out, text);
}

void TextWriter::string(std::string_view text) { writeString(*this, text); }

void TextWriter::integer(std::int64_t number)
{
    char digits[24];
    append(digits, static_cast<std::size_t>(std::to_chars(std::begin(digits), std::end(digits), number).ptr - digits));
}

void TextWriter::value(const boost::json::value& value) { writeValue(*this, value, m_numbers); }

void TextWriter::value(const boost::json::object& object) { writeObject(*this, object, m_numbers); }

// Ignores m_numbers. Only real numbers are formatted by Boost here; strings and structure still
// come from the templates above.
void TextWriter::valueAsBoost(const boost::json::value& value) { writeValue(*this, value, Numbers::boost); }

void TextSize::string(std::string_view text) { writeString(*this, text); }

// Must count what TextWriter::integer writes, or a buffer sized from this total would not fit the
// text.
void TextSize::integer(std::int64_t number)
{
    char digits[24];
    m_size += static_cast<std::size_t>(std::to_chars(std::begin(digits), std::end(digits), number).ptr - digits);
}

void TextSize::valueAsBoost(const boost::json::value& value) { writeValue(*this, value, Numbers::boost); }

std::string serialize(const boost::json::value& value)
{
    return serializeReserved<boost::json::value>(value, writeShortest);
}

std::string serialize(const boost::json::object& object)
{
    return serializeReserved<boost::json::object>(object, writeShortest);
}

std::string serialize(const boost::json::array& array)
{
    return serializeReserved<boost::json::array>(array, writeShortest);
}

std::string serializeAsBoost(const boost::json::value& value)
{
    boost::json::serializer serializer;
    serializer.reset(&value);
    TextWriter out(estimatedSize(value));
    char slice[4096];
    while (!serializer.done()) {
        // part is a view into slice, so it is copied out before the next read overwrites it.
        const auto part = serializer.read(slice, sizeof slice);
        out.append(part.data(), part.size());
    }
    sodium_memzero(slice, sizeof slice);
    return std::move(out).take();
}

}  // namespace tessaly::json

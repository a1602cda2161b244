/*
 * Turns the raw bytes of an import into UTF-8 text. Bytes that open with a UTF-16 mark are
 * converted strictly, and malformed ones raise ImportFileException; other bytes are kept as they
 * are when they are well-formed UTF-8, and otherwise read one byte per character, which cannot
 * fail. The UTF-16 reading has to be tried first, since the single-byte fallback would accept its
 * mark and zero bytes as characters. No state is kept between calls.
 */
#include "stories/import/text_decoding.h"

#include <cstddef>

#include "core/utf8.h"
#include "stories/import/import_errors.h"

namespace tessaly {

namespace {

// Visits each code point of UTF-16 bytes (without their mark) in order. False, having visited
// some of them, for bytes that are not well-formed UTF-16.
template <class Visit>
bool forEachUtf16CodePoint(std::string_view bytes, bool bigEndian, Visit visit)
{
    if (bytes.size() % 2 != 0) return false;
    // Offset of the more significant byte within a unit; 1 - high is the other one's.
    const std::size_t high = bigEndian ? 0 : 1;
    const auto unitAt = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i + high]) << 8 |
                                     static_cast<unsigned char>(bytes[i + 1 - high]));
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t code = unitAt(i);
        // A low surrogate is valid only as the second half of a pair, which the branch below
        // consumes.
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 2 == bytes.size()) return false;
            const char32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        visit(code);
    }
    return true;
}

}  // namespace

bool isWellFormedUtf8(std::string_view bytes) noexcept
{
    const auto byteAt = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = byteAt(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // overlong
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;   // overlong
            if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            // Stray continuation bytes (80 to BF), C0 and C1 (overlong only) and F5 upwards.
            return false;
        }
        // Must precede the reads below, which would run past the end on a truncated sequence.
        if (i + length > bytes.size()) return false;
        if (byteAt(i + 1) < low || byteAt(i + 1) > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((byteAt(i + k) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

std::string decodeImportText(std::string_view bytes)
{
    if (isWellFormedUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            // The byte's value is taken as the code point, as in Latin-1: E9 becomes C3 A9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

std::optional<std::string> decodeUtf16Text(std::string_view bytes)
{
    bool bigEndian;
    if (bytes.starts_with("\xFF\xFE")) {
        bigEndian = false;
    } else if (bytes.starts_with("\xFE\xFF")) {
        bigEndian = true;
    } else {
        // No mark is not an error: the caller gets nullopt, whereas a mark alone gives an empty
        // text.
        return std::nullopt;
    }
    bytes.remove_prefix(2);
    // Measured first, so that the text takes its own length and no more.
    std::size_t length = 0;
    const bool wellFormed = forEachUtf16CodePoint(bytes, bigEndian, [&length](char32_t code) {
        length += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    });
    if (!wellFormed) throw ImportFileException("The file", "begins with a UTF-16 byte-order mark but is not UTF-16 text");
    std::string text;
    text.reserve(length);
    // The result can be ignored, as the measuring pass has already accepted these same bytes.
    forEachUtf16CodePoint(bytes, bigEndian, [&text](char32_t code) { appendUtf8(text, code); });
    return text;
}

}  // namespace tessaly

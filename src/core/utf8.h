#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base64.h"

namespace tessaly {

using SignedBytes = std::vector<std::int8_t>;

// The UTF-8 bytes of a text.
Bytes utf8EncodedUnsignedBytes(std::string_view text);
// The same bytes as signed values, the form the password hash takes.
SignedBytes utf8EncodedSignedBytes(std::string_view text);

// Decodes standard Base64 after dropping every character other than ASCII letters, digits,
// "+", "/" and "=" (line breaks, blanks, stray punctuation). Raises FormatException when
// what remains is not Base64.
Bytes safeBase64Decode(std::string_view text);

// Reads the code point that starts at `pos` and moves `pos` past it. A malformed sequence
// (stray continuation byte, overlong form, surrogate, truncated sequence) reads as U+FFFD
// and consumes one byte, so a loop over any bytes always ends.
char32_t readUtf8CodePoint(std::string_view text, std::size_t& pos);

// Where the run of whole eight-byte words of ASCII starting at `pos` ends: at the first word
// holding another byte, or where fewer than eight bytes are left. For loops over long texts that
// are mostly ASCII, which read the rest a code point at a time.
std::size_t endOfAsciiWords(std::string_view text, std::size_t pos) noexcept;

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t code);

// The text without the Unicode white space (and byte-order marks) around it.
std::string_view trimWhitespace(std::string_view text);

}  // namespace tessaly

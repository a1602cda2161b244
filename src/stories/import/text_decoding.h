#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The text of an import file: the bytes themselves when they are well-formed UTF-8, else the
// bytes read as Latin-1 (which takes every byte), in UTF-8.
std::string decodeImportText(std::string_view bytes);

// The text of an import file that begins with a UTF-16 byte-order mark (either byte order), in
// UTF-8 without the mark; nothing for a file without one. Raises ImportFileException for a file
// that is not well-formed UTF-16 (a surrogate without its pair, a byte left over at the end).
std::optional<std::string> decodeUtf16Text(std::string_view bytes);

// Strict: no overlong form, surrogate, code point above U+10FFFF or cut sequence.
bool isWellFormedUtf8(std::string_view bytes) noexcept;

}  // namespace tessaly

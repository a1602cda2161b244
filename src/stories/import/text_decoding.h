#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The text of an import file: the bytes themselves when they are well-formed UTF-8, else the
// bytes read as Latin-1 (which takes every byte), in UTF-8.
std::string decodeImportText(std::string_view bytes);

// Strict: no overlong form, surrogate, code point above U+10FFFF or cut sequence.
bool isWellFormedUtf8(std::string_view bytes) noexcept;

}  // namespace tessaly

#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

// Texts are UTF-8; these count and cut them in UTF-16 code units, the unit in which the original
// measured characters. A byte that is not valid UTF-8 counts as one unit (U+FFFD).
namespace tessaly {

std::size_t utf16Length(std::string_view utf8) noexcept;

std::u16string toUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string fromUtf16(std::u16string_view utf16);

// The code units [start, end) as UTF-8; positions past the end are clamped. The half of a
// surrogate pair that a bound cuts off becomes U+FFFD.
std::string utf16Substring(std::string_view utf8, std::size_t start,
                           std::size_t end = std::u16string_view::npos);

// Lexicographic comparison by UTF-16 code units.
std::strong_ordering utf16Compare(std::string_view a, std::string_view b) noexcept;

}  // namespace tessaly

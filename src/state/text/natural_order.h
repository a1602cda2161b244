#pragma once

#include <compare>
#include <string_view>

namespace tessaly {

// Natural order on UTF-16 code units: runs of ASCII digits compare by numeric value (of any
// length; with equal values the shorter run, fewer leading zeros, comes first), every other
// unit by its value. "a2" comes before "a10".
std::strong_ordering naturalCompare(std::u16string_view a, std::u16string_view b) noexcept;

// The order in which the folder trees sort names: the natural order of the lower-cased names.
bool naturalNameLess(std::string_view a, std::string_view b);

}  // namespace tessaly

#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace tessaly {

// Natural order on UTF-16 code units: runs of ASCII digits compare by numeric value (of any
// length; with equal values the shorter run, fewer leading zeros, comes first), every other
// unit by its value. "a2" comes before "a10".
std::strong_ordering naturalCompare(std::u16string_view a, std::u16string_view b) noexcept;

// The order in which the folder trees sort names: the natural order of the lower-cased names.
bool naturalNameLess(std::string_view a, std::string_view b);

// The positions 0 .. count - 1 sorted by naturalNameLess of nameAt(position), equal names in
// position order.
std::vector<std::size_t> naturalNameOrder(std::size_t count,
                                          const std::function<std::string_view(std::size_t)>& nameAt);

}  // namespace tessaly

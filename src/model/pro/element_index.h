#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaly {

// The integer of an element identifier of a professional content: decimal digits with an
// optional sign. Nothing for any other text, or one beyond 64 bits.
std::optional<std::int64_t> parseElementIndex(std::string_view id);

// The same, raising FormatException for a text that is not such an integer.
std::int64_t elementIndexOf(std::string_view id);

}  // namespace tessaly

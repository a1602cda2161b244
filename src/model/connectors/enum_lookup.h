#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaly::detail {

// The first value whose wire name equals `text` exactly; none raises std::invalid_argument
// "Value <text> not managed".
template <class Enum, class NameOf>
Enum enumFromWireName(std::string_view text, std::span<const Enum> values, NameOf wireName)
{
    for (const Enum value : values) {
        if (wireName(value) == text) {
            return value;
        }
    }
    throw std::invalid_argument("Value " + std::string(text) + " not managed");
}

}  // namespace tessaly::detail

/*
 * Copies a clipped part of a view into an owned string.
 */
#include "plugin/substring.h"

#include <stdexcept>

namespace tessaly::plugin {

std::string Substring(std::string_view text, std::size_t position, std::size_t count)
{
    // A start equal to the length passes: "abc" from 3 gives "".
    if (position > text.size()) throw std::out_of_range("invalid string position");
    return std::string(text.substr(position, count));
}

}  // namespace tessaly::plugin

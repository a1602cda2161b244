#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

std::string joinTexts(const std::vector<std::string>& parts, std::string_view separator);
std::size_t codePointCount(std::string_view text);
// The longest line of the text, in code points.
std::size_t longestLineLength(std::string_view text);

}  // namespace tessaly

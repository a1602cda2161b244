#pragma once

#include <string>
#include <string_view>

namespace tessaly::plugin {

// std::string::substr with the failure text the channel's callers see: a start past the end
// raises std::out_of_range("invalid string position") (libstdc++'s own text names its internals).
std::string Substring(std::string_view text, std::size_t position, std::size_t count = std::string_view::npos);

}  // namespace tessaly::plugin

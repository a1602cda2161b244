#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

// Text keys to texts, in insertion order: the documents write their maps in that order.
using OrderedTextMap = std::vector<std::pair<std::string, std::string>>;

// The value of `key`, or nullptr.
const std::string* findIn(const OrderedTextMap& map, std::string_view key);
// Replaces the value of `key` where it stands, or appends the entry.
void setIn(OrderedTextMap& map, std::string_view key, std::string value);

}  // namespace tessaly

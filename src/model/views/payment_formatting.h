#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The text without every character other than the digits 0 to 9.
std::string removeNonNumericCharacters(std::string_view text);

// A blank after every fourth character but the last: "1234 5678 9012 345".
std::string groupByFour(std::string_view text);

// A grouped number with every group but the last shown as "**** ": "**** **** 345".
std::string hideAllButLastGroup(std::string_view grouped);

}  // namespace tessaly

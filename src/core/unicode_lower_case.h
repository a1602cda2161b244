#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The locale-independent Unicode lower case of a UTF-8 text, letter by letter (U+0130 becomes
// "i" and U+0307), without Qt: the one spelling under which e-mail addresses are compared and
// stored. Bytes that are not UTF-8 are kept as they are.
std::string unicodeLowerCase(std::string_view text);

}  // namespace tessaly

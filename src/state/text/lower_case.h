#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The locale-independent Unicode lower case of a UTF-8 text (a letter may become several, as
// U+0130 does), as UTF-16 code units or as UTF-8. Malformed UTF-8 reads as U+FFFD.
std::u16string lowerCaseUtf16(std::string_view text);
// lowerCaseUtf16(text) appended to `out`.
void appendLowerCaseUtf16(std::string_view text, std::u16string& out);
std::string lowerCase(std::string_view text);

}  // namespace tessaly

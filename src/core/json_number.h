#pragma once

#include <string_view>

namespace tessaly::json {

// The double that a JSON number's text denotes, correctly rounded; `parsed`, the parser's own
// reading, where the text is beyond a double's range. Every reader of JSON texts reads real
// numbers through this, so that they agree with each other and with what was written.
double exactNumber(std::string_view text, double parsed) noexcept;

}  // namespace tessaly::json

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly {

// The form of a server body that may go into a diagnostic text (exception texts, logs, error
// reports). Bodies can carry encrypted vault data, challenges, keys and sessions: the value of
// every JSON key whose name holds "data", "challenge", "key", "session", "password", "secret",
// "token" or "share" (any case) becomes "***", and the text is cut after `maxLength` bytes with
// "... (N bytes)" appended, N being the whole body's length. A short body without such keys is
// returned unchanged. Works on any text, JSON or not, complete or truncated. A markup page (the
// first character that is not white space is "<") gives only "HTML page", its title between
// quotes (at most 80 bytes of it) when it has one, and " (N bytes)".
std::string bodyExcerpt(std::string_view body, std::size_t maxLength = 200);

}  // namespace tessaly

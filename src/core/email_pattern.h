#pragma once

#include <string_view>

namespace tessaly {

// The app's e-mail pattern over the whole text, ASCII only: a local part of one or more
// dot-separated runs of letters, digits and !#$%&'*+/=?^_`{|}~-, then "@", then one or more
// labels each followed by ".", then a last label; a label is letters, digits and hyphens and
// starts and ends with a letter or digit. No length limits.
bool matchesEmailPattern(std::string_view text) noexcept;

// Whether two addresses name the same mailbox: compared trimmed, in lower case, and then without
// a "+" extension of the local part.
bool isEmailEquivalentTo(std::string_view a, std::string_view b);

}  // namespace tessaly

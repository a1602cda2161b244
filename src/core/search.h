#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The form in which search texts and searchable texts are compared: lower case, accented
// Latin letters folded to their base letter (æ and œ to one letter), then everything other
// than a-z, 0-9 and "@" removed. "Élodie's Café" gives "elodiescafe". Never fails; malformed
// UTF-8 is dropped like any other removed character.
std::string prepareForSearchMatch(std::string_view text);

}  // namespace tessaly

#pragma once

#include <string>

#include "model/pro/access_level.h"
#include "state/engine/subscriber.h"

namespace tessaly {

// The user's level on an element of the vault the vault screen shows (currentVault): blind
// without a current vault; owner outside shared vaults; inside a shared vault the user's level
// there, or, when that shared vault gives none, reader in a personal vault and blind in a
// professional one. With a subscriber the screen follows the current vault and the states that
// vault publishes, so that a level changed by a synchronisation (a recipient demoted while the
// page is open) shows at once; without one the level is read once.
AccessLevel useAccessLevel(const std::string& elementId, Subscriber* subscriber);

}  // namespace tessaly

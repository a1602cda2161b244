#pragma once

#include <cstdint>
#include <string>

namespace tessaly {

// One contact of a personal shared vault, from a "sharedVaultAddRecipient" event.
struct PersoSharedVaultRecipient {
    // The recipient's number in the shared vault; removal and ownership events name it.
    std::int64_t index = 0;
    // The name under which the recipient was added.
    std::string name;
    // The server identifier of the recipient's own personal vault.
    std::string serverId;
};

}  // namespace tessaly

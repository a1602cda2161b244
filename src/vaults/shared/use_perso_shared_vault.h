#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/perso/shared_vault_dto.h"
#include "state/engine/subscriber.h"

namespace tessaly {

// What the recipient screen of a personal shared vault reads. The screen follows the current
// vault and its orchestrator.

// The recipient index under which the current personal vault takes part in the shared vault of
// that element. None without a current personal vault, while it is locked, when it does not
// hold that shared vault, or when the shared vault's log does not name it yet.
std::optional<std::int64_t> useMyRecipientIndex(const std::string& elementId, Subscriber& subscriber);

// The shared vault of that element as the unlocked current personal vault shows it: its name,
// recipients and deletion date. None while locked, without a current personal vault, or once the
// shared vault is gone (a screen may still be open on it).
std::optional<SharedVaultDTO> usePersoSharedVault(const std::string& elementId, Subscriber& subscriber);

}  // namespace tessaly

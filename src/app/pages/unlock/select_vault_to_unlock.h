#pragma once

#include <functional>

#include <qcorotask.h>

#include "model/vault_list/vault_public_description.h"

namespace tessaly {

// The one way the interface unlocks a vault: the unlock story with the password dialog "Connect"
// over the shell's navigator, the master password creation page and the unlock error toasts.
// onSuccess runs once the vault is unlocked and current. Never throws for an unlock failure.
QCoro::Task<> selectVaultToUnlock(VaultPublicDescription vault, std::function<void()> onSuccess);

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <qcorotask.h>

#include "model/vault_list/vault_public_description.h"

namespace tessaly {

// An asynchronous question to the user: true to go on.
using ConfirmDeletion = std::function<QCoro::Task<bool>()>;

// Leaves and deletes a personal vault. Unlocked, this device first queues its own "removeDevice",
// synchronises and asks the server to revoke it; any failure there (offline included) is reported
// under "subStoryRevokeAndDeletePersoVault", leaves the synchronisation indicator at failure, and
// the removal goes on. Then everything the device
// keeps for the index goes (settings, biometric item, files: never another index's), the vault
// stops being the current vault, leaves the vault list and its file, and is locked (an unlocked
// one restarts the app).
// Nothing without an orchestrator for the index.
QCoro::Task<> subStoryRevokeAndDeletePersoVault(std::int64_t index);

// Removes the current vault after confirm(); failures are reported under
// "storyDeleteUnlockedVault" and end with onError.
QCoro::Task<> storyDeleteUnlockedVault(std::function<void()> onError, std::function<void()> onDeleted,
                                       ConfirmDeletion confirm);

// Removes a locked vault of the vault list after the confirmation of its kind; failures are
// reported under "storyDeleteLockedVault" and end with onError.
QCoro::Task<> storyDeleteLockedVault(std::function<void()> onError, std::function<void()> onDeleted,
                                     ConfirmDeletion confirmPersoDeletion, ConfirmDeletion confirmProDeletion,
                                     VaultPublicDescription description);

// Renames a personal vault in this device's vault list only; a name another personal vault (or
// this one) already has calls only onNameTaken.
QCoro::Task<> storyRenamePersoVault(std::string name, std::function<void()> onError,
                                    std::function<void()> onRenamed, std::function<void()> onNameTaken,
                                    std::int64_t vaultIndex);

}  // namespace tessaly

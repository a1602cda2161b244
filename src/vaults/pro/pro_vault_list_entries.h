#pragma once

#include <cstdint>
#include <functional>

#include <qcorotask.h>

#include "model/vault_list/vault_public_description.h"

namespace tessaly {

// Replaces, in the stored vault list, the professional description of that index by `change`
// of it; the other entries keep their order. The list is read and replaced without waiting in
// between, so concurrent writers keep each other's changes; the caller writes the file.
void replaceStoredProDescription(
    std::int64_t index, const std::function<ProVaultPublicDescription(const ProVaultPublicDescription&)>& change);

// Deletes a professional vault from this device without contacting its server: its local data,
// its entry of the vault list (file written), its place as the current vault, its orchestrator,
// which is then locked. Nothing without an orchestrator for the index.
QCoro::Task<> subStoryDeleteProVaultFromVaultListAndLocalData(std::int64_t index);

// Leaves and deletes a professional vault: its server revokes this device (a locked vault proves
// itself with a device challenge, an unlocked one with its session); a refusal or an unreachable
// server is reported under "subStoryRevokeAndDeleteProVault" and the local deletion goes on.
// Nothing without an orchestrator for the index.
QCoro::Task<> subStoryRevokeAndDeleteProVault(std::int64_t index, bool isLocked);

}  // namespace tessaly

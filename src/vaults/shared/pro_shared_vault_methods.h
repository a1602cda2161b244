#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "model/pro/access_level.h"

namespace tessaly {

class ProVaultOrchestrator;

// ProSharedVaultMethods: creating, renaming, deleting and leaving the shared vaults of an unlocked
// professional vault, and managing their recipients. Each keeps the vault's shared vaults, the
// offline copy and the recipient counts in step.

// A new shared vault, owned by the user, with an empty content; without a name it holds one
// credential (named "-" on the server). Its root stays at the vault's root: placing it elsewhere
// is a move of the vault. Answers its identifier.
QCoro::Task<std::int64_t> createProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault,
                                               std::optional<std::string> name, bool withStateRebuild = true);
QCoro::Task<> renameProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                   std::string newName);
// Removes the shared vault for every recipient.
QCoro::Task<> deleteProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                   bool withStateRebuild = true);
// Removes the user from the shared vault (found by the vault's e-mail address when no recipient
// identifier is given), then forgets it here and in the offline copy.
QCoro::Task<> leaveProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                  std::optional<std::int64_t> myRecipientId = std::nullopt);
// Owner only: gives the colleague of that e-mail address the key, with blind access.
QCoro::Task<> inviteRecipientToProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                              std::string emailAddress);
// The server refuses what the user may not do.
QCoro::Task<> removeRecipientsFromProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault,
                                                 std::vector<std::int64_t> recipientIds, std::int64_t sharedVaultId);
// Owner only. LastOwnerException when it would leave the shared vault without an owner.
QCoro::Task<> updateRecipientsRightsOnProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault,
                                                     std::vector<std::int64_t> recipientIds, std::int64_t sharedVaultId,
                                                     AccessLevel updatedAccessLevel);
// Publishes a new map of recipient counts with that shared vault's number.
void setNbRecipients(ProVaultOrchestrator& vault, std::int64_t sharedVaultId, std::int64_t count);

}  // namespace tessaly

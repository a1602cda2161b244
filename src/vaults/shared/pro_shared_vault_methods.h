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

// The number of the professional shared vault that holds an element ("sv12/3" gives 12).
std::int64_t proSharedVaultNumber(const std::string& elementId);

// A new shared vault, owned by the user, with an empty content; without a name it holds one
// credential (named "-" on the server). Placed under `parentID` unless that is absent or the
// root; with `withStateRebuild` that placement is synchronised and the state rebuilt. Answers
// its identifier.
QCoro::Task<std::int64_t> createProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault,
                                               std::optional<std::string> name,
                                               std::optional<std::string> parentID = std::nullopt,
                                               bool withStateRebuild = true);
// Shares one credential: a new one-element shared vault takes its place in `parentID`, and the
// credential moves into it.
QCoro::Task<> setupProSharedVaultWithUniqueInternetAccount(std::shared_ptr<ProVaultOrchestrator> vault,
                                                           std::string id, std::string parentID);
QCoro::Task<> setupProSharedVaultWithUniqueSecureCode(std::shared_ptr<ProVaultOrchestrator> vault,
                                                      std::string id, std::string parentID);
QCoro::Task<> setupProSharedVaultWithUniqueConnectorAccount(std::shared_ptr<ProVaultOrchestrator> vault,
                                                            std::string id, std::string parentID);
// The whole shared vault goes to the trash, or comes back under `newParentID`, for every
// recipient.
QCoro::Task<> putProSharedVaultInTrash(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId);
QCoro::Task<> restoreProSharedVaultFromTrash(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                             std::string newParentID);
// Turns a shared folder back into a folder of the vault under `parentId`, then deletes the
// shared vault for everyone. Refused offline and while locked. The shared vault stays while the
// copies have not reached the server.
QCoro::Task<> unshareProFolder(std::shared_ptr<ProVaultOrchestrator> vault, std::string rootFolderId,
                               std::string parentId);
// The same for the credential of a one-element shared vault, moved into `targetFolderId`.
QCoro::Task<> unshareProSharedInternetAccount(std::shared_ptr<ProVaultOrchestrator> vault, std::string id,
                                              std::string targetFolderId);
QCoro::Task<> unshareProSharedSecureCode(std::shared_ptr<ProVaultOrchestrator> vault, std::string id,
                                         std::string targetFolderId);
QCoro::Task<> unshareProSharedConnectorAccount(std::shared_ptr<ProVaultOrchestrator> vault, std::string id,
                                               std::string targetFolderId);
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

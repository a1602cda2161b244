/*
 * Carries out operations on a professional vault's shared vaults through the server API, then
 * brings the registered orchestrators, the offline cache, the recipient counts and the rebuilt
 * state into line as each operation needs. Renaming, deleting and leaving call the server first,
 * so a refusal throws before anything local changes. Sharing a credential creates an empty shared
 * vault, places it in the folder and moves the credential in. Unsharing goes the other way: the
 * content is moved out, its upload is confirmed, and only then is the shared vault deleted. The
 * credential entry points differ only in the CredentialKind they pass.
 */
#include "vaults/shared/pro_shared_vault_methods.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "core/base64.h"
#include "core/json_write.h"
#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "model/events/shared_vault_events.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "state/app/tessaly_connectivity.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/pro/pro_vault_offline_cache.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shared/pro_shared_vault_orchestrator.h"

namespace tessaly {

namespace {

constexpr std::string_view kOneElementVaultName = "-";
constexpr std::string_view kKeyNotHeld = "The shared vault's key is not held here.";
constexpr std::string_view kToAddRecipient = "add a recipient";
constexpr std::string_view kToChangeRights = "change the rights of recipients";

// Turns a missing orchestrator into an exception, so callers can dereference the result unchecked.
// The shared pointer also keeps the orchestrator alive if the vault forgets it during a later
// await.
std::shared_ptr<ProSharedVaultOrchestratorInterface> requireProSharedVault(const ProVaultOrchestrator& vault,
                                                                           std::int64_t sharedVaultId)
{
    auto sharedVault = vault.findSharedVaultOrchestrator(sharedVaultId);
    if (!sharedVault) throw std::runtime_error("Unknown shared vault " + std::to_string(sharedVaultId));
    return sharedVault;
}

// The screens offer these only to owners; a stale screen must not get past them.
void requireOwner(const ProSharedVaultOrchestratorInterface& sharedVault, std::string_view what)
{
    // The level is optional, and an absent one compares unequal to OwnerAccess, so a shared vault
    // whose level is unknown is refused as well.
    if (sharedVault.accessLevel() != AccessLevel(AccessLevel::OwnerAccess)) {
        throw std::runtime_error("You must be owner to " + std::string(what) + ".");
    }
}

// The user's own recipient entry: the first whose address is exactly the vault's.
QCoro::Task<std::int64_t> myProRecipientId(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId)
{
    // Asks the server on each call; leaveProSharedVault avoids this round trip when its caller
    // already knows the identifier.
    const auto recipients = co_await vault->proApi()->getRecipientsForSharedVaults(sharedVaultId);
    const std::string email = vault->description().email();
    const auto mine = std::find_if(recipients.begin(), recipients.end(),
                                   [&email](const auto& recipient) { return recipient.email == email; });
    if (mine == recipients.end()) throw std::runtime_error("The user is not a recipient of this shared vault.");
    co_return mine->id;
}

// The name and level given to the orchestrator as the server's list would.
void refreshNameAndLevel(ProSharedVaultOrchestratorInterface& sharedVault, std::string name, AccessLevel level)
{
    // Name and level travel together, so a caller that changes one must pass the current value of
    // the other: renaming passes the present level, a change of rights the present name.
    ProSharedVaultRemoteData listed;
    listed.id = sharedVault.id();
    listed.name = std::move(name);
    listed.accessLevel = level;
    sharedVault.updateFromRemoteData(listed);
}

// The root folder of a shared vault as the vault addresses it.
std::string sharedRootOf(std::int64_t sharedVaultId)
{
    return ElementIDX::stateID(sharedVaultId, ElementIDX::rootFolderID);
}

// How the vault addresses `innerId` of the container that `folderId` lies in.
std::string inContainerOf(const std::string& folderId, const std::string& innerId)
{
    // An element inside a shared vault carries that vault's prefix up to and including the slash.
    // With folderId "sv12/3" and innerId "7", the slash is at position 4, the first five
    // characters "sv12/" are kept and the result is "sv12/7". For a folder outside any shared
    // vault, "7" comes back unchanged.
    if (!ElementIDX::isShared(folderId)) return innerId;
    return folderId.substr(0, folderId.find('/') + 1) + innerId;
}

// Selects which of the vault's three move methods moveCredential calls, so that sharing and
// unsharing are each written once.
enum class CredentialKind { internetAccount, secureCode, connectorAccount };

// Passes both flags on as they are; with withSync false, the caller has to see to the upload. A
// new kind needs its own case here, since without one the switch would fall through to the end and
// move nothing, with no error.
QCoro::Task<> moveCredential(std::shared_ptr<ProVaultOrchestrator> vault, CredentialKind kind, std::string id,
                             std::string targetFolderId, bool withSync, bool withStateRebuild)
{
    switch (kind) {
    case CredentialKind::internetAccount:
        co_await vault->moveInternetAccount(std::move(id), std::move(targetFolderId), withSync, withStateRebuild);
        break;
    case CredentialKind::secureCode:
        co_await vault->moveSecureCode(std::move(id), std::move(targetFolderId), withSync, withStateRebuild);
        break;
    case CredentialKind::connectorAccount:
        co_await vault->moveConnectorAccount(std::move(id), std::move(targetFolderId), withSync, withStateRebuild);
        break;
    }
}

// `id` is the credential and `parentID` the folder that receives the shared vault. Creation comes
// before any move, so if it fails the credential is still where it was.
QCoro::Task<> setupWithUniqueCredential(std::shared_ptr<ProVaultOrchestrator> vault, CredentialKind kind,
                                        std::string id, std::string parentID)
{
    // Named first: a converted temporary inside a co_await is destroyed twice by GCC 12.
    std::optional<std::string> noName;
    // No parent is passed, so creation does no placement; that is a separate step below, without a
    // rebuild, because the final move asks for one.
    const std::int64_t sharedVaultId = co_await createProSharedVault(vault, std::move(noName));
    co_await vault->_launchProSharedVaultSynchro(sharedVaultId);
    // The shared vault takes the credential's place; the move's synchronisation uploads it.
    co_await vault->moveSharedVaultIntoFolder(sharedRootOf(sharedVaultId), std::move(parentID), false);
    co_await moveCredential(vault, kind, std::move(id), sharedRootOf(sharedVaultId), true, true);
}

// The copies taken out of a shared vault must be on the server before the shared vault goes:
// deleting it first would lose them with a failed upload or a lock.
QCoro::Task<> uploadCopiesFirst(std::shared_ptr<ProVaultOrchestrator> vault)
{
    // That this call returns does not prove the copies were uploaded. The two checks after it do,
    // and either one throws before the caller gets to the deletion.
    co_await vault->_launchProVaultSynchro();
    // Locked meanwhile, the copies wait in the offline copy for the next unlock.
    if (!vault->unlockedState()) throw VaultLockedException();
    // The check is not tied to the copies just made: whatever event it reports as unsent, the
    // shared vault is kept.
    if (vault->hasUnsentEvents()) {
        throw std::runtime_error("The copies have not reached the organisation server; the shared vault is kept.");
    }
}

QCoro::Task<> unshareCredential(std::shared_ptr<ProVaultOrchestrator> vault, CredentialKind kind, std::string id,
                                std::string targetFolderId)
{
    // Must be read before `id` is moved from on the next line. It also throws for an identifier
    // outside a shared vault, before anything has changed.
    const std::int64_t sharedVaultId = proSharedVaultNumber(id);
    // Neither synchronised nor rebuilt here: uploadCopiesFirst does the upload and checks it.
    co_await moveCredential(vault, kind, std::move(id), std::move(targetFolderId), false, false);
    co_await uploadCopiesFirst(vault);
    co_await deleteProSharedVault(vault, sharedVaultId, false);
    co_await vault->launchFullSynchro(false, false);
}

}  // namespace

// Accepts only an identifier whose shared vault part is a number from first to last character. For
// "sv12/3" the digits are "12", parsing stops exactly at their end and 12 is returned.
std::int64_t proSharedVaultNumber(const std::string& elementId)
{
    const std::string digits = ElementIDX::parentSharedVaultID(elementId);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The end check refuses trailing characters, as in "12x", where parsing stops after the 2.
    // Empty text and a number too large for 64 bits are reported through the error code.
    if (!ElementIDX::isShared(elementId) || error != std::errc() || end != digits.data() + digits.size()) {
        throw std::invalid_argument("Not an element of a professional shared vault");
    }
    return number;
}

// Creates the key and the empty content here, has the server store both encrypted, and registers
// the orchestrator only once the server has answered with an identifier. If that call throws,
// nothing is registered or cached locally.
QCoro::Task<std::int64_t> createProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault,
                                               std::optional<std::string> name, std::optional<std::string> parentID,
                                               bool withStateRebuild)
{
    Bytes key = TessalyCryptographyV2::generateSecretKeyForEncryption();
    std::string secretKey = base64Encode(key);
    // What is sealed to the user's public key is the base64 text of the key, whereas the content
    // below is encrypted with the raw bytes. Whoever opens the sealed key must decode it before
    // using it.
    const std::string encryptedKey =
        TessalyCryptographyV2::encryptWithPublicKey(secretKey, vault->content().sharingKeyPair.publicKey);
    // The argument is true when no name was given, which marks the one-element kind. An empty but
    // present name still counts as a name and gives false.
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(!name.has_value());
    std::string encryptedData = TessalyCryptographyV2::encryptWithSecretKey(json::serialize(content.toJson()), key);
    // Only after the content is encrypted, its last use of the raw bytes. The base64 form lives on
    // and is handed to the orchestrator below.
    sodiumWipe(key);
    const std::string shownName = name.value_or(std::string(kOneElementVaultName));

    const CreatedProSharedVault created =
        co_await vault->proApi()->createProSharedVault(std::move(encryptedData), encryptedKey, shownName);
    auto sharedVault = std::make_shared<ProSharedVaultOrchestrator>(created.sharedVaultId, shownName,
                                                                    AccessLevel::OwnerAccess, created.lastUpdatedAt,
                                                                    std::move(secretKey), std::move(content), encryptedKey);
    vault->registerSharedVaultOrchestrator(sharedVault);
    // Without this entry the new shared vault would not be in the offline copy for an unlock
    // without network.
    co_await ProVaultOfflineCache::updateProSharedVaultOfflineCache(
        vault->allowedOffline(), sharedVault->getCachableSharedVaultData(), vault->description().index());
    if (parentID && *parentID != ElementIDX::rootFolderID) {
        co_await vault->moveSharedVaultIntoFolder(sharedRootOf(created.sharedVaultId), std::move(*parentID),
                                                  withStateRebuild);
    }
    // Comes last, so that the rebuilt state takes in both the registration and the placement.
    if (withStateRebuild) vault->rebuildFullState();
    co_return created.sharedVaultId;
}

// This and the next two functions only fix the kind; setupWithUniqueCredential does the work.
QCoro::Task<> setupProSharedVaultWithUniqueInternetAccount(std::shared_ptr<ProVaultOrchestrator> vault,
                                                           std::string id, std::string parentID)
{
    co_await setupWithUniqueCredential(std::move(vault), CredentialKind::internetAccount, std::move(id),
                                       std::move(parentID));
}

QCoro::Task<> setupProSharedVaultWithUniqueSecureCode(std::shared_ptr<ProVaultOrchestrator> vault, std::string id,
                                                      std::string parentID)
{
    co_await setupWithUniqueCredential(std::move(vault), CredentialKind::secureCode, std::move(id),
                                       std::move(parentID));
}

QCoro::Task<> setupProSharedVaultWithUniqueConnectorAccount(std::shared_ptr<ProVaultOrchestrator> vault,
                                                            std::string id, std::string parentID)
{
    co_await setupWithUniqueCredential(std::move(vault), CredentialKind::connectorAccount, std::move(id),
                                       std::move(parentID));
}

QCoro::Task<> putProSharedVaultInTrash(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId)
{
    // Converted to a named TessalyEvent before the co_await, for the reason given in
    // setupWithUniqueCredential: no converted temporary may sit inside the awaited expression. The
    // restore below does the same.
    TessalyEvent trashed = SharedVaultTrashEvent(std::to_string(sharedVaultId), DateTime::now());
    co_await vault->_applyAndSyncEventForSharedVault(sharedVaultId, std::move(trashed), true);
    vault->rebuildFullState();
}

QCoro::Task<> restoreProSharedVaultFromTrash(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                             std::string newParentID)
{
    // `newParentID` is copied into the event, since the move two lines down still needs it.
    TessalyEvent restored = SharedVaultRestoreFromTrashEvent(std::to_string(sharedVaultId), newParentID);
    co_await vault->_applyAndSyncEventForSharedVault(sharedVaultId, std::move(restored), true);
    // The event above concerns the shared vault itself; this call then places its root folder in
    // the user's own vault.
    co_await vault->moveSharedVaultIntoFolder(sharedRootOf(sharedVaultId), std::move(newParentID));
    vault->rebuildFullState();
}

// Copies the direct content of the shared root into a new folder of the same name, confirms the
// upload, then deletes the shared vault. Connectivity, lock, identifier and root folder are all
// checked before the new folder is created, so a refusal there leaves everything unchanged.
QCoro::Task<> unshareProFolder(std::shared_ptr<ProVaultOrchestrator> vault, std::string rootFolderId,
                               std::string parentId)
{
    if (!connectivity().value()) throw ForbiddenOperationWhenOffline();
    const auto before = vault->unlockedState();
    if (!before) throw VaultLockedException();
    const std::int64_t sharedVaultId = proSharedVaultNumber(rootFolderId);
    const auto& folders = before->folders();
    const auto root = std::find_if(folders.begin(), folders.end(),
                                   [&rootFolderId](const auto& folder) { return folder->id() == rootFolderId; });
    if (root == folders.end()) throw StateError("No folder " + rootFolderId);
    const std::string created = co_await vault->createFolder((*root)->name(), parentId);
    // createFolder answers an identifier relative to its container. If `parentId` lies in another
    // shared vault, that vault's prefix must be added before the folder can be a move target.
    const std::string target = inContainerOf(parentId, created);

    // Taken again because the vault may have been locked while the folder was being created, and
    // the earlier state predates that folder. The loops below all read this one state, whatever
    // the moves change.
    const auto state = vault->unlockedState();
    if (!state) throw VaultLockedException();
    // Copies only: each waits in the vault's queue for the one upload below.
    for (const auto& account : state->listInternetAccountsWithParentID(rootFolderId)) {
        co_await vault->moveInternetAccount(account->id(), target, false, false);
    }
    for (const auto& connector : state->listConnectorAccountsWithParentID(rootFolderId)) {
        co_await vault->moveConnectorAccount(connector->id(), target, false, false);
    }
    for (const auto& code : state->listCodesWithParentID(rootFolderId)) {
        co_await vault->moveSecureCode(code->id(), target, false, false);
    }
    // Lists only the direct subfolders; what lies deeper is left to moveFolder.
    for (const auto& subFolder : state->listFoldersWithParentID(rootFolderId)) {
        co_await vault->moveFolder(subFolder->id(), target, false, false);
    }
    co_await uploadCopiesFirst(vault);
    // Reached only once the copies are confirmed on the server. The default rebuild applies here,
    // making up for the moves above, which skipped theirs.
    co_await deleteProSharedVault(vault, sharedVaultId);
}

// As with sharing, this and the next two functions only choose the kind for unshareCredential.
QCoro::Task<> unshareProSharedInternetAccount(std::shared_ptr<ProVaultOrchestrator> vault, std::string id,
                                              std::string targetFolderId)
{
    co_await unshareCredential(std::move(vault), CredentialKind::internetAccount, std::move(id),
                               std::move(targetFolderId));
}

QCoro::Task<> unshareProSharedSecureCode(std::shared_ptr<ProVaultOrchestrator> vault, std::string id,
                                         std::string targetFolderId)
{
    co_await unshareCredential(std::move(vault), CredentialKind::secureCode, std::move(id), std::move(targetFolderId));
}

QCoro::Task<> unshareProSharedConnectorAccount(std::shared_ptr<ProVaultOrchestrator> vault, std::string id,
                                               std::string targetFolderId)
{
    co_await unshareCredential(std::move(vault), CredentialKind::connectorAccount, std::move(id),
                               std::move(targetFolderId));
}

QCoro::Task<> renameProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                   std::string newName)
{
    // `newName` is passed without a move, because the local refresh below needs it too.
    co_await vault->proApi()->renameSharedVaultData(sharedVaultId, newName);
    const auto sharedVault = requireProSharedVault(*vault, sharedVaultId);
    // An absent level is passed on as BlindAccess, so a rename cannot turn an unknown level into
    // owner access.
    refreshNameAndLevel(*sharedVault, std::move(newName), sharedVault->accessLevel().value_or(AccessLevel::BlindAccess));
    co_await ProVaultOfflineCache::updateProSharedVaultOfflineCache(
        vault->allowedOffline(), sharedVault->getCachableSharedVaultData(), vault->description().index());
    vault->rebuildFullState();
}

QCoro::Task<> deleteProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                   bool withStateRebuild)
{
    // If the server refuses, this throws and both the orchestrator and the offline entry stay.
    // Forgetting them first would hide a shared vault that still exists.
    co_await vault->proApi()->deleteSharedVaultData(sharedVaultId);
    vault->forgetSharedVaultOrchestrator(sharedVaultId);
    co_await ProVaultOfflineCache::removeProSharedVaultOfflineCache(vault->allowedOffline(), sharedVaultId,
                                                                    vault->description().index());
    if (withStateRebuild) vault->rebuildFullState();
}

QCoro::Task<> leaveProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                  std::optional<std::int64_t> myRecipientId)
{
    if (!myRecipientId) myRecipientId = co_await myProRecipientId(vault, sharedVaultId);
    // The parentheses matter: they build one element holding the identifier, so 42 gives {42}.
    // Braces would give two elements, {1, 42}.
    std::vector<std::int64_t> leaving(1, *myRecipientId);
    co_await vault->proApi()->removeRecipientsFromSharedVault(sharedVaultId, std::move(leaving));
    vault->forgetSharedVaultOrchestrator(sharedVaultId);
    // Left in the offline copy, it would come back at the next offline unlock.
    co_await ProVaultOfflineCache::removeProSharedVaultOfflineCache(vault->allowedOffline(), sharedVaultId,
                                                                    vault->description().index());
    vault->rebuildFullState();
}

QCoro::Task<> inviteRecipientToProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                              std::string emailAddress)
{
    const auto held = requireProSharedVault(*vault, sharedVaultId);
    requireOwner(*held, kToAddRecipient);
    // The lookup answers the interface, but sealing the key takes the concrete class. Another
    // implementation makes the cast null, and the invitation stops before any server call.
    const auto sharedVault = std::dynamic_pointer_cast<ProSharedVaultOrchestrator>(held);
    if (!sharedVault) throw std::runtime_error(std::string(kKeyNotHeld));
    const ProSharedVaultRecipientWithPublicKey colleague =
        co_await vault->proApi()->getRecipientPublicKey(std::move(emailAddress));
    // The key is sealed to the colleague's public key before it leaves, so the server receives it
    // in encrypted form.
    co_await vault->proApi()->addRecipientToSharedVault(sharedVaultId, colleague.id,
                                                        sharedVault->sealKeyTo(colleague.publicKey),
                                                        AccessLevel::BlindAccess);
    // Read after the awaits, so that a count changed in the meantime is not overwritten with an
    // older one.
    const auto& counts = vault->nbRecipientsNotifier.value();
    const auto recorded = counts.find(sharedVaultId);
    // With no recorded count the owner is taken to be alone, giving 1 + 1 = 2; a recorded 3
    // becomes 4.
    setNbRecipients(*vault, sharedVaultId, (recorded == counts.end() ? 1 : recorded->second) + 1);
}

QCoro::Task<> removeRecipientsFromProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault,
                                                 std::vector<std::int64_t> recipientIds, std::int64_t sharedVaultId)
{
    // Taken before the list is moved into the request, after which its size could no longer be
    // relied on.
    const auto removed = static_cast<std::int64_t>(recipientIds.size());
    co_await vault->proApi()->removeRecipientsFromSharedVault(sharedVaultId, std::move(recipientIds));
    const auto& counts = vault->nbRecipientsNotifier.value();
    const auto recorded = counts.find(sharedVaultId);
    // A recorded 5 with two identifiers removed becomes 3. With no recorded count the result is
    // set to 1, however many were removed.
    setNbRecipients(*vault, sharedVaultId, recorded == counts.end() ? 1 : recorded->second - removed);
}

QCoro::Task<> updateRecipientsRightsOnProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault,
                                                     std::vector<std::int64_t> recipientIds, std::int64_t sharedVaultId,
                                                     AccessLevel updatedAccessLevel)
{
    requireOwner(*requireProSharedVault(*vault, sharedVaultId), kToChangeRights);
    // The list is not moved, because it is searched for the user's own identifier afterwards.
    co_await vault->proApi()->updateRecipientsRightsOnSharedVault(recipientIds, sharedVaultId, updatedAccessLevel);
    const std::int64_t me = co_await myProRecipientId(vault, sharedVaultId);
    // Only a change to the user's own rights affects the local orchestrator; for other recipients
    // there is nothing to refresh.
    if (std::find(recipientIds.begin(), recipientIds.end(), me) == recipientIds.end()) co_return;
    // Reaches the screens with the next rebuild.
    const auto sharedVault = requireProSharedVault(*vault, sharedVaultId);
    refreshNameAndLevel(*sharedVault, sharedVault->name(), updatedAccessLevel);
}

void setNbRecipients(ProVaultOrchestrator& vault, std::int64_t sharedVaultId, std::int64_t count)
{
    // `auto` makes a copy, so the map currently published is not altered in place. The assignment
    // then overwrites the entry or adds it if absent, and the whole map is published at once.
    auto counts = vault.nbRecipientsNotifier.value();
    counts[sharedVaultId] = count;
    vault.nbRecipientsNotifier.setValue(std::move(counts));
}

}  // namespace tessaly

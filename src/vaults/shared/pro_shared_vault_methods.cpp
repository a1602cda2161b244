#include "vaults/shared/pro_shared_vault_methods.h"

#include <algorithm>
#include <stdexcept>

#include "core/base64.h"
#include "core/json_write.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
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
    if (sharedVault.accessLevel() != AccessLevel(AccessLevel::OwnerAccess)) {
        throw std::runtime_error("You must be owner to " + std::string(what) + ".");
    }
}

// The user's own recipient entry: the first whose address is exactly the vault's.
QCoro::Task<std::int64_t> myProRecipientId(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId)
{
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
    ProSharedVaultRemoteData listed;
    listed.id = sharedVault.id();
    listed.name = std::move(name);
    listed.accessLevel = level;
    sharedVault.updateFromRemoteData(listed);
}

}  // namespace

QCoro::Task<std::int64_t> createProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault,
                                               std::optional<std::string> name, bool withStateRebuild)
{
    Bytes key = TessalyCryptographyV2::generateSecretKeyForEncryption();
    std::string secretKey = base64Encode(key);
    const std::string encryptedKey =
        TessalyCryptographyV2::encryptWithPublicKey(secretKey, vault->content().sharingKeyPair.publicKey);
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(!name.has_value());
    std::string encryptedData = TessalyCryptographyV2::encryptWithSecretKey(json::serialize(content.toJson()), key);
    sodiumWipe(key);
    const std::string shownName = name.value_or(std::string(kOneElementVaultName));

    const CreatedProSharedVault created =
        co_await vault->proApi()->createProSharedVault(std::move(encryptedData), encryptedKey, shownName);
    auto sharedVault = std::make_shared<ProSharedVaultOrchestrator>(created.sharedVaultId, shownName,
                                                                    AccessLevel::OwnerAccess, created.lastUpdatedAt,
                                                                    std::move(secretKey), std::move(content), encryptedKey);
    vault->registerSharedVaultOrchestrator(sharedVault);
    co_await ProVaultOfflineCache::updateProSharedVaultOfflineCache(
        vault->allowedOffline(), sharedVault->getCachableSharedVaultData(), vault->description().index());
    if (withStateRebuild) vault->rebuildFullState();
    co_return created.sharedVaultId;
}

QCoro::Task<> renameProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                   std::string newName)
{
    co_await vault->proApi()->renameSharedVaultData(sharedVaultId, newName);
    const auto sharedVault = requireProSharedVault(*vault, sharedVaultId);
    refreshNameAndLevel(*sharedVault, std::move(newName), sharedVault->accessLevel().value_or(AccessLevel::BlindAccess));
    co_await ProVaultOfflineCache::updateProSharedVaultOfflineCache(
        vault->allowedOffline(), sharedVault->getCachableSharedVaultData(), vault->description().index());
    vault->rebuildFullState();
}

QCoro::Task<> deleteProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                   bool withStateRebuild)
{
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
    const auto sharedVault = std::dynamic_pointer_cast<ProSharedVaultOrchestrator>(held);
    if (!sharedVault) throw std::runtime_error(std::string(kKeyNotHeld));
    const ProSharedVaultRecipientWithPublicKey colleague =
        co_await vault->proApi()->getRecipientPublicKey(std::move(emailAddress));
    co_await vault->proApi()->addRecipientToSharedVault(sharedVaultId, colleague.id,
                                                        sharedVault->sealKeyTo(colleague.publicKey),
                                                        AccessLevel::BlindAccess);
    const auto& counts = vault->nbRecipientsNotifier.value();
    const auto recorded = counts.find(sharedVaultId);
    setNbRecipients(*vault, sharedVaultId, (recorded == counts.end() ? 1 : recorded->second) + 1);
}

QCoro::Task<> removeRecipientsFromProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault,
                                                 std::vector<std::int64_t> recipientIds, std::int64_t sharedVaultId)
{
    const auto removed = static_cast<std::int64_t>(recipientIds.size());
    co_await vault->proApi()->removeRecipientsFromSharedVault(sharedVaultId, std::move(recipientIds));
    const auto& counts = vault->nbRecipientsNotifier.value();
    const auto recorded = counts.find(sharedVaultId);
    setNbRecipients(*vault, sharedVaultId, recorded == counts.end() ? 1 : recorded->second - removed);
}

QCoro::Task<> updateRecipientsRightsOnProSharedVault(std::shared_ptr<ProVaultOrchestrator> vault,
                                                     std::vector<std::int64_t> recipientIds, std::int64_t sharedVaultId,
                                                     AccessLevel updatedAccessLevel)
{
    requireOwner(*requireProSharedVault(*vault, sharedVaultId), kToChangeRights);
    co_await vault->proApi()->updateRecipientsRightsOnSharedVault(recipientIds, sharedVaultId, updatedAccessLevel);
    const std::int64_t me = co_await myProRecipientId(vault, sharedVaultId);
    if (std::find(recipientIds.begin(), recipientIds.end(), me) == recipientIds.end()) co_return;
    // Reaches the screens with the next rebuild.
    const auto sharedVault = requireProSharedVault(*vault, sharedVaultId);
    refreshNameAndLevel(*sharedVault, sharedVault->name(), updatedAccessLevel);
}

void setNbRecipients(ProVaultOrchestrator& vault, std::int64_t sharedVaultId, std::int64_t count)
{
    auto counts = vault.nbRecipientsNotifier.value();
    counts[sharedVaultId] = count;
    vault.nbRecipientsNotifier.setValue(std::move(counts));
}

}  // namespace tessaly

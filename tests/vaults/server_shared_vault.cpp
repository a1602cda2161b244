/*
 * Gives tests a shared vault that lives in memory and exchanges its log with the server. Changes
 * are queued as events; synchronizeSharedVault takes the sync lock and runs one exchange, which
 * pulls, merges, uploads and numbers what was stored. The exchange ends by replaying the log to
 * derive the recipients, the owners and the vault's own recipient index, on which the access
 * checks rest. The factory builds such vaults for the personal vault and keeps hold of them so
 * that a test can find them later.
 */
#include "server_shared_vault.h"

#include <algorithm>
#include <stdexcept>

#include "core/base64.h"
#include "core/json_write.h"
#include "model/events/shared_vault_events.h"
#include "model/perso/trusted_contact_message.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "state/app/sync_lock.h"
#include "support/run_task.h"
#include "vaults/perso/event_log_exchange.h"
#include "vaults/perso/remote_events.h"

namespace tessaly::testing {

ServerSharedVault::ServerSharedVault(PersoSharedVaultRegistration registration)
    : m_registration(std::move(registration))
{
}

QCoro::Task<> ServerSharedVault::initFromFile()
{
    // There is no file to read: a vault that was only opened starts with an empty log, so its
    // recipients stay unknown until its first exchange.
    m_initialized = true;
    refreshRecipients();
    co_return;
}

void ServerSharedVault::refreshRecipients()
{
    m_recipients.clear();
    bool first = true;
    for (const TessalyEvent& event : allSharedVaultEvents()) {
        if (const auto* addition = event.getIf<SharedVaultRecipientAdditionEvent>()) {
            m_recipients.push_back({addition->idx(), addition->name(), addition->serverId()});
            if (addition->serverId() == m_registration.syncID) m_myRecipientIndex = addition->idx();
            // The first addition in the log makes its recipient an owner without a separate
            // ownership event; create puts the vault's own user there as recipient 1. Later
            // recipients are readers until an ownership event names them.
            if (first) m_owners.insert(addition->idx());
            first = false;
        } else if (const auto* removal = event.getIf<SharedVaultRecipientRemovalEvent>()) {
            std::erase_if(m_recipients, [removal](const auto& recipient) { return recipient.index == removal->idx(); });
        } else if (const auto* given = event.getIf<GiveSharedVaultOwnershipEvent>()) {
            m_owners.insert(given->idx());
        } else if (const auto* taken = event.getIf<RemoveSharedVaultOwnershipEvent>()) {
            m_owners.erase(taken->idx());
        }
    }
}

AccessLevel ServerSharedVault::myAccessLevel() const
{
    return m_myRecipientIndex ? recipientAccessLevel(*m_myRecipientIndex) : AccessLevel(AccessLevel::ReaderAccess);
}

AccessLevel ServerSharedVault::recipientAccessLevel(std::int64_t recipientIndex) const
{
    return m_owners.contains(recipientIndex) ? AccessLevel(AccessLevel::OwnerAccess)
                                             : AccessLevel(AccessLevel::ReaderAccess);
}

std::string ServerSharedVault::nextSharedElementID()
{
    // The counter is raised before use, and the recipient and device are part of the identifier,
    // so two devices with the same count do not collide. Recipient 1 on device 2 with the counter
    // at 4 gets 1_2_5; an unknown recipient is written as 0.
    m_content.lastElementIndex += 1;
    return std::to_string(m_myRecipientIndex.value_or(0)) + "_" + std::to_string(m_registration.currentDeviceIndex) +
           "_" + std::to_string(m_content.lastElementIndex);
}

QCoro::Task<bool> ServerSharedVault::synchronizeSharedVault(const SyncLockGuard* syncLockHolder)
{
    // A caller that already holds the lock passes its guard, and the lock is acquired through it.
    // In both branches the new guard lives until the block ends, so it covers the whole exchange.
    if (syncLockHolder) {
        const SyncLockGuard guard = co_await syncLock().acquire(*syncLockHolder);
        co_await exchange();
    } else {
        const SyncLockGuard guard = co_await syncLock().acquire();
        co_await exchange();
    }
    co_return false;
}

QCoro::Task<> ServerSharedVault::exchange()
{
    const PersoSharedVaultRegistration r = m_registration;
    const auto api = tessalyApi();
    const PersoVaultEventsResponse response = co_await api->getSharedVaultEvents(
        r.syncID, r.syncAuthCode, lastKnownIndex(m_content.eventList), r.currentDeviceIndex, r.serverId);
    const GuardedBytes key = guardedSecretKey(r.secretKey);
    mergeRemoteEvents(m_content.eventList, m_content.eventQueue, response.events, key);
    EventUpload upload =
        buildEventUpload(m_content.eventList, m_content.eventQueue, response.otherDevicesMissingEventIndices, key);
    InsertedEventIndices inserted;
    if (!upload.empty()) {
        inserted = co_await api->updateSharedVaultEvents(r.syncID, r.syncAuthCode, r.currentDeviceIndex, r.serverId,
                                                         std::move(upload.queue), std::move(upload.missing));
    }
    // Checked before any number is applied: on an incomplete reply the throw skips the numbering,
    // so no event is taken for stored on the strength of a partial answer. upload.sent is still
    // usable here, as only queue and missing were moved from.
    if (!insertionIsComplete(inserted, upload.sent.size())) throw std::runtime_error("incomplete shared vault upload");
    applyInsertedIndices(m_content.eventList, m_content.eventQueue, upload.sent, inserted);
    refreshRecipients();
}

QCoro::Task<> ServerSharedVault::inviteTrustedContactToShareVaultWithSync(std::string contactRelationshipID,
                                                                          std::string contactVaultId,
                                                                          std::string contactName,
                                                                          std::string contactSecretKey)
{
    // Takes one above the highest known index: recipients 1 and 3 give 4, and an empty list gives
    // 1.
    std::int64_t next = 1;
    for (const auto& recipient : m_recipients) next = std::max(next, recipient.index + 1);
    addEvent(SharedVaultRecipientAdditionEvent(next, std::move(contactVaultId), std::move(contactName)));
    const PersoSharedVaultRegistration r = m_registration;
    const TrustedContactMessage message(SharedVaultMessage{r.serverId, r.secretKey});
    const std::string encrypted =
        TessalyCryptographyV2::encryptWithSecretKey(json::serialize(message.toJson()), base64Decode(contactSecretKey));
    const auto api = tessalyApi();
    co_await api->sendMessageToTrustedContact(r.syncID, r.syncAuthCode, r.currentDeviceIndex, contactRelationshipID,
                                              encrypted);
    const GuardedBytes key = guardedSecretKey(r.secretKey);
    std::vector<EncryptedEvent> stored;
    // Only numbered events are handed over with the invitation. The new recipient's addition is
    // still in the queue and goes up with the synchronisation below, which also refreshes
    // m_recipients.
    for (const auto& [index, event] : m_content.eventList) stored.push_back({index, encryptEvent(event, key)});
    co_await api->inviteContactToSharedVault(r.syncID, r.syncAuthCode, r.currentDeviceIndex, r.serverId,
                                             contactRelationshipID, std::move(stored));
    co_await synchronizeSharedVault(nullptr);
}

QCoro::Task<> ServerSharedVault::removeRecipientWithSync(std::int64_t recipientIndex)
{
    // Removing oneself needs no ownership. While the own index is unknown, the comparison with the
    // empty optional is true, so ownership is required.
    if (recipientIndex != m_myRecipientIndex && myAccessLevel().kind() != AccessLevel::OwnerAccess) {
        throw std::runtime_error("You must be owner to remove a recipient.");
    }
    addEvent(SharedVaultRecipientRemovalEvent(recipientIndex));
    const auto recipient = std::find_if(m_recipients.begin(), m_recipients.end(),
                                        [recipientIndex](const auto& candidate) { return candidate.index == recipientIndex; });
    if (recipient == m_recipients.end()) throw std::runtime_error("No such recipient");
    // Copied now because the exchange refills m_recipients, after which the iterator would no
    // longer be valid.
    const std::string recipientVaultId = recipient->serverId;
    co_await synchronizeSharedVault(nullptr);
    // The log is told first. In the other order, a recipient removing itself would be uploading
    // the event after the server had already removed it.
    co_await removeOnServer(recipientVaultId);
}

QCoro::Task<> ServerSharedVault::removeAllRecipients()
{
    if (myAccessLevel().kind() != AccessLevel::OwnerAccess) {
        throw std::runtime_error("You must be owner to revoke recipients from a vault.");
    }
    // The list is copied because m_recipients could be refilled while a call is awaited. The
    // vault's own entry goes last, since each call is made with its credentials: with recipients 1
    // (this vault), 2 and 3, the order is 2, 3, 1.
    const auto recipients = m_recipients;
    for (const auto& recipient : recipients) {
        if (recipient.serverId != m_registration.syncID) co_await removeOnServer(recipient.serverId);
    }
    for (const auto& recipient : recipients) {
        if (recipient.serverId == m_registration.syncID) co_await removeOnServer(recipient.serverId);
    }
}

QCoro::Task<> ServerSharedVault::removeOnServer(std::string recipientVaultId)
{
    const PersoSharedVaultRegistration r = m_registration;
    co_await tessalyApi()->removeRecipientFromSharedVault(r.syncID, r.syncAuthCode, r.currentDeviceIndex, r.serverId,
                                                          std::move(recipientVaultId));
}

QCoro::Task<> ServerSharedVault::cleanUpForRemoval()
{
    ++cleanUps;
    co_return;
}

std::shared_ptr<PersoSharedVaultOrchestratorInterface> ServerSharedVaultFactory::open(
    PersoSharedVaultRegistration registration)
{
    auto sharedVault = std::make_shared<ServerSharedVault>(std::move(registration));
    all.push_back(sharedVault);
    return sharedVault;
}

std::shared_ptr<PersoSharedVaultOrchestratorInterface> ServerSharedVaultFactory::create(
    PersoSharedVaultRegistration registration, std::optional<std::string> name, std::string myName)
{
    // Taken before the registration is moved from, as the recipient event needs it.
    const std::string syncID = registration.syncID;
    auto sharedVault = std::make_shared<ServerSharedVault>(std::move(registration));
    // Without a name, SharedVaultUniqueElementSet comes first and the name event carries a dash.
    // These events wait in the queue until the vault's first exchange.
    if (!name) sharedVault->addEvent(SharedVaultUniqueElementSet());
    sharedVault->addEvent(SharedVaultNameEditionEvent(name.value_or("-")));
    sharedVault->addEvent(SharedVaultRecipientAdditionEvent(1, syncID, std::move(myName)));
    runTask(sharedVault->initFromFile());
    all.push_back(sharedVault);
    return sharedVault;
}

QCoro::Task<> ServerSharedVaultFactory::cleanUpRemovedSharedVault(PersoSharedVaultRegistration registration)
{
    cleanedUp.push_back(std::to_string(registration.vaultIndex) + ":" + registration.elId);
    co_return;
}

std::shared_ptr<ServerSharedVault> ServerSharedVaultFactory::made(std::int64_t vaultIndex, const std::string& key) const
{
    for (auto made = all.rbegin(); made != all.rend(); ++made) {
        if ((*made)->registration().vaultIndex == vaultIndex && (*made)->registration().elId == key) return *made;
    }
    return nullptr;
}

}  // namespace tessaly::testing

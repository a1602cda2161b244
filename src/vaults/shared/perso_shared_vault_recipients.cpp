// The recipients of a personal shared vault: invitation, removal of one, removal of all.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/base64.h"
#include "core/json_write.h"
#include "model/events/shared_vault_events.h"
#include "model/perso/trusted_contact_message.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "vaults/perso/remote_events.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/shared/perso_shared_vault_key.h"
#include "vaults/shared/perso_shared_vault_orchestrator.h"

namespace tessaly {

// Takes one more than the highest index among m_highestRecipientIndex, the listed recipients and
// the queued additions. With m_highestRecipientIndex at 4, recipients 1 and 2 and a queued
// addition 5, the answer is 6; without that addition it is 5, although no listed recipient has
// index 4.
std::int64_t PersoSharedVaultOrchestrator::_nextRecipientIndex() const
{
    std::int64_t highest = m_highestRecipientIndex;
    for (const PersoSharedVaultRecipient& recipient : m_recipients) highest = std::max(highest, recipient.index);
    // Additions queued since the last rebuild count too.
    for (const TessalyEvent& event : m_content.eventQueue) {
        if (const auto* addition = event.getIf<SharedVaultRecipientAdditionEvent>()) {
            highest = std::max(highest, addition->idx());
        }
    }
    return highest + 1;
}

QCoro::Task<> PersoSharedVaultOrchestrator::inviteTrustedContactToShareVaultWithSync(std::string contactRelationshipID,
                                                                                     std::string contactVaultId,
                                                                                     std::string contactName,
                                                                                     std::string contactSecretKey)
{
    // Held in the coroutine frame, this keeps the orchestrator alive across every co_await, even
    // if the caller drops its own pointer meanwhile.
    const auto alive = shared_from_this();
    addEvent(SharedVaultRecipientAdditionEvent(_nextRecipientIndex(), std::move(contactVaultId), std::move(contactName)));
    co_await _persistSharedVault();

    // A copy, so that all the calls below use the same registration whatever happens to the member
    // while they are awaited.
    const PersoSharedVaultRegistration r = m_registration;
    std::string encryptedMessage;
    {
        std::string messageJson = json::serialize(TrustedContactMessage(SharedVaultMessage{r.serverId, r.secretKey}).toJson());
        encryptedMessage =
            TessalyCryptographyV2::encryptWithSecretKey(messageJson, persoSharedVaultKey(contactSecretKey));
        // The plain text contains the shared vault's key, and destroying a string does not clear
        // its memory.
        sodiumWipe(messageJson);
    }
    const auto api = tessalyApi();
    // The relationship identifier is not moved here because the invitation below still needs it.
    co_await api->sendMessageToTrustedContact(r.syncID, r.syncAuthCode, r.currentDeviceIndex, contactRelationshipID,
                                              std::move(encryptedMessage));

    std::vector<EncryptedEvent> storedEvents;
    {
        const GuardedBytes key = persoSharedVaultKey(r.secretKey);
        // The whole merged log goes with the invitation, each event under its own index. Events
        // still in the queue are not in it; the synchronisation at the end takes care of those.
        for (const auto& [index, event] : m_content.eventList) storedEvents.push_back({index, encryptEvent(event, key)});
    }
    co_await api->inviteContactToSharedVault(r.syncID, r.syncAuthCode, r.currentDeviceIndex, r.serverId,
                                             std::move(contactRelationshipID), std::move(storedEvents));
    // nullptr means that no sync lock is held here, so synchronizeSharedVault acquires it itself.
    co_await synchronizeSharedVault(nullptr);
}

QCoro::Task<> PersoSharedVaultOrchestrator::removeRecipientWithSync(std::int64_t recipientIndex)
{
    const auto alive = shared_from_this();
    // A recipient may remove itself at any access level; removing another one takes owner access.
    if (recipientIndex != m_myRecipientIndex && myAccessLevel().kind() != AccessLevel::OwnerAccess) {
        throw std::runtime_error("You must be owner to remove a recipient.");
    }
    addEvent(SharedVaultRecipientRemovalEvent(recipientIndex));
    const auto recipient =
        std::find_if(m_recipients.begin(), m_recipients.end(),
                     [recipientIndex](const PersoSharedVaultRecipient& candidate) { return candidate.index == recipientIndex; });
    if (recipient == m_recipients.end()) {
        throw std::runtime_error("No recipient " + std::to_string(recipientIndex) + " in the shared vault.");
    }
    // Copied before the await: the synchronisation refreshes the recipient list, which could leave
    // the iterator dangling.
    std::string recipientVaultId = recipient->serverId;
    // The removal event goes up before the server drops the recipient. When a vault removes
    // itself, the other order would cost it the access it needs for this upload. If the
    // synchronisation throws, the server removal is not attempted.
    co_await synchronizeSharedVault(nullptr);
    co_await removeOnServer(std::move(recipientVaultId));
}

QCoro::Task<> PersoSharedVaultOrchestrator::removeAllRecipients()
{
    const auto alive = shared_from_this();
    if (myAccessLevel().kind() != AccessLevel::OwnerAccess) {
        throw std::runtime_error("You must be owner to revoke recipients from a vault.");
    }
    // A copy, because m_recipients may change while a removal is awaited and would break the
    // loops. No removal events are queued on this path, and a call that throws ends it, leaving
    // the remaining recipients in place.
    const std::vector<PersoSharedVaultRecipient> recipients = m_recipients;
    // This vault goes last: until then it may still remove the others.
    for (const PersoSharedVaultRecipient& recipient : recipients) {
        if (recipient.serverId != m_registration.syncID) co_await removeOnServer(recipient.serverId);
    }
    for (const PersoSharedVaultRecipient& recipient : recipients) {
        if (recipient.serverId == m_registration.syncID) co_await removeOnServer(recipient.serverId);
    }
}

// Expects the recipient's server identifier, not its index in the vault.
QCoro::Task<> PersoSharedVaultOrchestrator::removeOnServer(std::string recipientVaultId)
{
    const PersoSharedVaultRegistration r = m_registration;
    co_await tessalyApi()->removeRecipientFromSharedVault(r.syncID, r.syncAuthCode, r.currentDeviceIndex, r.serverId,
                                                          std::move(recipientVaultId));
}

}  // namespace tessaly

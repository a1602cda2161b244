// TrustedContactMethods: invitation, acceptance, confirmation, renaming and revocation of trusted
// contacts, the contact cache rebuilt from the log, and the pull of their messages.
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/base64.h"
#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "core/state_error.h"
#include "model/events/shared_vault_events.h"
#include "model/events/trusted_contact_events.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/exceptions/tessaly_exception.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/perso/trusted_contact_message.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/perso/transfer_code.h"
#include "vaults/setup/secure_random_string.h"

namespace tessaly {

namespace {

// Names the place of the failure in the error reports.
constexpr std::string_view kPullContext = "TrustedContactMethods._pullTrustedContactEvents";
constexpr std::string_view kAcceptContext = "TrustedContactMethods.acceptTrustedContactRelationship";
// Length of each of the two random parts. They are joined to form the password, so it is 8 + 8 =
// 16 long.
constexpr std::size_t kInvitationPartLength = 8;

constexpr std::string_view kReplayContext =
    "TrustedContactMethods._refreshTrustedContactList.handleTrustedContactEvents";

// The first entry with that relationship identifier; a missing one fails the event.
TrustedContactCache& entryOf(std::vector<TrustedContactCache>& contacts, const std::string& id)
{
    const auto found = std::find_if(contacts.begin(), contacts.end(),
                                    [&id](const TrustedContactCache& contact) { return contact.contactRelationshipID == id; });
    // Caught by _refreshTrustedContactList, which reports the event and goes on with the next.
    if (found == contacts.end()) throw std::runtime_error("Bad state: No element");
    return *found;
}

// One step of the replay that rebuilds the contact list. A confirmation or a drop for an unknown
// contact changes nothing, whereas a renaming or a backup event for one throws through entryOf.
// Kinds that do not concern contacts are passed over.
void applyContactEvent(std::vector<TrustedContactCache>& contacts, const TessalyEvent& event)
{
    switch (event.kind()) {
    case EventKind::addTrustedContact: {
        const auto& addition = event.as<TrustedContactAdditionEvent>();
        // A new contact starts without a vault identifier, hence unconfirmed, and with both backup
        // flags off; later events fill these in.
        contacts.push_back({addition.contactRelationshipID(), addition.name(), addition.secretKey(),
                            std::nullopt, false, false});
        break;
    }
    case EventKind::confirmTrustedContact: {
        const auto& confirmation = event.as<TrustedContactConfirmationEvent>();
        for (TrustedContactCache& contact : contacts) {
            if (contact.contactRelationshipID == confirmation.contactRelationshipID()) {
                contact.contactVaultId = confirmation.serverId();
                break;
            }
        }
        break;
    }
    case EventKind::editTrustedContactName: {
        const auto& edition = event.as<TrustedContactNameEditionEvent>();
        entryOf(contacts, edition.contactRelationshipID()).name = edition.name();
        break;
    }
    case EventKind::dropTrustedContact: {
        const std::string& id = event.as<TrustedContactDropEvent>().contactRelationshipID();
        // Removes each entry with that identifier, where the other cases touch only the first.
        std::erase_if(contacts, [&id](const TrustedContactCache& contact) { return contact.contactRelationshipID == id; });
        break;
    }
    case EventKind::myDataBackup:
        entryOf(contacts, event.as<MyDataBackup>().contactRelationshipID()).hasMyDataBackup = true;
        break;
    case EventKind::cancelMyDataBackup:
        entryOf(contacts, event.as<MyDataBackupCancellation>().contactRelationshipID()).hasMyDataBackup = false;
        break;
    case EventKind::myPasswordBackup:
        entryOf(contacts, event.as<MyPasswordBackup>().contactRelationshipID()).hasMyPasswordBackup = true;
        break;
    case EventKind::cancelMyPasswordBackup:
        entryOf(contacts, event.as<MyPasswordBackupCancellation>().contactRelationshipID()).hasMyPasswordBackup =
            false;
        break;
    case EventKind::contactDataBackup:
        // The contact's own backups leave no mark in this cache. The lookup serves as a check: an
        // event naming an unknown contact fails and is reported.
        entryOf(contacts, event.as<ContactDataBackup>().contactRelationshipID());
        break;
    case EventKind::cancelContactDataBackup:
        entryOf(contacts, event.as<ContactDataBackupCancellation>().contactRelationshipID());
        break;
    case EventKind::contactPasswordBackup:
        entryOf(contacts, event.as<ContactPasswordBackup>().contactRelationshipID());
        break;
    case EventKind::cancelContactPasswordBackup:
        entryOf(contacts, event.as<ContactPasswordBackupCancellation>().contactRelationshipID());
        break;
    default:
        break;
    }
}

}  // namespace

// Rebuilds the contact cache from nothing, from the stored and the queued events. The list grows
// in a local vector and replaces the session's only at the end, so the old one stays whole until
// then.
void PersoVaultOrchestrator::_refreshTrustedContactList()
{
    UnlockedSession& unlocked = session();
    std::vector<TrustedContactCache> contacts;
    forEachEventInLogOrder(unlocked.content.eventList, unlocked.content.eventQueue, [&contacts](const TessalyEvent& event) {
        // Inside the loop, so that one event that cannot be applied costs only itself and the rest
        // of the log still counts.
        try {
            applyContactEvent(contacts, event);
        } catch (const std::exception& error) {
            const auto failure =
                std::make_exception_ptr(std::runtime_error(std::string("Contact event parsing failed - ") + error.what()));
            errorReporter().reportException(failure, kReplayContext);
        }
    });
    unlocked.trustedContacts = std::move(contacts);
}

// Without a session the answer is an empty list, not an error.
std::vector<TrustedContactCache> PersoVaultOrchestrator::trustedContacts() const
{
    return m_session ? m_session->trustedContacts : std::vector<TrustedContactCache>();
}

// Answers a copy, which callers can keep across suspensions. Some call it only for its StateError,
// to refuse an unknown contact before doing anything.
TrustedContactCache PersoVaultOrchestrator::contactOf(const std::string& contactRelationshipID) const
{
    for (const TrustedContactCache& contact : session().trustedContacts) {
        if (contact.contactRelationshipID == contactRelationshipID) return contact;
    }
    throw StateError("Unknown trusted contact " + contactRelationshipID);
}

// For callers that want a failed synchronisation as an exception.
QCoro::Task<> PersoVaultOrchestrator::queueThenSynchronise(TessalyEvent event)
{
    const auto alive = keepAlive();
    const ChangeInForce done = co_await queueInForceThenSynchronise(std::move(event));
    // By now the event is queued and stays so: the throw tells that the exchange or the rebuild
    // failed, not that the change was refused.
    if (done.synchronisationFailure) std::rethrow_exception(done.synchronisationFailure);
}

// Adds the event, then tries to synchronise and rebuild, and answers the failure instead of
// throwing it. A throw from addEvent itself still passes through, so a returned ChangeInForce
// means that the event was queued.
QCoro::Task<ChangeInForce> PersoVaultOrchestrator::queueInForceThenSynchronise(TessalyEvent event)
{
    const auto alive = keepAlive();
    addEvent(std::move(event));
    // attempt holds the failure back so that the cache can still be brought up to date. The
    // session is tested afterwards because it may have ended during the wait.
    const Attempt<> synchronised = co_await attempt(rebuildAfter(launchDeviceSynchro()));
    // The contacts' cache follows the queued event: the next synchronisation renews backups by it
    // before its exchange refreshes it.
    if (synchronised.failed() && m_session) _refreshTrustedContactList();
    co_return ChangeInForce{synchronised.failure()};
}

// Makes an invitation for a new relationship, or another one for an existing contact. The
// contact's data is encrypted under both random parts joined; the server receives the result with
// the first part, and the caller gets both parts to pass on. retrieveContactDataFromPairingCode is
// the receiving side.
QCoro::Task<PhysicalDataTransferDTO> PersoVaultOrchestrator::generateTrustedContactInvitation(std::string myName,
                                                                                            std::string contactName,
                                                                                            bool reuseExisting)
{
    const auto alive = keepAlive();
    co_await _ensureVaultServerRegistration();
    const std::string firstPart = generateSecureRandomString(kInvitationPartLength);
    const std::string secondPart = generateSecureRandomString(kInvitationPartLength);

    std::string relationshipId;
    std::string secretKey;
    // Reuse takes the first contact with exactly that name and keeps its relationship and key, so
    // nothing is queued in the log.
    if (reuseExisting) {
        const auto& contacts = session().trustedContacts;
        const auto named = std::find_if(contacts.begin(), contacts.end(),
                                        [&contactName](const TrustedContactCache& contact) { return contact.name == contactName; });
        if (named == contacts.end()) throw StateError("No trusted contact with that name");
        // Copied out before the next suspension: named points into the session's list, which a
        // refresh replaces.
        relationshipId = named->contactRelationshipID;
        secretKey = named->secretKey;
    } else {
        const PersoVaultMetadata metadata = content().metadata;
        relationshipId = co_await tessalyApi()->createTrustedContactRelationship(
            metadata.syncID.value_or(""), metadata.syncAuthCode, metadata.currentDeviceIndex);
        Bytes key = TessalyCryptographyV2::generateSecretKeyForEncryption();
        secretKey = base64Encode(key);
        sodiumWipe(key);
        // Awaited before the invitation is requested. If it throws, the contact is nevertheless in
        // the log and in the cache, and a second call with reuseExisting can carry on from there.
        co_await queueThenSynchronise(TrustedContactAdditionEvent(relationshipId, contactName, secretKey));
    }

    const TrustedContactData data{secretKey, std::move(myName), relationshipId, std::nullopt};
    sodiumWipe(secretKey);
    std::string encrypted = co_await TessalyCryptographyV2::encryptWithPassword(json::serialize(data.toJson()),
                                                                               firstPart + secondPart, false);
    // Read again and not kept from above: the calls awaited since then may have changed the
    // metadata.
    const PersoVaultMetadata metadata = content().metadata;
    const TrustedContactInvitationResponse invitation = co_await tessalyApi()->generateContactInvitation(
        metadata.syncID.value_or(""), metadata.syncAuthCode, metadata.currentDeviceIndex, std::move(encrypted),
        firstPart, relationshipId);
    co_return PhysicalDataTransferDTO(invitation.invitationId, firstPart, secondPart, invitation.expirationDate);
}

// Fetches and opens the data of an invitation without queueing anything;
// acceptTrustedContactRelationship takes the result from there.
QCoro::Task<TrustedContactData> PersoVaultOrchestrator::retrieveContactDataFromPairingCode(std::string code)
{
    const auto alive = keepAlive();
    // A missing session and a missing sync identifier get the same exception. This side does not
    // register the vault by itself, as the inviting side does.
    if (!m_session || !m_session->content.metadata.syncID) throw MissingVaultSyncIdException();
    // Split before the request, so a code with fewer than three parts raises StateError without
    // reaching the server.
    const TransferCode parts = TransferCode::split(code);
    sodiumWipe(code);
    const PersoVaultMetadata metadata = content().metadata;
    std::string encrypted = co_await tessalyApi()->getContactInvitationData(
        metadata.syncID.value_or(""), metadata.syncAuthCode, metadata.currentDeviceIndex, parts.id,
        parts.firstPart);
    DecryptionResult opened =
        co_await TessalyCryptographyV2::decryptWithPassword(std::move(encrypted), parts.password());
    // A wrong second part ends here: the server never sees it, so only the failed decryption can
    // reveal it.
    if (!opened.authenticationSuccess || !opened.value) throw DecryptionException();
    TrustedContactData data = TrustedContactData::fromJson(json::parseObject(*opened.value));
    sodiumWipe(*opened.value);
    co_return data;
}

// The contact is added to the log first, and the confirmation is then tried. If that fails, the
// method still completes, with the contact present but unconfirmed; _pullTrustedContactEvents asks
// for the missing vault identifier again later.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> PersoVaultOrchestrator::acceptTrustedContactRelationship(TrustedContactData data, std::string contactName)
{
    const auto alive = keepAlive();
    const std::string relationshipId = data.contactRelationshipID;
    // The event takes the key before the next line wipes it from data.
    addEvent(TrustedContactAdditionEvent(relationshipId, std::move(contactName), data.secretKey));
    sodiumWipe(data.secretKey);
    // Named, not called on the spot: a coroutine lambda reads its captures from the closure
    // object, which therefore has to outlive the task.
    auto confirm = [this, relationshipId]() -> QCoro::Task<> {
        const PersoVaultMetadata metadata = content().metadata;
        const std::string contactVaultId = co_await tessalyApi()->getContactVaultId(
            relationshipId, metadata.syncID.value_or(""), metadata.syncAuthCode, metadata.currentDeviceIndex);
        addEvent(TrustedContactConfirmationEvent(relationshipId, contactVaultId));
        // Reached only once the vault identifier is known, so the addition and the confirmation
        // leave in the same exchange.
        co_await launchDeviceSynchro();
    };
    // What was queued stays for the next synchronisation.
    co_await attempt(confirm(), std::string(kAcceptContext));
    _rebuildFullState();
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> PersoVaultOrchestrator::editTrustedContact(std::string contactRelationshipID, std::string name)
{
    // Only a check. An edition for an unknown contact would otherwise enter the log and fail at
    // each replay of it.
    contactOf(contactRelationshipID);
    co_await queueThenSynchronise(TrustedContactNameEditionEvent(std::move(contactRelationshipID), std::move(name)));
}

QCoro::Task<> PersoVaultOrchestrator::revokeTrustedContact(std::string contactRelationshipID)
{
    const auto alive = keepAlive();
    contactOf(contactRelationshipID);
    const PersoVaultMetadata metadata = content().metadata;
    // The server comes first: if it refuses, the throw leaves the contact in the log as it was,
    // and the drop is queued only after it has agreed.
    co_await tessalyApi()->revokeContactRelationship(contactRelationshipID, metadata.syncID.value_or(""),
                                                     metadata.syncAuthCode, metadata.currentDeviceIndex);
    co_await queueThenSynchronise(TrustedContactDropEvent(std::move(contactRelationshipID)));
}

// Fetches one contact's waiting messages and turns them into events. The answer pairs whether
// anything changed with a failure to pass on, null if there is none. A pending invitation is no
// failure; a revoked contact is dropped from the log.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<std::pair<bool, std::exception_ptr>> PersoVaultOrchestrator::_pullTrustedContactEvents(std::string id)
{
    const auto alive = keepAlive();
    // The contact and the metadata are copies, as the events added below and the suspensions may
    // change what the session holds.
    const TrustedContactCache contact = contactOf(id);
    const PersoVaultMetadata metadata = content().metadata;
    const std::string syncID = metadata.syncID.value_or("");
    const auto api = tessalyApi();
    bool changed = false;
    std::exception_ptr error;

    // Confirms the contact first if its vault identifier is still missing, then asks for the
    // messages. changed is captured by reference, so a confirmation already queued is still told
    // when the second call fails.
    auto fetch = [this, api, contact, metadata, syncID, &changed]() -> QCoro::Task<std::vector<std::string>> {
        if (!contact.contactVaultId) {
            const std::string contactVaultId = co_await api->getContactVaultId(
                contact.contactRelationshipID, syncID, metadata.syncAuthCode, metadata.currentDeviceIndex);
            addEvent(TrustedContactConfirmationEvent(contact.contactRelationshipID, contactVaultId));
            changed = true;
        }
        co_return co_await api->getContactMessages(contact.contactRelationshipID, syncID, metadata.syncAuthCode,
                                                   metadata.currentDeviceIndex);
    };
    Attempt<std::vector<std::string>> fetched = co_await attempt(fetch());
    if (fetched.failed()) {
        // The contact is gone on the server's side: its remains are cleaned up there, and the drop
        // follows in the log. The answer is true together with the exception, so the caller learns
        // of both.
        if (fetched.failureAs<RevokedContactException>()) {
            co_await api->cleanupContactRelationship(id, syncID, metadata.syncAuthCode, metadata.currentDeviceIndex);
            addEvent(TrustedContactDropEvent(id));
            co_return std::pair<bool, std::exception_ptr>(true, fetched.failure());
        }
        if (fetched.failureAs<PendingInvitationException>()) co_return std::pair<bool, std::exception_ptr>(changed, nullptr);
        if (fetched.failureAs<TessalyException>()) {
            errorReporter().reportException(fetched.failure(), kPullContext);
            co_return std::pair<bool, std::exception_ptr>(changed, fetched.failure());
        }
        // A failure of any other type is not absorbed: it leaves by exception.
        fetched.rethrowIfFailed();
    }

    const std::vector<std::string> messages = fetched.takeValue();
    Bytes key = base64Decode(contact.secretKey);
    for (const std::string& message : messages) {
        DecryptionResult opened = TessalyCryptographyV2::decryptWithSecretKey(message, key);
        if (!opened.authenticationSuccess || !opened.value) {
            // The loop goes on, so one unreadable message does not hold back the others. If
            // several fail, the last failure is the one answered.
            error = std::make_exception_ptr(ContactMessageDecryptionException(contact.name));
            continue;
        }
        try {
            const TrustedContactMessage received = TrustedContactMessage::fromJson(json::parseObject(*opened.value));
            // The handlers are matched by position. The first three take no argument, so swapping
            // two of them would still compile and record the wrong event.
            received.when([&] { addEvent(ContactDataBackup(id)); },
                          [&] { addEvent(ContactDataBackupCancellation(id)); },
                          [&] { addEvent(ContactPasswordBackupCancellation(id)); },
                          [&](const std::string& passwordBackupKey) { addEvent(ContactPasswordBackup(id, passwordBackupKey)); },
                          [&](const std::string& serverSharedVaultID, const std::string& sharedVaultSecret) {
                              // A shared vault offered by the contact gets a fresh identifier in
                              // this log, with the server identifier and secret from the message.
                              // _refreshSharedVaultList opens it when it next replays the log.
                              addEvent(SharedVaultCreationEvent(_nextElementID(), serverSharedVaultID, sharedVaultSecret));
                          });
        } catch (const std::exception&) {
            // A message that was decrypted but cannot be read or applied is reported here and does
            // not appear in the answer's failure.
            errorReporter().reportException(std::current_exception(), kPullContext);
        }
        sodiumWipe(*opened.value);
    }
    sodiumWipe(key);
    if (!messages.empty()) changed = true;
    // Saved before the server is told to forget the messages: if saving throws, they are still
    // there for the next pull.
    if (changed) co_await _persist();
    // Read or not, the fetched messages are not handed out again.
    co_await api->cleanUpContactMessages(id, syncID, metadata.syncAuthCode, metadata.currentDeviceIndex);
    co_return std::pair<bool, std::exception_ptr>(changed, error);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

}  // namespace tessaly

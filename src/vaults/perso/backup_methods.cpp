// DataBackupMethods and PasswordBackupMethods: what trusted contacts keep so that a vault can be
// restored (its sync key and auth code) or its master password recovered (the password backup
// key), and how a contact hands it back.
#include <string>
#include <utility>
#include <vector>

#include <boost/json/array.hpp>

#include "core/base64.h"
#include "core/json_write.h"
#include "core/state_error.h"
#include "model/events/trusted_contact_events.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/perso/data_backup.h"
#include "model/perso/trusted_contact_message.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/settings/should_force_backup_updates.h"
#include "vaults/perso/data_backup_renewal.h"
#include "vaults/perso/device_master_passwords.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/setup/secure_random_string.h"

namespace tessaly {

namespace {

// Two such parts joined make the 16-character password of a transfer.
constexpr std::size_t kTransferPartLength = 8;

boost::json::object messageOf(TrustedContactMessage message)
{
    return message.toJson();
}

}  // namespace

// Encrypts the message with the key shared with the contact and sends it under this vault's own
// credentials. The parameters are taken by value, so wiping contactKey clears this call's copy and
// leaves the caller's string as it was.
QCoro::Task<> PersoVaultOrchestrator::sendMessageToContact(std::string contactRelationshipID, std::string contactKey,
                                                           boost::json::object message)
{
    // Held until the coroutine ends, so that the orchestrator outlives the suspensions below.
    const auto alive = keepAlive();
    Bytes key = base64Decode(contactKey);
    sodiumWipe(contactKey);
    std::string text = json::serialize(message);
    std::string encrypted = TessalyCryptographyV2::encryptWithSecretKey(text, key);
    sodiumWipe(text);
    sodiumWipe(key);
    const PersoVaultMetadata metadata = content().metadata;
    // Without a sync ID the request goes out with an empty one; only
    // _generatePhysicalDataTransferDTO refuses such a vault.
    co_await tessalyApi()->sendMessageToTrustedContact(metadata.syncID.value_or(""), metadata.syncAuthCode,
                                                       metadata.currentDeviceIndex, std::move(contactRelationshipID),
                                                       std::move(encrypted));
}

// Builds the backup in two layers: the sync key and auth code are encrypted once per distinct
// device password, then the JSON array of these copies is encrypted with the contact's key. The
// contact can therefore take off the outer layer but still needs a master password for the inner
// one. The passwords come from the events passed in, not from the vault's present ones. With
// devices using A, A and B, the array holds two copies, A's then B's.
QCoro::Task<> PersoVaultOrchestrator::createDataBackupOver(std::string contactRelationshipID, std::string contactKey,
                                                           std::vector<TessalyEvent> events)
{
    const auto alive = keepAlive();
    const PersoVaultMetadata metadata = content().metadata;
    std::string backup = json::serialize(DataBackupToEncrypt{metadata.syncKey, metadata.syncAuthCode}.toJson());
    // One copy per distinct password, in device order: each opens with a password of the vault.
    std::vector<std::string> passwords = distinctDeviceMasterPasswords(events);
    boost::json::array copies;
    for (std::string& password : passwords) {
        copies.emplace_back(co_await TessalyCryptographyV2::encryptWithPassword(backup, password, false));
        // Each password is wiped as soon as its copy is made; the plain backup has to stay until
        // the last copy and is wiped after the loop.
        sodiumWipe(password);
    }
    sodiumWipe(backup);
    Bytes key = base64Decode(contactKey);
    sodiumWipe(contactKey);
    std::string blob = TessalyCryptographyV2::encryptWithSecretKey(json::serialize(copies), key);
    sodiumWipe(key);
    co_await tessalyApi()->entrustContactWithDataBackups(std::move(contactRelationshipID), metadata.syncID.value_or(""),
                                                         metadata.syncAuthCode, metadata.currentDeviceIndex,
                                                         std::move(blob));
}

QCoro::Task<> PersoVaultOrchestrator::_createDataBackupWithContact(std::string contactRelationshipID,
                                                                   std::string contactKey)
{
    // The state is checked before the vault's events are read for their passwords.
    requireUnlockedState();
    co_await createDataBackupOver(std::move(contactRelationshipID), std::move(contactKey), _allVaultEvents());
}

// Renews the backups one contact after the other and stops at the first failure, which goes to the
// caller. renewed, when given, then tells how far it got: with three contacts holding a backup and
// the second failing, it contains the first only, and the third was not tried. As a plain pointer
// it must stay valid until the task ends.
QCoro::Task<> PersoVaultOrchestrator::renewContactDataBackups(std::vector<TrustedContactCache> contacts,
                                                              std::vector<TessalyEvent> events,
                                                              std::vector<TrustedContactCache>* renewed)
{
    const auto alive = keepAlive();
    // Read once before the loop, so that one call treats its contacts the same way, through the
    // replacement or through createDataBackupOver.
    const auto replacement = dataBackupRenewal();
    for (const TrustedContactCache& contact : contacts) {
        if (!contact.hasMyDataBackup) continue;
        if (replacement) {
            co_await replacement->createDataBackupWithContact(m_description.index, contact, events);
        } else {
            co_await createDataBackupOver(contact.contactRelationshipID, contact.secretKey, events);
        }
        // Added only after the contact's backup went through, so the list never names one whose
        // renewal failed.
        if (renewed) renewed->push_back(contact);
    }
}

// Makes the backups again from the vault's present events, for contacts whose backup was made from
// other ones. A failed renewal is not thrown to the caller.
QCoro::Task<> PersoVaultOrchestrator::renewContactDataBackupsBack(std::vector<TrustedContactCache> contacts)
{
    const auto alive = keepAlive();
    if (contacts.empty()) co_return;
    // The renewal starts running on this line; attempt below then awaits it and captures its
    // failure.
    auto renewing = renewContactDataBackups(std::move(contacts), _allVaultEvents());
    const Attempt<> renewed = co_await attempt(std::move(renewing), "PersoVaultOrchestrator.registerPassword");
    if (renewed.failed()) {
        // Some contacts may not have been renewed, so the forced mark of this vault is cleared; a
        // failure of that is captured as well.
        co_await attempt(ShouldForceBackupUpdates::clearForced(m_description.index), "PersoVaultOrchestrator.registerPassword");
    }
}

// Stores the backup, tells the contact, then records the event. The order matters: if either
// request throws, no MyDataBackup event claims a backup that was not completed. The event is only
// added here; synchronising it is left to the caller.
QCoro::Task<> PersoVaultOrchestrator::initDataBackupWithTrustedContactRAW(std::string contactRelationshipID)
{
    const auto alive = keepAlive();
    const TrustedContactCache contact = contactOf(contactRelationshipID);
    co_await _createDataBackupWithContact(contact.contactRelationshipID, contact.secretKey);
    // contact is const, so both calls receive copies of its key; the first call wiped only its
    // own.
    co_await sendMessageToContact(contact.contactRelationshipID, contact.secretKey, messageOf(DataBackupMessage{}));
    addEvent(MyDataBackup(contact.contactRelationshipID));
}

QCoro::Task<> PersoVaultOrchestrator::initDataBackupWithTrustedContact(std::string contactRelationshipID)
{
    const auto alive = keepAlive();
    co_await initDataBackupWithTrustedContactRAW(std::move(contactRelationshipID));
    co_await synchroniseThenRebuild();
}

// The service drops the backup first, the contact is told next, and the cancellation is queued
// last, so the vault's events show it only when both requests succeeded.
QCoro::Task<ChangeInForce> PersoVaultOrchestrator::cancelDataBackupWithTrustedContact(std::string contactRelationshipID)
{
    const auto alive = keepAlive();
    const TrustedContactCache contact = contactOf(contactRelationshipID);
    const PersoVaultMetadata metadata = content().metadata;
    co_await tessalyApi()->stopTrustingContactWithDataBackups(contact.contactRelationshipID, metadata.syncID.value_or(""),
                                                              metadata.syncAuthCode, metadata.currentDeviceIndex);
    co_await sendMessageToContact(contact.contactRelationshipID, contact.secretKey, messageOf(DropDataBackupMessage{}));
    co_return co_await queueInForceThenSynchronise(MyDataBackupCancellation(contact.contactRelationshipID));
}

// Hands a contact the backup this vault keeps for them. Only the outer layer, made with the shared
// key, is opened here; the copies inside stay encrypted with the contact's own master passwords
// and travel on as they are, wrapped again for the physical transfer.
QCoro::Task<PhysicalDataTransferDTO> PersoVaultOrchestrator::sendContactDataBackupToRestore(
    std::string contactRelationshipID)
{
    const auto alive = keepAlive();
    const TrustedContactCache contact = contactOf(contactRelationshipID);
    const PersoVaultMetadata metadata = content().metadata;
    const std::optional<std::string> blob = co_await tessalyApi()->getContactDataBackups(
        contact.contactRelationshipID, metadata.syncID.value_or(""), metadata.syncAuthCode,
        metadata.currentDeviceIndex);
    // An absent blob and an empty one both mean there is no backup, and neither reaches the
    // decryption.
    if (!blob || blob->empty()) throw NoDataBackupForThisContact();
    Bytes key = base64Decode(contact.secretKey);
    DecryptionResult opened = TessalyCryptographyV2::decryptWithSecretKey(*blob, key);
    sodiumWipe(key);
    // Past this check opened.value holds the text, which the move further down relies on.
    if (!opened.authenticationSuccess || !opened.value) throw CannotDecryptBackupData();

    std::optional<std::string> userVaultId;
    // The first confirmation for this relationship gives the contact's vault ID; later ones are
    // not looked at.
    for (const TessalyEvent& event : _allVaultEvents()) {
        const auto* confirmation = event.getIf<TrustedContactConfirmationEvent>();
        if (confirmation && confirmation->contactRelationshipID() == contact.contactRelationshipID) {
            userVaultId = confirmation->serverId();
            break;
        }
    }
    if (!userVaultId) throw StateError("The contact never confirmed the relationship");
    DataBackupToRestore restore{*userVaultId, std::move(*opened.value)};
    co_return co_await _generatePhysicalDataTransferDTO(json::serialize(restore.toJson()),
                                                        PhysicalDataTransferType::dataRecovery);
}

QCoro::Task<> PersoVaultOrchestrator::initMasterPasswordBackupWithTrustedContactRAW(std::string contactRelationshipID)
{
    const auto alive = keepAlive();
    const TrustedContactCache contact = contactOf(contactRelationshipID);
    // The key travels inside the message itself: unlike a data backup, nothing is stored through a
    // separate request. The event below is added only when the message was sent.
    co_await forceRefreshPasswordBackupOnContactsSide(_getLastPasswordBackupKey(), contact.contactRelationshipID,
                                                      contact.secretKey);
    addEvent(MyPasswordBackup(contact.contactRelationshipID));
}

QCoro::Task<> PersoVaultOrchestrator::initMasterPasswordBackupWithTrustedContact(std::string contactRelationshipID)
{
    const auto alive = keepAlive();
    co_await initMasterPasswordBackupWithTrustedContactRAW(std::move(contactRelationshipID));
    co_await synchroniseThenRebuild();
}

QCoro::Task<ChangeInForce> PersoVaultOrchestrator::cancelMasterPasswordBackupWithTrustedContact(
    std::string contactRelationshipID)
{
    const auto alive = keepAlive();
    const TrustedContactCache contact = contactOf(contactRelationshipID);
    // With no stored blob to withdraw, cancelling takes only this message and the event; if
    // sending throws, the cancellation is not queued.
    co_await sendMessageToContact(contact.contactRelationshipID, contact.secretKey,
                                  messageOf(DropMasterPasswordBackupMessage{}));
    co_return co_await queueInForceThenSynchronise(MyPasswordBackupCancellation(contact.contactRelationshipID));
}

// Sends the key without checking what the contact already has, and adds no event; a caller that
// needs one adds it itself.
QCoro::Task<> PersoVaultOrchestrator::forceRefreshPasswordBackupOnContactsSide(std::string passwordBackupKey,
                                                                               std::string contactRelationshipID,
                                                                               std::string contactKey)
{
    const auto alive = keepAlive();
    boost::json::object message = messageOf(MasterPasswordBackupMessage{std::move(passwordBackupKey)});
    co_await sendMessageToContact(std::move(contactRelationshipID), std::move(contactKey), std::move(message));
}

// Gathers the keys this contact has handed over, in event order, and sends either all or the
// latest. The two forms differ: with k1 then k2, sendAllKeys gives the JSON array ["k1","k2"],
// otherwise the payload is the bare text k2.
QCoro::Task<PhysicalDataTransferDTO> PersoVaultOrchestrator::sendContactMasterPasswordBackup(
    std::string contactRelationshipID, bool sendAllKeys)
{
    const auto alive = keepAlive();
    // Cancellations do not take back a key handed over before them.
    boost::json::array keys;
    for (const TessalyEvent& event : _allVaultEvents()) {
        const auto* backup = event.getIf<ContactPasswordBackup>();
        if (backup && backup->contactRelationshipID() == contactRelationshipID) {
            keys.emplace_back(std::string(backup->passwordBackupKey()));
        }
    }
    // Also guards keys.back() below, which needs at least one element.
    if (keys.empty()) throw NoMasterPasswordBackupForThisContact();
    std::string payload = sendAllKeys ? json::serialize(keys) : std::string(keys.back().as_string());
    co_return co_await _generatePhysicalDataTransferDTO(std::move(payload), PhysicalDataTransferType::passwordRecovery);
}

// Encrypts the text with a password made of two random parts, 8 + 8 characters, and uploads it
// with the first part only. The second part is given to the caller in the result and is not sent,
// so what the service receives does not contain the whole password.
QCoro::Task<PhysicalDataTransferDTO> PersoVaultOrchestrator::_generatePhysicalDataTransferDTO(
    std::string text, PhysicalDataTransferType type)
{
    const auto alive = keepAlive();
    // Checked before anything is generated, so a vault without a sync ID uploads nothing.
    if (!content().metadata.syncID) throw MissingVaultSyncIdException();
    const std::string firstPart = generateSecureRandomString(kTransferPartLength);
    const std::string secondPart = generateSecureRandomString(kTransferPartLength);
    std::string encrypted =
        co_await TessalyCryptographyV2::encryptWithPassword(std::move(text), firstPart + secondPart, false);
    // Read after the encryption, which may suspend, so the request carries the metadata as it is
    // now.
    const PersoVaultMetadata metadata = content().metadata;
    const PhysicalDataTransferServerMetadata transfer = co_await tessalyApi()->sendPhysicalTransferEncryptedData(
        std::move(encrypted), firstPart, type, metadata.currentDeviceIndex, metadata.syncAuthCode, metadata.syncID.value_or(""));
    // The ID returned is the one the service gave this transfer, not the vault's own sync ID.
    co_return PhysicalDataTransferDTO(transfer.syncId, firstPart, secondPart, transfer.expirationDate);
}

}  // namespace tessaly

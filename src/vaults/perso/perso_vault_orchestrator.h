#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <qcorotask.h>

#include "core/date_time.h"
#include "model/connectors/deletion_status.h"
#include "model/elements/password_history_entry.h"
#include "model/elements/totp_url_descriptor.h"
#include "model/events/tessaly_event.h"
#include "model/perso/device_pairing_data_to_transfer.h"
#include "model/perso/perso_vault_events_response.h"
#include "model/perso/perso_vault_state.h"
#include "model/perso/raw_perso_vault_content.h"
#include "model/vault_list/vault_public_description.h"
#include "platform/async/async_lock.h"
#include "state/app/sync_lock.h"
#include "state/vaults/perso_vault_orchestrator_interface.h"
#include "model/perso/trusted_contact_data.h"
#include "model/pro/access_level.h"
#include "model/server/physical_data_transfer.h"
#include "state/vaults/trusted_contact_cache.h"
#include "vaults/autolock/autolocked_vault.h"
#include "vaults/perso/perso_shared_vault_orchestrator_interface.h"
#include "vaults/perso/export_rows.h"
#include "vaults/perso/import_into_queue.h"
#include "vaults/perso/secret_wipe.h"

namespace tessaly {

class GuardedBytes;

// A master password change in force on this device (the file opens with the new password only)
// and what did not follow it, each failure already reported (null when all went well).
struct PasswordChangeInForce {
    // The synchronisation: its event waits in the queue, in the file, for the next one.
    std::exception_ptr synchronisationFailure;
    // The biometric item could not take the new password: biometric unlock was turned off.
    std::exception_ptr biometricUpdateFailure;
    // The contacts' data backups could not be renewed over the change, not even by the
    // synchronisation after it: the next synchronisation renews them.
    std::exception_ptr backupRenewalFailure;
};

// An operation in force once the server and its contact took it, and how the synchronisation of
// its event went: the failure, already reported, or null when the server took the event. After a
// failure the event waits in the queue for the next synchronisation.
struct ChangeInForce {
    std::exception_ptr synchronisationFailure;
};

// A state of an unlocked personal vault and the logs it was built from, event by event.
struct PersoBuiltState {
    std::shared_ptr<const PersoVaultStateUnlocked> state;
    std::vector<TessalyEvent> mainLog;
    std::vector<PersoSharedVaultLog> sharedVaultLogs;
};

// The one live object of one personal vault: an observable value of its state (locked or
// unlocked) that, while unlocked, holds one private session: the decrypted content, the master
// password, the shared vault orchestrators, the trusted-contact cache and the encrypted
// master-password backup. The session exists only once the content opened and goes in one step
// at lock. Owned through a shared pointer (std::make_shared); everything runs on the event loop.
//
// The operations come in method sets that share the session; the file of each set says which.
// Operations that take a `syncLockHolder` run under syncLock and enter it through the holder when
// the caller already holds it.
class PersoVaultOrchestrator final : public PersoVaultOrchestratorInterface, public AutolockedVault {
public:
    // A locked orchestrator: no session. Its listeners recompute the password occurrence map,
    // then bump vaultStateUpdateCounter, at every published state.
    explicit PersoVaultOrchestrator(PersoVaultPublicDescription description);
    // An orchestrator of a vault that the creation, pairing and restore operations built: its
    // session holds the content, the password and the backup line, and its state is published.
    static std::shared_ptr<PersoVaultOrchestrator> withNewContent(PersoVaultPublicDescription description,
                                                                  RawPersoVaultContent content,
                                                                  std::string masterPassword,
                                                                  std::string encryptedMasterPasswordBackup);

    // The password of the biometric key store failed to open the data file: the next successful
    // password unlock stores the right one there again.
    bool needsBiometryResetup = false;

    // --- Core ---

    PersoVaultPublicDescription description() const override { return m_description; }
    // Builds the unlocked state from all events of the vault and of each shared vault, publishes
    // and returns it.
    std::shared_ptr<const PersoVaultStateUnlocked> initWithEvents();
    // initWithEvents, then tells the browser extensions to refresh.
    void _rebuildFullState();
    // Writes the data file: the content encrypted with the master password ("formatP003", no
    // challenge), "\n", the encrypted master-password backup; then HAS_PASSWORD. Nothing without
    // content. Writes of one vault follow each other, each with the content of the moment it
    // starts. Failures reach the caller; the previous file stays when the write fails.
    QCoro::Task<> _persist();
    // Under syncLock: forgets the content and the secrets, publishes a locked state, resets the
    // filter and the search, tells the browser extensions, clears currentVault when it is this
    // vault, then asks the host to restart the app. Nothing when already locked.
    QCoro::Task<> lock(const SyncLockGuard* syncLockHolder = nullptr) override;
    // Appends to the queue without any check.
    void addEvent(TessalyEvent event);
    // The numbered events in ascending index, then the queue; empty without content.
    std::vector<TessalyEvent> _allVaultEvents() const;
    // That shared vault's events; it must exist.
    std::vector<TessalyEvent> _allSharedVaultEvents(std::string_view sharedVaultId) const;

    // --- PersoSynchroMethods ---

    // One exchange of this vault's log with the personal server; throws on failure, after
    // reporting it and writing the data file.
    QCoro::Task<> launchDeviceSynchro(const SyncLockGuard* syncLockHolder = nullptr);
    // launchDeviceSynchro, then a rebuild of the state, also when it failed.
    QCoro::Task<> launchDeviceSynchroThenRefreshState(const SyncLockGuard* syncLockHolder = nullptr);
    // The device synchronisation, the trusted-contact pulls, every shared vault and a rebuild;
    // answers the non-fatal app exceptions met on the way. A failing device synchronisation is
    // thrown, after the rebuild.
    QCoro::Task<std::vector<std::exception_ptr>> launchFullSynchro(
        const SyncLockGuard* syncLockHolder = nullptr);
    // That shared vault's synchronisation and a rebuild; nothing for an unknown identifier.
    QCoro::Task<> launchSharedVaultSynchro(std::string sharedVaultId,
                                           const SyncLockGuard* syncLockHolder = nullptr);
    // After a change the user saved: launchFullSynchro, where a change kept in the files of the
    // device while the server cannot be reached is saved (see synchroniseChange).
    QCoro::Task<> launchFullSynchroAfterChange();
    // After a change the user saved in the personal log: the device synchronisation, the same way,
    // then a rebuild of the state, also when it failed.
    QCoro::Task<> launchDeviceSynchroAfterChangeThenRefreshState();
    // After a change the user saved in that shared vault: launchSharedVaultSynchro, the same way.
    QCoro::Task<> launchSharedVaultSynchroAfterChange(std::string sharedVaultId);

    // The key of the last "generatePasswordBackupKey" event of the queue, else of the numbered
    // events by descending index; none raises "Password backup key should have been set.".
    std::string _getLastPasswordBackupKey() const;

    // --- AuthMethods ---

    // With the default master password unless HAS_PASSWORD is set (WrongMasterPasswordException
    // at once then).
    QCoro::Task<> authWithoutPassword();
    // Missing file: EmptyVaultDataException; wrong password: WrongMasterPasswordException;
    // unreadable content: CorruptedVaultDataException. Nothing of a failed attempt stays.
    QCoro::Task<> authWithPassword(std::string password);

    // --- BiometryMethods ---

    // With the password of the biometric key store; its failures raise the Biometric*
    // exceptions (BiometryNotUsedException without set-up).
    QCoro::Task<> authenticateWithBiometry();
    QCoro::Task<bool> isBiometrySetup() override;
    // Stores the current master password in the vault's biometric item (an empty one while locked).
    QCoro::Task<> setupAuthenticationWithBiometrics() override;
    QCoro::Task<> setupAuthenticationWithoutBiometrics() override;
    // Stores the current master password again when biometry is set up.
    QCoro::Task<> _updateMasterPasswordInKeychain();
    // Whether the biometric check answers ok with a password; false without set-up.
    QCoro::Task<bool> checkAuthorizationWithBiometry();

    // --- Master password change (master_password_change.cpp) ---

    // The password equals the master password in memory; the file is not read.
    bool checkPassword(const std::string& password) const;
    // Makes `password` the master password of the unlocked vault. The trusted contacts' data
    // backups are renewed first; when one fails the change stops with
    // PasswordChangeAbortedForBackupError and nothing of it stays (event, file, backup line,
    // password). Then the file, HAS_PASSWORD, the password, the biometric item, and only then is
    // "updateMasterPassword" queued and synchronised.
    // Once the file is written the change is in force and no longer fails: what did not follow
    // (biometric item, synchronisation) is in the answer.
    QCoro::Task<PasswordChangeInForce> registerPassword(std::string password);
    // The same for a vault whose data file already opens with `password` only (a forgotten
    // password replaced): there is nothing left to keep the change from, so backups that cannot
    // be renewed are left to the next synchronisation instead of stopping it.
    QCoro::Task<PasswordChangeInForce> registerPasswordAlreadyInForce(std::string password);
    // Returns the unlocked vault to the default master password; the biometric item goes. The
    // contacts' backups are renewed after the file is written; like the synchronisation, their
    // failure is in the answer and they are renewed again at the next synchronisation.
    QCoro::Task<PasswordChangeInForce> removePassword();

    // --- PersoEventMethods: element operations (element_operations.cpp) ---

    // "<currentDeviceIndex>_<lastElementIndex + 1>", the counter raised in the metadata.
    std::string _nextElementID();
    // False, with nothing queued, when an account with the same fields and at least the same
    // URLs exists (shared vaults included) and `forceCreation` is false.
    QCoro::Task<bool> createInternetAccount(std::string login, std::string name, std::optional<std::string> note,
                                            std::string parentID, std::string password,
                                            std::optional<TotpUrlDescriptor> totp, std::vector<std::string> urls,
                                            bool forceCreation = false);
    QCoro::Task<> createSecureCode(std::string code, std::string name, std::optional<std::string> note,
                                   std::string parentID);
    // Always at the personal root, without note.
    QCoro::Task<> createConnectorAccount(std::vector<boost::json::object> accountData, std::string login,
                                         std::string name, std::string password, std::string url);
    QCoro::Task<> createCreditCard(std::string cardNumber, std::string cardTitle, std::optional<std::string> cvv,
                                   DateTime expiryDate, std::string nameOnCard, std::string postalCode);
    QCoro::Task<> createIban(std::string bic, std::string holderName, std::string ibanNumber, std::string ibanTitle);
    // The new folder's identifier, inside its shared vault when its parent is in one.
    QCoro::Task<std::string> createFolder(std::string name, std::string parentID);

    // Queued only: the caller synchronises.
    void editInternetAccountName(const std::string& id, std::string name);
    void editInternetAccountNote(const std::string& id, std::optional<std::string> note);
    void editInternetAccountTotp(const std::string& id, std::optional<TotpUrlDescriptor> totp);
    void editSecureCodeName(const std::string& id, std::string name);
    void editSecureCodeCode(const std::string& id, std::string code);
    void editSecureCodeNote(const std::string& id, std::optional<std::string> note);
    void editConnectorAccountName(const std::string& id, std::string name);
    void editConnectorAccountNote(const std::string& id, std::optional<std::string> note);
    void editConnectorAccountData(const std::string& id, std::vector<boost::json::object> accountData);
    // These check the lock first.
    void editCreditCardTitle(const std::string& id, std::string value);
    void editCreditCardNumber(const std::string& id, std::string value);
    void editCreditCardNameOnCard(const std::string& id, std::string value);
    void editCreditCardCVV(const std::string& id, std::optional<std::string> value);
    void editCreditCardPostalCode(const std::string& id, std::string value);
    void editCreditCardExpiryDate(const std::string& id, DateTime value);
    void editIbanTitle(const std::string& id, std::string value);
    void editIbanNumber(const std::string& id, std::string value);
    void editIbanHolderName(const std::string& id, std::string value);
    void editIbanBic(const std::string& id, std::string value);
    // Synchronised and rebuilt when `withSync`; a failed synchronisation is not followed by a
    // rebuild.
    QCoro::Task<> editInternetAccountLogin(std::string id, std::string login, bool withSync = false);
    QCoro::Task<> editInternetAccountPassword(std::string id, std::string password, bool withSync = false);
    // Drops every "https://".
    QCoro::Task<> editInternetAccountUrls(std::string id, std::vector<std::string> urls, bool withSync = false);
    // The root folder of a shared vault renames the shared vault ("sharedVaultEditName").
    QCoro::Task<> editFolderName(std::string id, std::string name);
    QCoro::Task<> deleteInternetAccount(std::string id, bool withSync, std::optional<DateTime> deletedAt = std::nullopt,
                                        bool withStateRebuild = true);
    QCoro::Task<> deleteSecureCode(std::string id, bool withSync, std::optional<DateTime> deletedAt = std::nullopt,
                                   bool withStateRebuild = true);
    // Asks the partner first when `withRemoteDeletion`; an account the partner did not delete
    // stays, moved to the personal root when `moveToRootIfNotDeleted`.
    QCoro::Task<DeletionStatus> deleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account,
                                                       bool moveToRootIfNotDeleted, bool withSync,
                                                       bool withRemoteDeletion, bool withStateRebuild = true);
    QCoro::Task<> forceDeleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account);
    QCoro::Task<> deleteCreditCard(std::string id);
    QCoro::Task<> deleteIban(std::string id);
    // Nothing for an empty URL or a locked vault.
    QCoro::Task<> addInternetAccountUrl(std::string id, std::string url);

    // --- PersoTrashMethods used by the moves (trash_deletions.cpp) ---

    QCoro::Task<> permanentlyDeleteInternetAccountFromTrash(std::string id, bool synchronize = true,
                                                            bool withStateRebuild = true);
    QCoro::Task<> permanentlyDeleteSecureCodeFromTrash(std::string id, bool synchronize = true,
                                                       bool withStateRebuild = true);
    // The folder and what was trashed with it (same deletedAt), read from the content as it is
    // now, rebuilt or not; always synchronises.
    QCoro::Task<> permanentlyDeleteFolderFromTrash(std::string id, bool withStateRebuild = true);

    // --- Moves, folder deletion and folder sharing (moves.cpp) ---

    // Inside one log a move event; across logs a copy with a new identifier of the target log,
    // and, when `withSync`, the removal and purge of the source.
    QCoro::Task<> moveInternetAccount(std::string id, std::string targetFolderId, bool withSync,
                                      bool withStateRebuild = true);
    QCoro::Task<> moveSecureCode(std::string id, std::string targetFolderId, bool withSync,
                                 bool withStateRebuild = true);
    QCoro::Task<> moveConnectorAccount(std::string id, std::string targetFolderId, bool withSync,
                                       bool withStateRebuild = true);
    QCoro::Task<> moveFolder(std::string id, std::string targetFolderId, bool withSync, bool withStateRebuild);
    // MoveSharedVaultInsideSharedVaultException for a target inside a shared vault.
    QCoro::Task<> moveSharedVaultIntoFolder(std::string idInSharedVault, std::string targetFolderId,
                                            bool withSync = true);
    // The folder and everything below it, all with one deletedAt.
    QCoro::Task<> deleteFolder(std::string id, bool withSync, bool withRemoteConnectorDeletion,
                               bool withStateRebuild, std::optional<DateTime> deletedAt = std::nullopt);

    // Turns a personal folder into a new shared vault shown where the folder was: its content is
    // copied into the shared vault under new identifiers, then the folder is deleted and purged.
    QCoro::Task<> makeFolderShared(std::string id, std::string name, std::string myName, std::string parentId);

    // --- Devices and password reuse ---

    bool hasPassword() const override;
    // The vault's identifier on the personal server; none while locked or before the server
    // registered the vault.
    std::optional<std::string> syncID() const;
    bool isCurrentDevice(std::int64_t deviceIndex) const override;
    std::vector<std::string> devicesWithDifferentMasterPassword() const override;
    QCoro::Task<std::vector<DeviceStatus>> getDeviceSyncStatuses() override;
    void recomputePasswordOccurenceMap();
    std::int64_t getPasswordOccurencesCount(const std::string& password) const override;
    // The account's creation and password editions with a password, oldest first, from the log
    // of its container.
    std::vector<PasswordHistoryEntry> getPasswordEditionHistory(const std::string& id) const;
    // Queues "removeDevice", synchronises, then asks the server to revoke the device.
    QCoro::Task<> revokeDevice(std::int64_t deviceIndex);
    // The same for this device, when it leaves the vault.
    QCoro::Task<> revokeThisDevice();

    // --- Import and export (import_export_methods.cpp) ---

    // Runs the import helper over the vault: its events go to the personal queue, nothing is
    // synchronised; answers how many elements it created.
    QCoro::Task<std::int64_t> importDataFromFile(ImportDataHelper importDataHelper);
    QCoro::Task<> syncAfterImport();
    // The personal elements and those of shared vaults I own: internet accounts, secure codes,
    // connector accounts.
    std::vector<ExportStructure> generateExport() const;

    // --- SharedVaultMethods (shared_vault_methods.cpp) ---

    // A new personal shared vault, registered on the server, its "createSharedVault" queued, its
    // orchestrator made and synchronised once; a single-element vault without `name`. Placed
    // under `parentID` unless that is absent or the root. Answers its key.
    QCoro::Task<std::string> createSharedVault(std::optional<std::string> name, std::string myName,
                                               std::optional<std::string> parentID = std::nullopt,
                                               bool withSyncAndStateRebuild = true);
    // The element goes into a new single-element shared vault that takes its place under `parentID`.
    QCoro::Task<> setupSharedVaultWithUniqueInternetAccount(std::string id, std::string parentID, std::string myName);
    QCoro::Task<> setupSharedVaultWithUniqueSecureCode(std::string id, std::string parentID, std::string myName);
    QCoro::Task<> setupSharedVaultWithUniqueConnectorAccount(std::string id, std::string parentID, std::string myName);
    // False, with nothing done, while the contact has not accepted. Owner only.
    QCoro::Task<bool> inviteConfirmedTrustedContactToShareVault(std::string elementId,
                                                                std::string contactRelationshipID);
    // Removes that recipient; my own index (or none for both) also drops the shared vault from
    // this vault: I leave it.
    QCoro::Task<> removeRecipientFromSharedVault(std::string elementId, std::optional<std::int64_t> recipientIndex);
    // Owner only.
    QCoro::Task<> addRecipientOwnershipOnSharedVault(std::string elementId, std::int64_t recipientIndex);
    QCoro::Task<> removeRecipientOwnershipOnSharedVault(std::string elementId, std::int64_t recipientIndex);
    QCoro::Task<> putSharedVaultInTrash(std::string elementId);
    QCoro::Task<> restoreSharedVaultFromTrash(std::string elementId, std::string newParentID);
    // The shared vault becomes a plain folder under `targetParentId`; then it is deleted for all.
    QCoro::Task<> unshareFolder(std::string rootFolderId, std::string targetParentId);
    QCoro::Task<> unshareSharedInternetAccount(std::string id, std::string targetFolderId);
    QCoro::Task<> unshareSharedSecureCode(std::string id, std::string targetFolderId);
    QCoro::Task<> unshareSharedConnectorAccount(std::string id, std::string targetFolderId);
    // Owner only: every recipient removed, me last, then the shared vault dropped.
    QCoro::Task<> deleteSharedVaultForAllRecipients(std::string elementId);
    // Owner outside shared vaults; reader for a shared vault this vault does not hold.
    AccessLevel accessLevel(const std::string& elementId) const;
    std::optional<std::int64_t> sharedVaultMyRecipientIndex(const std::string& elementId) const;
    AccessLevel getRecipientAccessLevel(const std::string& elementId, std::int64_t recipientIndex) const;

    // --- PersoTrashMethods (trash_deletions.cpp) ---

    QCoro::Task<> restoreInternetAccountFromTrash(std::string id, std::string newParentID);
    QCoro::Task<> restoreSecureCodeFromTrash(std::string id, std::string newParentID);
    // The folder takes the new parent; what was trashed with it comes back where it was.
    QCoro::Task<> restoreFolderFromTrash(std::string id, std::string newParentID);
    // Everything in the trash goes for good. A whole trashed shared vault is deleted for all
    // recipients when I own it, and left otherwise.
    QCoro::Task<> permanentlyEmptyTrash();

    // --- TrustedContactMethods (trusted_contact_methods.cpp) ---

    // A new contact (or, with `reuseExisting`, the first one named `contactName`) and an
    // invitation code for it.
    QCoro::Task<PhysicalDataTransferDTO> generateTrustedContactInvitation(std::string myName, std::string contactName,
                                                                          bool reuseExisting);
    // The invitation behind the code "<invitation id>-<P1>-<P2>".
    QCoro::Task<TrustedContactData> retrieveContactDataFromPairingCode(std::string code);
    // Never fails once the contact is queued: a failure to confirm it is only reported.
    QCoro::Task<> acceptTrustedContactRelationship(TrustedContactData data, std::string contactName);
    QCoro::Task<> editTrustedContact(std::string contactRelationshipID, std::string name);
    QCoro::Task<> revokeTrustedContact(std::string contactRelationshipID);
    // The contact cache; empty while locked.
    std::vector<TrustedContactCache> trustedContacts() const;

    // --- DataBackupMethods and PasswordBackupMethods (backup_methods.cpp) ---

    QCoro::Task<> initDataBackupWithTrustedContact(std::string contactRelationshipID);
    QCoro::Task<> initDataBackupWithTrustedContactRAW(std::string contactRelationshipID);
    // In force once the server and the contact took the cancellation: its synchronisation's failure
    // is in the answer.
    QCoro::Task<ChangeInForce> cancelDataBackupWithTrustedContact(std::string contactRelationshipID);
    // Entrusts the contact with the vault's sync key and auth code, once under each distinct
    // device master password, all under the contact's key.
    QCoro::Task<> _createDataBackupWithContact(std::string contactRelationshipID, std::string contactKey);
    // On the contact's side: the backup it holds of that user, published for the user's recovery.
    QCoro::Task<PhysicalDataTransferDTO> sendContactDataBackupToRestore(std::string contactRelationshipID);
    QCoro::Task<> initMasterPasswordBackupWithTrustedContact(std::string contactRelationshipID);
    QCoro::Task<> initMasterPasswordBackupWithTrustedContactRAW(std::string contactRelationshipID);
    // In force once the contact took the message: its synchronisation's failure is in the answer.
    QCoro::Task<ChangeInForce> cancelMasterPasswordBackupWithTrustedContact(std::string contactRelationshipID);
    // Sends the key again; queues nothing.
    QCoro::Task<> forceRefreshPasswordBackupOnContactsSide(std::string passwordBackupKey,
                                                           std::string contactRelationshipID, std::string contactKey);
    // On the contact's side: the password backup keys it holds of that user (all of them, in log
    // order, as a JSON array with `sendAllKeys`; else the last one), published for the user.
    QCoro::Task<PhysicalDataTransferDTO> sendContactMasterPasswordBackup(std::string contactRelationshipID,
                                                                         bool sendAllKeys);
    // Names of the devices whose last recorded master password is not this device's.
    std::vector<std::string> getDevicesHavingOtherMasterPassword() const { return devicesWithDifferentMasterPassword(); }
    // Publishes the text as a one-time transfer, under the two random parts of its code.
    QCoro::Task<PhysicalDataTransferDTO> _generatePhysicalDataTransferDTO(std::string text,
                                                                          PhysicalDataTransferType type);

    // --- PairingMethods (pairing_methods.cpp) ---

    // Publishes the vault's content (its log and its queue as they are now) for a new device: the
    // content JSON under the master password, itself under the two random parts of the code. The
    // vault must be unlocked and registered on the server.
    QCoro::Task<PhysicalDataTransferDTO> generateDevicePairingCode() override;
    // The pairing data of what the code opened: DecryptionException for a wrong password; the
    // sender's queue is not taken.
    static QCoro::Task<DevicePairingDataToTransfer> decryptPairingDataWithPassword(std::string text,
                                                                                 std::string password);
    static QCoro::Task<DevicePairingDataToTransfer> decryptPairingDataWithDefaultPassword(std::string text);

    // --- TrustedContactMethods and SharedVaultMethods used by the synchronisation ---

    // Rebuilds the session's trusted-contact cache from the events.
    void _refreshTrustedContactList();
    // Pulls one contact's messages: (whether events were queued, a non-fatal app exception).
    QCoro::Task<std::pair<bool, std::exception_ptr>> _pullTrustedContactEvents(std::string id);
    // Brings the session's shared vaults up to date with the events.
    QCoro::Task<> _refreshSharedVaultList();
    // Cleans up after shared vaults that left the vault, then rebuilds the state.
    QCoro::Task<> cleanUpRemovedSharedVaults();
    // Appends the event to that shared vault's queue (it must be known), synchronising it when
    // asked.
    QCoro::Task<> _applySharedEvent(std::string sharedVaultKey, TessalyEvent event, bool synchronize);

protected:
    QCoro::Task<> lockOnAutolock() override;

private:
    friend struct PersoVaultOrchestratorTestAccess;

    // Everything an unlocked vault holds; reset in one step.
    struct UnlockedSession {
        RawPersoVaultContent content;
        // The default one for a vault without password.
        SecretText masterPassword;
        // The master password in "formatK002" under the newest password backup key: the second
        // line of the data file.
        std::string encryptedMasterPasswordBackup;
        // The published state and the logs it was built from.
        std::optional<PersoBuiltState> builtState;
        PersoSharedVaultMap sharedVaults;
        std::vector<TrustedContactCache> trustedContacts;
        // How many internet accounts use each password. The keys are the passwords of the state
        // it was counted in, kept alive here: no copy of every password.
        std::shared_ptr<const PersoVaultStateUnlocked> passwordOccurenceState;
        boost::unordered_flat_map<std::string_view, std::int64_t> passwordOccurenceMap;

        UnlockedSession() = default;
        UnlockedSession(UnlockedSession&&) = default;
        UnlockedSession& operator=(UnlockedSession&&) = default;
        // The synchronisation secrets of the content go wiped with the session.
        ~UnlockedSession();
    };

    // The session; VaultLockedException without one.
    UnlockedSession& session();
    const UnlockedSession& session() const;
    RawPersoVaultContent& content();
    const RawPersoVaultContent& content() const;
    QCoro::Task<> lockHeld();
    // The published state when unlocked; VaultLockedException otherwise.
    std::shared_ptr<const PersoVaultStateUnlocked> requireUnlockedState() const;
    // The session for the operations without lock check: a locked vault fails them with a
    // StateError, not a VaultLockedException.
    UnlockedSession& sessionForEdition();
    // The event goes to the log the identifier names: a shared vault's (through
    // _applySharedEvent, synchronised when `withSync`) or the personal queue (followed by the
    // device synchronisation when `withSync`).
    QCoro::Task<> queueRouted(std::string id, TessalyEvent event, bool withSync);
    void queueRoutedNow(const std::string& id, TessalyEvent event);
    // A new identifier for an element created in that folder's log, without the shared vault key.
    std::string newElementIDIn(const std::string& folderId);
    // After a change the user made: the device synchronisation, or that of the shared vault holding
    // `id`, through synchroniseChange.
    QCoro::Task<> synchroniseContainerOf(std::string id);
    QCoro::Task<> synchroniseSharedVaultChange(std::string sharedVaultKey);
    // Under syncLock, the synchronisation that carries a change the user saved. When it fails
    // because the server cannot be reached and the files of the device hold the change (the data
    // file when `inPersonalLog`, the local files of those shared vaults), the change is saved: the
    // next synchronisation sends it. The failure, which the synchronisation reported, is then not
    // raised and the indicator shows that the change waits.
    using HeldSynchronisation = std::function<QCoro::Task<>(const SyncLockGuard& guard)>;
    QCoro::Task<> synchroniseChange(HeldSynchronisation synchronisation, bool inPersonalLog,
                                    std::vector<std::string> sharedVaultKeys);
    // Whether the files hold every change made before the data file's snapshot numbered
    // `snapshotsBefore`: those not written since are written now.
    QCoro::Task<bool> changesKeptAtRest(std::uint64_t snapshotsBefore, bool inPersonalLog,
                                        std::vector<std::string> sharedVaultKeys);
    // Awaits the step, then rebuilds the state (when asked) also when it failed, then passes the
    // failure on.
    QCoro::Task<> rebuildAfter(QCoro::Task<> step, bool withStateRebuild = true);
    // The state of the session's logs as they are now, published or not.
    std::shared_ptr<const PersoVaultStateUnlocked> contentState() const;
    // Writes the copy of an element into the target container under `targetFolderId`; answers
    // nothing: the source stays.
    QCoro::Task<> copyAcross(std::shared_ptr<const CredentialElementState> element, std::string targetFolderId,
                             bool synchronise);
    QCoro::Task<> removeMovedSource(std::shared_ptr<const CredentialElementState> element);
    QCoro::Task<> moveElement(EventKind moveKind, std::string id, std::string targetFolderId, bool withSync,
                              bool withStateRebuild);
    QCoro::Task<> moveFolderSteps(std::string id, std::string targetFolderId, bool withSync);
    // Moves the folder's direct children of that state into the target without synchronisation
    // or rebuild: accounts, connector accounts, codes, then sub-folders.
    QCoro::Task<> copyChildrenInto(std::shared_ptr<const PersoVaultStateUnlocked> state, std::string folderId,
                                   std::string targetFolderId);
    QCoro::Task<> deleteFolderChildren(std::string id, bool withRemoteConnectorDeletion, DateTime deletedAt);
    QCoro::Task<> deleteConnectorAccountSteps(std::shared_ptr<const ConnectorAccountState> account,
                                              bool moveToRootIfNotDeleted, bool withSync, bool withRemoteDeletion,
                                              bool withStateRebuild, DeletionStatus* status);
    // SharedVaultMethods' helpers.
    PersoSharedVaultRegistration sharedVaultRegistration(std::string key, std::string serverId,
                                                         std::string secretKey) const;
    // The key and orchestrator of the shared vault holding the element; StateError when unknown.
    std::pair<std::string, std::shared_ptr<PersoSharedVaultOrchestratorInterface>> sharedVaultOf(
        const std::string& elementId) const;
    QCoro::Task<> synchroniseThenRebuild();
    QCoro::Task<> setupSharedVaultWithUniqueElement(EventKind moveKind, std::string id, std::string parentID,
                                                    std::string myName);
    QCoro::Task<> changeOwnership(std::string elementId, TessalyEvent change);
    QCoro::Task<> unshareSharedElement(EventKind moveKind, std::string id, std::string targetFolderId);
    // Trash helpers: a trashed whole shared vault goes for all when I own it, else I leave it.
    QCoro::Task<> removeTrashedSharedVault(std::string rootFolderId);
    QCoro::Task<> emptyTrash(std::shared_ptr<const PersoVaultStateUnlocked> state);
    // The cached contact; StateError when unknown.
    TrustedContactCache contactOf(const std::string& contactRelationshipID) const;
    // The message in "formatK002" under the contact's key, through the server.
    QCoro::Task<> sendMessageToContact(std::string contactRelationshipID, std::string contactKey,
                                       boost::json::object message);
    // The data backup of the log `events` (its devices and their recorded passwords) for the contact.
    QCoro::Task<> createDataBackupOver(std::string contactRelationshipID, std::string contactKey,
                                       std::vector<TessalyEvent> events);
    // Renews the data backup of every contact holding one, over `events`; the first failure
    // reaches the caller. `renewed`, when given, receives each contact renewed before it.
    QCoro::Task<> renewContactDataBackups(std::vector<TrustedContactCache> contacts, std::vector<TessalyEvent> events,
                                          std::vector<TrustedContactCache>* renewed = nullptr);
    // After an aborted password change: the backups of these contacts over the log as it stands
    // again; what cannot be renewed now is left to the synchronisation's renewal.
    QCoro::Task<> renewContactDataBackupsBack(std::vector<TrustedContactCache> contacts);
    // Queues `event`, then the device synchronisation and a rebuild, also on failure.
    QCoro::Task<> queueThenSynchronise(TessalyEvent event);
    // The same for an operation in force once its event is queued: the synchronisation's failure is
    // answered, not raised.
    QCoro::Task<ChangeInForce> queueInForceThenSynchronise(TessalyEvent event);
    // The steps of registerPassword (registerPasswordAlreadyInForce when `alreadyInForce`) and
    // removePassword under syncLock.
    QCoro::Task<PasswordChangeInForce> registerPasswordOnSyncLock(std::string password, bool alreadyInForce);
    QCoro::Task<PasswordChangeInForce> changeMasterPassword(std::string password, bool alreadyInForce,
                                                            const SyncLockGuard* guard);
    QCoro::Task<PasswordChangeInForce> dropMasterPassword(const SyncLockGuard* guard);
    // After the file took the new password: the biometric item takes it too. When it cannot, the
    // set-up goes before the failure is thrown.
    QCoro::Task<> updateBiometricItemAfterChange();
    // The synchronisation that carries a master password change already in force, into `changed`.
    // `renewalFailure`: the contacts' backups were left to it; they count as renewed when it
    // renewed them.
    QCoro::Task<PasswordChangeInForce> synchronisePasswordChange(const SyncLockGuard* guard, PasswordChangeInForce changed,
                                                                 std::exception_ptr renewalFailure);
    // Backups that a change in force could not renew go with the next synchronisation's renewal.
    QCoro::Task<> leaveBackupsToNextSynchronisation(std::string context);
    // Queues `update` and writes the file with that password and backup line, all under the
    // persistence lock; on a failed write the event leaves the queue again. Then the session
    // takes the password and the backup line.
    QCoro::Task<> queueAndWritePasswordChange(TessalyEvent update, std::string password,
                                              std::string encryptedMasterPasswordBackup);
    // The content of this moment encrypted with `password`, then HAS_PASSWORD; the caller holds
    // m_persistLock.
    QCoro::Task<> writeDataFile(std::string password, std::string encryptedMasterPasswordBackup);
    QCoro::Task<> deviceSynchroHeld(const SyncLockGuard& guard);
    QCoro::Task<std::vector<std::exception_ptr>> fullSynchroHeld(const SyncLockGuard& guard);
    // The steps of the device synchronisation; those that do not wait for the server are in
    // event_log_exchange.h.
    QCoro::Task<> exchangeEventLog();
    // Stores the received events; those that do not open are logged and skipped.
    void mergeReceivedEvents(const std::vector<ServerEventResponse>& received, const GuardedBytes& key);
    // Sends the queue and the events other devices miss, then numbers the sent events; true when
    // the server numbered any.
    QCoro::Task<bool> uploadQueue(PersoVaultMetadata metadata, std::vector<std::int64_t> otherDevicesMissingEventIndices,
                                  const GuardedBytes* key);
    QCoro::Task<> _ensureVaultServerRegistration();
    // Renews the master-password backup line; a failure is only reported.
    QCoro::Task<> _forceUpdateBackupsIfNeeded();
    QCoro::Task<> renewMasterPasswordBackups();
    // The contacts and the shared vaults, then a rebuild of the state.
    QCoro::Task<> refreshAfterExchange();
    // The steps of the full synchronisation, before its rebuild.
    QCoro::Task<std::vector<std::exception_ptr>> synchroniseEverything(const SyncLockGuard* guard);
    // The unlock with a password, the default one included; `context` names it in reports.
    QCoro::Task<> unlockWithPassword(std::string password, std::string context);
    // After a successful decryption of the data file: the session, the shared vaults, the
    // contacts and the published state. Any failure is reported under `context`, leaves no
    // session and becomes CorruptedVaultDataException.
    QCoro::Task<> openContent(std::string text, std::string password, std::string encryptedMasterPasswordBackup,
                              std::string context);
    QCoro::Task<> openSession(std::string text, std::string password, std::string encryptedMasterPasswordBackup);
    std::shared_ptr<void> keepAlive();

    PersoVaultPublicDescription m_description;
    AsyncLock m_persistLock;
    std::optional<UnlockedSession> m_session;
    // The contents the data file writes took, numbered from 1 in the order they were taken (the
    // writes land in that order), and the last one written.
    std::uint64_t m_dataFileSnapshots = 0;
    std::uint64_t m_dataFileSnapshotWritten = 0;
};

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <qcorotask.h>

#include "core/date_time.h"
#include "model/connectors/deletion_status.h"
#include "model/elements/totp_url_descriptor.h"
#include "model/events/tessaly_event.h"
#include "model/pro/access_level.h"
#include "model/pro/pro_data_response.h"
#include "model/pro/pro_password_backup.h"
#include "model/pro/raw_pro_vault_content.h"
#include "model/pro/pro_vault_state.h"
#include "model/pro/vault_stats.h"
#include "model/views/connector_account_state.h"
#include "model/views/credential_element_state.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/async/async_lock.h"
#include "platform/async/shared_completion.h"
#include "platform/settings/changes_lost_at_deactivation_persistor.h"
#include "state/app/sync_lock.h"
#include "state/vaults/pro_vault_orchestrator_interface.h"
#include "vaults/autolock/autolocked_vault.h"
#include "vaults/perso/export_rows.h"
#include "vaults/perso/import_into_queue.h"
#include "vaults/pro/pro_shared_vault_orchestrator_interface.h"
#include "vaults/pro/unsent_events.h"

namespace tessaly {

// The options of one synchronisation of a professional vault.
struct ProSynchroOptions {
    // With an empty queue the exchange with the server is skipped (the steps after it still run).
    bool onlyIfNeededAfterOfflineChanges = false;
    // Sent with the upload; the backup keys of their devices stay the local ones in a merge.
    std::vector<ProPasswordBackup> passwordBackups = {};
    // A transport or server failure is raised instead of checking for a server move.
    bool preventConfigUpdate = false;
    // The Shamir backup started after the run checks the configurations again.
    bool withShamirRefresh = false;
    // No key check and no Shamir steps after the run.
    bool withoutPostSynchro = false;
};

// How a forgotten master password is proved: a code mailed or validated by the administrator,
// or a single sign-on session.
struct MasterPasswordResetWithToken {
    std::string token;
};
struct MasterPasswordResetWithSSO {
    std::string openidSession;
};
using MasterPasswordResetType = std::variant<MasterPasswordResetWithToken, MasterPasswordResetWithSSO>;

// The one live object of one professional vault: an observable value of its state that, while
// unlocked, holds one private session: the decrypted content, the queue of events not yet
// uploaded, the shared vaults and the server's stamp. The master password and the server sessions
// are kept by the vault's organisation-server client (proApi). Where the organisation allows an
// offline copy, the unsent events, its shared vaults' too, are kept in it, encrypted with the
// master password, as soon as they are queued: they survive a lock, a crash or a kill and come
// back at the next unlock.
// Owned through a shared pointer; everything runs on the event loop.
class ProVaultOrchestrator final : public ProVaultOrchestratorInterface, public AutolockedVault {
public:
    explicit ProVaultOrchestrator(ProVaultPublicDescription description);

    // --- Content, state and queries ---

    ProVaultPublicDescription description() const override { return m_description; }
    void setDescription(ProVaultPublicDescription description) override { m_description = std::move(description); }
    std::shared_ptr<TessalyProApi> proApi() const override { return m_proApi; }

    QCoro::Task<> setupVirginData(DeviceChallenge challenge, std::string masterPassword) override;
    // Publishes the state of the content and the shared vaults, then tells the browser
    // extensions. VaultLockedException without content.
    void rebuildFullState();
    // The unlocked state, else null.
    std::shared_ptr<const ProVaultStateUnlocked> unlockedState() const;
    // VaultLockedException while locked.
    const RawProVaultContent& content() const;
    std::optional<Base64KeyPair> signingKeyPair() const;
    // Moves the Shamir trust anchor; the next upload carries it. VaultLockedException while locked.
    void setShamirTrustedConfigFootprint(std::string rawChange);
    void recomputePasswordOccurenceMap();
    std::int64_t getPasswordOccurencesCount(const std::string& password) const override;
    std::vector<PasswordHistoryEntry> getPasswordEditionHistory(const std::string& elementId) const;
    AccessLevel accessLevel(const std::string& elementId) const;
    // Plain equality with the password the client keeps; false while none is kept.
    bool checkPassword(const std::string& text) const;
    // computeVaultStats of the content's own accounts and codes.
    VaultStats _stats() const;
    VaultStats statsOf(const RawProVaultContent& content) const;
    // The content as it is now sealed with `password` for an upload, and its _stats().
    struct SealedUpload {
        std::string encrypted;
        VaultStats stats;
    };
    // The passwords are rated on workers while another seals: neither waits on this thread.
    QCoro::Task<SealedUpload> sealedWithStats(std::string password);

    // Appends to the queue (VaultLockedException while locked) and, where the organisation allows
    // an offline copy, starts writing the queue there without waiting for a synchronisation.
    void addEvent(TessalyEvent event);
    // The same for several events: all of them, or none when it fails.
    void addEvents(std::vector<TessalyEvent> events);
    const std::vector<TessalyEvent>& eventQueue() const;
    // Whether events wait for an upload: an import must not offer to delete its source then.
    bool hasUnsentEvents() const;
    // Waits for the writes of the unsent events started so far: the app may then end.
    QCoro::Task<> unsentEventsWritten();
    std::optional<std::string> lastUpdatedAt() const;
    bool allowedToExport() const;
    bool allowedOffline() const override;
    // The shared vaults in the server's order.
    std::vector<std::shared_ptr<ProSharedVaultOrchestratorInterface>> sharedVaultOrchestrators() const;
    // The shared vault management puts a new shared vault in, finds one, and forgets one the user
    // left or deleted (VaultLockedException while locked).
    void registerSharedVaultOrchestrator(std::shared_ptr<ProSharedVaultOrchestratorInterface> sharedVault);
    std::shared_ptr<ProSharedVaultOrchestratorInterface> findSharedVaultOrchestrator(std::int64_t id) const;
    void forgetSharedVaultOrchestrator(std::int64_t id);

    // A lock nobody was asked about (auto-lock, the session's lock, a browser, a link) first tries
    // once to send the events no offline copy may keep; when they are lost, the next start says so.
    QCoro::Task<> lock(const SyncLockGuard* syncLockHolder = nullptr) override;

    // Whether events wait, in the vault or a shared vault, that the organisation lets no offline
    // copy keep: a lock or the end of the app loses them.
    bool unsentEventsLostAtLock() const;
    // One synchronisation to send them, of the vault and of each shared vault holding some (their
    // failures are reported, not raised), then a rebuild; whether they would still be lost.
    QCoro::Task<bool> trySendingUnsentEvents(const SyncLockGuard* syncLockHolder = nullptr);
    // The user agreed to lose them: the lock neither tries again nor leaves a notice.
    void acceptUnsentEventsLoss();

    // Set when the server's public key differs from the vault's; never set back during the run.
    ValueNotifier<bool> sharingPublicKeyMismatchNotifier{false};
    ValueNotifier<bool> signingPublicKeyMismatchNotifier{false};

    QCoro::Task<std::vector<WebsiteConfig>> getUrlList() override;
    QCoro::Task<std::vector<ProAuthorizedDevice>> getAuthorizedDevices() override;
    QCoro::Task<> checkDevice(std::string deviceValidationCode);
    QCoro::Task<> revokeDeviceAuthenticated(std::string deviceId);
    QCoro::Task<> renameDevice(std::string deviceId, std::string newName);
    QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> getRecipientsForSharedVaults(
        std::int64_t sharedVaultId) override;
    QCoro::Task<std::vector<std::string>> getMatchingEmailAddressesForSharing(std::string searchText) override;
    QCoro::Task<std::vector<DeviceWithBackup>> getDevicesWithStandardBackup() override;

    // --- Synchronisation ---

    // One synchronisation of the vault itself; see pro_synchro.cpp.
    QCoro::Task<> _launchProVaultSynchro(ProSynchroOptions options = {},
                                         const SyncLockGuard* syncLockHolder = nullptr);
    // Under syncLock: one synchronisation, then a rebuild, also when it failed. Queued changes that
    // reached the server or are kept at rest while it cannot be reached are no failure.
    QCoro::Task<> launchProVaultSynchroThenRefreshState(const SyncLockGuard* syncLockHolder = nullptr);
    QCoro::Task<> launchFullSynchro(bool onlyIfNeededAfterOfflineChanges, bool withShamirRefresh) override;
    QCoro::Task<> launchFullSynchro(bool onlyIfNeededAfterOfflineChanges, bool withShamirRefresh,
                                    const SyncLockGuard* syncLockHolder);
    // The full synchronisation after an edit the user saved: a change kept at rest while the server
    // cannot be reached, in the vault's own queue or a shared vault's, is no failure.
    QCoro::Task<> launchFullSynchroAfterChange();
    QCoro::Task<> launchSharedVaultSynchro(std::int64_t sharedVaultId);
    QCoro::Task<> _launchProSharedVaultSynchro(std::int64_t sharedVaultId,
                                               const SyncLockGuard* syncLockHolder = nullptr);
    QCoro::Task<std::vector<std::exception_ptr>> initVaultData(bool broadcastToBrowserExtensions) override;
    QCoro::Task<std::vector<std::exception_ptr>> initVaultDataOffline(
        RawProVaultOfflineCacheContent offlineCache) override;
    QCoro::Task<> _reconcileSharedVaultOrchestrators(std::vector<ProSharedVaultRemoteData> remote,
                                                     Base64KeyPair sharingKeyPair);
    QCoro::Task<> _checkPublicKeys();

    // --- Master password: change, backups, reset ---

    // The password sealed to each listed device's backup key, in list order.
    std::vector<ProPasswordBackup> buildPasswordBackups(const std::string& password) const;
    QCoro::Task<bool> hasMismatchedPublicPasswordBackupKey();
    QCoro::Task<> registerPasswordBackupForCurrentDevice();
    QCoro::Task<> updateMasterPassword(std::string newPassword);
    QCoro::Task<std::vector<std::exception_ptr>> updateMasterPasswordFromLockedVault(std::string newPassword);
    QCoro::Task<> retrieveMasterPasswordFromBackup(MasterPasswordResetType resetType);
    QCoro::Task<PasswordResetRequestStatus> requestPasswordReset();

    // --- Biometry ---

    QCoro::Task<bool> isBiometrySetup() override;
    QCoro::Task<> setupAuthenticationWithBiometrics() override;
    QCoro::Task<> setupAuthenticationWithoutBiometrics() override;
    QCoro::Task<> _updateMasterPasswordInKeychain();
    QCoro::Task<bool> checkAuthorizationWithBiometry();
    QCoro::Task<BiometryAuthResult> proAuthenticateWithBiometry(bool forceMasterPassword) override;

    // --- Import and export ---

    // Runs the import over the unlocked vault: its events are only queued.
    QCoro::Task<std::int64_t> importDataFromFile(ImportDataHelper importDataHelper);
    // One synchronisation, then a rebuild, also after a failure, which is raised.
    QCoro::Task<> syncAfterImport();
    // The vault's accounts, its codes, then those of the shared vaults the user owns.
    std::vector<ExportStructure> generateExport() const;

    // --- Elements, folders, moves and trash ---
    // An identifier holding "/" ("sv<id>/<inner>") names an element, or for a creation a parent,
    // of a shared vault: the event then carries the inner identifiers and goes to that shared
    // vault's queue. See pro_element_operations.cpp, pro_moves.cpp and pro_trash.cpp.

    // False, with nothing created, when an equal account exists and creation is not forced.
    QCoro::Task<bool> createInternetAccount(std::string login, std::string name, std::optional<std::string> note,
                                            std::string parentID, std::string password,
                                            std::optional<TotpUrlDescriptor> totp, std::vector<std::string> urls,
                                            bool forceCreation = false);
    QCoro::Task<> createSecureCode(std::string code, std::string name, std::optional<std::string> note,
                                   std::string parentID);
    // The new identifier, inside its shared vault for a parent of a shared vault.
    QCoro::Task<std::string> createFolder(std::string name, std::string parentID);
    // Always at the vault's own root.
    QCoro::Task<> createConnectorAccount(std::vector<boost::json::object> accountData, std::string login,
                                         std::string name, std::string password, std::string url);
    // The texts go into the events unchanged.
    QCoro::Task<> createCreditCard(std::string cardNumber, std::string cardTitle, std::optional<std::string> cvv,
                                   DateTime expiryDate, std::string nameOnCard, std::string postalCode);
    QCoro::Task<> createIban(std::string bic, std::string holderName, std::string ibanNumber, std::string ibanTitle);
    // Queued only: the caller synchronises (an edit in a shared vault with launchFullSynchro).
    void editInternetAccountName(const std::string& id, std::string name);
    void editInternetAccountNote(const std::string& id, std::optional<std::string> note);
    void editInternetAccountTotp(const std::string& id, std::optional<TotpUrlDescriptor> totp);
    void editSecureCodeName(const std::string& id, std::string name);
    void editSecureCodeCode(const std::string& id, std::string code);
    void editSecureCodeNote(const std::string& id, std::optional<std::string> note);
    void editConnectorAccountName(const std::string& id, std::string name);
    void editConnectorAccountNote(const std::string& id, std::optional<std::string> note);
    void editConnectorAccountData(const std::string& id, std::vector<boost::json::object> accountData);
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
    // Synchronised, then rebuilt, with `withSync`; a failed synchronisation is not followed by a
    // rebuild. The addresses are kept as given.
    QCoro::Task<> editInternetAccountLogin(std::string id, std::string login, bool withSync = false);
    QCoro::Task<> editInternetAccountPassword(std::string id, std::string password, bool withSync = false);
    QCoro::Task<> editInternetAccountUrls(std::string id, std::vector<std::string> urls, bool withSync = false);
    // Nothing for an empty address or a locked vault.
    QCoro::Task<> addInternetAccountUrl(std::string id, std::string url);
    // The root folder of a shared vault renames the shared vault.
    QCoro::Task<> editFolderName(std::string id, std::string name);
    QCoro::Task<> deleteInternetAccount(std::string id, bool withSync, std::optional<DateTime> deletedAt = std::nullopt,
                                        bool withStateRebuild = true);
    QCoro::Task<> deleteSecureCode(std::string id, bool withSync, std::optional<DateTime> deletedAt = std::nullopt,
                                   bool withStateRebuild = true);
    // Asks the partner first when `withRemoteDeletion`; an account the partner did not delete
    // stays (in the vault root when `moveToRootIfNotDeleted`).
    QCoro::Task<DeletionStatus> deleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account,
                                                       bool moveToRootIfNotDeleted, bool withSync,
                                                       bool withRemoteDeletion, bool withStateRebuild = true);
    QCoro::Task<> forceDeleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account);
    QCoro::Task<> deleteCreditCard(std::string id);
    QCoro::Task<> deleteIban(std::string id);
    // The folder and everything in it go to the trash with one deletion date.
    QCoro::Task<> deleteFolder(std::string id, bool withSync, bool withRemoteConnectorDeletion, bool withStateRebuild,
                               std::optional<DateTime> deletedAt = std::nullopt);
    // Refused offline. Across containers: a copy in the target, then (with `withSync`) the source
    // deleted and purged.
    QCoro::Task<> moveInternetAccount(std::string id, std::string targetFolderId, bool withSync,
                                      bool withStateRebuild = true);
    QCoro::Task<> moveSecureCode(std::string id, std::string targetFolderId, bool withSync,
                                 bool withStateRebuild = true);
    QCoro::Task<> moveConnectorAccount(std::string id, std::string targetFolderId, bool withSync,
                                       bool withStateRebuild = true);
    QCoro::Task<> moveFolder(std::string id, std::string targetFolderId, bool withSync, bool withStateRebuild);
    QCoro::Task<> moveSharedVaultIntoFolder(std::string idInSharedVault, std::string targetFolderId,
                                            bool withSync = true);
    // Refused offline and for a folder holding a shared vault. The folder's content is copied
    // into a new shared vault named `name`, placed where the folder was, then the folder purged.
    QCoro::Task<> makeFolderShared(std::string id, std::string name, std::string parentId);
    QCoro::Task<> restoreInternetAccountFromTrash(std::string id, std::string newParentID);
    QCoro::Task<> restoreSecureCodeFromTrash(std::string id, std::string newParentID);
    QCoro::Task<> restoreFolderFromTrash(std::string id, std::string newParentID);
    QCoro::Task<> permanentlyDeleteInternetAccountFromTrash(std::string id, bool synchronize = true,
                                                            bool withStateRebuild = true);
    QCoro::Task<> permanentlyDeleteSecureCodeFromTrash(std::string id, bool synchronize = true,
                                                       bool withStateRebuild = true);
    QCoro::Task<> permanentlyDeleteFolderFromTrash(std::string id);
    // The vault synchronised once (its purge is done once kept on this device), then each shared
    // vault touched once, in first-seen order; the first shared vault whose purge does not reach
    // the server takes it back and stops there.
    QCoro::Task<> permanentlyEmptyTrash();
    // Appends to that shared vault's queue and, when asked, synchronises it: an event that did not
    // reach the server then is taken back with the failure. An unknown shared vault fails before
    // anything is queued.
    QCoro::Task<> _applyAndSyncEventForSharedVault(std::int64_t sharedVaultId, TessalyEvent event, bool withSync);

protected:
    QCoro::Task<> lockOnAutolock() override;

private:
    friend struct ProVaultOrchestratorTestAccess;

    using SharedVaultEntry = std::pair<std::int64_t, std::shared_ptr<ProSharedVaultOrchestratorInterface>>;

    // Everything an unlocked vault holds; reset in one step.
    struct UnlockedSession {
        // Not defaulted here: clang 14 asks whether a session can be made while the orchestrator
        // is incomplete, answers no for the member initialisers below, and keeps that answer.
        UnlockedSession();

        RawProVaultContent content;
        // The events not yet uploaded; the content holds the first `queue.applied` of them.
        UnsentEvents queue;
        // Whether the offline copy may hold unsent events this session has not rewritten.
        bool offlineCopyHoldsEvents = false;
        // The identities of the queued events, the shared vaults' too, the offline copy held after
        // the last write.
        std::vector<std::string> idsAtRest;
        // The user agreed to lose the unsent events at the lock.
        bool unsentLossAccepted = false;
        // The identities of the queued changes a save claimed, in the vault's queue and its shared
        // vaults' (see claimChanges).
        std::unordered_set<std::string> claimedChanges;
        std::vector<SharedVaultEntry> sharedVaults;
        std::optional<std::string> lastUpdatedAt;
        bool allowedToExport = false;
        bool allowedOffline = false;
        PasswordOccurrences passwordOccurenceMap;

        UnlockedSession(const UnlockedSession&) = delete;
        UnlockedSession& operator=(const UnlockedSession&) = delete;
        // Wipes the private keys of the content (the shared vaults wipe their own).
        ~UnlockedSession();
    };

    UnlockedSession& session();
    const UnlockedSession& session() const;
    // Starts a session with this content, keeping the queue of the one before.
    void openSession(RawProVaultContent content);
    // What this device writes under in the vault's document: its device identifier.
    std::string uploadWriter() const;
    // Makes a copy from the server the content. The events still queued were made on the content
    // held so far: with `renumber` (the copy is not that content) their creations take the
    // numbers after the copy's counter, and every event naming them follows. The counter ends
    // above every identifier handed out so far, and the queue is applied to the new content.
    void replaceContent(RawProVaultContent server, bool renumber);
    // Applies the queued events the content does not hold yet; each one once.
    void applyQueuedEvents();
    std::shared_ptr<ProSharedVaultOrchestratorInterface> sharedVault(std::int64_t id) const;
    std::shared_ptr<ProVaultOrchestrator> self();

    // Under syncLock: closeSession, then the app starts again.
    QCoro::Task<> lockHeld();
    // Under syncLock: the unsent events kept in the offline copy, the server's session ended, and
    // the vault locked, filtered and searched no more, no longer current.
    QCoro::Task<> closeSession();
    // Before a lock nobody was asked about: see lock().
    QCoro::Task<> sendOrNoteUnsentEvents(const SyncLockGuard& guard);
    // Back to locked after an unlock that failed once its state was published; as at a lock, the
    // unsent events stay in the offline copy. No restart: nothing of the vault was used.
    QCoro::Task<> takeBackFailedUnlock();
    QCoro::Task<> synchroHeld(ProSynchroOptions options, const SyncLockGuard& guard);
    QCoro::Task<> uploadAndRefresh(std::size_t sentEvents, std::vector<ProPasswordBackup> passwordBackups);
    QCoro::Task<> mergeWithNewerCopy(std::size_t sentEvents, std::vector<ProPasswordBackup> passwordBackups);
    QCoro::Task<> afterSynchro(bool withShamirRefresh);
    QCoro::Task<> fullSynchroHeld(bool onlyIfNeeded, bool withShamirRefresh, const SyncLockGuard& guard);
    QCoro::Task<> sharedVaultSynchroHeld(std::int64_t sharedVaultId);
    QCoro::Task<ProDataResponse> fetchNewerCopy();
    // Decrypts where the text lies, its buffer becoming the text in clear.
    QCoro::Task<RawProVaultContent> decryptContent(std::string encryptedData);
    // For a text the caller keeps for later (the offline copy): only read, never copied.
    QCoro::Task<RawProVaultContent> decryptContent(std::shared_ptr<const std::string> encryptedData);
    // The changes of the vault and its shared vaults that wait to be sent.
    std::size_t unsentChangeCount() const;
    // The same changes, with the elements they are about.
    ChangesLostAtDeactivation changesNotSent() const;
    // Awaits a synchronisation; a revocation it finds says how many changes waited when it began
    // (`unsent`, counted before the run started): they will never be sent. A device the
    // organisation revoked or deactivated closes the vault (closeForRefusedDevice) before the
    // failure goes on; a deactivation says what the closing dropped, unless the next start does.
    QCoro::Task<> tellingWhatARevocationLoses(std::size_t unsent, QCoro::Task<> run,
                                              const SyncLockGuard* syncLockHolder);
    // As the unlock treats such a device: the screens go back to the vault list, the vault is
    // locked without its offline copy, a revoked device's vault leaves the list with its local
    // data, and the app starts again. Nothing when the vault is locked already.
    // A deactivated device keeps what its closing drops (ChangesLostAtDeactivationPersistor) for
    // the next start to tell, and gives it back when the app does not start again: then the
    // failure tells it.
    QCoro::Task<std::optional<ChangesLostAtDeactivation>> closeForRefusedDevice(bool revoked,
                                                                               const SyncLockGuard* syncLockHolder);
    // Keeps the unsent events, encrypted, in the offline copy; a failure is reported. Each write
    // takes the queue as it is when called; one taken earlier never lands after it.
    QCoro::Task<> storeUnsentEvents();
    // The unsent events at rest, encrypted: the vault's own and its shared vaults' (none where
    // there are none).
    struct EncryptedQueues {
        std::optional<std::string> own;
        std::optional<std::string> sharedVaults;
    };
    // The queues as they stand now, as the offline copy keeps them, with the identities they hold.
    struct QueuesSnapshot {
        std::optional<std::string> own;
        std::optional<std::string> sharedVaults;
        std::vector<std::string> ids;
        bool any() const { return own || sharedVaults; }
    };
    QueuesSnapshot queuesSnapshot() const;
    // Each queue's text encrypted with `password`.
    static QCoro::Task<EncryptedQueues> encryptedQueues(QueuesSnapshot queues, std::string password);
    // Whether a shared vault holds unsent events.
    bool sharedVaultsHoldUnsentEvents() const;
    // What writes the offline copy: handed the unsent events, it says whether the copy it left
    // holds them.
    using CopyWrite = std::function<QCoro::Task<bool>(EncryptedQueues encryptedUnsentEvents)>;
    // A write of the offline copy that carries the queue as it stands when called, encrypted with
    // `password` (the kept master password by default), in the same write: a copy replaced never
    // leaves out what is queued. It lands after the writes of the queue taken before it, and those
    // not landed yet never land after it; its failure is raised.
    QCoro::Task<> writeCopyWithQueue(CopyWrite write, std::optional<std::string> password = std::nullopt);
    // The whole offline copy from a server's reply or an upload, with the queue.
    QCoro::Task<> writeFullCopy(bool allowedOffline, bool allowedToExport, std::string lastUpdatedAt,
                                std::string encryptedData, std::vector<ProSharedVaultRemoteData> sharedVaults);
    // The vault part of an existing offline copy after an upload, with the queue (encrypted with
    // `password`, as for writeCopyWithQueue).
    QCoro::Task<> writeUploadedCopy(const std::string& lastUpdatedAt, const std::string& encryptedData,
                                    std::optional<std::string> password = std::nullopt);
    // The organisation took the copy back: nothing is at rest any more.
    void removeOfflineCopy();
    // Starts such a write for the events queued in this turn of the event loop, unless one is
    // already started for them.
    void keepUnsentEventsSoon();
    QCoro::Task<> storeUnsentEventsSoon();
    // Lands the write the queue waits for, and every write on its way, before an upload starts:
    // the queue's encrypted copy and the vault's are not held at once.
    QCoro::Task<> restWritesLanded();
    // Whether the offline copy holds every event of `ids` still among `queued`.
    bool keptAtRest(const std::vector<std::string>& ids, const std::vector<std::string>& queued) const;
    // After the session closed: whether each of `ids` was sent before, or kept at rest by, the
    // close.
    bool keptWhenClosed(const std::vector<std::string>& ids) const;
    // Queues in a shared vault, and keeps its queue at rest soon as for the vault's own.
    void queueInSharedVault(ProSharedVaultOrchestratorInterface& sharedVault, TessalyEvent event);
    // The shared vaults' changes an earlier session kept at rest, put back in each shared vault;
    // those of a shared vault no longer held are told lost (names from `known`).
    QCoro::Task<> restoreSharedVaultsUnsentEvents(std::optional<std::string> encryptedEvents,
                                                  std::vector<ProSharedVaultRemoteData> known);
    // The changes a save made, by shared vault.
    using SharedChanges = std::vector<std::pair<std::int64_t, std::vector<std::string>>>;
    struct ClaimedChanges {
        std::vector<std::string> own;
        SharedChanges shared;
    };
    // Where a save looks for its changes.
    struct ChangesToClaim {
        bool ownQueue = false;
        bool sharedVaults = false;
        // Only that shared vault's.
        std::optional<std::int64_t> onlySharedVault = std::nullopt;
        // Only its last ones there: those the save just queued.
        std::optional<std::size_t> lastOnes = std::nullopt;
    };
    // The changes queued there that no save claimed yet: a save claims them before it waits for
    // syncLock, and only that save tells what became of them and takes them back.
    ClaimedChanges claimChanges(ChangesToClaim where);
    // A synchronisation of the vault after a save's change in its own queue, with `withSharedVaults`
    // the full one, for the changes the save claims as it starts. Where its changes are saved
    // (see outcomeOfFailedSave), a failure of the run is reported, not raised; otherwise the
    // changes still waiting in a shared vault are taken back and the failure is raised.
    QCoro::Task<> synchroniseChange(const SyncLockGuard* syncLockHolder = nullptr, bool withSharedVaults = false);
    struct SaveOutcome {
        // Told saved: every change sent, kept at rest while the server cannot be reached (or by
        // the lock that came first), or carried by an upload without an answer.
        bool saved = false;
        // Changes of shared vaults taken back.
        bool takenBack = false;
    };
    // After the synchronisation of a save failed with `failure`: whether its changes are saved;
    // those of shared vaults that are not are taken back (and no longer kept at rest).
    QCoro::Task<SaveOutcome> outcomeOfFailedSave(ClaimedChanges changes, std::exception_ptr failure);
    // A save told failed takes back those still queued outside an upload without an answer; how
    // many it took back.
    std::size_t takeBackSharedChanges(const SharedChanges& changes);
    // The synchronisation of a shared vault after a save queued changes there (the last
    // `queuedCount` ones when given), for those the save claims as it starts; its failure is told
    // as synchroniseChange tells it. Saved, the next run sends the change unless the server holds
    // it already.
    QCoro::Task<> synchroniseSharedChange(std::int64_t sharedVaultId,
                                          std::optional<std::size_t> queuedCount = std::nullopt);
    // The events an earlier session left in the offline copy, put back at the head of the queue
    // and applied to the content; those an upload whose reply was lost already brought to the
    // content are dropped. With `renumber` the content is newer than the one they were made on.
    // Nothing is written: the caller writes the copy.
    QCoro::Task<> restoreUnsentEvents(std::optional<std::string> encryptedEvents, bool renumber);
    QCoro::Task<> applyServerAutolockDelays(std::optional<std::int64_t> defaultDelay,
                                            std::optional<std::int64_t> maxDelay);
    QCoro::Task<> changeMasterPassword(std::string newPassword);
    QCoro::Task<> uploadNewPassword(std::string newPassword);
    std::vector<ExportStructure> exportRows(const std::vector<InternetAccountDTO>& accounts,
                                            const std::vector<SecureCodeDTO>& codes,
                                            const std::function<std::string(const std::string&)>& folderOf) const;

    std::shared_ptr<const ProVaultStateUnlocked> requireUnlockedState() const;
    // The state of the content and shared vaults as they are now, unpublished.
    std::shared_ptr<const ProVaultStateUnlocked> contentState() const;
    std::shared_ptr<ProSharedVaultOrchestratorInterface> routedSharedVault(std::string_view id) const;
    std::string newElementIDIn(const std::string& folderId);
    void queueRoutedNow(const std::string& id, TessalyEvent event);
    QCoro::Task<> queueRouted(std::string id, TessalyEvent event, bool withSync);
    QCoro::Task<> synchroniseContainerOf(std::string id);
    // Awaits the step, then rebuilds (also after a failure, which is raised again).
    QCoro::Task<> rebuildAfter(QCoro::Task<> step, bool withStateRebuild = true);
    QCoro::Task<> moveElement(EventKind moveKind, std::string id, std::string targetFolderId, bool withSync,
                              bool withStateRebuild);
    QCoro::Task<> moveFolderSteps(std::string id, std::string targetFolderId, bool withSync);
    QCoro::Task<> removeMovedSource(std::shared_ptr<const CredentialElementState> element);
    QCoro::Task<> deleteFolderChildren(std::string id, bool withRemoteConnectorDeletion, DateTime deletedAt);
    QCoro::Task<> emptyTrash(std::shared_ptr<const ProVaultStateUnlocked> state);

    ProVaultPublicDescription m_description;
    std::shared_ptr<TessalyProApi> m_proApi;
    std::optional<UnlockedSession> m_session;
    // The writes of the unsent events at rest land one at a time, in the order their queues were
    // taken (numbered from 1); an older one that comes late is dropped.
    AsyncLock m_restLock;
    std::uint64_t m_restSnapshots = 0;
    std::uint64_t m_restLanded = 0;
    std::size_t m_restWritesOnTheirWay = 0;
    // Completed when the writes on their way have all landed; a new one for the next of them.
    SharedCompletion<> m_restWritesDone;
    // A write is started and has not taken the queue yet.
    bool m_restWriteScheduled = false;
    // What the last session still queued when it closed, and what of it the offline copy kept:
    // a save that waited behind the lock learns from it what became of its changes.
    std::unordered_set<std::string> m_queuedAtClose;
    std::unordered_set<std::string> m_keptAtClose;
};

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <qcorotask.h>

#include "model/events/tessaly_event.h"
#include "model/pro/access_level.h"
#include "model/pro/pro_data_response.h"
#include "model/pro/pro_password_backup.h"
#include "model/pro/raw_pro_vault_content.h"
#include "model/pro/vault_stats.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "state/app/sync_lock.h"
#include "state/vaults/pro_vault_orchestrator_interface.h"
#include "vaults/autolock/autolocked_vault.h"
#include "vaults/perso/export_rows.h"
#include "vaults/perso/import_into_queue.h"
#include "vaults/pro/pro_shared_vault_orchestrator_interface.h"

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
// are kept by the vault's organisation-server client (proApi). The session goes in one step at
// lock; unsent events are first kept, encrypted with the master password, in the offline copy,
// and come back at the next unlock. Owned through a shared pointer; everything runs on the event
// loop.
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
    void recomputePasswordOccurenceMap();
    std::int64_t getPasswordOccurencesCount(const std::string& password) const override;
    std::vector<PasswordHistoryEntry> getPasswordEditionHistory(const std::string& elementId) const;
    AccessLevel accessLevel(const std::string& elementId) const;
    // Plain equality with the password the client keeps; false while none is kept.
    bool checkPassword(const std::string& text) const;
    // computeVaultStats of the content's own accounts and codes.
    VaultStats _stats() const;
    VaultStats statsOf(const RawProVaultContent& content) const;

    // Appends to the queue (VaultLockedException while locked).
    void addEvent(TessalyEvent event);
    const std::vector<TessalyEvent>& eventQueue() const;
    // Whether events wait for an upload: an import must not offer to delete its source then.
    bool hasUnsentEvents() const;
    std::optional<std::string> lastUpdatedAt() const;
    bool allowedToExport() const;
    bool allowedOffline() const;
    // The shared vaults in the server's order.
    std::vector<std::shared_ptr<ProSharedVaultOrchestratorInterface>> sharedVaultOrchestrators() const;
    // The shared vault management puts a new shared vault in, finds one, and forgets one the user
    // left or deleted (VaultLockedException while locked).
    void registerSharedVaultOrchestrator(std::shared_ptr<ProSharedVaultOrchestratorInterface> sharedVault);
    std::shared_ptr<ProSharedVaultOrchestratorInterface> findSharedVaultOrchestrator(std::int64_t id) const;
    void forgetSharedVaultOrchestrator(std::int64_t id);

    QCoro::Task<> lock(const SyncLockGuard* syncLockHolder = nullptr) override;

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
    // Under syncLock: one synchronisation, then a rebuild, also when it failed.
    QCoro::Task<> launchProVaultSynchroThenRefreshState(const SyncLockGuard* syncLockHolder = nullptr);
    QCoro::Task<> launchFullSynchro(bool onlyIfNeededAfterOfflineChanges, bool withShamirRefresh) override;
    QCoro::Task<> launchFullSynchro(bool onlyIfNeededAfterOfflineChanges, bool withShamirRefresh,
                                    const SyncLockGuard* syncLockHolder);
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
    // One synchronisation, then a rebuild; a failure is raised and nothing is rebuilt.
    QCoro::Task<> syncAfterImport();
    // The vault's accounts, its codes, then those of the shared vaults the user owns.
    std::vector<ExportStructure> generateExport() const;

protected:
    QCoro::Task<> lockOnAutolock() override;

private:
    friend struct ProVaultOrchestratorTestAccess;

    using SharedVaultEntry = std::pair<std::int64_t, std::shared_ptr<ProSharedVaultOrchestratorInterface>>;

    // Everything an unlocked vault holds; reset in one step.
    struct UnlockedSession {
        RawProVaultContent content;
        std::vector<TessalyEvent> eventQueue;
        // How many events at the head of the queue the content already holds.
        std::size_t appliedEvents = 0;
        // Whether the offline copy may hold unsent events this session has not rewritten.
        bool offlineCopyHoldsEvents = false;
        std::vector<SharedVaultEntry> sharedVaults;
        std::optional<std::string> lastUpdatedAt;
        bool allowedToExport = false;
        bool allowedOffline = false;
        PasswordOccurrences passwordOccurenceMap;
    };

    UnlockedSession& session();
    const UnlockedSession& session() const;
    // Starts a session with this content, keeping the queue of the one before.
    void openSession(RawProVaultContent content);
    std::shared_ptr<ProSharedVaultOrchestratorInterface> sharedVault(std::int64_t id) const;
    std::shared_ptr<ProVaultOrchestrator> self();

    QCoro::Task<> lockHeld();
    QCoro::Task<> synchroHeld(ProSynchroOptions options, const SyncLockGuard& guard);
    QCoro::Task<> uploadAndRefresh(std::size_t sentEvents, std::vector<ProPasswordBackup> passwordBackups);
    QCoro::Task<> mergeWithNewerCopy(std::size_t sentEvents, std::vector<ProPasswordBackup> passwordBackups);
    QCoro::Task<> afterSynchro(bool withShamirRefresh);
    QCoro::Task<> fullSynchroHeld(bool onlyIfNeeded, bool withShamirRefresh, const SyncLockGuard& guard);
    QCoro::Task<> sharedVaultSynchroHeld(std::int64_t sharedVaultId);
    QCoro::Task<ProDataResponse> fetchNewerCopy();
    QCoro::Task<RawProVaultContent> decryptContent(std::string encryptedData);
    // Drops the events an upload carried from the head of the queue.
    void forgetSentEvents(std::size_t sentEvents);
    // Keeps the unsent events, encrypted, in the offline copy; a failure is reported.
    QCoro::Task<> storeUnsentEvents();
    // The events an earlier session left in the offline copy, put back at the head of the queue
    // and applied to the content.
    QCoro::Task<> restoreUnsentEvents(std::optional<std::string> encryptedEvents);
    QCoro::Task<> applyServerAutolockDelays(std::optional<std::int64_t> defaultDelay,
                                            std::optional<std::int64_t> maxDelay);
    QCoro::Task<> changeMasterPassword(std::string newPassword);
    QCoro::Task<> uploadNewPassword(std::string newPassword);
    std::vector<ExportStructure> exportRows(const std::vector<InternetAccountDTO>& accounts,
                                            const std::vector<SecureCodeDTO>& codes,
                                            const std::function<std::string(const std::string&)>& folderOf) const;

    ProVaultPublicDescription m_description;
    std::shared_ptr<TessalyProApi> m_proApi;
    std::optional<UnlockedSession> m_session;
};

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <qcorotask.h>

#include "model/events/tessaly_event.h"
#include "model/perso/perso_vault_events_response.h"
#include "model/perso/perso_vault_state.h"
#include "model/perso/raw_perso_vault_content.h"
#include "model/vault_list/vault_public_description.h"
#include "platform/async/async_lock.h"
#include "state/app/sync_lock.h"
#include "state/vaults/perso_vault_orchestrator_interface.h"
#include "state/vaults/trusted_contact_cache.h"
#include "vaults/autolock/autolocked_vault.h"
#include "vaults/perso/perso_shared_vault_orchestrator_interface.h"
#include "vaults/perso/secret_wipe.h"

namespace tessaly {

class GuardedBytes;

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

    // --- Devices and password reuse ---

    bool hasPassword() const override;
    bool isCurrentDevice(std::int64_t deviceIndex) const override;
    std::vector<std::string> devicesWithDifferentMasterPassword() const override;
    QCoro::Task<std::vector<DeviceStatus>> getDeviceSyncStatuses() override;
    // Device pairing is not part of this build yet: raises UnimplementedError.
    QCoro::Task<PhysicalDataTransferDTO> generateDevicePairingCode() override;
    void recomputePasswordOccurenceMap();
    std::int64_t getPasswordOccurencesCount(const std::string& password) const override;

    // --- TrustedContactMethods and SharedVaultMethods used by the synchronisation ---

    // Rebuilds the session's trusted-contact cache from the events.
    void _refreshTrustedContactList();
    // Pulls one contact's messages: (whether events were queued, a non-fatal app exception).
    QCoro::Task<std::pair<bool, std::exception_ptr>> _pullTrustedContactEvents(std::string id);
    // Brings the session's shared vaults up to date with the events.
    QCoro::Task<> _refreshSharedVaultList();
    // Cleans up after shared vaults that left the vault, then rebuilds the state.
    QCoro::Task<> cleanUpRemovedSharedVaults();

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
        PersoSharedVaultMap sharedVaults;
        std::vector<TrustedContactCache> trustedContacts;
        // How many internet accounts use each password.
        std::unordered_map<std::string, std::int64_t> passwordOccurenceMap;
    };

    // The session; VaultLockedException without one.
    UnlockedSession& session();
    const UnlockedSession& session() const;
    RawPersoVaultContent& content();
    const RawPersoVaultContent& content() const;
    QCoro::Task<> lockHeld();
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
};

}  // namespace tessaly

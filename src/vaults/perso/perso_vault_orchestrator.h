#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <qcorotask.h>

#include "model/events/tessaly_event.h"
#include "model/perso/perso_vault_state.h"
#include "model/perso/raw_perso_vault_content.h"
#include "model/vault_list/vault_public_description.h"
#include "platform/async/async_lock.h"
#include "state/app/sync_lock.h"
#include "state/vaults/perso_vault_orchestrator_interface.h"
#include "state/vaults/trusted_contact_cache.h"
#include "vaults/autolock/autolocked_vault.h"
#include "vaults/perso/perso_shared_vault_orchestrator_interface.h"

namespace tessaly {

class GuardedBytes;

// The one live object of one personal vault: an observable value of its state (locked or
// unlocked) that, while unlocked, holds the decrypted content, the master password, the shared
// vault orchestrators, the trusted-contact cache and the encrypted master-password backup.
// Owned through a shared pointer (std::make_shared); everything runs on the event loop.
//
// The operations come in method sets that share these fields; the file of each set says which.
// Operations that take a `syncLockHolder` run under syncLock and enter it through the holder when
// the caller already holds it.
class PersoVaultOrchestrator final : public PersoVaultOrchestratorInterface, public AutolockedVault {
public:
    // A locked orchestrator: no content, no password. Its listeners recompute the password
    // occurrence map, then bump vaultStateUpdateCounter, at every published state.
    explicit PersoVaultOrchestrator(PersoVaultPublicDescription description);
    // The same with an empty content and empty passwords, still locked: the creation, pairing and
    // restore operations fill it in and rebuild the state.
    static std::shared_ptr<PersoVaultOrchestrator> virgin(PersoVaultPublicDescription description);

    // --- Fields. The vault's method sets and its tests use them directly. ---

    // The decrypted content; none while locked.
    std::optional<RawPersoVaultContent> rawContent;
    // The master password while unlocked (the default one for a vault without password); empty
    // while locked.
    std::string _masterPassword;
    // The password of the biometric key store failed to open the data file: the next successful
    // password unlock stores the right one there again.
    bool needsBiometryResetup = false;
    PersoSharedVaultMap sharedVaults;
    std::vector<TrustedContactCache> _trustedContacts;
    // The master password in "formatK002" under the newest password backup key: the second line
    // of the data file.
    std::string _encryptedMasterPasswordBackup;
    // How many internet accounts use each password.
    std::map<std::string, std::int64_t> passwordOccurenceMap;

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

    // Removes from the queue every event equal to `received`.
    static void _dropLocalDuplicatedEvents(std::vector<TessalyEvent>& eventQueue,
                                           const TessalyEvent& received);
    // When `received` is an edit or move of one of the 25 edition kinds, removes from the queue
    // the events of the same kind and element dated strictly earlier.
    static void _resolveEditionConflicts(std::vector<TessalyEvent>& eventQueue,
                                         const TessalyEvent& received);
    // The key of the last "generatePasswordBackupKey" event of the queue, else of the numbered
    // events by descending index; none raises "Password backup key should have been set.".
    std::string _getLastPasswordBackupKey() const;

    // --- AuthMethods ---

    // With the default master password unless HAS_PASSWORD is set (WrongMasterPasswordException
    // at once then).
    QCoro::Task<> authWithoutPassword();
    // Missing file: EmptyVaultDataException; wrong password: WrongMasterPasswordException;
    // unreadable content: CorruptedVaultDataException.
    QCoro::Task<> authWithPassword(std::string password);
    QCoro::Task<std::string> _authenticateWithoutPassword();
    // The decrypted content text; keeps the password and the backup line.
    QCoro::Task<std::string> _authenticateWithPassword(std::string password);

    // --- BiometryMethods ---

    // With the password of the biometric key store; its failures raise the Biometric*
    // exceptions (BiometryNotUsedException without set-up).
    QCoro::Task<> authenticateWithBiometry();
    QCoro::Task<bool> isBiometrySetup() override;
    // Stores the current master password in the vault's biometric item.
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

    // Rebuilds _trustedContacts from the events.
    void _refreshTrustedContactList();
    // Pulls one contact's messages: (whether events were queued, a non-fatal app exception).
    QCoro::Task<std::pair<bool, std::exception_ptr>> _pullTrustedContactEvents(std::string id);
    // Brings sharedVaults up to date with the events.
    QCoro::Task<> _refreshSharedVaultList();
    // Cleans up after shared vaults that left the vault, then rebuilds the state.
    QCoro::Task<> cleanUpRemovedSharedVaults();

protected:
    QCoro::Task<> lockOnAutolock() override;

private:
    RawPersoVaultContent& content();
    const RawPersoVaultContent& content() const;
    QCoro::Task<> lockHeld();
    QCoro::Task<> deviceSynchroHeld(const SyncLockGuard& guard);
    QCoro::Task<std::vector<std::exception_ptr>> fullSynchroHeld(const SyncLockGuard& guard);
    QCoro::Task<> _ensureVaultServerRegistration();
    QCoro::Task<> _forceUpdateBackupsIfNeeded();
    // Steps after a successful decryption of the data file: the content, the shared vaults, the
    // contacts and the published state; any failure is reported under `context` and becomes
    // CorruptedVaultDataException.
    QCoro::Task<> openContent(std::string text, std::string context);
    std::shared_ptr<void> keepAlive();

    PersoVaultPublicDescription m_description;
    AsyncLock m_persistLock;
};

}  // namespace tessaly

// PersoSynchroMethods: the exchange of the vault's event log with the personal server.
#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/base64.h"
#include "core/error_reporter_interface.h"
#include "model/elements/element_id.h"
#include "model/events/device_events.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/tessaly_exception.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
#include "platform/crypto/guarded_bytes.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/settings/should_force_backup_updates.h"
#include "state/app/sync_state.h"
#include "state/devices/perso_devices.h"
#include "vaults/perso/event_log_exchange.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/perso/remote_events.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/server_unreachable.h"

namespace tessaly {

namespace {

constexpr std::string_view kDeviceSynchroContext = "PersoSynchroMethods.launchDeviceSynchro";
constexpr std::string_view kChangeContext = "PersoSynchroMethods.synchroniseChange";

}  // namespace

// Searches from the newest event to the oldest: first the queue, whose events have no index yet
// and so come after the numbered ones, then the event list from its end. With a key generation in
// both, the queued one wins. Throws when neither holds one, so callers need a vault where a key
// was generated.
std::string PersoVaultOrchestrator::_getLastPasswordBackupKey() const
{
    const RawPersoVaultContent& vault = content();
    for (auto queued = vault.eventQueue.rbegin(); queued != vault.eventQueue.rend(); ++queued) {
        if (const auto* generation = queued->getIf<PasswordBackupKeyGenerationEvent>()) {
            return generation->passwordBackupKey();
        }
    }
    for (auto stored = vault.eventList.rbegin(); stored != vault.eventList.rend(); ++stored) {
        if (const auto* generation = stored->second.getIf<PasswordBackupKeyGenerationEvent>()) {
            return generation->passwordBackupKey();
        }
    }
    throw std::runtime_error("Password backup key should have been set.");
}

QCoro::Task<> PersoVaultOrchestrator::_ensureVaultServerRegistration()
{
    const PersoVaultMetadata& metadata = content().metadata;
    if (metadata.syncID && !metadata.syncID->empty()) co_return;
    const std::string vaultSyncId = co_await tessalyApi()->getVaultSyncID(metadata.syncAuthCode);
    // Copied again after the wait: metadata changed during the request is kept, and only the
    // identifier is replaced.
    PersoVaultMetadata registered = content().metadata;
    registered.syncID = vaultSyncId;
    content().metadata = std::move(registered);
    co_await _persist();
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> PersoVaultOrchestrator::launchDeviceSynchro(const SyncLockGuard* syncLockHolder)
{
    const auto alive = keepAlive();
    // The coroutine reaches `this` through its closure, so the closure is a named local that lives
    // until the run below has ended; the same holds for the other `synchronise` closures here.
    auto synchronise = [this](SyncLockGuard& guard) -> QCoro::Task<> { co_await deviceSynchroHeld(guard); };
    co_await synchronizedOnSyncLock(syncLockHolder, synchronise);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> PersoVaultOrchestrator::deviceSynchroHeld(const SyncLockGuard&)
{
    const Attempt<> exchanged = co_await attempt(exchangeEventLog(), std::string(kDeviceSynchroContext));
    if (exchanged.succeeded()) co_return;
    // What the exchange merged so far, and the queue, survive in the file.
    co_await attempt(_persist(), std::string(kDeviceSynchroContext));
    // A revoked device never sends what it still holds: the user learns how much that is.
    if (exchanged.failureAs<PersoDeviceRevokedException>() && m_session && !content().eventQueue.empty()) {
        // With three events still queued, the exception carries 3; with an empty queue the
        // original failure goes on unchanged.
        throw PersoDeviceRevokedException(content().eventQueue.size());
    }
    exchanged.rethrowIfFailed();
}

// Fetches before it sends: registration gives the identifier the requests need, received events
// are merged, the queue goes up, the file is written if the log changed, and only then is the
// server told how far this device has got. A throw at one step skips the later ones, and
// deviceSynchroHeld then tries to write what was merged.
QCoro::Task<> PersoVaultOrchestrator::exchangeEventLog()
{
    co_await _ensureVaultServerRegistration();

    const PersoVaultMetadata metadata = content().metadata;
    const std::string syncID = metadata.syncID.value_or("");
    const std::int64_t deviceIndex = metadata.currentDeviceIndex;
    const auto api = tessalyApi();
    const PersoVaultEventsResponse response = co_await api->getPersoVaultEvents(
        syncID, metadata.syncAuthCode, lastKnownIndex(content().eventList), deviceIndex);

    const GuardedBytes key = guardedSecretKey(metadata.syncKey);
    mergeReceivedEvents(response.events, key);
    const bool numbered = co_await uploadQueue(metadata, response.otherDevicesMissingEventIndices, &key);

    co_await _forceUpdateBackupsIfNeeded();

    if (!response.events.empty() || numbered) co_await _persist();

    // Both values are taken after the write above, so a write that throws leaves the server
    // without a status that the file could not back.
    const std::int64_t lastEventIndex = lastKnownIndex(content().eventList);
    std::vector<std::int64_t> missingEventIds = missingEventIndices(content().eventList);

    co_await refreshAfterExchange();

    co_await api->updateDeviceSyncStatus(syncID, metadata.syncAuthCode, deviceIndex, lastEventIndex,
                                         std::move(missingEventIds));
    co_await fetchPersoDeviceStatuses();
}

void PersoVaultOrchestrator::mergeReceivedEvents(const std::vector<ServerEventResponse>& received,
                                                 const GuardedBytes& key)
{
    RawPersoVaultContent& vault = content();
    // The merge runs once, as the loop's range, and the loop handles only the indices it reports
    // as unreadable. These are logged and the exchange goes on.
    for (const std::int64_t index : mergeRemoteEvents(vault.eventList, vault.eventQueue, received, key)) {
        errorReporter().addLog("Perso vault: remote event " + std::to_string(index) + " could not be decrypted.");
    }
}

// `key` is dereferenced without a test, so it must not be null. The result tells the caller
// whether sent events got an index and the file needs a write.
QCoro::Task<bool> PersoVaultOrchestrator::uploadQueue(PersoVaultMetadata metadata,
                                                      std::vector<std::int64_t> otherDevicesMissingEventIndices,
                                                      const GuardedBytes* key)
{
    // What goes up now; an event queued while the reply is awaited waits for the next exchange.
    const auto api = tessalyApi();
    EventUpload upload = buildEventUpload(
        content().eventList, content().eventQueue, otherDevicesMissingEventIndices, *key,
        api->startPersoVaultEventsUpload(metadata.syncID.value_or(""), metadata.syncAuthCode,
                                         metadata.currentDeviceIndex));
    InsertedEventIndices inserted;
    if (!upload.empty()) inserted = co_await api->updatePersoVaultEvents(std::move(upload.text));
    // Every sent event needs its index, or the queue stays whole for the next exchange.
    if (!insertionIsComplete(inserted, upload.sent.size())) throw IncompleteServerUpdateException();
    applyInsertedIndices(content().eventList, content().eventQueue, upload.sent, inserted);
    co_return !inserted.empty();
}

// Brings the contact list and the shared vault map in line with the merged events before the
// removed vaults are cleaned up. The full state is left to launchDeviceSynchroThenRefreshState and
// fullSynchroHeld, which rebuild it once after their whole run.
QCoro::Task<> PersoVaultOrchestrator::refreshAfterExchange()
{
    _refreshTrustedContactList();
    co_await _refreshSharedVaultList();
    co_await cleanUpRemovedSharedVaults();
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> PersoVaultOrchestrator::launchDeviceSynchroThenRefreshState(const SyncLockGuard* syncLockHolder)
{
    const auto alive = keepAlive();
    auto synchronise = [this](SyncLockGuard& guard) -> QCoro::Task<> {
        // The guard is handed down so that the inner call works under the lock already held. A
        // failed run may have merged events before it threw, so the state is rebuilt first and the
        // failure raised after.
        const Attempt<> synchronised = co_await attempt(launchDeviceSynchro(&guard));
        _rebuildFullState();
        synchronised.rethrowIfFailed();
    };
    co_await synchronizedOnSyncLock(syncLockHolder, synchronise);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<std::vector<std::exception_ptr>> PersoVaultOrchestrator::launchFullSynchro(
    const SyncLockGuard* syncLockHolder)
{
    const auto alive = keepAlive();
    auto synchronise = [this](SyncLockGuard& guard) -> QCoro::Task<std::vector<std::exception_ptr>> {
        co_return co_await fullSynchroHeld(guard);
    };
    co_return co_await synchronizedOnSyncLock(syncLockHolder, synchronise);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<std::vector<std::exception_ptr>> PersoVaultOrchestrator::fullSynchroHeld(const SyncLockGuard& guard)
{
    Attempt<std::vector<std::exception_ptr>> synchronised = co_await attempt(synchroniseEverything(&guard));
    _rebuildFullState();
    co_return synchronised.takeValue();
}

// Runs the personal log first, then the contacts, then the shared vaults. A failure of the
// personal log is thrown and ends the run, while the errors returned for a contact and the
// application's own exceptions from a shared vault are gathered in the result, so that the others
// still get their turn.
QCoro::Task<std::vector<std::exception_ptr>> PersoVaultOrchestrator::synchroniseEverything(const SyncLockGuard* guard)
{
    std::vector<std::exception_ptr> nonFatal;
    co_await launchDeviceSynchro(guard);

    bool contactsQueuedEvents = false;
    // A copy, because the session's own list can be replaced while a contact's events are awaited.
    const std::vector<TrustedContactCache> contacts = session().trustedContacts;
    for (const TrustedContactCache& contact : contacts) {
        const auto [changed, error] = co_await _pullTrustedContactEvents(contact.contactRelationshipID);
        contactsQueuedEvents = contactsQueuedEvents || changed;
        if (error) nonFatal.push_back(error);
    }
    if (contactsQueuedEvents) co_await launchDeviceSynchro(guard);

    // All started at once, their completions awaited in slices of 50.
    std::vector<QCoro::Task<bool>> running;
    for (const auto& [key, sharedVault] : session().sharedVaults) {
        // A QCoro task starts when called, so each exchange is under way before the first is
        // awaited. All of them use the caller's guard, so they have to end before this function
        // returns.
        running.push_back(sharedVault->synchronizeSharedVault(guard));
    }
    bool sharedVaultLeft = false;
    constexpr std::size_t kWindow = 50;
    for (std::size_t start = 0; start < running.size(); start += kWindow) {
        // With 120 shared vaults the slices end at 50, 100 and 120.
        const std::size_t end = std::min(running.size(), start + kWindow);
        for (std::size_t position = start; position < end; ++position) {
            const Attempt<bool> synchronised =
                co_await attempt(std::move(running[position]), "PersoSynchroMethods.launchFullSynchro");
            if (synchronised.succeeded()) {
                sharedVaultLeft = synchronised.value() || sharedVaultLeft;
            } else if (synchronised.failureAs<TessalyException>()) {
                nonFatal.push_back(synchronised.failure());
            }
        }
    }
    // A vault that left has queued its drop in the personal log, which was exchanged earlier, so
    // the log goes through once more.
    if (sharedVaultLeft) co_await launchDeviceSynchro(guard);
    co_return nonFatal;
}

QCoro::Task<> PersoVaultOrchestrator::launchFullSynchroAfterChange()
{
    const auto alive = keepAlive();
    std::vector<std::string> sharedVaultKeys;
    for (const auto& [key, sharedVault] : session().sharedVaults) sharedVaultKeys.push_back(key);
    HeldSynchronisation synchronisation = [this](const SyncLockGuard& guard) -> QCoro::Task<> {
        co_await fullSynchroHeld(guard);
    };
    co_await synchroniseChange(std::move(synchronisation), true, std::move(sharedVaultKeys));
}

QCoro::Task<> PersoVaultOrchestrator::launchDeviceSynchroAfterChangeThenRefreshState()
{
    const auto alive = keepAlive();
    co_await rebuildAfter(synchroniseContainerOf(std::string(ElementIDX::rootFolderID)));
}

QCoro::Task<> PersoVaultOrchestrator::launchSharedVaultSynchroAfterChange(std::string sharedVaultId)
{
    const auto alive = keepAlive();
    if (!m_session || !m_session->sharedVaults.contains(sharedVaultId)) co_return;
    co_await synchroniseSharedVaultChange(std::move(sharedVaultId));
    if (m_session) _rebuildFullState();
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> PersoVaultOrchestrator::synchroniseChange(HeldSynchronisation synchronisation, bool inPersonalLog,
                                                        std::vector<std::string> sharedVaultKeys)
{
    const auto alive = keepAlive();
    // The change is queued already: any content a write takes from now on holds it.
    const std::uint64_t snapshotsBefore = m_dataFileSnapshots;
    auto synchronise = [&](SyncLockGuard& guard) -> QCoro::Task<> {
        const Attempt<> synchronised = co_await attempt(synchronisation(guard));
        if (synchronised.succeeded()) co_return;
        // Only an unreachable server with the session still open leads to keeping the change
        // locally; any other failure is raised as it is.
        if (!m_session || !serverUnreachable(synchronised.failure())) synchronised.rethrowIfFailed();
        // Written under the lock: no synchronisation writes these files meanwhile.
        auto keeping = changesKeptAtRest(snapshotsBefore, inPersonalLog, std::move(sharedVaultKeys));
        // One file that could not be confirmed is enough to raise the original failure. When
        // everything is kept, the failure is not raised and the caller goes on as after a success.
        if (!co_await std::move(keeping)) synchronised.rethrowIfFailed();
        errorReporter().addLog("The change is kept on the device until the server can be reached.");
        syncLoaderFailureOfSavedChange();
    };
    // Null means no guard is handed in: this run enters the lock itself and has no way to take
    // over a caller's guard.
    co_await synchronizedOnSyncLock(nullptr, synchronise);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<bool> PersoVaultOrchestrator::changesKeptAtRest(std::uint64_t snapshotsBefore, bool inPersonalLog,
                                                            std::vector<std::string> sharedVaultKeys)
{
    const auto alive = keepAlive();
    // Snapshots are numbered. If the counter stood at 7 when the change was queued, a written
    // snapshot 8 or later holds the change, while 7 or earlier may not and calls for a write.
    if (inPersonalLog && m_dataFileSnapshotWritten <= snapshotsBefore) {
        co_await attempt(_persist(), std::string(kChangeContext));
        // The attempt above holds back a failed write, so the number decides whether the change
        // reached the file.
        if (m_dataFileSnapshotWritten <= snapshotsBefore) co_return false;
    }
    for (const std::string& key : sharedVaultKeys) {
        // Looked up afresh for each key, as the session can close during the previous write; the
        // shared pointer keeps the vault alive through its own.
        const auto sharedVault = m_session ? m_session->sharedVaults.find(key) : nullptr;
        if (!sharedVault) co_return false;
        const bool kept = co_await sharedVault->keepQueueAtRest();
        if (!kept) co_return false;
    }
    // A session closed during the last write counts as not kept, so the caller raises the original
    // failure.
    co_return m_session.has_value();
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> PersoVaultOrchestrator::launchSharedVaultSynchro(std::string sharedVaultId,
                                                               const SyncLockGuard* syncLockHolder)
{
    const auto alive = keepAlive();
    auto synchronise = [this, sharedVaultId](SyncLockGuard& guard) -> QCoro::Task<> {
        // Looked up inside the lock: the vault can leave while this call waits for its turn.
        const auto sharedVault = m_session ? m_session->sharedVaults.find(sharedVaultId) : nullptr;
        if (!sharedVault) co_return;
        co_await sharedVault->synchronizeSharedVault(&guard);
        _rebuildFullState();
    };
    co_await synchronizedOnSyncLock(syncLockHolder, synchronise);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> PersoVaultOrchestrator::_forceUpdateBackupsIfNeeded()
{
    // A failed renewal is held in the attempt and does not stop the exchange; as the flag is set
    // last, the next exchange tries again.
    co_await attempt(renewMasterPasswordBackups(), "PersoSynchroMethods._forceUpdateBackupsIfNeeded");
}

QCoro::Task<> PersoVaultOrchestrator::renewMasterPasswordBackups()
{
    const std::int64_t index = m_description.index;
    auto reading = ShouldForceBackupUpdates::getForced(index);
    if (co_await std::move(reading)) co_return;
    Bytes backupKey = base64Decode(_getLastPasswordBackupKey());
    UnlockedSession& unlocked = session();
    unlocked.encryptedMasterPasswordBackup =
        TessalyCryptographyV2::encryptWithSecretKey(unlocked.masterPassword.text(), backupKey);
    sodiumWipe(backupKey);
    const std::string passwordBackupKey = _getLastPasswordBackupKey();
    const std::vector<TrustedContactCache> contacts = unlocked.trustedContacts;
    for (const TrustedContactCache& contact : contacts) {
        if (!contact.hasMyPasswordBackup) continue;
        co_await forceRefreshPasswordBackupOnContactsSide(passwordBackupKey, contact.contactRelationshipID,
                                                          contact.secretKey);
    }
    co_await renewContactDataBackups(contacts, _allVaultEvents());
    // Set only after the steps above have ended without throwing, so an interrupted renewal starts
    // over with all the contacts concerned.
    co_await ShouldForceBackupUpdates::setForced(index);
}

}  // namespace tessaly

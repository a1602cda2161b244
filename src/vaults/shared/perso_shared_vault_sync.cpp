// PersoSharedVaultSync: one exchange of a personal shared vault's log with the personal server,
// through the same steps as the personal vault's own log.
#include <string>
#include <utility>

#include "core/error_reporter_interface.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/async/attempt.h"
#include "state/app/sync_lock.h"
#include "vaults/perso/event_log_exchange.h"
#include "vaults/shared/perso_shared_vault_key.h"
#include "vaults/shared/perso_shared_vault_orchestrator.h"

namespace tessaly {

namespace {

constexpr std::string_view kSharedVaultSyncContext = "synchronizeSharedVault";

// The server no longer holds the shared vault, or no longer lets this vault in.
bool sharedVaultIsGone(const Attempt<>& outcome)
{
    return outcome.failureAs<SharedVaultAccessRevokedException>() || outcome.failureAs<SharedVaultMissingException>();
}

}  // namespace

QCoro::Task<bool> PersoSharedVaultOrchestrator::synchronizeSharedVault(const SyncLockGuard* syncLockHolder)
{
    const auto alive = shared_from_this();
    if (syncLockHolder) {
        const SyncLockGuard guard = co_await syncLock().acquire(*syncLockHolder);
        co_return co_await synchroniseHeld();
    }
    const SyncLockGuard guard = co_await syncLock().acquire();
    co_return co_await synchroniseHeld();
}

QCoro::Task<bool> PersoSharedVaultOrchestrator::synchroniseHeld()
{
    const Attempt<> exchanged = co_await attempt(exchangeLog());
    if (exchanged.succeeded()) co_return false;
    if (sharedVaultIsGone(exchanged)) {
        // Its queue goes with it, nobody could read those events any more: the user is told once.
        SharedChangesNotKept unsent = unsentChanges();
        m_content.eventQueue.clear();
        co_await onSharedVaultRevoked(m_registration, std::move(unsent));
        co_return true;
    }
    errorReporter().reportException(exchanged.failure(), kSharedVaultSyncContext);
    // What was merged so far, and the queue, survive in the file for the next exchange.
    co_await attempt(_persistSharedVault(), std::string(kSharedVaultSyncContext));
    exchanged.rethrowIfFailed();
    co_return false;
}

QCoro::Task<> PersoSharedVaultOrchestrator::exchangeLog()
{
    const PersoSharedVaultRegistration r = m_registration;
    const auto api = tessalyApi();
    const PersoVaultEventsResponse response = co_await api->getSharedVaultEvents(
        r.syncID, r.syncAuthCode, lastKnownIndex(m_content.eventList), r.currentDeviceIndex, r.serverId);

    const GuardedBytes key = persoSharedVaultKey(r.secretKey);
    for (const std::int64_t index : mergeRemoteEvents(m_content.eventList, m_content.eventQueue, response.events, key)) {
        errorReporter().addLog("Shared vault " + r.elId + ": remote event " + std::to_string(index) +
                               " could not be decrypted.");
    }

    // What goes up now; an event queued while the reply is awaited stays for the next exchange.
    EventUpload upload =
        buildEventUpload(m_content.eventList, m_content.eventQueue, response.otherDevicesMissingEventIndices, key,
                         api->startSharedVaultEventsUpload(r.syncID, r.syncAuthCode, r.currentDeviceIndex, r.serverId));
    InsertedEventIndices inserted;
    if (!upload.empty()) inserted = co_await api->updateSharedVaultEvents(std::move(upload.text));
    if (!insertionIsComplete(inserted, upload.sent.size())) throw IncompleteServerUpdateException();
    applyInsertedIndices(m_content.eventList, m_content.eventQueue, upload.sent, inserted);
    co_await _persistSharedVault();

    const std::int64_t lastEventIndex = lastKnownIndex(m_content.eventList);
    std::vector<std::int64_t> missingEventIds = missingEventIndices(m_content.eventList);
    _refreshVaultRecipientList();
    co_await api->updateSharedVaultDeviceSyncStatus(r.syncID, r.syncAuthCode, r.serverId, r.currentDeviceIndex,
                                                    lastEventIndex, std::move(missingEventIds));
}

}  // namespace tessaly

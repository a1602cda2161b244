// PersoSynchroMethods: the exchange of the vault's event log with the personal server.
#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/base64.h"
#include "core/error_reporter_interface.h"
#include "model/events/device_events.h"
#include "model/events/event_markers.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/tessaly_exception.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/crypto/guarded_bytes.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/settings/should_force_backup_updates.h"
#include "state/devices/perso_devices.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/perso/remote_events.h"
#include "vaults/perso/secret_wipe.h"

namespace tessaly {

namespace {

constexpr std::string_view kDeviceSynchroContext = "PersoSynchroMethods.launchDeviceSynchro";

// The element and date of an event of one of the 25 edition kinds.
const EditionEvent* asEdition(const TessalyEvent& event)
{
    return event.getIf<EditionEvent>();
}

}  // namespace

void PersoVaultOrchestrator::_dropLocalDuplicatedEvents(std::vector<TessalyEvent>& eventQueue,
                                                        const TessalyEvent& received)
{
    std::erase_if(eventQueue, [&received](const TessalyEvent& queued) { return queued == received; });
}

void PersoVaultOrchestrator::_resolveEditionConflicts(std::vector<TessalyEvent>& eventQueue,
                                                      const TessalyEvent& received)
{
    const EditionEvent* remote = asEdition(received);
    if (!remote) return;
    std::erase_if(eventQueue, [&](const TessalyEvent& queued) {
        if (queued.kind() != received.kind()) return false;
        const EditionEvent* local = asEdition(queued);
        return local && local->elId() == remote->elId() && local->date().isBefore(remote->date());
    });
}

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
    PersoVaultMetadata registered = content().metadata;
    registered.syncID = vaultSyncId;
    content().metadata = std::move(registered);
    co_await _persist();
}

QCoro::Task<> PersoVaultOrchestrator::launchDeviceSynchro(const SyncLockGuard* syncLockHolder)
{
    const auto alive = keepAlive();
    auto synchronise = [this](SyncLockGuard& guard) -> QCoro::Task<> { co_await deviceSynchroHeld(guard); };
    co_await synchronizedOnSyncLock(syncLockHolder, synchronise);
}

QCoro::Task<> PersoVaultOrchestrator::deviceSynchroHeld(const SyncLockGuard&)
{
    std::exception_ptr failure;
    try {
        co_await _ensureVaultServerRegistration();

        const PersoVaultMetadata metadata = content().metadata;
        const std::string syncID = metadata.syncID.value_or("");
        const std::int64_t deviceIndex = metadata.currentDeviceIndex;
        const auto lastKnownIndex = [this] {
            const EventList& events = content().eventList;
            return events.empty() ? std::int64_t{-1} : events.rbegin()->first;
        };
        const auto api = tessalyApi();

        const PersoVaultEventsResponse response = co_await api->getPersoVaultEvents(
            syncID, metadata.syncAuthCode, lastKnownIndex(), deviceIndex);

        const GuardedBytes key = guardedSecretKey(metadata.syncKey);
        for (const ServerEventResponse& remote : response.events) {
            std::optional<TessalyEvent> event = readRemoteEvent(remote.encryptedData, key);
            if (!event) {
                errorReporter().addLog("Perso vault: remote event " + std::to_string(remote.eventIndex) +
                                       " could not be decrypted.");
                continue;
            }
            // A queued event equal to a received one was stored during an earlier exchange whose
            // reply was lost.
            _dropLocalDuplicatedEvents(content().eventQueue, *event);
            _resolveEditionConflicts(content().eventQueue, *event);
            content().eventList.insert_or_assign(remote.eventIndex, std::move(*event));
        }

        // What goes up now; an event queued while the reply is awaited waits for the next exchange.
        const std::vector<TessalyEvent> sent = content().eventQueue;
        std::vector<EncryptedEventQueueItem> queueUpload;
        queueUpload.reserve(sent.size());
        for (std::size_t position = 0; position < sent.size(); ++position) {
            queueUpload.push_back({static_cast<std::int64_t>(position), encryptEvent(sent[position], key)});
        }
        std::vector<EncryptedEvent> missingUpload;
        for (const std::int64_t missingIndex : response.otherDevicesMissingEventIndices) {
            const auto stored = content().eventList.find(missingIndex);
            if (stored == content().eventList.end()) continue;
            missingUpload.push_back({missingIndex, encryptEvent(stored->second, key)});
        }

        TessalyApi::InsertedEventIdsMap inserted;
        if (!queueUpload.empty() || !missingUpload.empty()) {
            inserted = co_await api->updatePersoVaultEvents(syncID, metadata.syncAuthCode, deviceIndex,
                                                            std::move(queueUpload), std::move(missingUpload));
        }
        // Every sent event needs its index, or the queue stays whole for the next exchange.
        bool complete = inserted.size() == sent.size();
        for (std::size_t position = 0; complete && position < sent.size(); ++position) {
            complete = inserted.contains(static_cast<std::int64_t>(position));
        }
        if (!complete) throw IncompleteServerUpdateException();

        if (!inserted.empty()) {
            RawPersoVaultContent& vault = content();
            for (std::size_t position = 0; position < sent.size(); ++position) {
                vault.eventList.insert_or_assign(inserted.at(static_cast<std::int64_t>(position)),
                                                 sent[position]);
            }
            // The sent events are the first ones of the queue: nothing but appending touched it.
            auto next = vault.eventQueue.begin();
            for (const TessalyEvent& event : sent) {
                next = std::find(next, vault.eventQueue.end(), event);
                if (next != vault.eventQueue.end()) next = vault.eventQueue.erase(next);
            }
        }

        co_await _forceUpdateBackupsIfNeeded();

        if (!response.events.empty() || !inserted.empty()) co_await _persist();

        std::vector<std::int64_t> missingEventIds;
        const std::int64_t lastEventIndex = lastKnownIndex();
        for (std::int64_t index = 0; index < lastEventIndex; ++index) {
            if (!content().eventList.contains(index)) missingEventIds.push_back(index);
        }

        _refreshTrustedContactList();
        co_await _refreshSharedVaultList();
        co_await cleanUpRemovedSharedVaults();

        co_await api->updateDeviceSyncStatus(syncID, metadata.syncAuthCode, deviceIndex, lastEventIndex,
                                             std::move(missingEventIds));
        co_await fetchPersoDeviceStatuses();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;

    errorReporter().reportException(failure, kDeviceSynchroContext);
    // What the exchange merged so far, and the queue, survive in the file.
    std::exception_ptr persistFailure;
    try {
        co_await _persist();
    } catch (...) {
        persistFailure = std::current_exception();
    }
    if (persistFailure) errorReporter().reportException(persistFailure, kDeviceSynchroContext);
    std::rethrow_exception(failure);
}

QCoro::Task<> PersoVaultOrchestrator::launchDeviceSynchroThenRefreshState(const SyncLockGuard* syncLockHolder)
{
    const auto alive = keepAlive();
    auto synchronise = [this](SyncLockGuard& guard) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await launchDeviceSynchro(&guard);
        } catch (...) {
            failure = std::current_exception();
        }
        _rebuildFullState();
        if (failure) std::rethrow_exception(failure);
    };
    co_await synchronizedOnSyncLock(syncLockHolder, synchronise);
}

QCoro::Task<std::vector<std::exception_ptr>> PersoVaultOrchestrator::launchFullSynchro(
    const SyncLockGuard* syncLockHolder)
{
    const auto alive = keepAlive();
    auto synchronise = [this](SyncLockGuard& guard) -> QCoro::Task<std::vector<std::exception_ptr>> {
        co_return co_await fullSynchroHeld(guard);
    };
    co_return co_await synchronizedOnSyncLock(syncLockHolder, synchronise);
}

QCoro::Task<std::vector<std::exception_ptr>> PersoVaultOrchestrator::fullSynchroHeld(const SyncLockGuard& guard)
{
    std::vector<std::exception_ptr> nonFatal;
    std::exception_ptr failure;
    try {
        co_await launchDeviceSynchro(&guard);

        bool contactsQueuedEvents = false;
        const std::vector<TrustedContactCache> contacts = _trustedContacts;
        for (const TrustedContactCache& contact : contacts) {
            const auto [changed, error] = co_await _pullTrustedContactEvents(contact.contactRelationshipID);
            contactsQueuedEvents = contactsQueuedEvents || changed;
            if (error) nonFatal.push_back(error);
        }
        if (contactsQueuedEvents) co_await launchDeviceSynchro(&guard);

        // All started at once, their completions awaited in slices of 50.
        std::vector<QCoro::Task<bool>> running;
        for (const auto& [key, sharedVault] : sharedVaults) {
            running.push_back(sharedVault->synchronizeSharedVault(&guard));
        }
        bool sharedVaultLeft = false;
        constexpr std::size_t kWindow = 50;
        for (std::size_t start = 0; start < running.size(); start += kWindow) {
            const std::size_t end = std::min(running.size(), start + kWindow);
            for (std::size_t position = start; position < end; ++position) {
                std::exception_ptr sharedFailure;
                try {
                    sharedVaultLeft = co_await std::move(running[position]) || sharedVaultLeft;
                } catch (...) {
                    sharedFailure = std::current_exception();
                }
                if (!sharedFailure) continue;
                errorReporter().reportException(sharedFailure, "PersoSynchroMethods.launchFullSynchro");
                try {
                    std::rethrow_exception(sharedFailure);
                } catch (const TessalyException&) {
                    nonFatal.push_back(sharedFailure);
                } catch (...) {
                }
            }
        }
        if (sharedVaultLeft) co_await launchDeviceSynchro(&guard);
    } catch (...) {
        failure = std::current_exception();
    }
    _rebuildFullState();
    if (failure) std::rethrow_exception(failure);
    co_return nonFatal;
}

QCoro::Task<> PersoVaultOrchestrator::launchSharedVaultSynchro(std::string sharedVaultId,
                                                               const SyncLockGuard* syncLockHolder)
{
    const auto alive = keepAlive();
    auto synchronise = [this, sharedVaultId](SyncLockGuard& guard) -> QCoro::Task<> {
        const auto sharedVault = sharedVaults.find(sharedVaultId);
        if (!sharedVault) co_return;
        co_await sharedVault->synchronizeSharedVault(&guard);
        _rebuildFullState();
    };
    co_await synchronizedOnSyncLock(syncLockHolder, synchronise);
}

QCoro::Task<> PersoVaultOrchestrator::_forceUpdateBackupsIfNeeded()
{
    const std::int64_t index = m_description.index;
    std::exception_ptr failure;
    try {
        if (co_await ShouldForceBackupUpdates::getForced(index)) co_return;
        Bytes backupKey = base64Decode(_getLastPasswordBackupKey());
        _encryptedMasterPasswordBackup = TessalyCryptographyV2::encryptWithSecretKey(_masterPassword, backupKey);
        sodiumWipe(backupKey);
        for (const TrustedContactCache& contact : _trustedContacts) {
            // Renewing the backups held by contacts belongs to the backup operations, which this
            // build does not have yet: the renewal is tried again at the next synchronisation.
            if (contact.hasMyPasswordBackup || contact.hasMyDataBackup) {
                throw std::runtime_error("Contact-held backups cannot be renewed by this build");
            }
        }
        co_await ShouldForceBackupUpdates::setForced(index);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        errorReporter().reportException(failure, "PersoSynchroMethods._forceUpdateBackupsIfNeeded");
    }
}

}  // namespace tessaly

// PersoTrashMethods: restoring trashed items and deleting them for good, one by one, a folder with
// what was trashed with it, or the whole trash.
#include <algorithm>
#include <string>
#include <vector>
#include <utility>

#include "core/state_error.h"
#include "model/events/trash_events.h"
#include "model/trash/trashed_folder_descendants.h"
#include "vaults/perso/element_routing.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

// The full id tells queueRouted which log to use, while the event carries the form that idInLog
// gives. With synchronize false the event is queued without an exchange, for callers that make
// several changes and synchronise once.
QCoro::Task<> PersoVaultOrchestrator::permanentlyDeleteInternetAccountFromTrash(std::string id, bool synchronize,
                                                                                bool withStateRebuild)
{
    const auto alive = keepAlive();
    // The state returned is not used: the call stands here for its check, before anything is
    // queued.
    requireUnlockedState();
    // QCoro tasks start at once, so this step is already under way when rebuildAfter receives it.
    auto step = queueRouted(id, InternetAccountPermanentDeletionFromTrashEvent(idInLog(id)), synchronize);
    co_await rebuildAfter(std::move(step), withStateRebuild);
}

QCoro::Task<> PersoVaultOrchestrator::permanentlyDeleteSecureCodeFromTrash(std::string id, bool synchronize,
                                                                           bool withStateRebuild)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    auto step = queueRouted(id, SecureCodePermanentDeletionFromTrashEvent(idInLog(id)), synchronize);
    co_await rebuildAfter(std::move(step), withStateRebuild);
}

// Deletes a trashed folder for good, together with what was trashed with it. All events are queued
// first, each in the log of its own element, and a single synchronisation of the folder's
// container follows.
QCoro::Task<> PersoVaultOrchestrator::permanentlyDeleteFolderFromTrash(std::string id, bool withStateRebuild)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    // A move purges right after its deletion, before any rebuild: the trash is read from the logs.
    const auto now = contentState();
    const TrashedFolderDescendants descendants = trashedDescendantsDeletedWithFolder(
        id, now->trashedFolders(), now->trashedInternetAccounts(), now->trashedSecureCodes());
    for (auto& routed : folderPurgeEvents(id, descendants)) queueRoutedNow(routed.id, std::move(routed.event));
    auto step = synchroniseContainerOf(id);
    co_await rebuildAfter(std::move(step), withStateRebuild);
}

QCoro::Task<> PersoVaultOrchestrator::restoreInternetAccountFromTrash(std::string id, std::string newParentID)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    // A restoration always asks for the exchange, unlike the deletions above. The new parent also
    // goes through restoredParentOf, as the event is written for the log that holds the element.
    auto step = queueRouted(id, InternetAccountRestoreFromTrashEvent(idInLog(id), restoredParentOf(id, newParentID)),
                            true);
    co_await rebuildAfter(std::move(step));
}

QCoro::Task<> PersoVaultOrchestrator::restoreSecureCodeFromTrash(std::string id, std::string newParentID)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    auto step =
        queueRouted(id, SecureCodeRestoreFromTrashEvent(idInLog(id), restoredParentOf(id, newParentID)), true);
    co_await rebuildAfter(std::move(step));
}

// Works like the folder's permanent deletion, queueing the whole batch before one synchronisation,
// but reads the trash from the last built state and not from the logs.
QCoro::Task<> PersoVaultOrchestrator::restoreFolderFromTrash(std::string id, std::string newParentID)
{
    const auto alive = keepAlive();
    const auto state = requireUnlockedState();
    const TrashedFolderDescendants descendants = trashedDescendantsDeletedWithFolder(
        id, state->trashedFolders(), state->trashedInternetAccounts(), state->trashedSecureCodes());
    for (auto& routed : folderRestoreEvents(id, newParentID, descendants)) {
        queueRoutedNow(routed.id, std::move(routed.event));
    }
    co_await rebuildAfter(synchroniseContainerOf(id));
}

QCoro::Task<> PersoVaultOrchestrator::permanentlyEmptyTrash()
{
    const auto alive = keepAlive();
    const auto state = requireUnlockedState();
    co_await rebuildAfter(emptyTrash(state));
}

// Works throughout on the snapshot it is given, which the shared pointer keeps alive across the
// suspensions. Shared vaults trashed whole are removed first; the other items then get their
// deletion events, and each container concerned is synchronised once. Purging "5", "k/7", "k/9"
// and "m/2" makes one personal exchange, one for "k" and one for "m".
QCoro::Task<> PersoVaultOrchestrator::emptyTrash(std::shared_ptr<const PersoVaultStateUnlocked> state)
{
    const auto alive = keepAlive();
    // What a whole trashed shared vault holds goes with the shared vault: a reader leaving it must
    // not delete its content for the others.
    for (const std::string& root : sharedVaultsTrashedWhole(state->trashedFolders())) {
        co_await removeTrashedSharedVault(root);
    }
    std::vector<std::string> touched;
    bool personalDeletion = false;
    for (auto& routed : trashPurgeEvents(state->trashedFolders(), state->trashedInternetAccounts(),
                                         state->trashedSecureCodes())) {
        queueRoutedNow(routed.id, std::move(routed.event));
        if (!ElementIDX::isShared(routed.id)) {
            personalDeletion = true;
            continue;
        }
        const std::string key = ElementIDX::parentSharedVaultID(routed.id);
        if (std::find(touched.begin(), touched.end(), key) == touched.end()) touched.push_back(key);
    }
    // rootFolderID carries no shared vault key, so it stands for the personal container here.
    if (personalDeletion) co_await synchroniseContainerOf(std::string(ElementIDX::rootFolderID));
    for (const std::string& key : touched) {
        // A shared vault may have left the session during the earlier steps;
        // synchroniseSharedVaultChange would throw StateError for it and stop the loop.
        if (session().sharedVaults.contains(key)) co_await synchroniseSharedVaultChange(key);
    }
}

// An owner ends the shared vault for everybody. Anybody else leaves it: passing the user's own
// index makes removeRecipientFromSharedVault treat the call as leaving, which needs no ownership.
QCoro::Task<> PersoVaultOrchestrator::removeTrashedSharedVault(std::string rootFolderId)
{
    const auto alive = keepAlive();
    const auto [key, sharedVault] = sharedVaultOf(rootFolderId);
    if (sharedVault->myAccessLevel().kind() == AccessLevel::OwnerAccess) {
        co_await deleteSharedVaultForAllRecipients(std::move(rootFolderId));
    } else {
        co_await removeRecipientFromSharedVault(std::move(rootFolderId), sharedVault->myRecipientIndex());
    }
}

QCoro::Task<> PersoVaultOrchestrator::synchroniseContainerOf(std::string id)
{
    const auto alive = keepAlive();
    if (ElementIDX::isShared(id)) {
        co_await synchroniseSharedVaultChange(ElementIDX::parentSharedVaultID(id));
        co_return;
    }
    // The guard received is handed on, so the exchange runs under the lock already held for it.
    HeldSynchronisation synchronisation = [this](const SyncLockGuard& guard) -> QCoro::Task<> {
        co_await launchDeviceSynchro(&guard);
    };
    co_await synchroniseChange(std::move(synchronisation), true, std::vector<std::string>());
}

QCoro::Task<> PersoVaultOrchestrator::synchroniseSharedVaultChange(std::string sharedVaultKey)
{
    const auto alive = keepAlive();
    const auto sharedVault = session().sharedVaults.find(sharedVaultKey);
    if (!sharedVault) throw StateError("Unknown shared vault " + sharedVaultKey);
    // The orchestrator is captured by shared pointer, so it outlives its removal from the map
    // while the exchange is waiting or running.
    HeldSynchronisation synchronisation = [sharedVault](const SyncLockGuard& guard) -> QCoro::Task<> {
        co_await sharedVault->synchronizeSharedVault(&guard);
    };
    std::vector<std::string> holding;
    // The key is moved only now, after its last use in the lookup and the error text.
    holding.push_back(std::move(sharedVaultKey));
    co_await synchroniseChange(std::move(synchronisation), false, std::move(holding));
}

}  // namespace tessaly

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

QCoro::Task<> PersoVaultOrchestrator::permanentlyDeleteInternetAccountFromTrash(std::string id, bool synchronize,
                                                                                bool withStateRebuild)
{
    const auto alive = keepAlive();
    requireUnlockedState();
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

QCoro::Task<> PersoVaultOrchestrator::permanentlyDeleteFolderFromTrash(std::string id, bool withStateRebuild)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    // A move purges right after its deletion, before any rebuild: the trash is read from the logs.
    const auto now = contentState();
    const TrashedFolderDescendants descendants = trashedDescendantsDeletedWithFolder(
        id, now->trashedFolders(), now->trashedInternetAccounts(), now->trashedSecureCodes());
    queueRoutedNow(id, FolderPermanentDeletionFromTrashEvent(idInLog(id)));
    for (const auto& folder : descendants.folders) {
        queueRoutedNow(folder.id, FolderPermanentDeletionFromTrashEvent(idInLog(folder.id)));
    }
    for (const auto& account : descendants.internetAccounts) {
        queueRoutedNow(account.id, InternetAccountPermanentDeletionFromTrashEvent(idInLog(account.id)));
    }
    for (const auto& code : descendants.secureCodes) {
        queueRoutedNow(code.id, SecureCodePermanentDeletionFromTrashEvent(idInLog(code.id)));
    }
    auto step = synchroniseContainerOf(id);
    co_await rebuildAfter(std::move(step), withStateRebuild);
}

namespace {

// The new parent as the restore event of `id` carries it: inside the shared vault for an item of
// a shared vault, unchanged for an item of the personal vault.
std::string restoredParentOf(const std::string& id, const std::string& newParentID)
{
    return ElementIDX::isShared(id) ? idInLog(newParentID) : newParentID;
}

}  // namespace

QCoro::Task<> PersoVaultOrchestrator::restoreInternetAccountFromTrash(std::string id, std::string newParentID)
{
    const auto alive = keepAlive();
    requireUnlockedState();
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

QCoro::Task<> PersoVaultOrchestrator::restoreFolderFromTrash(std::string id, std::string newParentID)
{
    const auto alive = keepAlive();
    const auto state = requireUnlockedState();
    const TrashedFolderDescendants descendants = trashedDescendantsDeletedWithFolder(
        id, state->trashedFolders(), state->trashedInternetAccounts(), state->trashedSecureCodes());
    queueRoutedNow(id, FolderRestoreFromTrashEvent(idInLog(id), restoredParentOf(id, newParentID)));
    // Only the folder takes the new parent: the rest comes back under its own trashed parent.
    for (const auto& folder : descendants.folders) {
        queueRoutedNow(folder.id, FolderRestoreFromTrashEvent(idInLog(folder.id), idInLog(folder.parentID)));
    }
    for (const auto& account : descendants.internetAccounts) {
        queueRoutedNow(account.id, InternetAccountRestoreFromTrashEvent(idInLog(account.id), idInLog(account.parentID)));
    }
    for (const auto& code : descendants.secureCodes) {
        queueRoutedNow(code.id, SecureCodeRestoreFromTrashEvent(idInLog(code.id), idInLog(code.parentID)));
    }
    co_await rebuildAfter(synchroniseContainerOf(id));
}

QCoro::Task<> PersoVaultOrchestrator::permanentlyEmptyTrash()
{
    const auto alive = keepAlive();
    const auto state = requireUnlockedState();
    co_await rebuildAfter(emptyTrash(state));
}

QCoro::Task<> PersoVaultOrchestrator::emptyTrash(std::shared_ptr<const PersoVaultStateUnlocked> state)
{
    const auto alive = keepAlive();
    // What a whole trashed shared vault holds goes with the shared vault: a reader leaving it must
    // not delete its content for the others.
    std::vector<std::string> trashedSharedVaults;
    for (const auto& folder : state->trashedFolders()) {
        if (folder.isSharedVault) trashedSharedVaults.push_back(ElementIDX::parentSharedVaultID(folder.id));
    }
    std::vector<std::string> touched;
    bool personalDeletion = false;
    auto route = [&](const std::string& id, TessalyEvent event) {
        if (!ElementIDX::isShared(id)) {
            queueRoutedNow(id, std::move(event));
            personalDeletion = true;
            return;
        }
        const std::string key = ElementIDX::parentSharedVaultID(id);
        if (std::find(trashedSharedVaults.begin(), trashedSharedVaults.end(), key) != trashedSharedVaults.end()) return;
        queueRoutedNow(id, std::move(event));
        if (std::find(touched.begin(), touched.end(), key) == touched.end()) touched.push_back(key);
    };
    for (const auto& folder : state->trashedFolders()) {
        if (folder.isSharedVault) {
            co_await removeTrashedSharedVault(folder.id);
        } else {
            route(folder.id, FolderPermanentDeletionFromTrashEvent(idInLog(folder.id)));
        }
    }
    for (const auto& account : state->trashedInternetAccounts()) {
        route(account.id, InternetAccountPermanentDeletionFromTrashEvent(idInLog(account.id)));
    }
    for (const auto& code : state->trashedSecureCodes()) {
        route(code.id, SecureCodePermanentDeletionFromTrashEvent(idInLog(code.id)));
    }
    if (personalDeletion) co_await launchDeviceSynchro();
    for (const std::string& key : touched) {
        const auto sharedVault = session().sharedVaults.find(key);
        if (sharedVault) co_await sharedVault->synchronizeSharedVault(nullptr);
    }
}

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
    if (!ElementIDX::isShared(id)) {
        co_await launchDeviceSynchro();
        co_return;
    }
    const std::string key = ElementIDX::parentSharedVaultID(id);
    const auto sharedVault = session().sharedVaults.find(key);
    if (!sharedVault) throw StateError("Unknown shared vault " + key);
    co_await sharedVault->synchronizeSharedVault(nullptr);
}

}  // namespace tessaly

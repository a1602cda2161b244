// PersoTrashMethods: the permanent deletions that the moves across logs use.
#include <string>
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

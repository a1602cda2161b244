// ProTrashMethods: restoring trashed items and deleting them for good, one by one, a folder with
// what was trashed with it, or the whole trash of the vault and of the shared vaults it shows.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "model/events/trash_events.h"
#include "model/trash/trashed_folder_descendants.h"
#include "vaults/perso/element_routing.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

QCoro::Task<> ProVaultOrchestrator::restoreInternetAccountFromTrash(std::string id, std::string newParentID)
{
    const auto alive = self();
    requireUnlockedState();
    TessalyEvent event = InternetAccountRestoreFromTrashEvent(idInLog(id), restoredParentOf(id, newParentID));
    co_await rebuildAfter(queueRouted(id, std::move(event), true));
}

QCoro::Task<> ProVaultOrchestrator::restoreSecureCodeFromTrash(std::string id, std::string newParentID)
{
    const auto alive = self();
    requireUnlockedState();
    TessalyEvent event = SecureCodeRestoreFromTrashEvent(idInLog(id), restoredParentOf(id, newParentID));
    co_await rebuildAfter(queueRouted(id, std::move(event), true));
}

QCoro::Task<> ProVaultOrchestrator::restoreFolderFromTrash(std::string id, std::string newParentID)
{
    const auto alive = self();
    const auto state = requireUnlockedState();
    const TrashedFolderDescendants descendants = trashedDescendantsDeletedWithFolder(
        id, state->trashedFolders(), state->trashedInternetAccounts(), state->trashedSecureCodes());
    // All queued before the one synchronisation, so that they go up in one upload.
    for (auto& routed : folderRestoreEvents(id, newParentID, descendants)) {
        queueRoutedNow(routed.id, std::move(routed.event));
    }
    co_await rebuildAfter(synchroniseContainerOf(id));
}

QCoro::Task<> ProVaultOrchestrator::permanentlyDeleteInternetAccountFromTrash(std::string id, bool synchronize,
                                                                              bool withStateRebuild)
{
    const auto alive = self();
    requireUnlockedState();
    TessalyEvent event = InternetAccountPermanentDeletionFromTrashEvent(idInLog(id));
    co_await rebuildAfter(queueRouted(id, std::move(event), synchronize), withStateRebuild);
}

QCoro::Task<> ProVaultOrchestrator::permanentlyDeleteSecureCodeFromTrash(std::string id, bool synchronize,
                                                                         bool withStateRebuild)
{
    const auto alive = self();
    requireUnlockedState();
    TessalyEvent event = SecureCodePermanentDeletionFromTrashEvent(idInLog(id));
    co_await rebuildAfter(queueRouted(id, std::move(event), synchronize), withStateRebuild);
}

QCoro::Task<> ProVaultOrchestrator::permanentlyDeleteFolderFromTrash(std::string id)
{
    const auto alive = self();
    requireUnlockedState();
    // A move purges right after its deletion, before any rebuild: the trash is read from the
    // content as it is now.
    const auto state = contentState();
    const TrashedFolderDescendants descendants = trashedDescendantsDeletedWithFolder(
        id, state->trashedFolders(), state->trashedInternetAccounts(), state->trashedSecureCodes());
    for (auto& routed : folderPurgeEvents(id, descendants)) queueRoutedNow(routed.id, std::move(routed.event));
    co_await rebuildAfter(synchroniseContainerOf(id));
}

QCoro::Task<> ProVaultOrchestrator::permanentlyEmptyTrash()
{
    const auto alive = self();
    const auto state = requireUnlockedState();
    co_await rebuildAfter(emptyTrash(state));
}

QCoro::Task<> ProVaultOrchestrator::emptyTrash(std::shared_ptr<const ProVaultStateUnlocked> state)
{
    const auto alive = self();
    // A shared vault trashed whole goes with all it holds: its other entries need no event, and
    // it no synchronisation.
    for (const std::string& root : sharedVaultsTrashedWhole(state->trashedFolders())) {
        const auto deleteSharedVault = proVaultOrchestrationHooks().deleteSharedVault;
        if (!deleteSharedVault) throw StateError("No shared vault deletion is installed");
        co_await deleteSharedVault(self(), routedSharedVault(root)->id());
    }
    // Each shared vault's purges, in first-seen order, are queued just before its synchronisation:
    // one that fails takes its own back, and those after it queue nothing.
    std::vector<std::pair<std::shared_ptr<ProSharedVaultOrchestratorInterface>, std::vector<TessalyEvent>>> touched;
    bool vaultTouched = false;
    for (auto& routed : trashPurgeEvents(state->trashedFolders(), state->trashedInternetAccounts(),
                                         state->trashedSecureCodes())) {
        if (!ElementIDX::isShared(routed.id)) {
            addEvent(std::move(routed.event));
            vaultTouched = true;
            continue;
        }
        const auto sharedVault = routedSharedVault(routed.id);
        auto same = std::ranges::find(touched, sharedVault, [](const auto& purges) { return purges.first; });
        if (same == touched.end()) same = touched.emplace(touched.end(), sharedVault, std::vector<TessalyEvent>());
        same->second.push_back(std::move(routed.event));
    }
    // The vault's own purge is done once kept on this device.
    if (vaultTouched) co_await synchroniseChange();
    for (auto& [sharedVault, purges] : touched) {
        for (TessalyEvent& purge : purges) queueInSharedVault(*sharedVault, std::move(purge));
        co_await synchroniseSharedChange(sharedVault->id(), purges.size());
    }
}

}  // namespace tessaly

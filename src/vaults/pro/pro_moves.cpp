// Folders and moves of a professional vault. The vault and each shared vault are separate
// containers: inside one a move is one event; across two the element is copied under a new
// identifier of the target, then deleted and purged in the source.
#include <stdexcept>
#include <string>
#include <utility>

#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "model/events/folder_events.h"
#include "model/events/shared_vault_events.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "state/app/tessaly_connectivity.h"
#include "vaults/perso/element_routing.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

namespace {

// Moves need the organisation server: half a cross-container move would be left behind.
void refuseWhenOffline()
{
    // Tested once, when a move starts; a connection lost later shows up as a failure of the
    // synchronisation.
    if (!connectivity().value()) throw ForbiddenOperationWhenOffline();
}

// How the vault addresses `innerId` of the container that `folderId` lies in.
std::string inContainerOf(const std::string& folderId, const std::string& innerId)
{
    if (!ElementIDX::isShared(folderId)) return innerId;
    // The prefix is kept up to and including the slash: folder "sv12/3_4" with inner identifier
    // "5_6" gives "sv12/5_6". An unshared folder needs no prefix, so the inner identifier is
    // returned as it is.
    return folderId.substr(0, folderId.find('/') + 1) + innerId;
}

// Queues in `target` copies of the content of `folderId`, under `innerParent` of the target, with
// new identifiers of its counter: accounts, connector accounts, codes, then each sub-folder with
// its own content.
void copyFolderContentInto(const ProVaultStateUnlocked& state, const std::string& folderId,
                           ProSharedVaultOrchestratorInterface& target, const std::string& innerParent)
{
    // The lists come from the state passed in, not from the queue, so events added to the target
    // during the walk do not change what is still to be copied.
    for (const auto& account : state.listInternetAccountsWithParentID(folderId)) {
        target.addEvent(copyCreation(*account, target.nextElementID(), innerParent));
    }
    for (const auto& connector : state.listConnectorAccountsWithParentID(folderId)) {
        target.addEvent(copyCreation(*connector, target.nextElementID(), innerParent));
    }
    for (const auto& code : state.listCodesWithParentID(folderId)) {
        target.addEvent(copyCreation(*code, target.nextElementID(), innerParent));
    }
    for (const auto& subFolder : state.listFoldersWithParentID(folderId)) {
        // Taken once and used twice: it names the new folder and becomes the parent of all that
        // the recursion copies. The creation is queued before that content, so no copy refers to a
        // folder the log has not introduced.
        const std::string copyId = target.nextElementID();
        target.addEvent(FolderCreationEvent(copyId, subFolder->name(), innerParent));
        copyFolderContentInto(state, subFolder->id(), target, copyId);
    }
}

}  // namespace

// Works in the order create, copy, upload, delete, purge. Until the upload has returned the
// original folder is untouched, so a failure up to there leaves its content where it was.
QCoro::Task<> ProVaultOrchestrator::makeFolderShared(std::string id, std::string name, std::string parentId)
{
    const auto alive = self();
    refuseWhenOffline();
    const auto state = requireUnlockedState();
    if (ElementIDX::isShared(id)) throw std::runtime_error("Cannot share a folder that is already in a shared vault");
    // Shared vaults are never nested.
    if (state->hasSharedVaultChild(id)) throw CannotShareAFolderAlreadyContainingASharedFolder();
    // Checked before anything is created or queued, so a missing hook changes nothing.
    const auto createSharedFolder = proVaultOrchestrationHooks().createSharedFolder;
    if (!createSharedFolder) throw StateError("No shared vault creation is installed");
    const std::int64_t sharedVaultId = co_await createSharedFolder(self(), std::move(name));
    const auto target = sharedVault(sharedVaultId);
    if (!target) throw StateError("The new shared vault " + std::to_string(sharedVaultId) + " is not in the vault");
    // Copies only, under new identifiers: the content read at the start is still the folder's.
    copyFolderContentInto(*state, id, *target, std::string(ElementIDX::rootFolderID));
    // The placement is an event of the vault's own log and names the shared vault by its bare
    // number, such as "12". With a parent that is itself shared none is queued, as shared vaults
    // are not nested.
    if (!ElementIDX::isShared(parentId)) addEvent(SharedVaultMoveToFolder(std::to_string(sharedVaultId), parentId));
    // Must finish before the deletion below: if it throws, the source is neither deleted nor
    // purged.
    co_await _launchProSharedVaultSynchro(sharedVaultId);
    // Its synchronisation also uploads the placement.
    co_await deleteFolder(id, true, false, false);
    // The purge follows the deletion because it works on what is already in the trash; without it
    // the moved content would remain there beside its copy.
    co_await permanentlyDeleteFolderFromTrash(id);
}

// Recurses through deleteFolderChildren, which calls back here for each sub-folder. Only the
// outermost call is given `withSync` and a rebuild, so a whole tree is queued first and then sent
// and rebuilt once.
QCoro::Task<> ProVaultOrchestrator::deleteFolder(std::string id, bool withSync, bool withRemoteConnectorDeletion,
                                                 bool withStateRebuild, std::optional<DateTime> deletedAt)
{
    const auto alive = self();
    requireUnlockedState();
    // One date for the folder and all it holds: the trash restores and purges them together by it.
    const DateTime date = deletedAt.value_or(DateTime::now());
    // Children are queued ahead of the folder, so the synchronisation started with the folder's
    // own event finds them waiting.
    co_await deleteFolderChildren(id, withRemoteConnectorDeletion, date);
    co_await rebuildAfter(queueRouted(id, FolderDeletionEvent(idInLog(id), date), withSync), withStateRebuild);
}

QCoro::Task<> ProVaultOrchestrator::deleteFolderChildren(std::string id, bool withRemoteConnectorDeletion,
                                                         DateTime deletedAt)
{
    const auto alive = self();
    // One state is held for all four loops, so the lists describe the folder as it was before the
    // first deletion.
    const auto state = requireUnlockedState();
    for (const auto& account : state->listInternetAccountsWithParentID(id)) {
        co_await deleteInternetAccount(account->id(), false, deletedAt, false);
    }
    for (const auto& connector : state->listConnectorAccountsWithParentID(id)) {
        // Unlike the other kinds, connector accounts are not passed the common date; they get the
        // caller's choice about remote deletion instead.
        co_await deleteConnectorAccount(connector, true, false, withRemoteConnectorDeletion, false);
    }
    for (const auto& code : state->listCodesWithParentID(id)) {
        co_await deleteSecureCode(code->id(), false, deletedAt, false);
    }
    for (const auto& subFolder : state->listFoldersWithParentID(id)) {
        // The date is handed down explicitly. Left out, each sub-folder would take its own current
        // time and no longer match its parent.
        co_await deleteFolder(subFolder->id(), false, withRemoteConnectorDeletion, false, deletedAt);
    }
}

// Second half of a move between containers, called once the copy has been synchronised. The
// run-time type picks the path: accounts and codes are deleted and then purged from the trash,
// while anything else is taken as a connector account and gets a single deletion event.
QCoro::Task<> ProVaultOrchestrator::removeMovedSource(std::shared_ptr<const CredentialElementState> element)
{
    const auto alive = self();
    const std::string id = element->id();
    if (dynamic_cast<const InternetAccountState*>(element.get())) {
        co_await deleteInternetAccount(id, true, std::nullopt, false);
        co_await permanentlyDeleteInternetAccountFromTrash(id);
    } else if (dynamic_cast<const SecureCodeState*>(element.get())) {
        co_await deleteSecureCode(id, true, std::nullopt, false);
        co_await permanentlyDeleteSecureCodeFromTrash(id);
    } else {
        co_await queueRouted(id, ConnectorAccountDeletionEvent(idInLog(id)), true);
    }
}

// Takes one of two paths. Within one log a move event is enough; between logs a copy is queued in
// the target and the source removed afterwards. With `withSync` false the second path stops at the
// copy and leaves the source in place, which moveFolderSteps relies on.
QCoro::Task<> ProVaultOrchestrator::moveElement(EventKind moveKind, std::string id, std::string targetFolderId,
                                                bool withSync, bool withStateRebuild)
{
    const auto alive = self();
    refuseWhenOffline();
    const auto state = requireUnlockedState();
    if (sameLog(id, targetFolderId)) {
        co_await queueRouted(id, moveEvent(moveKind, id, targetFolderId), withSync);
    } else {
        std::shared_ptr<const CredentialElementState> source;
        switch (moveKind) {
        case EventKind::moveInternetAccount: source = findView(state->internetAccounts(), id); break;
        case EventKind::moveSecureCode: source = findView(state->secureCodes(), id); break;
        // Connector accounts arrive here, being the only other kind the three public moves pass.
        default: source = findView(state->connectorAccounts(), id); break;
        }
        // The copy gets an identifier from the target's container, and its parent is written as
        // the target's own log knows it, without the prefix used from outside.
        TessalyEvent copy = copyCreation(*source, newElementIDIn(targetFolderId), idInLog(targetFolderId));
        if (ElementIDX::isShared(targetFolderId)) {
            co_await queueRouted(targetFolderId, std::move(copy), withSync);
        } else {
            addEvent(std::move(copy));
            if (withSync) co_await _launchProVaultSynchro();
        }
        // Runs only after the copy's synchronisation has returned. An exception there skips this
        // line, so the element may exist twice for a while but is not lost.
        if (withSync) co_await removeMovedSource(source);
    }
    // The session is tested again because the vault can be locked while the steps above are
    // suspended, and there is then no state to rebuild.
    if (withStateRebuild && m_session) rebuildFullState();
}

QCoro::Task<> ProVaultOrchestrator::moveInternetAccount(std::string id, std::string targetFolderId, bool withSync,
                                                        bool withStateRebuild)
{
    co_await moveElement(EventKind::moveInternetAccount, std::move(id), std::move(targetFolderId), withSync,
                         withStateRebuild);
}

QCoro::Task<> ProVaultOrchestrator::moveSecureCode(std::string id, std::string targetFolderId, bool withSync,
                                                   bool withStateRebuild)
{
    co_await moveElement(EventKind::moveSecureCode, std::move(id), std::move(targetFolderId), withSync,
                         withStateRebuild);
}

QCoro::Task<> ProVaultOrchestrator::moveConnectorAccount(std::string id, std::string targetFolderId, bool withSync,
                                                         bool withStateRebuild)
{
    co_await moveElement(EventKind::moveConnectorAccount, std::move(id), std::move(targetFolderId), withSync,
                         withStateRebuild);
}

// Wraps the steps so that the state is rebuilt once at the end. Nested calls from moveFolderSteps
// pass false for both flags.
QCoro::Task<> ProVaultOrchestrator::moveFolder(std::string id, std::string targetFolderId, bool withSync,
                                               bool withStateRebuild)
{
    const auto alive = self();
    refuseWhenOffline();
    requireUnlockedState();
    co_await moveFolderSteps(std::move(id), std::move(targetFolderId), withSync);
    if (withStateRebuild && m_session) rebuildFullState();
}

QCoro::Task<> ProVaultOrchestrator::moveFolderSteps(std::string id, std::string targetFolderId, bool withSync)
{
    const auto alive = self();
    const auto state = requireUnlockedState();
    // Inside one log the children keep naming the same parent, so the single event moves the whole
    // tree.
    if (sameLog(id, targetFolderId)) {
        co_await queueRouted(id, moveEvent(EventKind::moveFolder, id, targetFolderId), withSync);
        co_return;
    }
    const auto folder = findView(state->folders(), id);
    const std::string newId = newElementIDIn(targetFolderId);
    // Queued before any child is copied, since the copies name this folder as their parent. The
    // event carries the bare new identifier, while the moves below need the full address built
    // from it.
    queueRoutedNow(targetFolderId, FolderCreationEvent(newId, folder->name(), idInLog(targetFolderId)));
    // Copies only: every child waits in the target's queue for its one synchronisation.
    const std::string copyFolder = inContainerOf(targetFolderId, newId);
    // The copy folder lies in another container than these children, so each move takes the
    // copying path of moveElement and, with synchronisation off, leaves its source alone.
    for (const auto& account : state->listInternetAccountsWithParentID(id)) {
        co_await moveInternetAccount(account->id(), copyFolder, false, false);
    }
    for (const auto& connector : state->listConnectorAccountsWithParentID(id)) {
        co_await moveConnectorAccount(connector->id(), copyFolder, false, false);
    }
    for (const auto& code : state->listCodesWithParentID(id)) {
        co_await moveSecureCode(code->id(), copyFolder, false, false);
    }
    for (const auto& subFolder : state->listFoldersWithParentID(id)) {
        // The nested call returns at the `withSync` test below, so a sub-folder is copied but
        // neither uploaded nor deleted on its own.
        co_await moveFolder(subFolder->id(), copyFolder, false, false);
    }
    // Without a synchronisation the copies exist only in the queue, so the source has to stay.
    if (!withSync) co_return;
    co_await synchroniseContainerOf(targetFolderId);
    // Removes the source tree in one go, covering the children that the loops left behind. Remote
    // connector deletion is off because the connector accounts were moved, not given up.
    co_await deleteFolder(id, true, false, false);
    co_await permanentlyDeleteFolderFromTrash(id);
}

QCoro::Task<> ProVaultOrchestrator::moveSharedVaultIntoFolder(std::string idInSharedVault, std::string targetFolderId,
                                                              bool withSync)
{
    const auto alive = self();
    // Refused before the event is queued, so a rejected move leaves nothing behind.
    if (ElementIDX::isShared(targetFolderId)) throw MoveSharedVaultInsideSharedVaultException();
    // The placement belongs to the vault, not to the shared vault.
    addEvent(SharedVaultMoveToFolder(ElementIDX::parentSharedVaultID(idInSharedVault), targetFolderId));
    // The placement then stays queued and the state is not rebuilt here.
    if (!withSync) co_return;
    co_await rebuildAfter(_launchProVaultSynchro());
}

}  // namespace tessaly

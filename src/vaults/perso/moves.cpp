// Moves, folder deletion and placing a shared vault in a folder. An element never changes log
// through a move event: across logs it is copied under a new identifier of the target log, then
// deleted and purged from the source log.
#include <algorithm>
#include <string>
#include <utility>

#include "core/state_error.h"
#include "model/events/connector_account_events.h"
#include "model/events/folder_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/secure_code_events.h"
#include "model/events/shared_vault_events.h"
#include "model/exceptions/sharing_exceptions.h"
#include "platform/async/frame_linkage.h"
#include "vaults/perso/element_routing.h"
#include "platform/async/attempt.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/perso/shared_vault_creation.h"

namespace tessaly {


// Queues a copy of the element in the target folder's log and leaves the source alone; removing it
// is the caller's step.
QCoro::Task<> PersoVaultOrchestrator::copyAcross(std::shared_ptr<const CredentialElementState> element,
                                                 std::string targetFolderId,
                                                 bool synchronise)
{
    const auto alive = keepAlive();
    const std::string elId = newElementIDIn(targetFolderId);
    // The event is read inside the target log, so it names the parent folder by idInLog, while
    // queueRouted below gets the full identifier to find that log.
    TessalyEvent creation = copyCreation(*element, elId, idInLog(targetFolderId));
    co_await queueRouted(std::move(targetFolderId), std::move(creation), synchronise);
}

// Call this once the copy is queued, with an element that was found: its id is read at once. The
// kind is recovered by dynamic_cast, since callers hold the common base type.
QCoro::Task<> PersoVaultOrchestrator::removeMovedSource(std::shared_ptr<const CredentialElementState> element)
{
    const auto alive = keepAlive();
    const std::string id = element->id();
    if (dynamic_cast<const InternetAccountState*>(element.get())) {
        // Deletion comes before the purge, which acts on what is in the trash.
        co_await deleteInternetAccount(id, false, std::nullopt, false);
        co_await permanentlyDeleteInternetAccountFromTrash(id, true, false);
    } else if (dynamic_cast<const SecureCodeState*>(element.get())) {
        co_await deleteSecureCode(id, false, std::nullopt, false);
        co_await permanentlyDeleteSecureCodeFromTrash(id, true, false);
    } else if (dynamic_cast<const ConnectorAccountState*>(element.get())) {
        // A connector account takes a single deletion event with no purge after it, unlike the
        // other kinds.
        co_await queueRouted(id, ConnectorAccountDeletionEvent(idInLog(id)), true);
    } else {
        // Whatever is left is handled as a folder, which is what moveFolderSteps passes. Remote
        // connector deletion is off because the connector accounts it held live on as copies in
        // the target.
        co_await deleteFolder(id, false, false, false);
        co_await permanentlyDeleteFolderFromTrash(id, false);
    }
}

// Serves the three element kinds. Within one log, a move event is enough; across logs, the element
// is copied and then, with withSync, its source is removed. Without withSync the source stays,
// which copyChildrenInto relies on: its callers remove the whole source folder themselves
// afterwards.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> PersoVaultOrchestrator::moveElement(EventKind moveKind, std::string id, std::string targetFolderId,
                                                  bool withSync, bool withStateRebuild)
{
    const auto alive = keepAlive();
    const auto state = requireUnlockedState();
    // This lambda is a coroutine, so its captures are read from the lambda object and not from the
    // coroutine's frame. It must stay a named variable until the task has been awaited; calling a
    // temporary lambda would leave the captures dangling after the first suspension.
    auto steps = [this, state, moveKind, id, targetFolderId, withSync]() -> QCoro::Task<> {
        if (sameLog(id, targetFolderId)) {
            co_await queueRouted(id, moveEvent(moveKind, id, targetFolderId), withSync);
            co_return;
        }
        std::shared_ptr<const CredentialElementState> source;
        switch (moveKind) {
        case EventKind::moveInternetAccount: source = findView(state->internetAccounts(), id); break;
        case EventKind::moveSecureCode: source = findView(state->secureCodes(), id); break;
        // The callers below pass three kinds, so the default case stands for connector accounts.
        default: source = findView(state->connectorAccounts(), id); break;
        }
        // The copy goes first: if it throws, the removal is not reached and the element is still
        // in its source log.
        co_await copyAcross(source, targetFolderId, withSync);
        if (withSync) co_await removeMovedSource(source);
    };
    // A QCoro::Task starts running when it is created, so the steps are already under way before
    // rebuildAfter is called; an exception in them surfaces when the task is awaited.
    auto running = steps();
    co_await rebuildAfter(std::move(running), withStateRebuild);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> PersoVaultOrchestrator::moveInternetAccount(std::string id, std::string targetFolderId, bool withSync,
                                                          bool withStateRebuild)
{
    co_await moveElement(EventKind::moveInternetAccount, std::move(id), std::move(targetFolderId), withSync,
                         withStateRebuild);
}

QCoro::Task<> PersoVaultOrchestrator::moveSecureCode(std::string id, std::string targetFolderId, bool withSync,
                                                     bool withStateRebuild)
{
    co_await moveElement(EventKind::moveSecureCode, std::move(id), std::move(targetFolderId), withSync,
                         withStateRebuild);
}

QCoro::Task<> PersoVaultOrchestrator::moveConnectorAccount(std::string id, std::string targetFolderId, bool withSync,
                                                           bool withStateRebuild)
{
    co_await moveElement(EventKind::moveConnectorAccount, std::move(id), std::move(targetFolderId), withSync,
                         withStateRebuild);
}

// Keeps the steps apart from the state rebuild, so that nested calls for subfolders, which pass
// false for both flags, leave synchronisation and rebuild to the outermost call.
QCoro::Task<> PersoVaultOrchestrator::moveFolder(std::string id, std::string targetFolderId, bool withSync,
                                                 bool withStateRebuild)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    auto steps = moveFolderSteps(std::move(id), std::move(targetFolderId), withSync);
    co_await rebuildAfter(std::move(steps), withStateRebuild);
}

QCoro::Task<> PersoVaultOrchestrator::moveFolderSteps(std::string id, std::string targetFolderId, bool withSync)
{
    const auto alive = keepAlive();
    // Children refer to their folder by its identifier, which a move inside the log keeps, so one
    // event carries the whole tree along.
    if (sameLog(id, targetFolderId)) {
        co_await queueRouted(id, moveEvent(EventKind::moveFolder, id, targetFolderId), withSync);
        co_return;
    }
    const auto state = requireUnlockedState();
    const auto folder = findView(state->folders(), id);
    // The copy of the folder, then its content moved into the copy; the sources stay until the
    // single removal of the folder at the end takes them all.
    const std::string elId = newElementIDIn(targetFolderId);
    // Queued before the content is copied, because the creation events of the children name this
    // folder as their parent.
    queueRoutedNow(targetFolderId, FolderCreationEvent(elId, folder->name(), idInLog(targetFolderId)));
    // The event uses the bare identifier, but later calls need the routed one. For target "K/f1"
    // and new identifier "n1" the copy is "K/n1"; for a personal target "f1" it is just "n1".
    const std::string copyId =
        ElementIDX::isShared(targetFolderId) ? ElementIDX::parentSharedVaultID(targetFolderId) + "/" + elId : elId;
    co_await copyChildrenInto(state, id, copyId);
    // Nested calls stop here, leaving the source subfolder for the removal of the outermost
    // folder.
    if (!withSync) co_return;
    // The copies are synchronised before the source is removed; an exception here leaves the
    // source folder in place.
    co_await synchroniseContainerOf(targetFolderId);
    co_await removeMovedSource(folder);
}

// Both callers pass a target in another log, so each move below is a copy that leaves its source.
// Holding the state by value keeps the listed elements alive across the suspensions.
QCoro::Task<> PersoVaultOrchestrator::copyChildrenInto(std::shared_ptr<const PersoVaultStateUnlocked> state,
                                                      std::string folderId, std::string targetFolderId)
{
    const auto alive = keepAlive();
    for (const auto& account : state->listInternetAccountsWithParentID(folderId)) {
        co_await moveInternetAccount(account->id(), targetFolderId, false, false);
    }
    for (const auto& connector : state->listConnectorAccountsWithParentID(folderId)) {
        co_await moveConnectorAccount(connector->id(), targetFolderId, false, false);
    }
    for (const auto& code : state->listCodesWithParentID(folderId)) {
        co_await moveSecureCode(code->id(), targetFolderId, false, false);
    }
    for (const auto& subFolder : state->listFoldersWithParentID(folderId)) {
        // Recurses through moveFolderSteps. For a folder holding account x and a subfolder B with
        // account y, x is copied first, then B is created, then y is copied into the new B.
        co_await moveFolder(subFolder->id(), targetFolderId, false, false);
    }
}

QCoro::Task<> PersoVaultOrchestrator::moveSharedVaultIntoFolder(std::string idInSharedVault,
                                                                std::string targetFolderId, bool withSync)
{
    const auto alive = keepAlive();
    // Refused before anything is queued: shared vaults are not nested.
    if (ElementIDX::isShared(targetFolderId)) throw MoveSharedVaultInsideSharedVaultException();
    // The place of a shared vault among the user's folders belongs to the personal log, so the
    // event goes straight to that queue. It names the vault, not the element: "K/7" moves "K".
    sessionForEdition().content.eventQueue.push_back(
        SharedVaultMoveToFolder(ElementIDX::parentSharedVaultID(idInSharedVault), targetFolderId));
    if (!withSync) co_return;
    co_await launchDeviceSynchroAfterChangeThenRefreshState();
}

QCoro::Task<> PersoVaultOrchestrator::deleteFolder(std::string id, bool withSync, bool withRemoteConnectorDeletion,
                                                   bool withStateRebuild, std::optional<DateTime> deletedAt)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    // One date for the folder and all it holds: the trash restores and purges them together by it.
    const DateTime date = deletedAt.value_or(DateTime::now());
    // The children's deletions are queued before the folder's own, at each level of the tree.
    co_await deleteFolderChildren(id, withRemoteConnectorDeletion, date);
    // A synchronisation, when asked for, goes with this last event, so it carries the children's
    // deletions too.
    auto step = queueRouted(id, FolderDeletionEvent(idInLog(id), date), withSync);
    co_await rebuildAfter(std::move(step), withStateRebuild);
}

// Works from one state read at the start, and asks the calls below for no synchronisation or
// rebuild; deleteFolder does both once, at the end.
QCoro::Task<> PersoVaultOrchestrator::deleteFolderChildren(std::string id, bool withRemoteConnectorDeletion,
                                                           DateTime deletedAt)
{
    const auto alive = keepAlive();
    const auto state = requireUnlockedState();
    for (const auto& account : state->listInternetAccountsWithParentID(id)) {
        co_await deleteInternetAccount(account->id(), false, deletedAt, false);
    }
    for (const auto& connector : state->listConnectorAccountsWithParentID(id)) {
        // Takes no deletedAt, so the shared date does not reach connector accounts as it does the
        // other kinds.
        co_await deleteConnectorAccount(connector, true, false, withRemoteConnectorDeletion, false);
    }
    for (const auto& code : state->listCodesWithParentID(id)) {
        co_await deleteSecureCode(code->id(), false, deletedAt, false);
    }
    for (const auto& subFolder : state->listFoldersWithParentID(id)) {
        // Passing the date on stops the nested call from taking its own current time.
        co_await deleteFolder(subFolder->id(), false, withRemoteConnectorDeletion, false, deletedAt);
    }
}

// Turns a personal folder into a shared vault: creates the vault, copies the content into its
// root, places it under the old parent, then deletes and purges the folder. The order matters,
// because the folder is the source of the copies until the end.
QCoro::Task<> PersoVaultOrchestrator::makeFolderShared(std::string id, std::string name, std::string myName,
                                                      std::string parentId)
{
    const auto alive = keepAlive();
    const auto state = requireUnlockedState();
    if (ElementIDX::isShared(id)) throw std::runtime_error("Cannot share a folder that is already in a shared vault");
    // Shared vaults are never nested.
    if (state->hasSharedVaultChild(id)) throw CannotShareAFolderAlreadyContainingASharedFolder();

    // Creating the vault needs a shared owner of this orchestrator; the lock gives null when no
    // shared_ptr owns it.
    auto self = std::dynamic_pointer_cast<PersoVaultOrchestrator>(weak_from_this().lock());
    if (!self) throw StateError("A folder is shared only through an owned vault orchestrator");
    // Nothing has been queued for the folder yet, so a failure here leaves it as it was.
    const std::string key = co_await tessaly::createSharedVault(std::move(self), std::move(name), std::move(myName));
    // Copies only, under new identifiers: the content read now is still the folder's.
    const std::string root = key + "/" + std::string(ElementIDX::rootFolderID);
    co_await copyChildrenInto(state, id, root);
    // A parentId inside a shared vault gets no move event, since a shared vault cannot be placed
    // in another one.
    if (!ElementIDX::isShared(parentId)) addEvent(SharedVaultMoveToFolder(key, parentId));
    // The copies wait in the shared vault's queue when this fails; the folder still goes.
    const auto sharedVault = session().sharedVaults.find(key);
    if (sharedVault) co_await attempt(sharedVault->synchronizeSharedVault(nullptr));
    // Remote connector deletion is off, as the connector accounts now have copies in the shared
    // vault.
    co_await deleteFolder(id, false, false, false);
    co_await permanentlyDeleteFolderFromTrash(id, false);
}

}  // namespace tessaly

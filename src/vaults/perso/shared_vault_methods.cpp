// SharedVaultMethods: creating, sharing, reshaping and removing the personal shared vaults, and
// what the synchronisation and the unlock do with them.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/base64.h"
#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "model/events/shared_vault_events.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "vaults/perso/dropped_shared_changes.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/perso/secret_wipe.h"

namespace tessaly {

namespace {

// Texts of the std::runtime_error raised when somebody who is not an owner tries what only owners
// may do. Each check comes before its method sends or queues anything.
constexpr std::string_view kOwnerToAddRecipient = "You must be owner to add a recipient.";
constexpr std::string_view kOwnerToChangeOwners = "You must be owner to change the owners of a vault.";
constexpr std::string_view kOwnerToRemoveRecipient = "You must be owner to remove a recipient.";
constexpr std::string_view kOwnerToRevokeRecipients = "You must be owner to revoke recipients from a vault.";

// The element identifier of a shared vault's root folder, as the move methods take it: the key, a
// slash, then rootFolderID. For the key "k" the result starts with "k/".
std::string sharedRootOf(const std::string& key)
{
    return key + "/" + std::string(ElementIDX::rootFolderID);
}

}  // namespace

// Joins what identifies one shared vault with this device's own server identifiers, read from the
// metadata at each call. A vault with no syncID yields an empty string there, so creation makes
// sure of the server registration first.
PersoSharedVaultRegistration PersoVaultOrchestrator::sharedVaultRegistration(std::string key, std::string serverId,
                                                                           std::string secretKey) const
{
    const PersoVaultMetadata& metadata = content().metadata;
    return PersoSharedVaultRegistration{m_description.index, std::move(key), std::move(serverId), std::move(secretKey),
                                        metadata.syncID.value_or(""), metadata.syncAuthCode,
                                        metadata.currentDeviceIndex};
}

// Resolves the identifier of an element in a shared vault to that vault's key and orchestrator, or
// throws StateError if none is registered. The pointer handed out shares ownership, so a caller
// can go on using the orchestrator after erasing it from the session's map, as
// deleteSharedVaultForAllRecipients does.
std::pair<std::string, std::shared_ptr<PersoSharedVaultOrchestratorInterface>> PersoVaultOrchestrator::sharedVaultOf(
    const std::string& elementId) const
{
    std::string key = ElementIDX::parentSharedVaultID(elementId);
    auto sharedVault = session().sharedVaults.find(key);
    if (!sharedVault) throw StateError("Unknown shared vault " + key);
    return {std::move(key), std::move(sharedVault)};
}

QCoro::Task<> PersoVaultOrchestrator::synchroniseThenRebuild()
{
    // Kept in the coroutine's frame until the end, across each suspension. The coroutines below
    // that use the vault again after a co_await open the same way.
    const auto alive = keepAlive();
    co_await rebuildAfter(launchDeviceSynchro());
}

// The server's shared vault is created first, and only then are the creation event queued and the
// orchestrator registered: if the server call fails, the log holds no creation without a server
// identifier.
QCoro::Task<std::string> PersoVaultOrchestrator::createSharedVault(std::optional<std::string> name, std::string myName,
                                                                   std::optional<std::string> parentID,
                                                                   bool withSyncAndStateRebuild)
{
    const auto alive = keepAlive();
    const auto factory = persoSharedVaultFactory();
    if (!factory) throw StateError("Shared vaults cannot be created: no shared vault orchestration installed");
    // Has to finish before the metadata is read below, since the server call needs the sync
    // identifier of a registered vault.
    co_await _ensureVaultServerRegistration();
    const std::string key = _nextElementID();
    // A copy, not a reference: it must stay valid while the server call is suspended.
    const PersoVaultMetadata metadata = content().metadata;
    const std::string serverId = co_await tessalyApi()->createSharedVault(
        metadata.syncID.value_or(""), metadata.syncAuthCode, metadata.currentDeviceIndex);

    // The raw bytes are wiped as soon as they are encoded; from here on the key travels as base64
    // text, in the event and in the registration.
    Bytes secret = TessalyCryptographyV2::generateSecretKeyForEncryption();
    std::string secretKey = base64Encode(secret);
    sodiumWipe(secret);
    // Queued while secretKey still holds its text: the next statement moves it into the
    // registration.
    addEvent(SharedVaultCreationEvent(key, serverId, secretKey));
    auto sharedVault =
        factory->create(sharedVaultRegistration(key, serverId, std::move(secretKey)), std::move(name), std::move(myName));
    // Registered before the first exchange suspends. The log already holds the creation, so a
    // _refreshSharedVaultList running meanwhile would otherwise open a second orchestrator for the
    // same key.
    session().sharedVaults.insert(key, sharedVault);
    co_await sharedVault->synchronizeSharedVault(nullptr);

    // Without a parent, or with the root folder as parent, no move is queued and the shared vault
    // stays where its creation puts it.
    if (parentID && *parentID != ElementIDX::rootFolderID) {
        co_await moveSharedVaultIntoFolder(sharedRootOf(key), *parentID, false);
    }
    // A caller with more to do passes false and finishes by itself, as
    // setupSharedVaultWithUniqueElement does before its two moves.
    if (withSyncAndStateRebuild) co_await synchroniseThenRebuild();
    co_return key;
}

// Shares a single element: makes a shared vault without a name, puts it under parentID, then moves
// the element into its root folder. The three methods that follow differ only in the event kind of
// that last move. Each step is awaited before the next, so a throw midway leaves the earlier steps
// done.
QCoro::Task<> PersoVaultOrchestrator::setupSharedVaultWithUniqueElement(EventKind moveKind, std::string id,
                                                                        std::string parentID, std::string myName)
{
    const auto alive = keepAlive();
    // No parent is given here because the move below handles it for any parentID, the root folder
    // included, which createSharedVault would skip.
    const std::string key = co_await createSharedVault(std::nullopt, std::move(myName), std::nullopt, false);
    // The shared vault takes the element's place in the tree.
    co_await moveSharedVaultIntoFolder(sharedRootOf(key), parentID, false);
    co_await moveElement(moveKind, std::move(id), sharedRootOf(key), true, true);
}

QCoro::Task<> PersoVaultOrchestrator::setupSharedVaultWithUniqueInternetAccount(std::string id, std::string parentID,
                                                                                std::string myName)
{
    co_await setupSharedVaultWithUniqueElement(EventKind::moveInternetAccount, std::move(id), std::move(parentID),
                                               std::move(myName));
}

QCoro::Task<> PersoVaultOrchestrator::setupSharedVaultWithUniqueSecureCode(std::string id, std::string parentID,
                                                                           std::string myName)
{
    co_await setupSharedVaultWithUniqueElement(EventKind::moveSecureCode, std::move(id), std::move(parentID),
                                               std::move(myName));
}

QCoro::Task<> PersoVaultOrchestrator::setupSharedVaultWithUniqueConnectorAccount(std::string id, std::string parentID,
                                                                                 std::string myName)
{
    co_await setupSharedVaultWithUniqueElement(EventKind::moveConnectorAccount, std::move(id), std::move(parentID),
                                               std::move(myName));
}

// Answers false, without throwing, for a contact whose contactVaultId is not known yet, that is,
// before a confirmation event has filled it in. This is tested before the access level, so a
// reader naming such a contact gets false too, not the owner error.
QCoro::Task<bool> PersoVaultOrchestrator::inviteConfirmedTrustedContactToShareVault(std::string elementId,
                                                                                    std::string contactRelationshipID)
{
    const auto alive = keepAlive();
    const auto [key, sharedVault] = sharedVaultOf(elementId);
    // A copy of the cache entry, still valid if the contact list is rebuilt while the invitation
    // is under way.
    const TrustedContactCache contact = contactOf(contactRelationshipID);
    if (!contact.contactVaultId) co_return false;
    // A reader cannot let anybody in.
    if (sharedVault->myAccessLevel().kind() != AccessLevel::OwnerAccess) {
        throw std::runtime_error(std::string(kOwnerToAddRecipient));
    }
    co_await sharedVault->inviteTrustedContactToShareVaultWithSync(contact.contactRelationshipID, *contact.contactVaultId,
                                                                   contact.name, contact.secretKey);
    // This method queued nothing in the personal log, so the state is rebuilt without a device
    // synchronisation.
    _rebuildFullState();
    co_return true;
}

// Serves both an owner removing somebody and a recipient leaving. Only leaving touches the
// personal log, by a drop event.
QCoro::Task<> PersoVaultOrchestrator::removeRecipientFromSharedVault(std::string elementId,
                                                                     std::optional<std::int64_t> recipientIndex)
{
    const auto alive = keepAlive();
    const auto [key, sharedVault] = sharedVaultOf(elementId);
    const std::optional<std::int64_t> mine = sharedVault->myRecipientIndex();
    // With the user at index 2, asking for 2 is leaving and needs no ownership, while asking for 3
    // needs it. Two absent indexes also compare equal: the shared vault is then dropped from the
    // user's log with no recipient removed.
    const bool leaving = recipientIndex == mine;
    if (!leaving && sharedVault->myAccessLevel().kind() != AccessLevel::OwnerAccess) {
        throw std::runtime_error(std::string(kOwnerToRemoveRecipient));
    }
    // Done before the drop is queued: if the removal throws, the shared vault stays registered in
    // the user's log.
    if (recipientIndex) co_await sharedVault->removeRecipientWithSync(*recipientIndex);
    if (leaving) {
        // The orchestrator is not erased here. It leaves the session's map when
        // _refreshSharedVaultList replays this drop.
        addEvent(SharedVaultDropEvent(key));
        co_await rebuildAfter(launchDeviceSynchro());
    }
    _rebuildFullState();
}

// Common path of giving and withdrawing ownership. The change belongs to the shared vault's own
// log, so it is added and synchronised there first; the personal vault is then synchronised and
// its state rebuilt.
QCoro::Task<> PersoVaultOrchestrator::changeOwnership(std::string elementId, TessalyEvent change)
{
    const auto alive = keepAlive();
    const auto [key, sharedVault] = sharedVaultOf(elementId);
    if (sharedVault->myAccessLevel().kind() != AccessLevel::OwnerAccess) {
        throw std::runtime_error(std::string(kOwnerToChangeOwners));
    }
    sharedVault->addEvent(std::move(change));
    co_await sharedVault->synchronizeSharedVault(nullptr);
    co_await synchroniseThenRebuild();
}

QCoro::Task<> PersoVaultOrchestrator::addRecipientOwnershipOnSharedVault(std::string elementId,
                                                                         std::int64_t recipientIndex)
{
    co_await changeOwnership(std::move(elementId), GiveSharedVaultOwnershipEvent(recipientIndex));
}

QCoro::Task<> PersoVaultOrchestrator::removeRecipientOwnershipOnSharedVault(std::string elementId,
                                                                            std::int64_t recipientIndex)
{
    co_await changeOwnership(std::move(elementId), RemoveSharedVaultOwnershipEvent(recipientIndex));
}

// Trashes the whole shared vault that holds elementId, whichever of its elements is named. The
// event goes to the personal log and no access level is asked for: the recipients and the
// registration are left alone.
QCoro::Task<> PersoVaultOrchestrator::putSharedVaultInTrash(std::string elementId)
{
    const auto alive = keepAlive();
    addEvent(SharedVaultTrashEvent(ElementIDX::parentSharedVaultID(elementId), DateTime::now()));
    co_await synchroniseThenRebuild();
}

// The counterpart of putSharedVaultInTrash, also by the personal log alone: the shared vault comes
// back as a whole, under newParentID.
QCoro::Task<> PersoVaultOrchestrator::restoreSharedVaultFromTrash(std::string elementId, std::string newParentID)
{
    const auto alive = keepAlive();
    addEvent(SharedVaultRestoreFromTrashEvent(ElementIDX::parentSharedVaultID(elementId), std::move(newParentID)));
    co_await synchroniseThenRebuild();
}

// Makes a new folder with the same name, copies the children into it, synchronises, and deletes
// the shared vault last, so a throw on the way leaves the original in place. rootFolderId must
// belong to a registered shared vault of which the user is owner; the deletion checks this, after
// the copies are made.
QCoro::Task<> PersoVaultOrchestrator::unshareFolder(std::string rootFolderId, std::string targetParentId)
{
    const auto alive = keepAlive();
    const auto state = requireUnlockedState();
    const auto& folders = state->folders();
    const auto folder = std::find_if(folders.begin(), folders.end(),
                                     [&rootFolderId](const auto& candidate) { return candidate->id() == rootFolderId; });
    // Refused before anything is created.
    if (folder == folders.end()) throw StateError("No folder " + rootFolderId);
    const std::string created = co_await createFolder((*folder)->name(), targetParentId);
    // createFolder's answer carries no shared vault key, so one is put in front when the target is
    // shared. If it answers "12" under a parent in the shared vault "k", the target is "k/12";
    // under a personal parent it stays "12".
    const std::string target =
        ElementIDX::isShared(targetParentId) ? ElementIDX::parentSharedVaultID(targetParentId) + "/" + created : created;
    // The state is asked for again, since creating the folder suspended after the first one was
    // taken.
    co_await copyChildrenInto(requireUnlockedState(), rootFolderId, target);
    // Full, not only the device's: the copies may lie in the personal log or in another shared
    // vault. They must be out before the deletion that follows.
    co_await launchFullSynchro();
    co_await deleteSharedVaultForAllRecipients(rootFolderId);
}

// Takes one element out of sharing, then ends the whole shared vault that held it, not just that
// element's place in it. Ownership is checked only by the deletion, once the move and the
// synchronisation are done. The three methods below supply the event kind.
QCoro::Task<> PersoVaultOrchestrator::unshareSharedElement(EventKind moveKind, std::string id,
                                                           std::string targetFolderId)
{
    const auto alive = keepAlive();
    // id is passed as a copy, not moved: the deletion still needs it to find the shared vault.
    co_await moveElement(moveKind, id, std::move(targetFolderId), false, false);
    // The copy reaches the server before the shared vault, and the original with it, goes.
    co_await launchDeviceSynchro();
    co_await deleteSharedVaultForAllRecipients(std::move(id));
}

QCoro::Task<> PersoVaultOrchestrator::unshareSharedInternetAccount(std::string id, std::string targetFolderId)
{
    co_await unshareSharedElement(EventKind::moveInternetAccount, std::move(id), std::move(targetFolderId));
}

QCoro::Task<> PersoVaultOrchestrator::unshareSharedSecureCode(std::string id, std::string targetFolderId)
{
    co_await unshareSharedElement(EventKind::moveSecureCode, std::move(id), std::move(targetFolderId));
}

QCoro::Task<> PersoVaultOrchestrator::unshareSharedConnectorAccount(std::string id, std::string targetFolderId)
{
    co_await unshareSharedElement(EventKind::moveConnectorAccount, std::move(id), std::move(targetFolderId));
}

// Ends a shared vault for everybody; owners only. The recipients go first, so if that throws, the
// user's log and the session still hold the shared vault and the call can be made again.
QCoro::Task<> PersoVaultOrchestrator::deleteSharedVaultForAllRecipients(std::string elementId)
{
    const auto alive = keepAlive();
    const auto [key, sharedVault] = sharedVaultOf(elementId);
    if (sharedVault->myAccessLevel().kind() != AccessLevel::OwnerAccess) {
        throw std::runtime_error(std::string(kOwnerToRevokeRecipients));
    }
    co_await sharedVault->removeAllRecipients();
    // Without this event the log's creation would still count as live, and _refreshSharedVaultList
    // would open the shared vault again after the erase below.
    addEvent(SharedVaultDropEvent(key));
    session().sharedVaults.erase(key);
    // The local pointer keeps the orchestrator alive here, although the map no longer holds it.
    co_await sharedVault->cleanUpForRemoval();
    co_await synchroniseThenRebuild();
}

// Answers instead of throwing: owner for a personal element, and reader, the lesser right, when
// there is no session or the shared vault is not registered.
AccessLevel PersoVaultOrchestrator::accessLevel(const std::string& elementId) const
{
    if (!ElementIDX::isShared(elementId)) return AccessLevel::OwnerAccess;
    const auto sharedVault =
        m_session ? m_session->sharedVaults.find(ElementIDX::parentSharedVaultID(elementId)) : nullptr;
    return sharedVault ? sharedVault->myAccessLevel() : AccessLevel(AccessLevel::ReaderAccess);
}

// Unlike accessLevel, this method and the next raise StateError for a shared vault that is not
// registered.
std::optional<std::int64_t> PersoVaultOrchestrator::sharedVaultMyRecipientIndex(const std::string& elementId) const
{
    return sharedVaultOf(elementId).second->myRecipientIndex();
}

AccessLevel PersoVaultOrchestrator::getRecipientAccessLevel(const std::string& elementId,
                                                            std::int64_t recipientIndex) const
{
    return sharedVaultOf(elementId).second->recipientAccessLevel(recipientIndex);
}

// Takes the shared vault's key, not the identifier of an element in it. With synchronize false the
// event only waits in that vault's log for a later exchange.
QCoro::Task<> PersoVaultOrchestrator::_applySharedEvent(std::string sharedVaultKey, TessalyEvent event, bool synchronize)
{
    const auto alive = keepAlive();
    const auto sharedVault = session().sharedVaults.find(sharedVaultKey);
    if (!sharedVault) throw StateError("Unknown shared vault " + sharedVaultKey);
    sharedVault->addEvent(std::move(event));
    if (synchronize) co_await sharedVault->synchronizeSharedVault(nullptr);
}

// Brings the session's shared vaults into line with the log: replays creations and drops, removes
// what was dropped, opens what is newly live, then reads the files not read yet.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> PersoVaultOrchestrator::_refreshSharedVaultList()
{
    const auto alive = keepAlive();
    const auto factory = persoSharedVaultFactory();
    // Without the shared vault orchestration no shared vault is loaded; their files stay.
    if (!factory) co_return;
    // What the log leaves registered: each key's last creation, unless a later drop cancelled it.
    // A shared vault already registered keeps its orchestrator, with what it holds in memory.
    std::vector<std::pair<std::string, PersoSharedVaultRegistration>> live;
    // Kept apart from live because absence is not enough to remove a shared vault: one registered
    // without any creation or drop in the log must stay.
    std::vector<std::string> droppedInLog;
    // Read in place: the log is not copied at each synchronisation.
    const RawPersoVaultContent& vault = content();
    // The old entry is erased before the new one is added, which keeps one entry for each key.
    // After create "k", drop "k", create "k", live holds the last registration, while droppedInLog
    // still names "k".
    auto replay = [&](const TessalyEvent& event) {
        if (const auto* creation = event.getIf<SharedVaultCreationEvent>()) {
            std::erase_if(live, [creation](const auto& entry) { return entry.first == creation->elId(); });
            live.emplace_back(creation->elId(),
                              sharedVaultRegistration(creation->elId(), creation->serverId(), creation->secretKey()));
        } else if (const auto* drop = event.getIf<SharedVaultDropEvent>()) {
            std::erase_if(live, [drop](const auto& entry) { return entry.first == drop->elId(); });
            droppedInLog.push_back(drop->elId());
        }
    };
    // The stored events come before the queued ones, so a drop or a creation made on this device
    // and not yet sent has the last word.
    for (const auto& [index, event] : vault.eventList) replay(event);
    for (const TessalyEvent& event : vault.eventQueue) replay(event);
    PersoSharedVaultMap& sharedVaults = session().sharedVaults;
    // Keys are gathered first, as erasing from the map inside the loop over it could invalidate
    // the iteration.
    std::vector<std::string> dropped;
    for (const auto& entry : sharedVaults) {
        const std::string& key = entry.first;
        const bool created = std::any_of(live.begin(), live.end(), [&key](const auto& liveEntry) { return liveEntry.first == key; });
        const bool droppedThere = std::find(droppedInLog.begin(), droppedInLog.end(), key) != droppedInLog.end();
        // Both conditions count: a key dropped and then created again is live and keeps its
        // orchestrator.
        if (!created && droppedThere) dropped.push_back(key);
    }
    for (const std::string& key : dropped) {
        // Dropped on another device of the user's: what this one still held goes with it.
        if (const auto sharedVault = sharedVaults.find(key)) tellSharedChangesDropped(sharedVault->unsentChanges());
        sharedVaults.erase(key);
    }
    for (auto& [key, registration] : live) {
        if (!sharedVaults.contains(key)) sharedVaults.insert(key, factory->open(std::move(registration)));
    }
    // A copy: the map may change while a file is read.
    std::vector<std::shared_ptr<PersoSharedVaultOrchestratorInterface>> toRead;
    // Goes over the whole map, not just those opened above: one whose file was not read by an
    // earlier call is tried again.
    for (const auto& [key, sharedVault] : session().sharedVaults) {
        if (!sharedVault->isInitialized()) toRead.push_back(sharedVault);
    }
    // Read one after the other; a throw leaves the rest uninitialised, to be picked up by a later
    // call.
    for (const auto& sharedVault : toRead) co_await sharedVault->initFromFile();
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> PersoVaultOrchestrator::cleanUpRemovedSharedVaults()
{
    const auto alive = keepAlive();
    const auto factory = persoSharedVaultFactory();
    if (factory) {
        // All registrations are built before the first suspension, since the references into the
        // log must not be relied on while the clean-up calls run.
        std::vector<PersoSharedVaultRegistration> removed;
        // Only the stored events are read: a drop still waiting in the queue is not acted on yet.
        const EventList& stored = content().eventList;
        for (const auto& [index, event] : stored) {
            const auto* drop = event.getIf<SharedVaultDropEvent>();
            if (!drop) continue;
            // Searches the whole list for the creation of the same key, because the drop carries
            // neither the server identifier nor the secret that the clean-up needs.
            for (const auto& [creationIndex, candidate] : stored) {
                const auto* creation = candidate.getIf<SharedVaultCreationEvent>();
                if (creation && creation->elId() == drop->elId()) {
                    removed.push_back(sharedVaultRegistration(creation->elId(), creation->serverId(), creation->secretKey()));
                    break;
                }
            }
            // A drop without its creation names no server shared vault: there is nothing to clean.
        }
        for (PersoSharedVaultRegistration& registration : removed) {
            co_await factory->cleanUpRemovedSharedVault(std::move(registration));
        }
    }
    // Runs with or without a factory.
    _rebuildFullState();
}

}  // namespace tessaly

/*
 * Turns moves, copies, restores and purges of vault elements into the events that record them,
 * each worded for the log that will hold it. An element's full identifier says which log it lives
 * in, the personal one or a shared vault's, while the event carries the shorter form that idInLog
 * leaves. The batch functions therefore pair each event with the full identifier in a RoutedEvent,
 * because the event alone no longer tells where it goes. Nothing here keeps state or sends
 * anything: the functions build values and return them.
 */
#include "vaults/perso/element_routing.h"

#include "model/events/connector_account_events.h"
#include "model/events/folder_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/secure_code_events.h"
#include "model/events/trash_events.h"
#include "model/views/connector_account_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"

namespace tessaly {

bool sameLog(std::string_view a, std::string_view b)
{
    if (ElementIDX::isShared(a) != ElementIDX::isShared(b)) return false;
    // Both identifiers are of the same sort by now, so testing one is enough. Two personal
    // identifiers match at once, and parentSharedVaultID is asked only about shared ones.
    return !ElementIDX::isShared(a) || ElementIDX::parentSharedVaultID(a) == ElementIDX::parentSharedVaultID(b);
}

// Both identifiers lose their vault here, so the event cannot show a move across two logs: sameLog
// has to hold for the pair beforehand.
TessalyEvent moveEvent(EventKind kind, const std::string& id, const std::string& targetFolderId)
{
    std::string elId = idInLog(id);
    std::string parentID = idInLog(targetFolderId);
    switch (kind) {
    case EventKind::moveInternetAccount: return InternetAccountMoveEvent(elId, parentID, DateTime::now());
    case EventKind::moveSecureCode: return SecureCodeMoveEvent(elId, parentID, DateTime::now());
    case EventKind::moveConnectorAccount: return ConnectorAccountMoveEvent(elId, parentID, DateTime::now());
    // Every kind not named above, not just a folder's, becomes a folder move, so a new movable
    // kind needs its own case.
    default: return FolderMoveEvent(elId, parentID, DateTime::now());
    }
}

// Finds the element's kind by trying each view type in turn. elId and parentID go into the event
// as given, without idInLog, so they must already be in the target log's form.
TessalyEvent copyCreation(const CredentialElementState& element, const std::string& elId, const std::string& parentID)
{
    if (const auto* account = dynamic_cast<const InternetAccountState*>(&element)) {
        return InternetAccountCreationEvent(elId, account->name(), account->urls(), account->login(),
                                            account->password(), account->note(), account->totp(), parentID,
                                            DateTime::now());
    }
    if (const auto* code = dynamic_cast<const SecureCodeState*>(&element)) {
        return SecureCodeCreationEvent(elId, code->name(), code->code(), parentID, code->note());
    }
    if (const auto* connector = dynamic_cast<const ConnectorAccountState*>(&element)) {
        return ConnectorAccountCreationEvent(elId, connector->name(), connector->url(), connector->login(),
                                             connector->password(), connector->note(), parentID, DateTime::now(),
                                             connector->accountData());
    }
    // Whatever matches no view above is copied as a folder, by name alone; its contents need
    // creation events of their own.
    return FolderCreationEvent(elId, element.name(), parentID);
}

std::string restoredParentOf(const std::string& id, const std::string& newParentID)
{
    // The restored item decides, not the new parent, because the event goes to the item's log.
    return ElementIDX::isShared(id) ? idInLog(newParentID) : newParentID;
}

std::vector<RoutedEvent> folderRestoreEvents(const std::string& folderId, const std::string& newParentID,
                                             const TrashedFolderDescendants& descendants)
{
    std::vector<RoutedEvent> events{
        {folderId, FolderRestoreFromTrashEvent(idInLog(folderId), restoredParentOf(folderId, newParentID))}};
    for (const auto& folder : descendants.folders) {
        events.push_back({folder.id, FolderRestoreFromTrashEvent(idInLog(folder.id), idInLog(folder.parentID))});
    }
    for (const auto& account : descendants.internetAccounts) {
        events.push_back(
            {account.id, InternetAccountRestoreFromTrashEvent(idInLog(account.id), idInLog(account.parentID))});
    }
    for (const auto& code : descendants.secureCodes) {
        events.push_back({code.id, SecureCodeRestoreFromTrashEvent(idInLog(code.id), idInLog(code.parentID))});
    }
    return events;
}

std::vector<RoutedEvent> folderPurgeEvents(const std::string& folderId, const TrashedFolderDescendants& descendants)
{
    std::vector<RoutedEvent> events{{folderId, FolderPermanentDeletionFromTrashEvent(idInLog(folderId))}};
    for (const auto& folder : descendants.folders) {
        events.push_back({folder.id, FolderPermanentDeletionFromTrashEvent(idInLog(folder.id))});
    }
    for (const auto& account : descendants.internetAccounts) {
        events.push_back({account.id, InternetAccountPermanentDeletionFromTrashEvent(idInLog(account.id))});
    }
    for (const auto& code : descendants.secureCodes) {
        events.push_back({code.id, SecureCodePermanentDeletionFromTrashEvent(idInLog(code.id))});
    }
    return events;
}

std::vector<std::string> sharedVaultsTrashedWhole(const std::vector<TrashedFolderDTO>& trashedFolders)
{
    std::vector<std::string> roots;
    for (const auto& folder : trashedFolders) {
        if (folder.isSharedVault) roots.push_back(folder.id);
    }
    return roots;
}

std::vector<RoutedEvent> trashPurgeEvents(const std::vector<TrashedFolderDTO>& trashedFolders,
                                          const std::vector<TrashedInternetAccountDTO>& trashedInternetAccounts,
                                          const std::vector<TrashedSecureCodeDTO>& trashedSecureCodes)
{
    std::vector<std::string> wholeKeys;
    // Each root is reduced to its vault, the part its items have in common, so one comparison
    // covers the root and its contents alike.
    for (const std::string& root : sharedVaultsTrashedWhole(trashedFolders)) {
        wholeKeys.push_back(ElementIDX::parentSharedVaultID(root));
    }
    const auto goesWhole = [&wholeKeys](const std::string& id) {
        // With a root s1/r flagged as a whole vault, s1/r and an account s1/a are both left out,
        // while a personal code c9 and an item s2/b of a vault not trashed whole keep their
        // events. The roots themselves are reported by sharedVaultsTrashedWhole.
        return ElementIDX::isShared(id) &&
               std::find(wholeKeys.begin(), wholeKeys.end(), ElementIDX::parentSharedVaultID(id)) != wholeKeys.end();
    };
    std::vector<RoutedEvent> events;
    for (const auto& folder : trashedFolders) {
        if (!goesWhole(folder.id)) events.push_back({folder.id, FolderPermanentDeletionFromTrashEvent(idInLog(folder.id))});
    }
    for (const auto& account : trashedInternetAccounts) {
        if (!goesWhole(account.id)) {
            events.push_back({account.id, InternetAccountPermanentDeletionFromTrashEvent(idInLog(account.id))});
        }
    }
    for (const auto& code : trashedSecureCodes) {
        if (!goesWhole(code.id)) events.push_back({code.id, SecureCodePermanentDeletionFromTrashEvent(idInLog(code.id))});
    }
    return events;
}

}  // namespace tessaly

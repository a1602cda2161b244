#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "model/events/tessaly_event.h"
#include "model/trash/trashed_folder_descendants.h"
#include "model/views/credential_element_state.h"

namespace tessaly {

// The identifier an event carries in the log that `id` names: the part after "/" for an element
// of a shared vault, the identifier itself in the personal log.
inline std::string idInLog(std::string_view id)
{
    return ElementIDX::isShared(id) ? ElementIDX::elementIDInSharedVault(id) : std::string(id);
}

// Whether two identifiers lie in the same log: both in the vault's own, or both in one shared
// vault.
bool sameLog(std::string_view a, std::string_view b);

// The move event of that kind for `id` into `targetFolderId`, both inside their log.
TessalyEvent moveEvent(EventKind kind, const std::string& id, const std::string& targetFolderId);

// The creation event of the copy of `element` under `parentID` (inside the target log).
TessalyEvent copyCreation(const CredentialElementState& element, const std::string& elId, const std::string& parentID);

template <class View>
std::shared_ptr<const View> findView(const std::vector<std::shared_ptr<const View>>& views, const std::string& id)
{
    const auto found = std::find_if(views.begin(), views.end(), [&id](const auto& view) { return view->id() == id; });
    if (found == views.end()) throw StateError("No element " + id + " to move");
    return *found;
}

// The new parent as the restore event of `id` carries it: inside the shared vault for an item of
// a shared vault, unchanged otherwise.
std::string restoredParentOf(const std::string& id, const std::string& newParentID);

// One event and the identifier that routes it to its log.
struct RoutedEvent {
    std::string id;
    TessalyEvent event;
};

// The events that bring a trashed folder back under `newParentID` with what was trashed with it,
// the folder's first: only the folder takes the new parent, the rest its own former one.
std::vector<RoutedEvent> folderRestoreEvents(const std::string& folderId, const std::string& newParentID,
                                             const TrashedFolderDescendants& descendants);
// The events that purge a trashed folder and what was trashed with it, the folder's first.
std::vector<RoutedEvent> folderPurgeEvents(const std::string& folderId, const TrashedFolderDescendants& descendants);

// The roots of the shared vaults put in the trash whole, in list order.
std::vector<std::string> sharedVaultsTrashedWhole(const std::vector<TrashedFolderDTO>& trashedFolders);

// The purge events of every item of the trash lists, in list order (folders, accounts, codes).
// A shared vault trashed whole goes with all it holds: its entries are left out.
std::vector<RoutedEvent> trashPurgeEvents(const std::vector<TrashedFolderDTO>& trashedFolders,
                                          const std::vector<TrashedInternetAccountDTO>& trashedInternetAccounts,
                                          const std::vector<TrashedSecureCodeDTO>& trashedSecureCodes);

}  // namespace tessaly

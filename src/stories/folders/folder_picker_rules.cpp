/*
 * Works out which folders a picker must refuse when items are moved or restored from the trash.
 * useUnusableFoldersForPicker fills a PickerContext from the current vault, its folder list and
 * its tree, and unusableFoldersForPicker applies the rules to each item and unites the results.
 * The rules read the vault through that context alone, so they can run on any folder list and
 * rights.
 */
#include "stories/folders/folder_picker_rules.h"

#include "model/elements/element_id.h"
#include "model/views/credential_element_with_depth_and_fold_state.h"
#include "model/views/folder_for_display.h"
#include "state/engine/subscriber.h"
#include "state/folder_tree/folder_tree.h"
#include "state/folder_tree/folder_trees.h"
#include "stories/credentials/credential_vault.h"

namespace tessaly {

namespace {

bool writable(AccessLevel level)
{
    return level == AccessLevel::OwnerAccess || level == AccessLevel::EditorAccess;
}

// A shared vault comes in two forms: one that holds a single element, and a folder that is itself
// the vault.
bool isSharedVaultItself(const CredentialElementState& item)
{
    if (item.isOneElementSharedVault()) return true;
    const auto* folder = dynamic_cast<const FolderState*>(&item);
    return folder && folder->isSharedVault();
}

void addWhere(OrderedIdSet& set, const PickerContext& context, const std::function<bool(const std::string&)>& test)
{
    for (const auto& id : context.folderIds) {
        if (test(id)) set.insert(id);
    }
}

bool inSharedVault(const std::string& id)
{
    return ElementIDX::isShared(id);
}

void addSharedWithoutWriteAccess(OrderedIdSet& set, const PickerContext& context)
{
    addWhere(set, context,
             [&context](const std::string& id) { return inSharedVault(id) && !writable(context.accessLevel(id)); });
}

// Leaves just the folders of the item's own shared vault; those outside any shared vault are
// refused as well.
void addOutsideItsSharedVault(OrderedIdSet& set, const PickerContext& context, const std::string& itemId)
{
    const std::string own = ElementIDX::parentSharedVaultID(itemId);
    addWhere(set, context, [&own](const std::string& id) {
        return !inSharedVault(id) || ElementIDX::parentSharedVaultID(id) != own;
    });
}

// The item itself, its present parent and the child folders listed by a displayed folder are
// refused in every case. One branch then adds the sharing rules, and the shared vault test must
// come first because the later branches treat the item as a mere element.
OrderedIdSet restrictedForMove(const CredentialElementState& item, const PickerContext& context)
{
    OrderedIdSet set;
    set.insert(item.id());
    set.insert(item.parentID());
    const auto* row = dynamic_cast<const FolderForDisplay*>(&item);
    if (row) {
        for (const auto& child : row->childrenFolderIds()) set.insert(child);
    }
    if (isSharedVaultItself(item)) {
        addWhere(set, context, inSharedVault);
    } else if (item.isShared()) {
        const AccessLevel level = context.accessLevel(item.id());
        // An owner may take the element to any folder open to writing, an editor may move it
        // within its shared vault, and with any other level every folder is refused.
        if (level == AccessLevel::OwnerAccess) {
            addSharedWithoutWriteAccess(set, context);
        } else if (level == AccessLevel::EditorAccess) {
            addOutsideItsSharedVault(set, context, item.id());
        } else {
            addWhere(set, context, [](const std::string&) { return true; });
        }
    } else if (dynamic_cast<const FolderState*>(&item) && context.holdsSharedElement(item.id())) {
        // Putting this folder into a shared vault would nest shared content in it, so it is held
        // to the same limit as a shared vault.
        addWhere(set, context, inSharedVault);
    } else {
        addSharedWithoutWriteAccess(set, context);
    }
    return set;
}

// An element of a shared vault can return just to that vault, and anything else just to folders
// outside shared vaults. Unlike for a move, access levels are not consulted.
OrderedIdSet restrictedForRestore(const CredentialElementState& item, const PickerContext& context)
{
    OrderedIdSet set;
    if (!isSharedVaultItself(item) && item.isShared()) {
        addOutsideItsSharedVault(set, context, item.id());
    } else {
        addWhere(set, context, inSharedVault);
    }
    return set;
}

}  // namespace

OrderedIdSet unusableFoldersForPicker(bool isRestore,
                                      const std::vector<std::shared_ptr<const CredentialElementState>>& items,
                                      const PickerContext& context)
{
    OrderedIdSet unusable;
    for (const auto& item : items) {
        const OrderedIdSet restricted =
            isRestore ? restrictedForRestore(*item, context) : restrictedForMove(*item, context);
        // A folder refused for one item is refused for the whole selection; without items nothing
        // is refused.
        for (const auto& id : restricted) unusable.insert(id);
    }
    return unusable;
}

OrderedIdSet useUnusableFoldersForPicker(bool isRestore,
                                         const std::vector<std::shared_ptr<const CredentialElementState>>& items,
                                         Subscriber* subscriber)
{
    // The folder list is the one state subscribed to; the vault and the tree are read once, at the
    // time of the call.
    listenIf(subscriber, flatFolderListState());
    PickerContext context;
    if (const auto rows = flatFolderListState().value()) {
        for (const auto& row : *rows) context.folderIds.push_back(row.element().id());
    }
    const auto vault = credentialStoryHooks().currentVault();
    context.accessLevel = [vault](const std::string& id) {
        // Without a vault the user counts as owner, so no folder is refused for lack of write
        // access.
        return vault ? vault->accessLevel(id) : AccessLevel(AccessLevel::OwnerAccess);
    };
    const auto tree = filteredCredentials().value();
    context.holdsSharedElement = [tree](const std::string& folderId) {
        const FolderTree* node = tree ? tree->getFolder(folderId) : nullptr;
        return node && node->hasAtLeastOneSharedElement();
    };
    return unusableFoldersForPicker(isRestore, items, context);
}

}  // namespace tessaly

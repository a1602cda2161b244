/*
 * Decides which entries each item menu holds, which menu a row carries, and whether an element may
 * be selected or restored. The row functions pick the menu kind, and the entry functions then fill
 * that kind from the access level and the row's state. In the trash, all four entry functions
 * return the same two entries and ignore the rights passed in. Entries are appended in display
 * order, so moving a push moves the entry on screen.
 */
#include "app/pages/vault/credentials/credential_menus.h"

#include "model/elements/element_id.h"
#include "model/views/credential_element_state.h"
#include "model/views/folder_for_display.h"
#include "state/folder_tree/folder_trees.h"

namespace tessaly {
namespace {

template <class Action>
void addTrashEntries(std::vector<MenuEntry<Action>>& entries)
{
    // The braces fill MenuEntry in field order: action, divider before, destructive, enabled.
    // Reordering those fields would silently change the menus, as the last three are all bool.
    entries.push_back({Action::restore});
    entries.push_back({Action::deletePermanently, true, true});
}

// The first of a group gets the divider, whichever of the group is shown first.
template <class Action>
void addGrouped(std::vector<MenuEntry<Action>>& entries, bool& groupStarted, MenuEntry<Action> entry)
{
    // The flag belongs to the caller and starts false. Three calls in a row give dividers true,
    // false, false; if a condition drops the first entry, the second takes the divider.
    entry.dividerBefore = !groupStarted;
    groupStarted = true;
    entries.push_back(entry);
}

}  // namespace

std::vector<MenuEntry<CredentialAction>> credentialMenuEntries(bool isInTrash, AccessLevel level, bool isShared,
                                                               bool isSelected)
{
    std::vector<MenuEntry<CredentialAction>> entries;
    if (isInTrash) {
        addTrashEntries(entries);
        return entries;
    }
    entries.push_back({CredentialAction::edit});
    entries.push_back({CredentialAction::move});
    // Only one of the two entries appears, so the menu offers the change that is possible from the
    // present state.
    if (level.canUpdateSecrets())
        entries.push_back({isSelected ? CredentialAction::unselect : CredentialAction::select});
    if (!isShared) entries.push_back({CredentialAction::share});
    if (level.isOwner()) entries.push_back({CredentialAction::delete_, true, true});
    return entries;
}

std::vector<MenuEntry<SharedCredentialAction>> sharedCredentialMenuEntries(bool isInTrash, AccessLevel level,
                                                                           bool isSelected)
{
    using A = SharedCredentialAction;
    std::vector<MenuEntry<A>> entries;
    if (isInTrash) {
        addTrashEntries(entries);
        return entries;
    }
    if (level.canUpdateSecrets()) entries.push_back({A::edit});
    entries.push_back({A::move});
    entries.push_back({isSelected ? A::unselect : A::select});
    if (level.isOwner()) {
        entries.push_back({A::unshare});
        entries.push_back({A::manageAccesses});
    }
    // The last entry is there at every level, and ownership picks its action. An owner who can
    // write gets edit, move, select, unshare, manageAccesses, putToTrash; a member who cannot
    // write gets move, select, leave.
    entries.push_back({level.isOwner() ? A::putToTrash : A::leave, true, true});
    return entries;
}

std::vector<MenuEntry<FolderAction>> folderMenuEntries(bool isInTrash, AccessLevel level, bool inSharedVault,
                                                       bool canShare, bool isInCycle)
{
    using A = FolderAction;
    std::vector<MenuEntry<A>> entries;
    if (isInTrash) {
        addTrashEntries(entries);
        return entries;
    }
    const bool canWrite = level.canUpdateSecrets();
    entries.push_back({A::rename});
    if (canWrite) entries.push_back({A::move});
    if (canShare) entries.push_back({A::share});
    bool addGroup = false;
    // Without write access the whole group is absent and its divider with it, so no divider is
    // left without entries.
    if (canWrite) {
        addGrouped(entries, addGroup, {A::addInternetAccount});
        addGrouped(entries, addGroup, {A::addSecureCode});
        addGrouped(entries, addGroup, {A::addFolder});
        if (!inSharedVault) addGrouped(entries, addGroup, {A::addSharedFolder});
    }
    // A folder in a cycle keeps its delete entry, but disabled; the other conditions here remove
    // an entry instead.
    if (level.isOwner()) entries.push_back({A::delete_, true, true, !isInCycle});
    return entries;
}

std::vector<MenuEntry<SharedFolderAction>> sharedFolderMenuEntries(bool isInTrash, AccessLevel level)
{
    using A = SharedFolderAction;
    std::vector<MenuEntry<A>> entries;
    if (isInTrash) {
        addTrashEntries(entries);
        return entries;
    }
    entries.push_back({A::move});
    if (level.isOwner()) {
        entries.push_back({A::unshare});
        entries.push_back({A::rename});
        entries.push_back({A::manageAccesses});
    }
    // This group depends on write access and not on ownership, so a member who can write sees
    // move, the three additions and leave.
    if (level.canUpdateSecrets()) {
        bool addGroup = false;
        addGrouped(entries, addGroup, {A::addInternetAccount});
        addGrouped(entries, addGroup, {A::addSecureCode});
        addGrouped(entries, addGroup, {A::addFolder});
    }
    entries.push_back({level.isOwner() ? A::putToTrash : A::leave, true, true});
    return entries;
}

CredentialRowMenu credentialRowMenu(const CredentialElementState& element, AccessLevel level)
{
    // This test comes before the one on sharing, so an element alone in its shared vault gets the
    // shared menu even when the level gives no write access.
    if (element.isOneElementSharedVault()) return CredentialRowMenu::sharedCredential;
    if (!element.isShared() || level.canUpdateSecrets()) return CredentialRowMenu::credential;
    return CredentialRowMenu::none;
}

FolderRowMenu folderRowMenu(const FolderForDisplay& folder, AccessLevel level)
{
    // The root of a shared vault keeps its menu at every level, since leaving must stay possible;
    // folders inside it need write access.
    if (folder.isSharedVault()) return FolderRowMenu::sharedFolder;
    if (!folder.isShared() || level.canUpdateSecrets()) return FolderRowMenu::folder;
    return FolderRowMenu::none;
}

bool canSelectCredential(const CredentialElementState& element, AccessLevel level)
{
    // True in exactly the cases where credentialRowMenu gives a menu other than none. Keep the two
    // conditions in step, or a row could offer a check box without a menu.
    return !element.isShared() || element.isOneElementSharedVault() || level.canUpdateSecrets();
}

std::string vaultRootOf(const std::string& parentId)
{
    return ElementIDX::vaultRoot(parentId);
}

bool canRestoreElement(const CredentialElementState& element)
{
    // Outside shared vaults the answer needs no lookup of the root folder.
    if (!element.isShared()) return true;
    return !isFolderInTrash(vaultRootOf(element.parentID()));
}

}  // namespace tessaly

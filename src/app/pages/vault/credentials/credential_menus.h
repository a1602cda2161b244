#pragma once

#include <string>
#include <vector>

#include "model/pro/access_level.h"

namespace tessaly {

class CredentialElementState;
class FolderForDisplay;

// The entries of the four item menus of the credential list, in display order. Each is decided
// only from what the row knows (access level, trash, selection), so the menus can be checked
// without a window; the stories check the same rights again.

enum class CredentialAction { edit, move, select, unselect, share, delete_, restore, deletePermanently };
enum class SharedCredentialAction {
    edit,
    move,
    select,
    unselect,
    unshare,
    leave,
    manageAccesses,
    putToTrash,
    restore,
    deletePermanently
};
enum class FolderAction {
    rename,
    move,
    share,
    delete_,
    addInternetAccount,
    addSecureCode,
    addFolder,
    addSharedFolder,
    restore,
    deletePermanently
};
enum class SharedFolderAction {
    rename,
    move,
    leave,
    manageAccesses,
    unshare,
    addInternetAccount,
    addSecureCode,
    addFolder,
    putToTrash,
    restore,
    deletePermanently
};

template <class Action>
struct MenuEntry {
    Action action;
    // A divider separates it from the entry above.
    bool dividerBefore = false;
    // Drawn in the error red.
    bool destructive = false;
    bool enabled = true;

    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

std::vector<MenuEntry<CredentialAction>> credentialMenuEntries(bool isInTrash, AccessLevel level, bool isShared,
                                                               bool isSelected);
std::vector<MenuEntry<SharedCredentialAction>> sharedCredentialMenuEntries(bool isInTrash, AccessLevel level,
                                                                           bool isSelected);
// `canShare`: the folder is outside shared vaults and holds no shared element.
std::vector<MenuEntry<FolderAction>> folderMenuEntries(bool isInTrash, AccessLevel level, bool inSharedVault,
                                                       bool canShare, bool isInCycle);
std::vector<MenuEntry<SharedFolderAction>> sharedFolderMenuEntries(bool isInTrash, AccessLevel level);

// Which menu a credential row's header carries outside selection mode.
enum class CredentialRowMenu { none, credential, sharedCredential };
CredentialRowMenu credentialRowMenu(const CredentialElementState& element, AccessLevel level);
// Which menu a folder row carries.
enum class FolderRowMenu { none, folder, sharedFolder };
FolderRowMenu folderRowMenu(const FolderForDisplay& folder, AccessLevel level);

// Whether the element may join a selection: outside shared vaults, alone in its own shared vault,
// or with write access.
bool canSelectCredential(const CredentialElementState& element, AccessLevel level);

// "Restore" can go on for an element outside shared vaults, or while the root folder of its
// shared vault is not itself in the trash.
bool canRestoreElement(const CredentialElementState& element);

// The root folder of the vault or shared vault that holds an element of that parent.
std::string vaultRootOf(const std::string& parentId);

}  // namespace tessaly

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/elements/trashed_folder_dto.h"
#include "model/elements/trashed_internet_account_dto.h"
#include "model/elements/trashed_secure_code_dto.h"
#include "model/views/credential_element_with_depth_and_fold_state.h"
#include "model/views/folder_for_display.h"
#include "state/credentials/view_list.h"
#include "state/engine/cascade_value_notifier.h"
#include "state/folder_tree/folder_tree.h"

namespace tessaly {

using SharedFolderTree = std::shared_ptr<const FolderTree>;
using FlatRows = std::shared_ptr<const std::vector<CredentialElementWithDepthAndFoldState>>;

// The trees and folder lists of the current vault, derived values. Trees and row lists are new
// objects at each recomputation; an empty root without current vault or while it is locked.
//
// The unlocked state's own folder list (the same pointer as long as the state is the same).
CascadeValueNotifier<SharedViewList<FolderState>>& folderListState();
// The credential tree under credentialFilterState, narrowed by searchState.
CascadeValueNotifier<SharedFolderTree>& filteredCredentials();
// The whole tree, without filter or search (recomputed when the filter changes all the same).
CascadeValueNotifier<SharedFolderTree>& rootFolderTreeState();
// The trashed folders and credentials narrowed by searchState: what was trashed with its
// folder stays in it, what was trashed on its own is shown at the top.
CascadeValueNotifier<SharedFolderTree>& filteredTrash();
// One open row per folder of rootFolderTreeState, the root first.
CascadeValueNotifier<FlatRows>& flatFolderListState();
// The folder rows whose names match folderSearchState (every folder for an empty search).
CascadeValueNotifier<FlatRows>& flatFilteredFolderListState();

// Folder questions, reading the current values without subscribing.
//
// "/" + the names of the folders from the root down to it, joined by "/"; rootFolderName() for
// the root, an unknown folder, no current vault or a locked one. Stops on looping parent links.
std::string folderPathString(std::string_view folderId);
// The row element of that folder in flatFolderListState, or null.
std::shared_ptr<const FolderForDisplay> findFolderForDisplay(std::string_view folderId);
// The unlocked current vault has a trashed folder with that identifier.
bool isFolderInTrash(std::string_view folderId);
// The path of the folder a trashed element came from, over the live and the trashed folders,
// always beginning with "/" ("/" for the root or a folder that is nowhere).
std::string trashedElementOriginalPathString(std::string_view parentId);

// The trash of one shared vault of the current vault.
struct TrashedSharedVaultContent {
    std::vector<TrashedFolderDTO> folders;
    std::vector<TrashedInternetAccountDTO> internetAccounts;
    std::vector<TrashedSecureCodeDTO> secureCodes;

    // One of the trashed internet accounts has a one-time-password secret.
    bool hasAtLeastOneTotp() const;
};

// The trashed items, in state order, of the shared vault that holds `elementId`; empty lists
// without current vault or while it is locked.
TrashedSharedVaultContent trashedContentOfSharedVault(std::string_view elementId);

}  // namespace tessaly

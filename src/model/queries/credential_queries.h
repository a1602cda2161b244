#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/views/folder_state.h"

// The read operations that the personal and the professional vault states both offer over their
// credential lists.
namespace tessaly {

// A new list of the views whose parent identifier is exactly `parentID`, in list order.
template <class View>
std::vector<std::shared_ptr<const View>> elementsWithParentID(
    const std::vector<std::shared_ptr<const View>>& views, std::string_view parentID)
{
    std::vector<std::shared_ptr<const View>> found;
    for (const auto& view : views) {
        if (view->parentID() == parentID) {
            found.push_back(view);
        }
    }
    return found;
}

// True when a shared vault's root folder (an identifier holding "/") lies somewhere below
// `folderID`, searching only through ordinary folders; `folderID` itself is not tested. Each
// folder is searched once and recorded in `alreadyCheckedFolders` (which may come pre-filled), so
// a cycle of parent identifiers ends the search. Time linear in the number of folders, whatever
// their depth.
bool hasSharedVaultBelow(const std::vector<std::shared_ptr<const FolderState>>& folders,
                         std::string_view folderID,
                         std::unordered_set<std::string>& alreadyCheckedFolders);

}  // namespace tessaly

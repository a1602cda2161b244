/*
 * Searches a flat folder list for a shared vault's root below a given folder. One pass groups the
 * folders by parent, then an explicit stack walks down from the start, so deep nesting does not
 * deepen the call stack.
 */
#include "model/queries/credential_queries.h"

#include <unordered_map>

namespace tessaly {

bool hasSharedVaultBelow(const std::vector<std::shared_ptr<const FolderState>>& folders,
                         std::string_view folderID,
                         std::unordered_set<std::string>& alreadyCheckedFolders)
{
    // The children of each folder, read once.
    std::unordered_map<std::string_view, std::vector<const FolderState*>> children;
    for (const auto& folder : folders) {
        children[folder->parentID()].push_back(folder.get());
    }
    alreadyCheckedFolders.emplace(folderID);
    std::vector<std::string_view> toSearch{folderID};
    while (!toSearch.empty()) {
        const std::string_view parent = toSearch.back();
        toSearch.pop_back();
        const auto found = children.find(parent);
        if (found == children.end()) {
            continue;
        }
        for (const FolderState* child : found->second) {
            // This comes before the shared test, so a folder in a pre-filled set is passed over
            // even when it is shared, and its children are not queued from here.
            if (alreadyCheckedFolders.contains(child->id())) {
                continue;
            }
            if (child->isShared()) {
                return true;
            }
            alreadyCheckedFolders.insert(child->id());
            toSearch.push_back(child->id());
        }
    }
    return false;
}

}  // namespace tessaly

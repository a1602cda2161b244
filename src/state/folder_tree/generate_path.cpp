/*
 * Builds a folder's path by climbing the parent links, collecting names from the folder upwards
 * and joining them in reverse. Each step looks its folder up by a linear search in which the first
 * match wins, and asks hasCycle whether the way up ever ends before following it.
 */
#include "state/folder_tree/generate_path.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "model/elements/element_id.h"

namespace tessaly {
namespace {

const FolderState* findFolder(std::string_view id, const ViewList<FolderState>& folders)
{
    const auto found = std::find_if(folders.begin(), folders.end(),
                                    [id](const auto& folder) { return folder->id() == id; });
    return found == folders.end() ? nullptr : found->get();
}

// Following the parent links from `id` comes back to a folder already passed.
bool hasCycle(std::string_view id, const ViewList<FolderState>& folders)
{
    std::unordered_set<std::string_view> visited;
    while (true) {
        if (id == ElementIDX::rootFolderID) return false;
        const FolderState* folder = findFolder(id, folders);
        // The root and an unknown parent both end the chain, so neither counts as a loop.
        if (!folder || folder->parentID() == ElementIDX::rootFolderID) return false;
        // The start need not be on the loop itself: for A in B, B in C and C in B, the answer for
        // A is true.
        if (!visited.insert(id).second) return true;
        id = folder->parentID();
    }
}

std::string segmentOf(const FolderState& folder)
{
    std::string segment = folder.name();
    std::replace(segment.begin(), segment.end(), '/', '\\');
    return segment;
}

std::string joinFromRoot(const std::vector<std::string>& segments, bool leadingSlash)
{
    std::string path;
    for (auto segment = segments.rbegin(); segment != segments.rend(); ++segment) {
        // "Bills" and "Home" give "Home/Bills", or "/Home/Bills" with leadingSlash.
        if (leadingSlash || segment != segments.rbegin()) path += '/';
        path += *segment;
    }
    return path;
}

}  // namespace

std::string generatePath(std::string_view parentId, const ViewList<FolderState>& folders)
{
    std::vector<std::string> segments;
    std::unordered_set<std::string> climbed;
    std::string current(parentId);
    while (true) {
        const FolderState* folder =
            current == ElementIDX::rootFolderID ? nullptr : findFolder(current, folders);
        // A chain that ends at an unknown parent starts with "/".
        if (!folder) return joinFromRoot(segments, !segments.empty());
        // A shared vault's root folder that loops falls back on itself: end there.
        if (!climbed.insert(current).second) return joinFromRoot(segments, false);
        segments.push_back(segmentOf(*folder));
        if (folder->parentID() == ElementIDX::rootFolderID) return joinFromRoot(segments, false);
        if (hasCycle(current, folders)) {
            // The folder's own name is already collected: with A in B and B in A, the path of A is
            // just "A".
            if (!ElementIDX::isShared(current)) return joinFromRoot(segments, false);
            current = ElementIDX::vaultRoot(current);
        } else {
            current = folder->parentID();
        }
    }
}

}  // namespace tessaly

/*
 * Collects what was deleted together with a folder by indexing the three trash lists by parent and
 * walking down from that folder. The indexes hold only records with the folder's deletion date, so
 * a subfolder with another date is never entered and nothing is reached through it. Records are
 * copied into the result.
 */
#include "model/trash/trashed_folder_descendants.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tessaly {
namespace {

// Positions of the records of one list that carry the reference date, by parent identifier, in
// list order. Each list is read once however deep the walk goes.
template <class Record>
std::unordered_map<std::string_view, std::vector<const Record*>> childrenByParent(
    const std::vector<Record>& records, const DateTime& date)
{
    // Keys and pointers refer into the caller's list, which must stay alive and unchanged while
    // the index is in use.
    std::unordered_map<std::string_view, std::vector<const Record*>> children;
    for (const Record& record : records) {
        if (record.deletedAt == date) {
            children[record.parentID].push_back(&record);
        }
    }
    return children;
}

template <class Record>
void appendChildren(const std::unordered_map<std::string_view, std::vector<const Record*>>& children,
                    std::string_view parent, std::vector<Record>& into)
{
    const auto found = children.find(parent);
    if (found == children.end()) {
        return;
    }
    for (const Record* record : found->second) {
        into.push_back(*record);
    }
}

}  // namespace

const TrashedFolderDescendants& TrashedFolderDescendants::empty()
{
    // One shared instance, built on first use, so the returned reference stays valid after the
    // call.
    static const TrashedFolderDescendants none;
    return none;
}

TrashedFolderDescendants trashedDescendantsDeletedWithFolder(
    std::string_view folderID, const std::vector<TrashedFolderDTO>& trashedFolders,
    const std::vector<TrashedInternetAccountDTO>& trashedInternetAccounts,
    const std::vector<TrashedSecureCodeDTO>& trashedSecureCodes)
{
    const TrashedFolderDTO* folder = nullptr;
    for (const TrashedFolderDTO& record : trashedFolders) {
        if (record.id == folderID) {
            folder = &record;
            break;
        }
    }
    if (folder == nullptr) {
        return TrashedFolderDescendants::empty();
    }
    const DateTime date = folder->deletedAt;
    const auto folders = childrenByParent(trashedFolders, date);
    const auto accounts = childrenByParent(trashedInternetAccounts, date);
    const auto codes = childrenByParent(trashedSecureCodes, date);

    TrashedFolderDescendants result;
    // Seeding the set with the starting folder keeps it out of the result when a cycle of parents
    // leads back to it.
    std::unordered_set<std::string_view> visited{folderID};
    std::vector<std::string_view> stack{folderID};
    // The stack is last in, first out: with children A and B, both are listed first, then B's
    // children, then A's.
    while (!stack.empty()) {
        const std::string_view parent = stack.back();
        stack.pop_back();
        if (const auto found = folders.find(parent); found != folders.end()) {
            for (const TrashedFolderDTO* child : found->second) {
                // The insertion fails for an identifier already met, which skips repeated records
                // and guarantees that the loop ends.
                if (visited.insert(child->id).second) {
                    result.folders.push_back(*child);
                    stack.push_back(child->id);
                }
            }
        }
        // Each parent is popped once, so no account or code record is added twice.
        appendChildren(accounts, parent, result.internetAccounts);
        appendChildren(codes, parent, result.secureCodes);
    }
    return result;
}

}  // namespace tessaly

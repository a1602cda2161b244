#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/range/adaptor/indirected.hpp>

#include "core/date_time.h"
#include "model/views/connector_account_state.h"
#include "model/views/credential_element_state.h"
#include "model/views/credential_element_with_depth_and_fold_state.h"
#include "model/views/folder_for_display.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "state/credentials/view_list.h"
#include "state/folder_tree/ordered_id_set.h"

namespace tessaly {

class CredentialFilter;
class CredentialNameOrder;

// The display name of every vault's root folder: "Root folder" until the app shell sets it
// ("Dossier racine" for a French interface).
const std::string& rootFolderName();
void setRootFolderName(std::string name);

// One folder of the tree in which the credential list, the trash and the folder pickers show a
// vault, with its credentials (internet accounts, secure codes, connector accounts) and its
// sub-folders. A tree owns its nodes; the credential views are shared with the lists they came
// from. Only the build and the search change a tree, before it is published: each node has
// exactly one parent, so no walk over a tree can loop.
class FolderTree {
public:
    using Credential = std::shared_ptr<const CredentialElementState>;

    // "0_0", named rootFolderName(), its own parent.
    static std::unique_ptr<FolderTree> initRoot();
    static std::unique_ptr<FolderTree> initFolder(const FolderState& folder);

    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    const std::string& id() const noexcept { return m_id; }
    const std::string& name() const noexcept { return m_name; }
    const std::string& parentId() const noexcept { return m_parentId; }
    // The identifier holds "/": the folder belongs to a shared vault.
    bool inSharedVault() const noexcept { return m_inSharedVault; }
    // The folder is a shared vault's root folder.
    bool isSharedVault() const noexcept { return m_isSharedVault; }
    const std::optional<DateTime>& deletedAt() const noexcept { return m_deletedAt; }
    // Its parent links loop, so the build did not attach it to its parent.
    bool inCycle() const noexcept { return m_inCycle; }
    // The credentials in order, as `const Credential&`.
    auto credentials() const { return boost::adaptors::indirect(m_credentials); }
    // The sub-folders in order, as `const FolderTree&`.
    // (Boost's adaptor: clang 14 cannot compile libstdc++ 12's views over this vector.)
    auto subfolders() const { return boost::adaptors::indirect(m_subfolders); }
    // The name normalised for search, computed once.
    const std::string& searchableName() const;

    // Narrows the tree in place to a search text (see the search grammar in the .cpp): "/"
    // separates the words of a folder path, a leading "/" anchors the search at this node.
    // A text without letters or digits changes nothing.
    void formatAndApplySearch(std::string_view search, const CredentialFilter& filter);
    // The same on a trash tree, whose items at the top were taken away from their folders: each
    // is searched as if it still stood where the trash says it came from, below the folders that
    // `formerPlace` names for its parent's identifier (root side first; none for the root).
    void formatAndApplySearchFromFormerPlaces(
        std::string_view search, const CredentialFilter& filter,
        const std::function<const std::vector<std::string>&(const std::string& parentId)>& formerPlace);

    // The rows of the credential list, on the root (which has no row of its own): folders in
    // `folded` are shown closed, except on the way to the only credential of a one-credential
    // tree, which is forced open.
    std::vector<CredentialElementWithDepthAndFoldState> getFlatListOfFoldersAndItems(
        const OrderedIdSet& folded) const;
    // Appends one open row per folder of the subtree, this node first, in pre-order.
    void reduceToFlatFoldersList(std::vector<CredentialElementWithDepthAndFoldState>& rows,
                                 std::int64_t depth) const;
    // This folder's row element, with its counts.
    std::shared_ptr<const FolderForDisplay> toFolderForDisplay() const;

    // Credentials in the subtree.
    std::int64_t elementCount() const;
    // Credentials and folders below this node.
    std::int64_t listItemCount() const;
    // Identifiers of every folder below this node, in pre-order.
    std::vector<std::string> allSubFolderIds() const;
    // The credentials of the subtree that pass `test`, this node's own first, in pre-order.
    std::vector<Credential> allElementsWhere(
        const std::function<bool(const CredentialElementState&)>& test) const;
    // The first node below this one (itself excluded), in pre-order, with that identifier.
    const FolderTree* getFolder(std::string_view id) const;
    bool hasAtLeastOnePassword() const;
    bool hasAtLeastOneTotp() const;
    bool hasAtLeastOneSharedElement() const;
    bool hasAtLeastOneNonSharedElement() const;

private:
    friend class FolderTreeBuilder;

    FolderTree(std::string id, std::string name, std::string parentId, bool isSharedVault,
               std::optional<DateTime> deletedAt);

    void applySearch(std::string_view term, const CredentialFilter& filter);
    void keepCredentialsMatching(std::string_view text, const CredentialFilter& filter);
    void keepSubfoldersNamed(std::string_view text);
    bool hasItems() const noexcept { return !m_credentials.empty() || !m_subfolders.empty(); }
    void sortSubfolders();
    void pruneEmptySubfolders();
    bool anyCredential(const std::function<bool(const CredentialElementState&)>& test) const;
    void appendSubFolderIds(std::vector<std::string>& ids) const;
    std::shared_ptr<const FolderForDisplay> makeDisplay(std::int64_t elementCount, std::int64_t listItemCount,
                                                        std::vector<std::string> subFolderIds) const;
    using Displays = std::unordered_map<const FolderTree*, std::shared_ptr<const FolderForDisplay>>;
    // The row elements of this node and of every folder below it, each made once from those of
    // its sub-folders rather than by walking its subtree again.
    const FolderForDisplay& collectDisplays(Displays& displays) const;
    void appendFlatRows(std::vector<CredentialElementWithDepthAndFoldState>& rows,
                        std::int64_t depth, const OrderedIdSet& folded,
                        const std::vector<std::string>& forcedPath, const Displays& displays) const;
    void appendFlatFolderRows(std::vector<CredentialElementWithDepthAndFoldState>& rows,
                              std::int64_t depth, const Displays& displays) const;
    void appendFirstElementPath(std::vector<std::string>& path) const;

    std::string m_id;
    std::string m_name;
    std::string m_parentId;
    bool m_inSharedVault;
    bool m_isSharedVault;
    std::optional<DateTime> m_deletedAt;
    bool m_inCycle = false;
    std::vector<std::unique_ptr<FolderTree>> m_subfolders;
    // Into the name order the tree was built from, which the root keeps: a tree neither counts
    // nor releases each credential, and at a hundred thousand credentials spread over the heap
    // those were a cache miss each.
    std::vector<const Credential*> m_credentials;
    std::shared_ptr<const CredentialNameOrder> m_credentialOwner;
    mutable std::optional<std::string> m_searchableName;
    // The node it was attached below while building; null for the root and unattached nodes.
    FolderTree* m_attachedTo = nullptr;
};

// The credentials of a vault in the order in which every folder of a tree lists them: natural
// name order, and for equal names connector accounts, then secure codes, then internet
// accounts, each in list order. Computed once for lists from which trees are built again and
// again (at each keystroke of a search).
class CredentialNameOrder {
public:
    CredentialNameOrder(const ViewList<ConnectorAccountState>& connectorAccounts,
                        const ViewList<SecureCodeState>& secureCodes,
                        const ViewList<InternetAccountState>& internetAccounts);

    // Connector accounts, then secure codes, then internet accounts, each in list order.
    const std::vector<FolderTree::Credential>& listed() const noexcept { return m_listed; }
    // The positions in listed() in name order.
    const std::vector<std::size_t>& order() const noexcept { return m_order; }

private:
    std::vector<FolderTree::Credential> m_listed;
    std::vector<std::size_t> m_order;
};

// A new tree of the folders and credentials under the filter: each credential in its folder,
// falling back to its shared vault's root folder and then to the root when its folder is
// missing; each folder below its parent with the same fallbacks, except a folder whose parent
// links loop (reported as a FolderCycleException, context "buildFilteredFolderTree") and a
// folder that would end up below itself, which go to the root. Items whose identifier is in
// `forceRootAttachmentIds` go to the root whatever their parent. Credentials and sub-folders
// are sorted in natural name order; with filters set, folders left empty are removed.
std::unique_ptr<FolderTree> buildFilteredFolderTree(
    const ViewList<ConnectorAccountState>& connectorAccounts, const CredentialFilter& filter,
    const ViewList<FolderState>& folders, const ViewList<InternetAccountState>& internetAccounts,
    const ViewList<SecureCodeState>& secureCodes,
    const std::unordered_set<std::string>& forceRootAttachmentIds = {});
// The same from credentials already in name order, which the tree keeps.
std::unique_ptr<FolderTree> buildFilteredFolderTree(
    std::shared_ptr<const CredentialNameOrder> credentials, const CredentialFilter& filter,
    const ViewList<FolderState>& folders,
    const std::unordered_set<std::string>& forceRootAttachmentIds = {});

}  // namespace tessaly

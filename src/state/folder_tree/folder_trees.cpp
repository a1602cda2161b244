/*
 * Derives the folder and credential trees of the current vault, and the flat folder rows, as
 * values recomputed when the values they depend on change. The folder list and the credential
 * lists in name order go into rootFolderTreeState; flatFolderListState flattens that tree, and
 * filteredCredentials reuses it or builds a narrowed one. The trash goes from the vault content
 * through memoised views to filteredTrash. The functions at the end read these values or the vault
 * content at call time. The static memos have no lock, so calls that reach them must not overlap.
 */
#include "state/folder_tree/folder_trees.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/elements/element_id.h"
#include "state/credentials/credential_filter.h"
#include "state/credentials/current_vault_content.h"
#include "state/credentials/element_lists.h"
#include "state/credentials/search_state.h"
#include "state/folder_tree/generate_path.h"
#include "state/vaults/current_vault.h"

namespace tessaly {
namespace {

SharedFolderTree emptyRoot()
{
    return FolderTree::initRoot();
}

// Without `withDate` the view has no deletedAt, so that a trashed folder can stand among live ones
// when a path is built.
FolderState trashedFolderView(const TrashedFolderDTO& folder, bool withDate)
{
    return FolderState({.id = folder.id,
                        .name = folder.name,
                        .parentID = folder.parentID,
                        .isSharedVault = folder.isSharedVault,
                        .deletedAt = withDate ? std::optional(folder.deletedAt) : std::nullopt});
}

// The live and the trashed folders, among which a trashed element's former place lies.
ViewList<FolderState> foldersOfFormerPlaces(const ViewList<FolderState>& live, const CurrentVaultContent& content)
{
    ViewList<FolderState> folders = live;
    for (const TrashedFolderDTO& folder : content.trashedFolders()) {
        // Trashed folders go after the live ones: generatePath takes the first folder with a
        // matching identifier, so a live folder wins over a trashed one with the same identifier.
        folders.push_back(std::make_shared<const FolderState>(trashedFolderView(folder, false)));
    }
    return folders;
}

// The trash of one state as views, and the items shown at the top of the trash.
struct TrashViews {
    ViewList<FolderState> folders;
    ViewList<InternetAccountState> internetAccounts;
    ViewList<SecureCodeState> secureCodes;
    // Folders, accounts and codes share this one set of identifiers.
    std::unordered_set<std::string> rootAttachmentIds;
    // Where the items at the top came from, as the trash shows it: the folder names from the
    // root down, per parent identifier; found when a search first asks.
    ViewList<FolderState> placeFolders;
    // Mutable because the views are handed out as const and still fill this cache. The map keeps
    // its elements in place when it grows, so references already returned stay valid.
    mutable std::unordered_map<std::string, std::vector<std::string>> formerPlaces;

    // Cuts the path from generatePath back into names and keeps the result, because each path
    // costs repeated scans of the folder list. The root or an unknown folder gives an empty list,
    // which is cached too.
    const std::vector<std::string>& formerPlaceOf(const std::string& parentId) const
    {
        auto found = formerPlaces.find(parentId);
        if (found != formerPlaces.end()) return found->second;
        std::vector<std::string> names;
        const std::string path = generatePath(parentId, placeFolders);
        // A name's own "/" is written "\" in a path: every "/" separates two names.
        std::size_t start = 0;
        while (start <= path.size()) {
            // The last name has no "/" after it; min turns npos into the path's length. "A/BC"
            // gives "A" with slash 1, then "BC" with slash 4, and start 5 ends the loop.
            const std::size_t slash = std::min(path.find('/', start), path.size());
            // Empty pieces are dropped, such as the one before the leading "/" of a chain that
            // ends at an unknown parent.
            if (slash > start) names.push_back(path.substr(start, slash - start));
            start = slash + 1;
        }
        return formerPlaces.emplace(parentId, std::move(names)).first->second;
    }
};

// The view's totp comes from totpV2, the field that hasAtLeastOneTotp also tests.
InternetAccountState trashedAccountView(const TrashedInternetAccountDTO& account)
{
    return InternetAccountState({.id = account.id,
                                 .name = account.name,
                                 .parentID = account.parentID,
                                 .urls = account.urls,
                                 .login = account.login,
                                 .password = account.password,
                                 .note = account.note,
                                 .totp = account.totpV2,
                                 .deletedAt = account.deletedAt,
                                 .isOneElementSharedVault = account.isOneElementSharedVault});
}

SecureCodeState trashedCodeView(const TrashedSecureCodeDTO& code)
{
    return SecureCodeState({.id = code.id,
                            .name = code.name,
                            .parentID = code.parentID,
                            .code = code.code,
                            .note = code.note,
                            .deletedAt = code.deletedAt,
                            .isOneElementSharedVault = code.isOneElementSharedVault});
}

// Indexes the trashed folders first, since whether a record belongs at the top depends on its
// parent's deletion time, and the parent may come later in the list.
TrashViews buildTrashViews(const CurrentVaultContent& content)
{
    TrashViews views;
    // The first trashed folder of each identifier.
    std::unordered_map<std::string, const TrashedFolderDTO*> trashedFolders;
    for (const TrashedFolderDTO& folder : content.trashedFolders()) {
        trashedFolders.try_emplace(folder.id, &folder);
    }
    // Each record as a view; at the top of the trash when it was trashed on its own, not at
    // the same moment as its trashed folder.
    const auto add = [&](const auto& records, auto& list, auto makeView) {
        for (const auto& record : records) {
            list.push_back(std::make_shared<const decltype(makeView(record))>(makeView(record)));
            const auto parent = trashedFolders.find(record.parentID);
            // With a folder trashed at time 10, an account in it also trashed at 10 stays inside,
            // while one trashed at 7 goes to the top. A record whose parent is not in the trash
            // goes to the top as well.
            if (parent == trashedFolders.end() || !(parent->second->deletedAt == record.deletedAt)) {
                views.rootAttachmentIds.insert(record.id);
            }
        }
    };
    add(content.trashedFolders(), views.folders,
        [](const TrashedFolderDTO& folder) { return trashedFolderView(folder, true); });
    add(content.trashedInternetAccounts(), views.internetAccounts, trashedAccountView);
    add(content.trashedSecureCodes(), views.secureCodes, trashedCodeView);
    // These views carry no date and include the live folders, because an item trashed on its own
    // may come from a folder that still exists.
    views.placeFolders = foldersOfFormerPlaces(content.folders(), content);
    return views;
}

// The trash views of the current state, built once per published state so that their search
// texts are normalised once; forgotten as soon as the state is gone (locked or replaced).
const TrashViews* trashViewsOf(const std::optional<CurrentVaultContent>& content)
{
    // A weak pointer, so that the memo does not keep the state itself alive.
    static std::weak_ptr<const void> memoState;
    static std::optional<TrashViews> memo;
    if (!content) {
        memoState.reset();
        memo.reset();
        return nullptr;
    }
    const std::weak_ptr<const void> state = content->weakState();
    // Neither pointer ordered before the other means that both share one owner. Two empty weak
    // pointers would pass that test too, which is why an expired one is refused.
    const bool same = !memoState.owner_before(state) && !state.owner_before(memoState) &&
                      !memoState.expired();
    if (!same || !memo) {
        // Frees the old views before the new ones are built, so that both are not held at once. If
        // building throws, the memo stays empty and the next call builds again.
        memo.reset();
        memo = buildTrashViews(*content);
        memoState = state;
    }
    // Owned by the memo: the pointer lasts only until a later call rebuilds or clears it.
    return &*memo;
}

// The current credential lists in name order, sorted again only when a list changes, not at
// each keystroke. Holds the lists until the next change of one of them.
std::shared_ptr<const CredentialNameOrder> currentNameOrder()
{
    static SharedViewList<ConnectorAccountState> connectors;
    static SharedViewList<SecureCodeState> codes;
    static SharedViewList<InternetAccountState> accounts;
    static std::shared_ptr<const CredentialNameOrder> order;
    const auto& currentConnectors = connectorAccountListState().value();
    const auto& currentCodes = secureCodeListState().value();
    const auto& currentAccounts = internetAccountListState().value();
    // Compares list pointers, not contents, so a changed list must arrive as a new object. Since
    // the old lists are held here, a new one cannot reuse their address and pass for unchanged.
    // Folders play no part in this order.
    if (!order || connectors != currentConnectors || codes != currentCodes ||
        accounts != currentAccounts) {
        connectors = currentConnectors;
        codes = currentCodes;
        accounts = currentAccounts;
        order = std::make_shared<const CredentialNameOrder>(*connectors, *codes, *accounts);
    }
    return order;
}

// Without `withSearch` the tree is left alone while the user types. Each accessor called here
// creates its notifier before the one being initialised, so the dependencies must not form a
// circle: entering the same static initialiser again is undefined behaviour.
std::vector<int> treeDependencies(bool withSearch)
{
    std::vector<int> dependencies = {
        currentVault().cascadeIdx(),           folderListState().cascadeIdx(),
        internetAccountListState().cascadeIdx(), secureCodeListState().cascadeIdx(),
        connectorAccountListState().cascadeIdx(), credentialFilterState().cascadeIdx()};
    if (withSearch) dependencies.push_back(searchState().cascadeIdx());
    return dependencies;
}

// The whole tree is computed before the trees that may be it.
std::vector<int> withWholeTree(std::vector<int> dependencies)
{
    dependencies.push_back(rootFolderTreeState().cascadeIdx());
    return dependencies;
}

const FolderForDisplay* folderOfRow(const CredentialElementWithDepthAndFoldState& row)
{
    return dynamic_cast<const FolderForDisplay*>(&row.element());
}

// Scans the rows one by one. The pointer is owned by the row list and must not be kept beyond its
// replacement; findFolderForDisplay gives an owning one.
const FolderForDisplay* findFolderRow(std::string_view folderId)
{
    for (const auto& row : *flatFolderListState().value()) {
        const FolderForDisplay* folder = folderOfRow(row);
        if (folder && folder->id() == folderId) return folder;
    }
    return nullptr;
}

}  // namespace

CascadeValueNotifier<SharedViewList<FolderState>>& folderListState()
{
    // Allocated with new and not deleted, as are the other notifiers here, so that the returned
    // reference stays valid even while other static objects are destroyed at exit.
    static auto* value = new CascadeValueNotifier<SharedViewList<FolderState>>(
        []() -> SharedViewList<FolderState> {
            const auto content = CurrentVaultContent::readForDerivedValue("folderListState");
            // An empty list rather than null, because the tree builders dereference this value
            // without a check.
            if (!content) return std::make_shared<const ViewList<FolderState>>();
            return content->share(content->folders());
        },
        {currentVault().cascadeIdx(), vaultStateUpdateCounter().cascadeIdx()},
        std::make_shared<const ViewList<FolderState>>());
    return *value;
}

CascadeValueNotifier<SharedFolderTree>& filteredCredentials()
{
    static auto* value = new CascadeValueNotifier<SharedFolderTree>(
        [] {
            const CredentialFilter& filter = credentialFilterState().value();
            const std::string& search = searchState().value();
            // Without a filter or a search the list is the whole tree: built once for both
            // (at a hundred thousand credentials a second build and its release cost as much
            // as the rest of the list).
            if (!filter.hasFilters() && search.empty()) return rootFolderTreeState().value();
            auto root =
                buildFilteredFolderTree(currentNameOrder(), filter, *folderListState().value());
            // Runs before the tree becomes shared and const. It also runs with an empty search
            // when only a filter is set.
            root->formatAndApplySearch(search, filter);
            return SharedFolderTree(std::move(root));
        },
        withWholeTree(treeDependencies(true)), emptyRoot());
    return *value;
}

CascadeValueNotifier<SharedFolderTree>& rootFolderTreeState()
{
    static auto* value = new CascadeValueNotifier<SharedFolderTree>(
        [] {
            return SharedFolderTree(buildFilteredFolderTree(
                currentNameOrder(), CredentialFilter::none(), *folderListState().value()));
        },
        treeDependencies(false), emptyRoot());
    return *value;
}

CascadeValueNotifier<SharedFolderTree>& filteredTrash()
{
    static auto* value = new CascadeValueNotifier<SharedFolderTree>(
        [] {
            const auto content = CurrentVaultContent::readForDerivedValue("filteredTrash");
            // Called even without content, because that call is what clears the memo.
            const TrashViews* views = trashViewsOf(content);
            if (!views) return emptyRoot();
            const CredentialFilter none = CredentialFilter::none();
            auto root = buildFilteredFolderTree({}, none, views->folders, views->internetAccounts,
                                                views->secureCodes, views->rootAttachmentIds);
            // The search gets each item's former place through this callback. Its explicit return
            // type makes it pass on a reference into the cache; a deduced one would copy the names
            // at each call.
            root->formatAndApplySearchFromFormerPlaces(
                searchState().value(), none,
                [views](const std::string& parentId) -> const std::vector<std::string>& {
                    return views->formerPlaceOf(parentId);
                });
            return SharedFolderTree(std::move(root));
        },
        {currentVault().cascadeIdx(), vaultStateUpdateCounter().cascadeIdx(),
         searchState().cascadeIdx()},
        emptyRoot());
    return *value;
}

CascadeValueNotifier<FlatRows>& flatFolderListState()
{
    static auto* value = new CascadeValueNotifier<FlatRows>(
        [] {
            // Filled as a fresh vector and published as const, so whoever still holds the previous
            // rows sees them unchanged.
            auto rows = std::make_shared<std::vector<CredentialElementWithDepthAndFoldState>>();
            rootFolderTreeState().value()->reduceToFlatFoldersList(*rows, 0);
            return FlatRows(std::move(rows));
        },
        {currentVault().cascadeIdx(), rootFolderTreeState().cascadeIdx()},
        std::make_shared<const std::vector<CredentialElementWithDepthAndFoldState>>());
    return *value;
}

CascadeValueNotifier<FlatRows>& flatFilteredFolderListState()
{
    static auto* value = new CascadeValueNotifier<FlatRows>(
        [] {
            // Builds a tree of folders alone instead of using the one in rootFolderTreeState,
            // because applying the search alters the tree and that one is shared. The folder list
            // read here is covered by the dependency on rootFolderTreeState, which itself depends
            // on it.
            auto root = buildFilteredFolderTree({}, CredentialFilter::none(),
                                                *folderListState().value(), {}, {});
            root->formatAndApplySearch(folderSearchState().value(),
                                       CredentialFilter::searchInAllFolders());
            auto rows = std::make_shared<std::vector<CredentialElementWithDepthAndFoldState>>();
            root->reduceToFlatFoldersList(*rows, 0);
            return FlatRows(std::move(rows));
        },
        {currentVault().cascadeIdx(), rootFolderTreeState().cascadeIdx(),
         folderSearchState().cascadeIdx()},
        std::make_shared<const std::vector<CredentialElementWithDepthAndFoldState>>());
    return *value;
}

// Climbs from the folder to the root, then joins the names in reverse. Unlike in generatePath, a
// "/" inside a name is left as it is.
std::string folderPathString(std::string_view folderId)
{
    std::vector<std::string> names;
    std::unordered_set<std::string> visited;
    std::string current(folderId);
    // An identifier met a second time ends the climb, which is what stops looping parent links.
    while (visited.insert(current).second) {
        const FolderForDisplay* folder = findFolderRow(current);
        if (!folder) break;
        // The root counts as an empty name, which yields the leading "/": "Bills" in "Home"
        // collects "Bills", "Home" and "", joined as "/Home/Bills".
        names.push_back(current == ElementIDX::rootFolderID ? std::string() : folder->name());
        if (folder->parentID() == current) break;
        current = folder->parentID();
    }
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (name != names.rbegin()) path += '/';
        path += *name;
    }
    // The root alone gives one empty name and an unknown folder gives none; both leave the path
    // empty.
    return path.empty() ? rootFolderName() : path;
}

std::shared_ptr<const FolderForDisplay> findFolderForDisplay(std::string_view folderId)
{
    for (const auto& row : *flatFolderListState().value()) {
        const FolderForDisplay* folder = folderOfRow(row);
        if (folder && folder->id() == folderId) {
            // The cast needs no check of its own, since folderOfRow has just found this element to
            // be a folder. The result shares ownership, so it outlives the row list.
            return std::static_pointer_cast<const FolderForDisplay>(row.elementPointer());
        }
    }
    return nullptr;
}

bool isFolderInTrash(std::string_view folderId)
{
    const auto content = CurrentVaultContent::read();
    if (!content) return false;
    const auto& trashed = content->trashedFolders();
    return std::any_of(trashed.begin(), trashed.end(),
                       [folderId](const TrashedFolderDTO& folder) { return folder.id == folderId; });
}

std::string trashedElementOriginalPathString(std::string_view parentId)
{
    const auto content = CurrentVaultContent::read();
    const ViewList<FolderState>& live = *folderListState().value();
    std::string path = generatePath(parentId, content ? foldersOfFormerPlaces(live, *content) : live);
    // "" becomes "/" and "Home/Bills" becomes "/Home/Bills"; a path that already starts with "/"
    // is not given a second one.
    if (!path.starts_with('/')) path.insert(path.begin(), '/');
    return path;
}

bool TrashedSharedVaultContent::hasAtLeastOneTotp() const
{
    return std::any_of(internetAccounts.begin(), internetAccounts.end(),
                       [](const TrashedInternetAccountDTO& account) { return account.totpV2.has_value(); });
}

TrashedSharedVaultContent trashedContentOfSharedVault(std::string_view elementId)
{
    TrashedSharedVaultContent result;
    const auto content = CurrentVaultContent::read();
    if (!content) return result;
    const std::string key = ElementIDX::parentSharedVaultID(elementId);
    // isShared comes first, so that an identifier outside shared vaults is refused before its
    // vault key is compared.
    const auto inVault = [&key](const std::string& id) {
        return ElementIDX::isShared(id) && ElementIDX::parentSharedVaultID(id) == key;
    };
    for (const auto& folder : content->trashedFolders()) {
        if (inVault(folder.id)) result.folders.push_back(folder);
    }
    for (const auto& account : content->trashedInternetAccounts()) {
        if (inVault(account.id)) result.internetAccounts.push_back(account);
    }
    for (const auto& code : content->trashedSecureCodes()) {
        if (inVault(code.id)) result.secureCodes.push_back(code);
    }
    return result;
}

}  // namespace tessaly

/*
 * Narrows a folder tree to a search text, counts and looks up its content, and flattens it into
 * the rows the lists show. A search normalises its text once, then applySearch goes down the tree
 * erasing credentials and sub-folders in place, so it has to run before counts or rows are taken.
 * Rows need two passes: collectDisplays makes the folders' display elements from the leaves up,
 * then the append methods walk from the top and look them up by node address. Nodes hold plain
 * pointers into the list of a CredentialNameOrder, which therefore has to outlive their use.
 */
#include "state/folder_tree/folder_tree.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/search.h"
#include "model/elements/element_id.h"
#include "model/views/empty_list_element_state.h"
#include "state/credentials/credential_filter.h"
#include "state/text/natural_order.h"

namespace tessaly {
namespace {

std::string& rootFolderNameStorage()
{
    // Built on first use, so it exists even when another static initialiser asks for the name.
    static std::string name = "Root folder";
    return name;
}

// Compares the exact dynamic type: an object of a class derived from View gives null, where
// dynamic_cast would accept it. The equality is what makes the static_cast valid.
template <class View>
const View* as(const CredentialElementState& element)
{
    return typeid(element) == typeid(View) ? static_cast<const View*>(&element) : nullptr;
}

// An empty part is found in any text, so callers decide beforehand what an empty search means.
bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// A missing note matches nothing, not even an empty text.
bool noteContains(const std::optional<std::string_view>& note, std::string_view text)
{
    return note && contains(*note, text);
}

// Whether a credential matches a normalised, non-empty search text under the filter's search
// flags.
bool credentialMatches(const CredentialElementState& credential, std::string_view text,
                       const CredentialFilter& filter)
{
    const auto* account = as<InternetAccountState>(credential);
    const auto* connector = account ? nullptr : as<ConnectorAccountState>(credential);
    // The flags add up: one matching field is enough, and with no flag set nothing matches.
    if (filter.searchInCredentialNames() && contains(credential.searchableName(), text)) {
        return true;
    }
    if (filter.searchInUrlOrigins()) {
        if (account) {
            try {
                for (const std::string& origin : account->searchableUrls()) {
                    if (contains(origin, text)) return true;
                }
            } catch (...) {
                // A failure while reading the origins is reported and counts as no match for this
                // credential alone, so the search goes on with the others. Logins and notes are
                // not tried after it.
                errorReporter().reportException(std::current_exception(), "FolderTree._applySearch");
                return false;
            }
        } else if (connector && contains(connector->searchableUrl(), text)) {
            return true;
        }
    }
    if (filter.searchInLogins() && account && contains(account->searchableLogin(), text)) {
        return true;
    }
    // Notes come last, so each kind can return its result directly.
    if (filter.searchInNotes()) {
        if (account) return noteContains(account->searchableNote(), text);
        if (connector) return noteContains(connector->searchableNote(), text);
        if (const auto* code = as<SecureCodeState>(credential)) {
            return noteContains(code->searchableNote(), text);
        }
    }
    return false;
}

// Each "/"-separated piece normalised on its own, so that "/" survives.
std::string formatSearchString(std::string_view search)
{
    std::string formatted;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = search.find('/', start);
        // Without a further "/", slash is npos and the count is larger than what remains, which
        // substr cuts to the end of the text. A text ending in "/" gives a last empty piece, so
        // the "/" stays at the end of the term.
        formatted += prepareForSearchMatch(search.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        formatted += '/';
        start = slash + 1;
    }
    return formatted;
}

bool onPath(const std::vector<std::string>& path, const std::string& id)
{
    return std::find(path.begin(), path.end(), id) != path.end();
}

}  // namespace

const std::string& rootFolderName()
{
    return rootFolderNameStorage();
}

// Trees already built keep their old root name, because initRoot copies it into the node;
// references obtained from rootFolderName() see the new text.
void setRootFolderName(std::string name)
{
    rootFolderNameStorage() = std::move(name);
}

// m_inSharedVault is read from the member m_id, since the parameter has been moved from by then.
// This relies on m_id being declared before it in the class.
FolderTree::FolderTree(std::string id, std::string name, std::string parentId, bool isSharedVault,
                       std::optional<DateTime> deletedAt)
    : m_id(std::move(id)),
      m_name(std::move(name)),
      m_parentId(std::move(parentId)),
      m_inSharedVault(m_id.find('/') != std::string::npos),
      m_isSharedVault(isSharedVault),
      m_deletedAt(std::move(deletedAt))
{
}

std::unique_ptr<FolderTree> FolderTree::initRoot()
{
    const std::string root(ElementIDX::rootFolderID);
    // The constructor is private, out of reach of std::make_unique. The root is its own parent by
    // identifier, so code following parent identifiers has to stop at the root's identifier.
    auto node = std::unique_ptr<FolderTree>(
        new FolderTree(root, rootFolderName(), root, false, std::nullopt));
    node->m_inSharedVault = false;
    return node;
}

std::unique_ptr<FolderTree> FolderTree::initFolder(const FolderState& folder)
{
    return std::unique_ptr<FolderTree>(new FolderTree(
        folder.id(), folder.name(), folder.parentID(), folder.isSharedVault(), folder.deletedAt()));
}

const std::string& FolderTree::searchableName() const
{
    // Filled on first use, through a mutable member: the first call writes to the node even when
    // the tree is const. The name does not change after construction, so the cache never needs
    // clearing.
    if (!m_searchableName) m_searchableName = prepareForSearchMatch(m_name);
    return *m_searchableName;
}

// Search grammar. Texts are normalised pieces joined by "/". A term beginning with "/" is
// anchored at the node it is applied to; any other term searches at every depth. The head is
// the text before the first "/" that is not the term's first character (without an anchored
// term's leading "/"); the tail is the rest from that "/" on, itself an anchored term.
// - anchored, no tail: keep the direct credentials and sub-folders matching the head (all of
//   them for an empty head); kept sub-folders keep all their content.
// - anchored with a tail: drop the direct credentials, keep the sub-folders whose name matches
//   the head and apply the tail inside each of them.
// - free, no tail: keep the direct credentials matching the term; a sub-folder whose name
//   matches stays whole, the others are searched the same way and stay when something is left.
// - free with a tail: drop the direct credentials; apply the tail inside the sub-folders whose
//   name matches the head and the whole term inside the others; keep what is left.
void FolderTree::formatAndApplySearch(std::string_view search, const CredentialFilter& filter)
{
    const std::string term = formatSearchString(search);
    // applySearch reads the term's first character, so an empty term must not reach it. A lone "/"
    // does get through and keeps everything, as an anchored term with an empty head.
    if (term.empty()) return;
    applySearch(term, filter);
}

void FolderTree::formatAndApplySearchFromFormerPlaces(
    std::string_view search, const CredentialFilter& filter,
    const std::function<const std::vector<std::string>&(const std::string& parentId)>& formerPlace)
{
    const std::string term = formatSearchString(search);
    if (term.empty()) return;
    // The search keeps or drops a folder from its own name and content alone, so each item can be
    // searched on its own: alone at the end of a chain of folders named after its former place.
    // `takeBack` gets the chain's last folder once searched, unless the search dropped the chain.
    const auto searchAlone = [&](const std::string& parentId, const std::function<void(FolderTree&)>& putIn,
                                 const std::function<void(FolderTree&)>& takeBack) {
        FolderTree top(m_id, m_name, m_parentId, false, std::nullopt);
        FolderTree* last = &top;
        // Held by reference during the whole search of the item, so the vector that formerPlace
        // returns has to stay alive and unchanged until then.
        const std::vector<std::string>& place = formerPlace(parentId);
        for (const std::string& name : place) {
            last->m_subfolders.push_back(
                std::unique_ptr<FolderTree>(new FolderTree(std::string(), name, std::string(), false, std::nullopt)));
            last = last->m_subfolders.back().get();
        }
        putIn(*last);
        top.applySearch(term, filter);
        FolderTree* node = &top;
        for (std::size_t depth = 0; depth < place.size(); ++depth) {
            // Each chain folder has had one sub-folder at most, so an empty list means that the
            // search erased the rest of the chain and the item with it.
            if (node->m_subfolders.empty()) return;
            node = node->m_subfolders.front().get();
        }
        takeBack(*node);
    };
    std::vector<const Credential*> credentials;
    for (const Credential* credential : m_credentials) {
        searchAlone(
            (*credential)->parentID(), [credential](FolderTree& last) { last.m_credentials.push_back(credential); },
            [&credentials](FolderTree& last) {
                // The chain can outlive its item: for "/work/pay", a former folder matching "work"
                // stays even when the credential in it does not match "pay".
                if (!last.m_credentials.empty()) credentials.push_back(last.m_credentials.front());
            });
    }
    m_credentials = std::move(credentials);
    // Ownership of each sub-folder moves into the chain and comes back only if the search kept it;
    // otherwise it is destroyed with the chain. Meanwhile m_subfolders holds null pointers, so
    // nothing may walk this node before the new list replaces it.
    std::vector<std::unique_ptr<FolderTree>> subfolders;
    for (std::unique_ptr<FolderTree>& subfolder : m_subfolders) {
        // A copy, because the search may destroy the sub-folder owning the string while
        // searchAlone still holds a reference to it.
        const std::string parentId = subfolder->parentId();
        searchAlone(
            parentId, [&subfolder](FolderTree& last) { last.m_subfolders.push_back(std::move(subfolder)); },
            [&subfolders](FolderTree& last) {
                if (!last.m_subfolders.empty()) subfolders.push_back(std::move(last.m_subfolders.front()));
            });
    }
    m_subfolders = std::move(subfolders);
}

void FolderTree::applySearch(std::string_view term, const CredentialFilter& filter)
{
    const bool anchored = term.front() == '/';
    const std::size_t headStart = anchored ? 1 : 0;
    // Starting at 1 skips the "/" of an anchored term. "/work/pay" gives slash 5, head "work" and
    // tail "/pay"; "work/pay" gives slash 4 with the same head and tail. In "//pay" the slash is
    // at 1 and the head is empty, so any direct sub-folder is entered.
    const std::size_t slash = term.find('/', 1);
    const std::string_view head =
        term.substr(headStart, slash == std::string_view::npos ? slash : slash - headStart);
    const bool hasTail = slash != std::string_view::npos;
    const std::string_view tail = hasTail ? term.substr(slash) : std::string_view();

    if (anchored) {
        if (hasTail) {
            m_credentials.clear();
        } else {
            keepCredentialsMatching(head, filter);
        }
        // Runs before the tail is applied, so that only matching sub-folders are searched further.
        keepSubfoldersNamed(head);
        if (hasTail) {
            // A sub-folder stays here even if the tail leaves nothing in it; only the free form
            // below removes emptied ones.
            for (const auto& subfolder : m_subfolders) subfolder->applySearch(tail, filter);
        }
        return;
    }

    if (!hasTail) {
        keepCredentialsMatching(term, filter);
        for (const auto& subfolder : m_subfolders) {
            // A sub-folder matching by name is left untouched, which is how it keeps its whole
            // content.
            if (!contains(subfolder->searchableName(), term)) subfolder->applySearch(term, filter);
        }
    } else {
        m_credentials.clear();
        if (m_subfolders.empty()) return;
        for (const auto& subfolder : m_subfolders) {
            if (contains(subfolder->searchableName(), head)) {
                // Once the head has matched, only the tail is tried inside, and being anchored it
                // looks at the direct content of this sub-folder first.
                subfolder->applySearch(tail, filter);
            } else {
                subfolder->applySearch(term, filter);
            }
        }
    }
    // A folder name never holds "/", so with a tail only what is left inside counts.
    std::erase_if(m_subfolders, [term](const std::unique_ptr<FolderTree>& subfolder) {
        // The sub-folders have been narrowed by now, so hasItems() tells whether anything matched
        // inside. Without a tail, a folder matching by name stays even when it is empty.
        return !contains(subfolder->searchableName(), term) && !subfolder->hasItems();
    });
}

void FolderTree::keepCredentialsMatching(std::string_view text, const CredentialFilter& filter)
{
    // An empty text keeps all. Passing it on could still drop credentials, for example a secure
    // code when only URL origins are searched.
    if (text.empty()) return;
    std::erase_if(m_credentials, [text, &filter](const Credential* credential) {
        return !credentialMatches(**credential, text, filter);
    });
}

void FolderTree::keepSubfoldersNamed(std::string_view text)
{
    // An empty text is contained in any name, so returning early only spares normalising the
    // names.
    if (text.empty()) return;
    std::erase_if(m_subfolders, [text](const std::unique_ptr<FolderTree>& subfolder) {
        return !contains(subfolder->searchableName(), text);
    });
}

CredentialNameOrder::CredentialNameOrder(const ViewList<ConnectorAccountState>& connectorAccounts,
                                         const ViewList<SecureCodeState>& secureCodes,
                                         const ViewList<InternetAccountState>& internetAccounts)
{
    // The order of the inserts is the one listed() promises: with 2 connector accounts and 1
    // secure code, the code is at position 2 and the first internet account at 3. The positions in
    // m_order and the pointers held by tree nodes refer to this vector, so it must not change once
    // built.
    m_listed.reserve(connectorAccounts.size() + secureCodes.size() + internetAccounts.size());
    m_listed.insert(m_listed.end(), connectorAccounts.begin(), connectorAccounts.end());
    m_listed.insert(m_listed.end(), secureCodes.begin(), secureCodes.end());
    m_listed.insert(m_listed.end(), internetAccounts.begin(), internetAccounts.end());
    m_order = naturalNameOrder(
        m_listed.size(), [this](std::size_t i) -> std::string_view { return m_listed[i]->name(); });
}

void FolderTree::sortSubfolders()
{
    if (m_subfolders.size() < 2) return;
    const std::vector<std::size_t> order = naturalNameOrder(
        m_subfolders.size(), [this](std::size_t i) -> std::string_view { return m_subfolders[i]->m_name; });
    std::vector<std::unique_ptr<FolderTree>> sorted;
    sorted.reserve(order.size());
    // An order of 2, 0, 1 puts the former third sub-folder first. Only the owning pointers move;
    // the nodes keep their addresses, so m_attachedTo links stay valid.
    for (const std::size_t i : order) sorted.push_back(std::move(m_subfolders[i]));
    m_subfolders = std::move(sorted);
}

void FolderTree::pruneEmptySubfolders()
{
    // Children go first, so a chain of folders holding only empty folders disappears entirely. The
    // node on which this is called is never removed itself.
    for (const auto& subfolder : m_subfolders) subfolder->pruneEmptySubfolders();
    std::erase_if(m_subfolders,
                  [](const std::unique_ptr<FolderTree>& subfolder) { return !subfolder->hasItems(); });
}

std::int64_t FolderTree::elementCount() const
{
    auto count = static_cast<std::int64_t>(m_credentials.size());
    for (const auto& subfolder : m_subfolders) count += subfolder->elementCount();
    return count;
}

std::int64_t FolderTree::listItemCount() const
{
    // A folder with 2 credentials and one sub-folder holding 3 gives 2 + 1 + 3 = 6 here, against 5
    // for elementCount(). The node itself is not counted.
    auto count = static_cast<std::int64_t>(m_credentials.size() + m_subfolders.size());
    for (const auto& subfolder : m_subfolders) count += subfolder->listItemCount();
    return count;
}

std::vector<std::string> FolderTree::allSubFolderIds() const
{
    std::vector<std::string> ids;
    appendSubFolderIds(ids);
    return ids;
}

// The whole recursion fills the caller's vector, each identifier coming before those of the
// folders below it.
void FolderTree::appendSubFolderIds(std::vector<std::string>& ids) const
{
    for (const auto& subfolder : m_subfolders) {
        ids.push_back(subfolder->m_id);
        subfolder->appendSubFolderIds(ids);
    }
}

// The result holds shared pointers, so the credentials found stay alive after the tree is gone.
std::vector<FolderTree::Credential> FolderTree::allElementsWhere(
    const std::function<bool(const CredentialElementState&)>& test) const
{
    std::vector<Credential> found;
    for (const Credential* credential : m_credentials) {
        if (test(**credential)) found.push_back(*credential);
    }
    for (const auto& subfolder : m_subfolders) {
        std::vector<Credential> below = subfolder->allElementsWhere(test);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// The pointer belongs to the tree and is valid only as long as that node is.
const FolderTree* FolderTree::getFolder(std::string_view id) const
{
    for (const auto& subfolder : m_subfolders) {
        if (subfolder->m_id == id) return subfolder.get();
        if (const FolderTree* found = subfolder->getFolder(id)) return found;
    }
    return nullptr;
}

// Stops at the first credential that passes; a subtree without credentials gives false whatever
// the test.
bool FolderTree::anyCredential(const std::function<bool(const CredentialElementState&)>& test) const
{
    for (const Credential* credential : m_credentials) {
        if (test(**credential)) return true;
    }
    return std::any_of(m_subfolders.begin(), m_subfolders.end(),
                       [&test](const auto& subfolder) { return subfolder->anyCredential(test); });
}

bool FolderTree::hasAtLeastOnePassword() const
{
    return anyCredential([](const CredentialElementState& credential) {
        const auto* account = as<InternetAccountState>(credential);
        return account && account->hasPassword();
    });
}

bool FolderTree::hasAtLeastOneTotp() const
{
    return anyCredential([](const CredentialElementState& credential) {
        const auto* account = as<InternetAccountState>(credential);
        return account && account->totp().has_value();
    });
}

bool FolderTree::hasAtLeastOneSharedElement() const
{
    return anyCredential(
        [](const CredentialElementState& credential) { return credential.isShared(); });
}

// Not the opposite of hasAtLeastOneSharedElement(): a mixed subtree answers true to both, one
// without credentials false to both.
bool FolderTree::hasAtLeastOneNonSharedElement() const
{
    return anyCredential(
        [](const CredentialElementState& credential) { return !credential.isShared(); });
}

// Walks the subtree three times, which suits a single folder; for many folders collectDisplays
// gets the same values in one walk.
std::shared_ptr<const FolderForDisplay> FolderTree::toFolderForDisplay() const
{
    return makeDisplay(elementCount(), listItemCount(), allSubFolderIds());
}

std::shared_ptr<const FolderForDisplay> FolderTree::makeDisplay(
    std::int64_t elementCount, std::int64_t listItemCount, std::vector<std::string> subFolderIds) const
{
    return std::make_shared<const FolderForDisplay>(FolderForDisplay::Fields{
        .id = m_id,
        .name = m_name,
        .parentID = m_parentId,
        .isSharedVault = m_isSharedVault,
        .deletedAt = m_deletedAt,
        .elementCount = elementCount,
        .listItemCount = listItemCount,
        .childrenFolderIds = std::move(subFolderIds),
        .hasCycle = m_inCycle,
    });
}

// For a credential in Mail inside Work, called on the root, the path is the identifiers of Work,
// Mail and the credential. The starting node is not in it.
void FolderTree::appendFirstElementPath(std::vector<std::string>& path) const
{
    if (!m_credentials.empty()) {
        path.push_back((*m_credentials.front())->id());
        return;
    }
    for (const auto& subfolder : m_subfolders) {
        // Entering only sub-folders that hold a credential keeps the recursive call from reaching
        // the throw below. The caller has to check the same for the starting node.
        if (subfolder->elementCount() > 0) {
            path.push_back(subfolder->m_id);
            subfolder->appendFirstElementPath(path);
            return;
        }
    }
    throw std::logic_error("No element below folder " + m_id);
}

const FolderForDisplay& FolderTree::collectDisplays(Displays& displays) const
{
    auto elementCount = static_cast<std::int64_t>(m_credentials.size());
    auto listItemCount = static_cast<std::int64_t>(m_credentials.size() + m_subfolders.size());
    std::vector<std::string> ids;
    for (const auto& subfolder : m_subfolders) {
        const FolderForDisplay& below = subfolder->collectDisplays(displays);
        elementCount += below.elementCount();
        listItemCount += below.listItemCount();
        // Each sub-folder's identifier followed by those below it gives the same pre-order as
        // allSubFolderIds().
        ids.push_back(subfolder->m_id);
        ids.insert(ids.end(), below.childrenFolderIds().begin(), below.childrenFolderIds().end());
    }
    auto display = makeDisplay(elementCount, listItemCount, std::move(ids));
    // Taken before the pointer moves into the map. The object stays on the heap under the map's
    // ownership, so the reference survives later insertions and the caller can add up from it.
    const FolderForDisplay& made = *display;
    displays.emplace(this, std::move(display));
    return made;
}

std::vector<CredentialElementWithDepthAndFoldState> FolderTree::getFlatListOfFoldersAndItems(
    const OrderedIdSet& folded) const
{
    Displays displays;
    std::int64_t elements = static_cast<std::int64_t>(m_credentials.size());
    // Makes the row elements and the total in the same walk. The root gets no element, as it has
    // no row.
    for (const auto& subfolder : m_subfolders) elements += subfolder->collectDisplays(displays).elementCount();
    std::vector<std::string> forcedPath;
    // Only a total of exactly 1 forces a path; otherwise it stays empty and no row is forced.
    if (elements == 1) appendFirstElementPath(forcedPath);
    std::vector<CredentialElementWithDepthAndFoldState> rows;
    for (const Credential* credential : m_credentials) {
        const bool forced = onPath(forcedPath, (*credential)->id());
        // Credential rows start folded, except the forced one, which is shown open.
        rows.emplace_back(*credential, 0, !forced, forced);
    }
    for (const auto& subfolder : m_subfolders) {
        subfolder->appendFlatRows(rows, 0, folded, forcedPath, displays);
    }
    return rows;
}

void FolderTree::appendFlatRows(std::vector<CredentialElementWithDepthAndFoldState>& rows,
                                std::int64_t depth, const OrderedIdSet& folded,
                                const std::vector<std::string>& forcedPath,
                                const Displays& displays) const
{
    const bool forced = onPath(forcedPath, m_id);
    // Being on the forced path wins over the user's folded set, which is left as it is.
    const bool isFolded = !forced && folded.contains(m_id);
    // at() throws for a node without an element, so collectDisplays must have covered this subtree
    // before.
    rows.emplace_back(displays.at(this), depth, isFolded, forced);
    // A folded folder gives its own row only, though its counts still include everything below it.
    if (isFolded) return;
    for (const Credential* credential : m_credentials) {
        const bool credentialForced = onPath(forcedPath, (*credential)->id());
        rows.emplace_back(*credential, depth + 1, !credentialForced, credentialForced);
    }
    for (const auto& subfolder : m_subfolders) {
        subfolder->appendFlatRows(rows, depth + 1, folded, forcedPath, displays);
    }
    // An open folder with neither credentials nor sub-folders gets one placeholder row below it. A
    // folder holding only an empty sub-folder gets none itself.
    if (!hasItems()) {
        const std::string placeholder(EmptyListElementState::placeholder);
        rows.emplace_back(
            std::make_shared<const EmptyListElementState>(placeholder, placeholder, placeholder),
            depth + 1, false, false);
    }
}

void FolderTree::reduceToFlatFoldersList(std::vector<CredentialElementWithDepthAndFoldState>& rows,
                                         std::int64_t depth) const
{
    Displays displays;
    // Starts from this node rather than its sub-folders, because here the node has a row of its
    // own.
    collectDisplays(displays);
    appendFlatFolderRows(rows, depth, displays);
}

void FolderTree::appendFlatFolderRows(std::vector<CredentialElementWithDepthAndFoldState>& rows,
                                      std::int64_t depth, const Displays& displays) const
{
    // Marked open and forced, since no folded set applies to this list.
    rows.emplace_back(displays.at(this), depth, false, true);
    for (const auto& subfolder : m_subfolders) subfolder->appendFlatFolderRows(rows, depth + 1, displays);
}

}  // namespace tessaly

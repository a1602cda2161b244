/*
 * Builds the answer that lists every vault with its folders and accounts, either as a JSON tree or
 * directly as JSON text. vaultRecords turns each vault description into a record whose accounts
 * are rated, converted and nested under their folders, still unsorted. The tree path sorts each
 * children list as it converts it; the text path sorts all lists first, then writes the accounts
 * in parallel runs. Both must give the same keys in the same order. Accounts, ratings and records
 * are matched by index, so these vectors must keep one order and one size until the nesting is
 * done.
 */
#include "browser/requests/vault_list_content.h"

#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <boost/json/array.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "browser/requests/extension_vault.h"
#include "browser/requests/password_shield_memo.h"
#include "core/json_write.h"
#include "core/utf16.h"
#include "platform/async/parallel_for.h"
#include "stories/strength/password_strength.h"
#include "state/text/natural_order.h"

namespace tessaly {

namespace {

// The parent id that marks a folder or an account as top level. A folder carrying it as its own id
// gets no children, see addChildren.
constexpr std::string_view kRootFolderId = "0_0";

using Accounts = std::vector<std::shared_ptr<const InternetAccountState>>;
using Folders = std::vector<std::shared_ptr<const FolderState>>;

// The states of each parent, in state order (accounts by their index); a parent's group is taken
// once per root subtree, which is what keeps a folder listed as its own ancestor from looping.
class ChildrenByParent {
public:
    // The texts are the states' own, which outlive this.
    ChildrenByParent(const Accounts& accounts, const Folders& folders)
    {
        // Grouping everything once by parent turns each later descent into a hash lookup instead
        // of a scan of all the states.
        for (const auto& folder : folders) m_folders[folder->parentID()].push_back(folder.get());
        for (std::size_t i = 0; i < accounts.size(); ++i) m_accounts[accounts[i]->parentID()].push_back(i);
    }

    // Clears the marks, not the groups. A group can thus appear under several root folders but
    // only once within each; without this call, a group reached from one root folder would be
    // missing under the next.
    void startSubtree() { m_taken.clear(); }

    // Nothing when the group was already taken in this subtree.
    std::pair<const std::vector<const FolderState*>*, const std::vector<std::size_t>*> take(std::string_view parentId)
    {
        const auto folders = m_folders.find(parentId);
        const auto accounts = m_accounts.find(parentId);
        // A folder with neither subfolders nor accounts has no entry in either map and needs no
        // mark, as it cannot lead any further.
        if (folders == m_folders.end() && accounts == m_accounts.end()) return {nullptr, nullptr};
        // Marked under a state's own text: the caller's may move.
        if (!m_taken.insert(folders != m_folders.end() ? folders->first : accounts->first).second) return {nullptr, nullptr};
        // Either pointer may be null when the parent has children of one kind only. As an example
        // of the mark at work, take a folder F under the root and a second folder state with id F
        // whose parent is F: the first take("F") returns the group, the second returns nothing, so
        // the nested F stays empty and the recursion ends.
        return {folders == m_folders.end() ? nullptr : &folders->second,
                accounts == m_accounts.end() ? nullptr : &accounts->second};
    }

private:
    boost::unordered_flat_map<std::string_view, std::vector<const FolderState*>> m_folders;
    boost::unordered_flat_map<std::string_view, std::vector<std::size_t>> m_accounts;
    boost::unordered_flat_set<std::string_view> m_taken;
};

// Each account's level and, where it may update secrets, its strength: in the accounts' order.
struct Ratings {
    std::vector<AccessLevel> access;
    // As long as `access`, with a default value at each index whose account may not have its
    // secrets updated, so that both vectors can be read with the same index.
    std::vector<DetailedStrength> strengths;
};

// Accounts per range of work handed to another processor: enough to outweigh handing it over.
constexpr std::size_t kAccountsPerRange = 256;

// `strength` is the default one unless the level may update secrets.
AccountForBE accountRecord(const InternetAccountState& account, AccessLevel access, const DetailedStrength& strength)
{
    return AccountForBE{
        .id = account.id(),
        .name = account.name(),
        .login = account.login(),
        .redirectUrls = account.urls(),
        .hasPassword = account.hasPassword(),
        .pwdLength = static_cast<std::int64_t>(utf16Length(account.password())),
        .passwordShield = strength,
        .hasTotp = account.totp().has_value(),
        .canSeeSecrets = access.canSeeSecrets(),
        .canUpdateSecrets = access.canUpdateSecrets(),
    };
}

// Leaves the children empty: addChildren fills them once the folder has its place in the tree.
FolderForBE folderForBE(const FolderState& folder)
{
    return FolderForBE{.id = folder.id(), .name = folder.name(), .isShared = folder.isSharedVault(), .children = {}};
}

void addChildren(FolderForBE& folder, ChildrenByParent& children, std::vector<AccountForBE>& records)
{
    // The root id's group holds all the top-level items, so descending into it would nest the
    // whole vault inside this folder.
    if (folder.id == kRootFolderId) return;
    const auto [childFolders, childAccounts] = children.take(folder.id);
    folder.children.reserve((childFolders ? childFolders->size() : 0) + (childAccounts ? childAccounts->size() : 0));
    if (childFolders) {
        for (const FolderState* child : *childFolders) folder.children.push_back({folderForBE(*child)});
    }
    if (childAccounts) {
        // Copied rather than moved, because the same record can be needed again under another root
        // folder.
        for (std::size_t child : *childAccounts) folder.children.push_back({records[child]});
    }
    // The descent starts only once this list is complete: `subfolder` points into folder.children,
    // and a later push_back could move that element away.
    for (ItemForBe& item : folder.children) {
        if (auto* subfolder = std::get_if<FolderForBE>(&item.item)) addChildren(*subfolder, children, records);
    }
}

std::vector<ItemForBe> foldersAndAccounts(const Accounts& accounts, const Folders& folders, const Ratings& ratings)
{
    // The records on every processor: each reads only its account's state.
    std::vector<AccountForBE> records(accounts.size());
    // The vector has its full size beforehand and each index is written by one range, so the
    // threads share no slot and need no lock. `ratings` must hold an entry for every account.
    parallelFor(accounts.size(), kAccountsPerRange, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) records[i] = accountRecord(*accounts[i], ratings.access[i], ratings.strengths[i]);
    });
    ChildrenByParent children(accounts, folders);
    std::vector<ItemForBe> result;
    for (const auto& folder : folders) {
        // The walk starts at the root folders and goes down, so a folder whose chain of parents
        // does not reach the root id is left out, along with the accounts below it.
        if (folder->parentID() != kRootFolderId) continue;
        FolderForBE item = folderForBE(*folder);
        children.startSubtree();
        addChildren(item, children, records);
        result.push_back({std::move(item)});
    }
    // Top-level accounts are added after the folders here; sortItemsForBe later puts accounts
    // first.
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        if (accounts[i]->parentID() == kRootFolderId) result.push_back({records[i]});
    }
    return result;
}

// The view points into the item's own name and is valid only until the item is moved or changed.
std::string_view nameOf(const ItemForBe& item)
{
    return std::visit([](const auto& value) -> std::string_view { return value.name; }, item.item);
}

std::string boolText(bool value)
{
    return value ? "true" : "false";
}

template <class Items>
std::string listText(const Items& items, auto&& itemText)
{
    std::string text = "[";
    bool first = true;
    for (const auto& item : items) {
        if (!first) text += ", ";
        first = false;
        text += itemText(item);
    }
    return text + "]";
}

// The storage is handed to every nested container because Boost.JSON moves a value in constant
// time only between containers of the same memory resource and copies it otherwise. Members keep
// their insertion order, so a key added, renamed or moved here needs the same change in
// ListTextWriter::account.
boost::json::object accountJson(const AccountForBE& account, const boost::json::storage_ptr& storage)
{
    boost::json::array urls(storage);
    urls.reserve(account.redirectUrls.size());
    for (const std::string& url : account.redirectUrls) urls.emplace_back(url);
    boost::json::object object(12, storage);
    object.emplace("type", "account");
    object.emplace("id", account.id);
    object.emplace("name", account.name);
    object.emplace("login", account.login);
    object.emplace("redirectUrls", std::move(urls));
    object.emplace("hasPassword", account.hasPassword);
    object.emplace("pwdLength", account.pwdLength);
    object.emplace("passwordShield", passwordShieldWord(account.passwordShield.agg));
    object.emplace("hasTotp", account.hasTotp);
    object.emplace("canSeeSecrets", account.canSeeSecrets);
    object.emplace("canUpdateSecrets", account.canUpdateSecrets);
    return object;
}

// Declared ahead because folderJson and childrenJson call each other, once per folder level.
boost::json::array childrenJson(std::vector<ItemForBe> children, const boost::json::storage_ptr& storage);

// Takes the folder by value since its children are moved out, then sorted and consumed below.
boost::json::object folderJson(FolderForBE folder, const boost::json::storage_ptr& storage)
{
    boost::json::object object(5, storage);
    object.emplace("type", "folder");
    object.emplace("id", folder.id);
    object.emplace("name", folder.name);
    object.emplace("isShared", folder.isShared);
    object.emplace("children", childrenJson(std::move(folder.children), storage));
    return object;
}

boost::json::array childrenJson(std::vector<ItemForBe> children, const boost::json::storage_ptr& storage)
{
    // Each list is sorted just before it is converted, so callers may pass records in any order,
    // and the recursion through folderJson does the same for the lists below.
    sortItemsForBe(children);
    boost::json::array array(storage);
    array.reserve(children.size());
    for (ItemForBe& child : children) {
        if (auto* folder = std::get_if<FolderForBE>(&child.item)) {
            array.emplace_back(folderJson(std::move(*folder), storage));
        } else {
            array.emplace_back(accountJson(std::get<AccountForBE>(child.item), storage));
        }
    }
    return array;
}

boost::json::object persoVaultJson(PersoVaultForBE vault, const boost::json::storage_ptr& storage)
{
    boost::json::object object(4, storage);
    object.emplace("id", vault.id);
    object.emplace("name", vault.name);
    object.emplace("isLocked", vault.isLocked);
    object.emplace("children", childrenJson(std::move(vault.children), storage));
    return object;
}

boost::json::object proVaultJson(ProVaultForBE vault, const boost::json::storage_ptr& storage)
{
    boost::json::object object(5, storage);
    object.emplace("id", vault.id);
    object.emplace("bankName", vault.bankName);
    object.emplace("userEmail", vault.userEmail);
    object.emplace("isLocked", vault.isLocked);
    object.emplace("children", childrenJson(std::move(vault.children), storage));
    return object;
}

// Gives one level and one strength per account, in the accounts' order. Only accounts whose
// secrets may be updated are sent to the memo; the others keep the default strength.
Ratings ratingsIn(const ExtensionVault& vault, const Accounts& accounts)
{
    Ratings ratings;
    ratings.access.reserve(accounts.size());
    // Rated in one batch: the first listing after an unlock rates the whole vault, on every core.
    std::vector<PasswordStrengthMemo::Subject> subjects;
    // The account index behind each subject, needed because skipped accounts make the two
    // numberings differ.
    std::vector<std::size_t> rated;
    subjects.reserve(accounts.size());
    rated.reserve(accounts.size());
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        ratings.access.push_back(vault.accessLevel(accounts[i]->id()));
        if (ratings.access.back().canUpdateSecrets()) {
            subjects.push_back({accounts[i].get(), std::nullopt});
            rated.push_back(i);
        }
    }
    const std::vector<DetailedStrength> strengths = passwordShieldMemo().strengthsOf(
        subjects, [](const PasswordStrengthMemo::Subject& subject) { return getAccountStatePasswordStrength(*subject.account); });
    ratings.strengths.resize(accounts.size());
    // Puts the batch results back in place. With three accounts of which only 0 and 2 are rated,
    // `rated` is {0, 2}, so strengths[1] goes to slot 2 and slot 1 keeps its default.
    for (std::size_t k = 0; k < rated.size(); ++k) ratings.strengths[rated[k]] = strengths[k];
    return ratings;
}

// Reports the lock state through `isLocked`, so a locked vault, which gives an empty list, can be
// told from an unlocked one without items.
std::vector<ItemForBe> childrenOf(const ExtensionVault& vault, bool& isLocked)
{
    // Read once and held for the whole conversion: the lock test, the ratings and the nesting all
    // use the same elements, even if the vault is locked meanwhile.
    const auto elements = vault.unlockedElements();
    isLocked = elements == nullptr;
    if (!elements) return {};
    return foldersAndAccounts(elements->internetAccounts(), elements->folders(),
                              ratingsIn(vault, elements->internetAccounts()));
}

using VaultForBE = std::variant<PersoVaultForBE, ProVaultForBE>;

// Every vault of the vault list, in its order, its children not sorted yet.
std::vector<VaultForBE> vaultRecords()
{
    const ExtensionVaultLookup& lookup = extensionVaultLookup();
    std::vector<VaultForBE> records;
    for (const VaultPublicDescription& description : lookup.descriptions()) {
        if (const auto* pro = std::get_if<ProVaultPublicDescription>(&description)) {
            const auto vault = lookup.proVault(pro->index());
            // A description without an orchestrator ends the whole listing with an exception
            // instead of dropping that vault from the answer. Personal vaults below are treated
            // alike.
            if (!vault) throw std::runtime_error("No professional vault orchestrator for index " + std::to_string(pro->index()));
            ProVaultForBE record{.id = pro->index(), .bankName = pro->config().bankName, .userEmail = pro->email()};
            record.children = childrenOf(*vault, record.isLocked);
            records.emplace_back(std::move(record));
        } else {
            const auto& perso = std::get<PersoVaultPublicDescription>(description);
            const auto vault = lookup.persoVault(perso.index);
            if (!vault) throw std::runtime_error("No personal vault orchestrator for index " + std::to_string(perso.index));
            PersoVaultForBE record{.id = perso.index, .name = perso.name};
            record.children = childrenOf(*vault, record.isLocked);
            records.emplace_back(std::move(record));
        }
    }
    return records;
}

// The list's JSON text written straight from the records, byte for byte what the JSON tree of
// toJson gives through json::serialize: ten thousand accounts are never built as a tree. The
// vaults and folders are written on this thread; the accounts, most of the text, are written in
// runs on every processor and put in their places after.
class ListTextWriter {
public:
    static std::string write(std::vector<VaultForBE>& records, std::string buffer)
    {
        // Must come first: children() expects the accounts ahead of the folders, and the runs keep
        // spans into these lists, which therefore must not change until joined() has finished.
        sortChildren(records);
        ListTextWriter writer;
        writer.vaults(records);
        return std::move(writer).joined(std::move(buffer));
    }

private:
    // A run of one children list's accounts, its text put in at `at` of the rest.
    struct AccountRun {
        // An offset into m_out's text. Several runs of one list share the same offset, since
        // writing a run's accounts adds nothing to m_out.
        std::size_t at;
        std::span<const ItemForBe> accounts;
        // Not the list's first item: a comma goes before it.
        bool afterSibling;
    };

    // Every children list sorted, many lists at once: a level at a time, since sorting a list
    // moves its folders and with them the lists of the level below.
    static void sortChildren(std::vector<VaultForBE>& records)
    {
        // Pointers to the lists still to be sorted at the current depth, starting with the vaults'
        // own. Each list occurs once, so two threads do not sort the same one.
        std::vector<std::vector<ItemForBe>*> level;
        for (VaultForBE& record : records) std::visit([&level](auto& vault) { level.push_back(&vault.children); }, record);
        while (!level.empty()) {
            // Lists of a hundred names take some ten microseconds each: small ranges keep the
            // processors evenly busy.
            parallelFor(level.size(), 2, [&level](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) sortItemsForBe(*level[i]);
            });
            // Collected only after the level is sorted. Pointers taken earlier would refer to
            // folders that sortItemsForBe has since moved into a new vector.
            std::vector<std::vector<ItemForBe>*> below;
            for (std::vector<ItemForBe>* items : level) {
                for (ItemForBe& item : *items) {
                    if (auto* folder = std::get_if<FolderForBE>(&item.item)) below.push_back(&folder->children);
                }
            }
            level = std::move(below);
        }
    }

    // Only a starting capacity for a writer, not an exact size. The 3 added per address stand for
    // its two quotes and a comma.
    static std::size_t estimatedSize(std::span<const ItemForBe> items)
    {
        std::size_t size = 0;
        for (const ItemForBe& item : items) {
            if (const auto* folder = std::get_if<FolderForBE>(&item.item)) {
                size += 64 + folder->id.size() + folder->name.size();
            } else {
                const auto& account = std::get<AccountForBE>(item.item);
                size += 224 + account.id.size() + account.name.size() + account.login.size();
                for (const std::string& url : account.redirectUrls) size += url.size() + 3;
            }
        }
        return size;
    }

    // Each key is written with the separator before it and its colon, as one literal.
    static void field(json::TextWriter& out, std::string_view key, std::string_view value)
    {
        out += key;
        out.string(value);
    }
    static void field(json::TextWriter& out, std::string_view key, bool value)
    {
        out += key;
        out += value ? "true" : "false";
    }
    static void field(json::TextWriter& out, std::string_view key, std::int64_t value)
    {
        out += key;
        out.integer(value);
    }

    // Two passes over the same records split them by kind, whatever their order in the list.
    // `first` changes only when a record of the wanted kind is met, so the records skipped cause
    // no stray comma.
    void vaults(std::vector<VaultForBE>& records)
    {
        m_out += R"({"persoVaults":[)";
        bool first = true;
        for (VaultForBE& record : records) {
            if (auto* perso = std::get_if<PersoVaultForBE>(&record)) {
                vault(*perso, std::exchange(first, false), [&] { field(m_out, R"(,"name":)", perso->name); });
            }
        }
        m_out += R"(],"proVaults":[)";
        first = true;
        for (VaultForBE& record : records) {
            if (auto* pro = std::get_if<ProVaultForBE>(&record)) {
                vault(*pro, std::exchange(first, false), [&] {
                    field(m_out, R"(,"bankName":)", pro->bankName);
                    field(m_out, R"(,"userEmail":)", pro->userEmail);
                });
            }
        }
        m_out += "]}";
    }

    // {"id":<id><the kind's own fields>,"isLocked":<isLocked>,"children":[...]}
    template <class Vault>
    void vault(Vault& vault, bool first, const auto& ownFields)
    {
        if (!first) m_out += ',';
        field(m_out, R"({"id":)", vault.id);
        ownFields();
        field(m_out, R"(,"isLocked":)", vault.isLocked);
        children(vault.children);
        m_out += '}';
    }

    // ,"children":[...], the accounts (sorted first) left to their runs.
    void children(const std::vector<ItemForBe>& items)
    {
        m_out += R"(,"children":[)";
        // Counts the leading accounts. Everything from this index on is taken to be a folder, and
        // std::get below throws if the list was not sorted.
        std::size_t accounts = 0;
        while (accounts < items.size() && std::holds_alternative<AccountForBE>(items[accounts].item)) ++accounts;
        // Cuts the accounts into runs of at most 256. With 600 of them the runs start at 0, 256
        // and 512, the last holding 88; all three have the same offset, and the second and third
        // begin with a comma.
        for (std::size_t begin = 0; begin < accounts; begin += kAccountsPerRange) {
            m_runs.push_back({m_out.size(), std::span(items).subspan(begin, std::min(kAccountsPerRange, accounts - begin)), begin > 0});
        }
        for (std::size_t i = accounts; i < items.size(); ++i) {
            // The index counts the accounts too, so the first folder after some accounts gets a
            // comma, while a folder that opens the list does not.
            if (i > 0) m_out += ',';
            const auto& folder = std::get<FolderForBE>(items[i].item);
            field(m_out, R"({"type":"folder","id":)", folder.id);
            field(m_out, R"(,"name":)", folder.name);
            field(m_out, R"(,"isShared":)", folder.isShared);
            children(folder.children);
            m_out += '}';
        }
        m_out += ']';
    }

    static void accounts(json::TextWriter& out, const AccountRun& run)
    {
        // True from the second item on. For the first item it depends on whether the run continues
        // a list, which is how runs written on separate threads join up correctly.
        bool separated = run.afterSibling;
        for (const ItemForBe& item : run.accounts) {
            if (std::exchange(separated, true)) out += ',';
            account(out, std::get<AccountForBE>(item.item));
        }
    }

    // The keys and their order must stay those of accountJson, which builds the same object for
    // the tree.
    static void account(json::TextWriter& out, const AccountForBE& account)
    {
        field(out, R"({"type":"account","id":)", account.id);
        field(out, R"(,"name":)", account.name);
        field(out, R"(,"login":)", account.login);
        out += R"(,"redirectUrls":[)";
        bool first = true;
        for (const std::string& url : account.redirectUrls) {
            if (!std::exchange(first, false)) out += ',';
            out.string(url);
        }
        out += ']';
        field(out, R"(,"hasPassword":)", account.hasPassword);
        field(out, R"(,"pwdLength":)", account.pwdLength);
        field(out, R"(,"passwordShield":)", passwordShieldWord(account.passwordShield.agg));
        field(out, R"(,"hasTotp":)", account.hasTotp);
        field(out, R"(,"canSeeSecrets":)", account.canSeeSecrets);
        field(out, R"(,"canUpdateSecrets":)", account.canUpdateSecrets);
        out += '}';
    }

    // The runs written, then everything in `buffer`'s memory, sized once for the whole answer.
    std::string joined(std::string buffer) &&
    {
        // Below 512 accounts in total, all the runs form one range; from there on each run is a
        // range of its own.
        std::size_t accountCount = 0;
        for (const AccountRun& run : m_runs) accountCount += run.accounts.size();
        // A small list is written here rather than handed out.
        const std::size_t runsPerRange = accountCount < 2 * kAccountsPerRange ? m_runs.size() : 1;
        // One writer per run, placed at the run's index, so the threads share no output and the
        // order of the text does not depend on which finishes first.
        std::vector<std::unique_ptr<json::TextWriter>> texts(m_runs.size());
        parallelFor(m_runs.size(), runsPerRange, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                texts[i] = std::make_unique<json::TextWriter>(estimatedSize(m_runs[i].accounts));
                accounts(*texts[i], m_runs[i]);
            }
        });
        const std::string_view rest = m_out.text();
        // The exact length of the final text: what m_out holds plus every run. The buffer
        // therefore need not grow during the joining.
        std::size_t size = rest.size();
        for (const auto& text : texts) size += text->size();
        json::TextWriter out(std::move(buffer), size);
        std::size_t written = 0;
        // Copies m_out up to each run's offset, then the run. The offsets never decrease, because
        // m_out only grows while the runs are recorded; for runs with equal offsets the piece
        // between them is empty. What follows the last run is added after the loop.
        for (std::size_t i = 0; i < m_runs.size(); ++i) {
            out += rest.substr(written, m_runs[i].at - written);
            written = m_runs[i].at;
            out += texts[i]->text();
        }
        out += rest.substr(written);
        return std::move(out).take();
    }

    json::TextWriter m_out{4096};
    // In the order in which the lists were written, which joined() relies on. The spans point into
    // the records given to write().
    std::vector<AccountRun> m_runs;
};

}  // namespace

// These words are part of the answer that both JSON forms give. The switch has no default, so a
// value outside the enumeration also ends at "unknown".
std::string_view passwordShieldWord(AggStrength strength)
{
    switch (strength) {
    case AggStrength::red: return "weak";
    case AggStrength::orange: return "medium";
    case AggStrength::green: return "strong";
    case AggStrength::unknown: break;
    }
    return "unknown";
}

AccountForBE accountForBE(const InternetAccountState& account, const AccountRating& rating)
{
    // The level is asked first, and the strength function is called only when that level may
    // update secrets.
    const AccessLevel access = rating.accessLevel(account);
    return accountRecord(account, access, access.canUpdateSecrets() ? rating.strength(account) : DetailedStrength{});
}

std::vector<ItemForBe> computeFoldersAndAccountsForBE(const Accounts& internetAccounts, const Folders& folders,
                                                      const AccountRating& rating)
{
    // Asked here, on this thread: the rating's functions need not bear other threads.
    Ratings ratings;
    ratings.access.reserve(internetAccounts.size());
    ratings.strengths.reserve(internetAccounts.size());
    for (const auto& account : internetAccounts) {
        // Both vectors get exactly one entry per account, even when no strength is computed, so
        // the shared index stays right.
        ratings.access.push_back(rating.accessLevel(*account));
        ratings.strengths.push_back(ratings.access.back().canUpdateSecrets() ? rating.strength(*account) : DetailedStrength{});
    }
    return foldersAndAccounts(internetAccounts, folders, ratings);
}

void sortItemsForBe(std::vector<ItemForBe>& items)
{
    // Sorts indices rather than items, so the names stay in place while they are compared.
    std::vector<std::size_t> order =
        naturalNameOrder(items.size(), [&items](std::size_t index) { return nameOf(items[index]); });
    // Accounts first; each kind keeps the name order.
    std::stable_partition(order.begin(), order.end(),
                          [&items](std::size_t index) { return std::holds_alternative<AccountForBE>(items[index].item); });
    // The items are moved only once the order is final, as both steps above read them. If the name
    // order is {2, 0, 1} and item 0 is a folder, the partition makes it {2, 1, 0}; each index
    // occurs once, so no item is moved twice.
    std::vector<ItemForBe> sorted;
    sorted.reserve(items.size());
    for (std::size_t index : order) sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

boost::json::object toJson(const AccountForBE& account)
{
    return accountJson(account, {});
}

// By value, because the conversion sorts and empties the children. A caller that still needs its
// folder passes a copy, one that does not can move it in.
boost::json::object toJson(FolderForBE folder)
{
    return folderJson(std::move(folder), {});
}

boost::json::object toJson(PersoVaultForBE vault)
{
    return persoVaultJson(std::move(vault), {});
}

boost::json::object toJson(ProVaultForBE vault)
{
    return proVaultJson(std::move(vault), {});
}

// Recurses through the folders and prints the children in their present order, without sorting
// them.
std::string toString(const ItemForBe& item)
{
    if (const auto* folder = std::get_if<FolderForBE>(&item.item)) {
        return "_FolderForBE(id: " + folder->id + ", name: " + folder->name + ", isShared: " +
               boolText(folder->isShared) + ", children: " +
               listText(folder->children, [](const ItemForBe& child) { return toString(child); }) + ")";
    }
    const auto& account = std::get<AccountForBE>(item.item);
    return "_AccountForBE(id: " + std::string(account.id) + ", name: " + std::string(account.name) +
           ", login: " + std::string(account.login) +
           ", redirectUrls: " + listText(account.redirectUrls, [](const std::string& url) { return url; }) +
           ", hasPassword: " + boolText(account.hasPassword) + ", pwdLength: " + std::to_string(account.pwdLength) +
           " passwordShield: " + std::string(passwordShieldWord(account.passwordShield.agg)) +
           ", hasTotp: " + boolText(account.hasTotp) + ", canSeeSecrets: " + boolText(account.canSeeSecrets) +
           ", canUpdateSecrets: " + boolText(account.canUpdateSecrets) + ")";
}

boost::json::object getVaultListContent()
{
    const PasswordStrengthListing listing(passwordShieldMemo());
    std::vector<VaultForBE> records = vaultRecords();
    // One arena for the whole answer: tens of thousands of small values, freed at once with it.
    const boost::json::storage_ptr storage = boost::json::make_shared_resource<boost::json::monotonic_resource>();
    // Both arrays, and every value put into them, use the arena from the start, so moving them
    // into the answer copies nothing. The answer shares ownership of the arena through its storage
    // pointer, which keeps the memory valid after this function returns.
    boost::json::array persoVaults(storage);
    boost::json::array proVaults(storage);
    for (VaultForBE& record : records) {
        if (auto* pro = std::get_if<ProVaultForBE>(&record)) {
            proVaults.emplace_back(proVaultJson(std::move(*pro), storage));
        } else {
            persoVaults.emplace_back(persoVaultJson(std::move(std::get<PersoVaultForBE>(record)), storage));
        }
    }
    boost::json::object answer(2, storage);
    answer.emplace("persoVaults", std::move(persoVaults));
    answer.emplace("proVaults", std::move(proVaults));
    return answer;
}

// `buffer` only lends its memory to the returned text, so a caller can pass in an earlier answer's
// string to reuse its allocation.
std::string getVaultListContentJson(std::string buffer)
{
    const PasswordStrengthListing listing(passwordShieldMemo());
    std::vector<VaultForBE> records = vaultRecords();
    return ListTextWriter::write(records, std::move(buffer));
}

}  // namespace tessaly

#include "browser/requests/vault_list_content.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <boost/json/array.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include "browser/requests/extension_vault.h"
#include "browser/requests/password_shield_memo.h"
#include "core/json_write.h"
#include "core/utf16.h"
#include "stories/strength/password_strength.h"
#include "state/text/natural_order.h"

namespace tessaly {

namespace {

constexpr std::string_view kRootFolderId = "0_0";

using Accounts = std::vector<std::shared_ptr<const InternetAccountState>>;
using Folders = std::vector<std::shared_ptr<const FolderState>>;

// The states of each parent, in state order; a parent's group is taken once per root subtree,
// which is what keeps a folder listed as its own ancestor from looping.
class ChildrenByParent {
public:
    ChildrenByParent(const Accounts& accounts, const Folders& folders)
    {
        for (const auto& folder : folders) m_folders[folder->parentID()].push_back(folder.get());
        for (const auto& account : accounts) m_accounts[account->parentID()].push_back(account.get());
    }

    void startSubtree() { m_taken.clear(); }

    // Nothing when the group was already taken in this subtree.
    std::pair<const std::vector<const FolderState*>*, const std::vector<const InternetAccountState*>*> take(
        const std::string& parentId)
    {
        if (!m_taken.insert(parentId).second) return {nullptr, nullptr};
        const auto folders = m_folders.find(parentId);
        const auto accounts = m_accounts.find(parentId);
        return {folders == m_folders.end() ? nullptr : &folders->second,
                accounts == m_accounts.end() ? nullptr : &accounts->second};
    }

private:
    std::unordered_map<std::string, std::vector<const FolderState*>> m_folders;
    std::unordered_map<std::string, std::vector<const InternetAccountState*>> m_accounts;
    std::unordered_set<std::string> m_taken;
};

FolderForBE folderForBE(const FolderState& folder)
{
    return FolderForBE{.id = folder.id(), .name = folder.name(), .isShared = folder.isSharedVault(), .children = {}};
}

void addChildren(FolderForBE& folder, ChildrenByParent& children, const AccountRating& rating)
{
    if (folder.id == kRootFolderId) return;
    const auto [childFolders, childAccounts] = children.take(folder.id);
    if (childFolders) {
        for (const FolderState* child : *childFolders) folder.children.push_back({folderForBE(*child)});
    }
    if (childAccounts) {
        for (const InternetAccountState* child : *childAccounts) folder.children.push_back({accountForBE(*child, rating)});
    }
    for (ItemForBe& item : folder.children) {
        if (auto* subfolder = std::get_if<FolderForBE>(&item.item)) addChildren(*subfolder, children, rating);
    }
}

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

boost::json::array childrenJson(std::vector<ItemForBe> children, const boost::json::storage_ptr& storage);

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

AccountRating ratingIn(const ExtensionVault& vault, const Accounts& accounts)
{
    // Rated in one batch: the first listing after an unlock rates the whole vault, on every core.
    std::vector<PasswordStrengthMemo::Subject> subjects;
    subjects.reserve(accounts.size());
    for (const auto& account : accounts) {
        if (vault.accessLevel(account->id()).canUpdateSecrets()) subjects.push_back({account.get(), std::nullopt});
    }
    const std::vector<DetailedStrength> rated = passwordShieldMemo().strengthsOf(
        subjects, [](const PasswordStrengthMemo::Subject& subject) { return getAccountStatePasswordStrength(*subject.account); });
    // Flat: one lookup per account of the listing, without a node each.
    auto strengths = std::make_shared<boost::unordered_flat_map<const InternetAccountState*, DetailedStrength>>();
    strengths->reserve(subjects.size());
    for (std::size_t i = 0; i < subjects.size(); ++i) strengths->emplace(subjects[i].account, rated[i]);
    return AccountRating{
        .accessLevel = [&vault](const InternetAccountState& account) { return vault.accessLevel(account.id()); },
        .strength = [strengths](const InternetAccountState& account) { return strengths->at(&account); },
    };
}

std::vector<ItemForBe> childrenOf(const ExtensionVault& vault, bool& isLocked)
{
    const auto elements = vault.unlockedElements();
    isLocked = elements == nullptr;
    if (!elements) return {};
    return computeFoldersAndAccountsForBE(elements->internetAccounts(), elements->folders(),
                                          ratingIn(vault, elements->internetAccounts()));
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
// toJson gives through json::serialize: ten thousand accounts are never built as a tree.
class ListTextWriter {
public:
    // Sized once for the whole answer rather than moved through every doubling.
    ListTextWriter(const std::vector<VaultForBE>& records, std::string buffer)
        : m_out(std::move(buffer), estimatedSize(records))
    {
    }

    std::string vaults(std::vector<VaultForBE>& records) &&
    {
        m_out += R"({"persoVaults":[)";
        bool first = true;
        for (VaultForBE& record : records) {
            if (auto* perso = std::get_if<PersoVaultForBE>(&record)) {
                vault(*perso, std::exchange(first, false), [&] { field(R"(,"name":)", perso->name); });
            }
        }
        m_out += R"(],"proVaults":[)";
        first = true;
        for (VaultForBE& record : records) {
            if (auto* pro = std::get_if<ProVaultForBE>(&record)) {
                vault(*pro, std::exchange(first, false), [&] {
                    field(R"(,"bankName":)", pro->bankName);
                    field(R"(,"userEmail":)", pro->userEmail);
                });
            }
        }
        m_out += "]}";
        return std::move(m_out).take();
    }

private:
    static std::size_t estimatedSize(const std::vector<VaultForBE>& records)
    {
        std::size_t size = 64;
        for (const VaultForBE& record : records) {
            std::visit([&](const auto& vault) { size += 128 + estimatedSize(vault.children); }, record);
        }
        return size;
    }
    static std::size_t estimatedSize(const std::vector<ItemForBe>& items)
    {
        std::size_t size = 0;
        for (const ItemForBe& item : items) {
            if (const auto* folder = std::get_if<FolderForBE>(&item.item)) {
                size += 64 + folder->id.size() + folder->name.size() + estimatedSize(folder->children);
            } else {
                const auto& account = std::get<AccountForBE>(item.item);
                size += 224 + account.id.size() + account.name.size() + account.login.size();
                for (const std::string& url : account.redirectUrls) size += url.size() + 3;
            }
        }
        return size;
    }

    // Each key is written with the separator before it and its colon, as one literal.
    void field(std::string_view key, std::string_view value)
    {
        m_out += key;
        m_out.string(value);
    }
    void field(std::string_view key, bool value)
    {
        m_out += key;
        m_out += value ? "true" : "false";
    }
    void field(std::string_view key, std::int64_t value)
    {
        m_out += key;
        m_out.integer(value);
    }

    // {"id":<id><the kind's own fields>,"isLocked":<isLocked>,"children":[...]}
    template <class Vault>
    void vault(Vault& vault, bool first, const auto& ownFields)
    {
        if (!first) m_out += ',';
        field(R"({"id":)", vault.id);
        ownFields();
        field(R"(,"isLocked":)", vault.isLocked);
        children(vault.children);
        m_out += '}';
    }

    // ,"children":[...] sorted as the tree sorts them.
    void children(std::vector<ItemForBe>& items)
    {
        sortItemsForBe(items);
        m_out += R"(,"children":[)";
        bool first = true;
        for (ItemForBe& item : items) {
            if (!std::exchange(first, false)) m_out += ',';
            if (auto* folder = std::get_if<FolderForBE>(&item.item)) {
                field(R"({"type":"folder","id":)", folder->id);
                field(R"(,"name":)", folder->name);
                field(R"(,"isShared":)", folder->isShared);
                children(folder->children);
                m_out += '}';
            } else {
                account(std::get<AccountForBE>(item.item));
            }
        }
        m_out += ']';
    }

    void account(const AccountForBE& account)
    {
        field(R"({"type":"account","id":)", account.id);
        field(R"(,"name":)", account.name);
        field(R"(,"login":)", account.login);
        m_out += R"(,"redirectUrls":[)";
        bool first = true;
        for (const std::string& url : account.redirectUrls) {
            if (!std::exchange(first, false)) m_out += ',';
            m_out.string(url);
        }
        m_out += ']';
        field(R"(,"hasPassword":)", account.hasPassword);
        field(R"(,"pwdLength":)", account.pwdLength);
        field(R"(,"passwordShield":)", passwordShieldWord(account.passwordShield.agg));
        field(R"(,"hasTotp":)", account.hasTotp);
        field(R"(,"canSeeSecrets":)", account.canSeeSecrets);
        field(R"(,"canUpdateSecrets":)", account.canUpdateSecrets);
        m_out += '}';
    }

    json::TextWriter m_out;
};

}  // namespace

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
    const AccessLevel access = rating.accessLevel(account);
    return AccountForBE{
        .id = account.id(),
        .name = account.name(),
        .login = account.login(),
        .redirectUrls = account.urls(),
        .hasPassword = account.hasPassword(),
        .pwdLength = static_cast<std::int64_t>(utf16Length(account.password())),
        .passwordShield = access.canUpdateSecrets() ? rating.strength(account) : DetailedStrength{},
        .hasTotp = account.totp().has_value(),
        .canSeeSecrets = access.canSeeSecrets(),
        .canUpdateSecrets = access.canUpdateSecrets(),
    };
}

std::vector<ItemForBe> computeFoldersAndAccountsForBE(const Accounts& internetAccounts, const Folders& folders,
                                                      const AccountRating& rating)
{
    ChildrenByParent children(internetAccounts, folders);
    std::vector<ItemForBe> result;
    for (const auto& folder : folders) {
        if (folder->parentID() != kRootFolderId) continue;
        FolderForBE item = folderForBE(*folder);
        children.startSubtree();
        addChildren(item, children, rating);
        result.push_back({std::move(item)});
    }
    for (const auto& account : internetAccounts) {
        if (account->parentID() == kRootFolderId) result.push_back({accountForBE(*account, rating)});
    }
    return result;
}

void sortItemsForBe(std::vector<ItemForBe>& items)
{
    std::vector<std::size_t> order =
        naturalNameOrder(items.size(), [&items](std::size_t index) { return nameOf(items[index]); });
    // Accounts first; each kind keeps the name order.
    std::stable_partition(order.begin(), order.end(),
                          [&items](std::size_t index) { return std::holds_alternative<AccountForBE>(items[index].item); });
    std::vector<ItemForBe> sorted;
    sorted.reserve(items.size());
    for (std::size_t index : order) sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

boost::json::object toJson(const AccountForBE& account)
{
    return accountJson(account, {});
}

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

std::string getVaultListContentJson(std::string buffer)
{
    const PasswordStrengthListing listing(passwordShieldMemo());
    std::vector<VaultForBE> records = vaultRecords();
    return ListTextWriter(records, std::move(buffer)).vaults(records);
}

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <string>
#include <variant>
#include <vector>

#include <boost/json/object.hpp>

#include "model/pro/access_level.h"
#include "model/strength/detailed_strength.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"

namespace tessaly {

// What an extension is told of one internet account: no secret, only whether there is one. The
// texts are borrowed from the account's state, which outlives the record (a listing of thousands
// of accounts would otherwise copy each text twice).
struct AccountForBE {
    std::string_view id = {};
    std::string_view name = {};
    std::string_view login = {};
    std::span<const std::string> redirectUrls = {};
    bool hasPassword = false;
    // UTF-16 code units.
    std::int64_t pwdLength = 0;
    DetailedStrength passwordShield = {};
    bool hasTotp = false;
    bool canSeeSecrets = false;
    bool canUpdateSecrets = false;
};

struct ItemForBe;

struct FolderForBE {
    std::string id = {};
    std::string name = {};
    // The root folder of a shared vault.
    bool isShared = false;
    // No default member initialiser: the element type is still incomplete here, and clang builds
    // the vector's constructor for one at once.
    std::vector<ItemForBe> children;
};

struct ItemForBe {
    std::variant<FolderForBE, AccountForBE> item;
};

struct PersoVaultForBE {
    std::int64_t id = 0;
    std::string name = {};
    bool isLocked = true;
    std::vector<ItemForBe> children = {};
};

struct ProVaultForBE {
    std::int64_t id = 0;
    std::string bankName = {};
    std::string userEmail = {};
    bool isLocked = true;
    std::vector<ItemForBe> children = {};
};

// "weak", "medium", "strong" or "unknown" for red, orange, green or unknown.
std::string_view passwordShieldWord(AggStrength strength);

// What the list needs to know of each account beyond its state.
struct AccountRating {
    std::function<AccessLevel(const InternetAccountState&)> accessLevel;
    // Asked only for an owner or an editor.
    std::function<DetailedStrength(const InternetAccountState&)> strength;
};

AccountForBE accountForBE(const InternetAccountState& account, const AccountRating& rating);

// The tree under the root folder "0_0": the root's folders, each with its subtree, then the root's
// accounts, in the states' order. An element whose parent is neither the root nor a folder reached
// from it is left out.
std::vector<ItemForBe> computeFoldersAndAccountsForBE(
    const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
    const std::vector<std::shared_ptr<const FolderState>>& folders, const AccountRating& rating);

// Siblings: accounts before folders; within a kind the natural order of the lower-cased names.
// Stable, so that equal names keep the tree's order.
void sortItemsForBe(std::vector<ItemForBe>& items);

// The extension's JSON, children sorted, keys in the order the extensions read them.
boost::json::object toJson(const AccountForBE& account);
boost::json::object toJson(FolderForBE folder);
boost::json::object toJson(PersoVaultForBE vault);
boost::json::object toJson(ProVaultForBE vault);

// Diagnostic text forms, children as built.
std::string toString(const ItemForBe& item);

// {"persoVaults": [...], "proVaults": [...]} of every vault of the vault list, in its order.
// A description whose orchestrator is missing fails. Each account's access level is that of its
// own vault.
boost::json::object getVaultListContent();
// The same answer as its compact JSON text (json::serialize of the above), written without the tree,
// in `buffer`'s memory.
std::string getVaultListContentJson(std::string buffer = {});

}  // namespace tessaly

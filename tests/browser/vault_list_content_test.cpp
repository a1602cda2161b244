#include <gtest/gtest.h>

#include "browser/extension_vault_double.h"
#include "browser/requests/vault_list_content.h"
#include "core/json_write.h"

namespace tessaly::testing {
namespace {

AccountRating ownerRating()
{
    return AccountRating{.accessLevel = [](const InternetAccountState&) { return AccessLevel(AccessLevel::OwnerAccess); },
                         .strength = [](const InternetAccountState&) { return DetailedStrength{AggStrength::orange}; }};
}

std::vector<std::string> names(const std::vector<ItemForBe>& items)
{
    std::vector<std::string> result;
    for (const ItemForBe& item : items) {
        std::visit([&](const auto& value) { result.emplace_back(value.name); }, item.item);
    }
    return result;
}

ItemForBe folderItem(const char* name)
{
    return {FolderForBE{.id = name, .name = name}};
}

ItemForBe accountItem(const char* name)
{
    return {AccountForBE{.id = name, .name = name}};
}

TEST(VaultListContent, SiblingOrder)
{
    struct Case {
        std::vector<ItemForBe> items;
        std::vector<std::string> sorted;
    };
    std::vector<Case> cases;
    cases.push_back({{accountItem("site 10"), accountItem("site 2"), accountItem("site 02")}, {"site 2", "site 02", "site 10"}});
    cases.push_back({{accountItem("beta"), accountItem("Alpha"), accountItem("alpha2")}, {"Alpha", "alpha2", "beta"}});
    cases.push_back({{accountItem("abc"), accountItem("ab")}, {"ab", "abc"}});
    cases.push_back({{folderItem("a"), accountItem("z"), folderItem("B"), accountItem("y")}, {"y", "z", "a", "B"}});
    // Names equal but for letter case keep the tree's order.
    cases.push_back({{accountItem("Mail"), accountItem("mail"), accountItem("MAIL")}, {"Mail", "mail", "MAIL"}});
    // Beyond ASCII, code units: "é" comes after "z", and lower-casing reaches it too.
    cases.push_back({{accountItem("ézard"), accountItem("Éclair"), accountItem("zoo")}, {"zoo", "Éclair", "ézard"}});
    for (Case& c : cases) {
        sortItemsForBe(c.items);
        EXPECT_EQ(names(c.items), c.sorted);
    }
}

TEST(VaultListContent, UnreachableElementsAreLeftOut)
{
    const std::vector<std::shared_ptr<const FolderState>> folders{
        folderState("a", "A"),
        // Each other's parent, neither under the root.
        folderState("x", "X", "y"), folderState("y", "Y", "x"),
        // Its own parent.
        folderState("self", "Self", "self"),
        // Twice the same id under the root: the second finds the children already taken.
        folderState("dup", "Dup 1"), folderState("dup", "Dup 2"),
        // A folder pretending to be the root.
        folderState("0_0", "Root again")};
    const std::vector<std::shared_ptr<const InternetAccountState>> accounts{
        accountState("1", "in a", "a"), accountState("2", "in x", "x"), accountState("3", "in dup", "dup"),
        accountState("4", "in self", "self"), accountState("5", "at root")};

    const auto tree = computeFoldersAndAccountsForBE(accounts, folders, ownerRating());

    std::vector<std::string> texts;
    for (const ItemForBe& item : tree) texts.push_back(toString(item));
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "_FolderForBE(id: a, name: A, isShared: false, children: [_AccountForBE(id: 1, name: in a, login: , "
                  "redirectUrls: [], hasPassword: false, pwdLength: 0 passwordShield: medium, hasTotp: false, "
                  "canSeeSecrets: true, canUpdateSecrets: true)])",
                  "_FolderForBE(id: dup, name: Dup 1, isShared: false, children: [_AccountForBE(id: 3, name: in dup, "
                  "login: , redirectUrls: [], hasPassword: false, pwdLength: 0 passwordShield: medium, hasTotp: false, "
                  "canSeeSecrets: true, canUpdateSecrets: true)])",
                  "_FolderForBE(id: dup, name: Dup 2, isShared: false, children: [_AccountForBE(id: 3, name: in dup, "
                  "login: , redirectUrls: [], hasPassword: false, pwdLength: 0 passwordShield: medium, hasTotp: false, "
                  "canSeeSecrets: true, canUpdateSecrets: true)])",
                  "_FolderForBE(id: 0_0, name: Root again, isShared: false, children: [])",
                  "_AccountForBE(id: 5, name: at root, login: , redirectUrls: [], hasPassword: false, pwdLength: 0 "
                  "passwordShield: medium, hasTotp: false, canSeeSecrets: true, canUpdateSecrets: true)"}));
}

TEST(VaultListContent, AccessLevelDecidesWhatTheExtensionMayDo)
{
    struct Case {
        AccessLevel level;
        const char* json;
    };
    const Case cases[] = {
        {AccessLevel::OwnerAccess, R"("passwordShield":"medium","hasTotp":false,"canSeeSecrets":true,"canUpdateSecrets":true})"},
        {AccessLevel::EditorAccess, R"("passwordShield":"medium","hasTotp":false,"canSeeSecrets":true,"canUpdateSecrets":true})"},
        {AccessLevel::ReaderAccess, R"("passwordShield":"unknown","hasTotp":false,"canSeeSecrets":true,"canUpdateSecrets":false})"},
        {AccessLevel::BlindAccess, R"("passwordShield":"unknown","hasTotp":false,"canSeeSecrets":false,"canUpdateSecrets":false})"},
    };
    for (const Case& c : cases) {
        int ratings = 0;
        const AccountRating rating{.accessLevel = [&c](const InternetAccountState&) { return c.level; },
                                   .strength = [&ratings](const InternetAccountState&) {
                                       ++ratings;
                                       return DetailedStrength{AggStrength::orange};
                                   }};
        const std::string written = json::serialize(toJson(accountForBE(*accountState("sv/1", "A", "0_0", "l", "pw"), rating)));
        EXPECT_TRUE(written.ends_with(c.json)) << c.level.toString() << " " << written;
        // Only those who may change the password have it rated.
        EXPECT_EQ(ratings, c.level.canUpdateSecrets() ? 1 : 0) << c.level.toString();
    }
}

TEST(VaultListContent, ShieldWords)
{
    EXPECT_EQ(passwordShieldWord(AggStrength::red), "weak");
    EXPECT_EQ(passwordShieldWord(AggStrength::orange), "medium");
    EXPECT_EQ(passwordShieldWord(AggStrength::green), "strong");
    EXPECT_EQ(passwordShieldWord(AggStrength::unknown), "unknown");
}

}  // namespace
}  // namespace tessaly::testing

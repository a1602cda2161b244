/*
 * Checks how flat lists of folders and accounts become the nested list for the browser extension:
 * the order of siblings, which elements hang under the root, and what an access level lets
 * through. The list exists as a JSON tree and as text written directly, and the largest test holds
 * the two equal over many vault shapes. For that, in-memory vaults sit behind a shared lookup,
 * which is filled before the list is asked for and reset when its holder goes out of scope.
 */
#include <gtest/gtest.h>

#include <map>

#include "browser/extension_vault_double.h"
#include "browser/requests/vault_list_content.h"
#include "core/json_read.h"
#include "core/json_write.h"

namespace tessaly::testing {
namespace {

// The same answer for any account, so a tree test depends on structure alone; orange reads as
// medium in the expected texts.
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
    return {FolderForBE{.id = name, .name = name, .children = {}}};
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
    // Runs of digits compare by value, so 2 precedes 10; 2 and 02 come out in the order given.
    cases.push_back({{accountItem("site 10"), accountItem("site 2"), accountItem("site 02")}, {"site 2", "site 02", "site 10"}});
    cases.push_back({{accountItem("beta"), accountItem("Alpha"), accountItem("alpha2")}, {"Alpha", "alpha2", "beta"}});
    cases.push_back({{accountItem("abc"), accountItem("ab")}, {"ab", "abc"}});
    // Accounts go ahead of folders and each group is sorted by itself: y, z, then a, B. Byte order
    // would put B before a, so this also shows that letter case is ignored.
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
    // After the plain folder a come shapes that could make a walk down from the root loop or meet
    // an id twice.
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
    // Nothing is sorted at this stage: folders come first in the order given, then accounts, the
    // reverse of sortItemsForBe(). Both dup folders list account 3. Root again stays childless
    // though account 5 has the same parent id, 0_0; descending into it would bring the root's
    // children round again.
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
    // Each text is the tail of the written object, so the fields before passwordShield are not
    // compared. A reader loses the right to update and the rating with it, a blind user also the
    // sight of secrets.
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

// Vaults for the lookup the list reads, personal ones first as the vault list publishes them.
class ListedVaults {
public:
    ListedVaults() = default;
    // The end of a copy would reset the shared lookup while the original still needs it, and
    // install() stores the address of this object.
    ListedVaults(const ListedVaults&) = delete;
    ListedVaults& operator=(const ListedVaults&) = delete;
    // The body runs before the members go, so the lookup is cleared while the vaults its functions
    // read still exist.
    ~ListedVaults() { resetExtensionVaultLookup(); }

    // Hands back the stored vault so a case can still lock it or set levels. A second call with
    // the same index replaces the vault but adds another description, so indexes must differ
    // within a kind.
    std::shared_ptr<MemoryVault> addPerso(std::int64_t index, std::string name, std::vector<std::shared_ptr<const FolderState>> folders,
                                          std::vector<std::shared_ptr<const InternetAccountState>> accounts)
    {
        m_descriptions.emplace_back(PersoVaultPublicDescription{.index = index, .name = std::move(name)});
        return m_perso[index] = std::make_shared<MemoryVault>(std::move(folders), std::move(accounts));
    }

    std::shared_ptr<MemoryVault> addPro(std::int64_t index, std::string bankName, std::string email,
                                        std::vector<std::shared_ptr<const FolderState>> folders,
                                        std::vector<std::shared_ptr<const InternetAccountState>> accounts)
    {
        m_descriptions.emplace_back(ProVaultPublicDescription(index, "device", std::move(email),
                                                              ProVaultConfig{.bankName = std::move(bankName), .preventUpdatePopup = std::nullopt, .ssoConfigs = std::nullopt},
                                                              "https://vault.example.org", ProVaultDeviceMetadata{}));
        return m_pro[index] = std::make_shared<MemoryVault>(std::move(folders), std::move(accounts));
    }

    // The functions hold this object and read its members when called, so vaults added later are
    // seen too, but the object must stay alive until the lookup is reset.
    void install()
    {
        const auto find = [](const std::map<std::int64_t, std::shared_ptr<MemoryVault>>& vaults, std::int64_t index) {
            const auto found = vaults.find(index);
            return found == vaults.end() ? nullptr : std::shared_ptr<ExtensionVault>(found->second);
        };
        extensionVaultLookup() = ExtensionVaultLookup{
            .descriptions = [this] { return m_descriptions; },
            .persoVault = [this, find](std::int64_t index) { return find(m_perso, index); },
            .proVault = [this, find](std::int64_t index) { return find(m_pro, index); },
        };
    }

private:
    std::vector<VaultPublicDescription> m_descriptions;
    std::map<std::int64_t, std::shared_ptr<MemoryVault>> m_perso;
    std::map<std::int64_t, std::shared_ptr<MemoryVault>> m_pro;
};

// The list's text is written without a JSON tree; it must stay the tree's text to the byte.
TEST(VaultListContent, TheWrittenTextIsTheTreesText)
{
    const std::string control = "ctl\x01\x1f\x7f\b\f\r\n\t end";
    struct Case {
        const char* what;
        std::function<void(ListedVaults&)> fill;
    };
    const std::vector<Case> cases = {
        {"no vault at all", [](ListedVaults&) {}},
        {"empty and locked vaults of both kinds",
         [](ListedVaults& v) {
             v.addPerso(0, "", {}, {});
             v.addPerso(3, "Locked", {}, {accountState("3_1", "Hidden")})->locked = true;
             v.addPro(1, "", "", {}, {});
             v.addPro(2, "Locked bank", "l@bank.example", {folderState("sv/0_0", "Shared", "0_0", true)}, {})->locked = true;
         }},
        {"quotes, backslashes and control characters",
         [&control](ListedVaults& v) {
             // The name with a zero byte is built with its length, 8, since a string made from the
             // bare literal would end after "nul".
             v.addPerso(0, "My \"vault\" \\ home", {folderState("0_1", "a\\b\"c\"")},
                        {accountState("0_2", control, "0_1", "lo\"gin\\", "pw", {"https://x.example/?q=\"a\"&b=\\", ""}),
                         accountState("0_3", std::string("nul\0byte", 8), "0_0", control, "")});
             v.addPro(7, "Bank \"B\"", "e\\mail@b.example", {}, {accountState("7_1", "\"", "0_0", "\\", "p")});
         }},
        {"non-ASCII texts",
         [](ListedVaults& v) {
             // UTF-8 bytes, with two to four per character. The first password is two four-byte
             // characters: 8 bytes but 4 UTF-16 units, so its length depends on the unit counted.
             // A hex escape swallows hex digits after it, so none may directly follow one.
             v.addPerso(0, "Coffre \xc3\xa9t\xc3\xa9 \xe2\x82\xac",
                        {folderState("0_1", "\xc3\x89quipe \xf0\x9f\x94\x91"), folderState("0_2", "\xe6\x97\xa5\xe6\x9c\xac", "0_1")},
                        {accountState("0_3", "\xc3\xa9zard", "0_2", "\xd0\xbb\xd0\xbe\xd0\xb3\xd0\xb8\xd0\xbd", "\xf0\x9d\x84\x9e\xf0\x9d\x84\x9e", {"https://\xc3\xa9t\xc3\xa9.example"}),
                         accountState("0_4", "Zoo", "0_2", "", "caf\xc3\xa9")});
         }},
        {"nested and shared folders, accounts of each access level",
         [](ListedVaults& v) {
             // Work holds Projects 2, which holds Deeper, and the siblings projects 10 and
             // Projects 2 have to swap. Folder 0_5 and account 0_9 name a parent, 0_404, that is
             // not in the vault.
             v.addPerso(0, "Personal",
                        {folderState("0_1", "Work"), folderState("0_2", "projects 10", "0_1"), folderState("0_3", "Projects 2", "0_1"),
                         folderState("0_4", "Deeper", "0_3"), folderState("0_5", "Ghost", "0_404"), folderState("0_6", "Empty")},
                        {accountState("0_7", "b", "0_4", "x", "a", {"https://a.example", "https://b.example", "https://c.example"}),
                         accountState("0_8", "A", "0_4", "y", "Xk9#mQ2$vL7&pR4!wZ"), accountState("0_9", "Orphan", "0_404", "z", "a"),
                         accountState("0_10", "root", "0_0", "r", "", {}, TotpUrlDescriptor::fromSecret("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"))});
             const auto pro = v.addPro(2, "Globex", "b@globex.example",
                                       {folderState("sv7/0_0", "Team", "0_0", true), folderState("sv7/0_1", "Sub", "sv7/0_0")},
                                       {accountState("sv7/1", "Reader", "sv7/0_0", "r", "a"), accountState("sv7/2", "Editor", "sv7/0_1", "e", "a"),
                                        accountState("sv7/3", "Blind", "sv7/0_1", "b", "a"), accountState("sv7/4", "Owner", "0_0", "o", "a")});
             pro->levels = {{"sv7/1", AccessLevel::ReaderAccess}, {"sv7/2", AccessLevel::EditorAccess}, {"sv7/3", AccessLevel::BlindAccess}};
         }},
        {"a large vault",
         [](ListedVaults& v) {
             std::vector<std::shared_ptr<const FolderState>> folders;
             for (int f = 0; f < 40; ++f) {
                 // Every fifth folder sits in the one before it.
                 const std::string parent = f % 5 == 0 ? "0_0" : "f" + std::to_string(f - 1);
                 // Folders form eight chains of five: f0 is at the root, f1 in f0 and so on to f4,
                 // then f5 starts at the root again.
                 folders.push_back(folderState("f" + std::to_string(f), "Folder " + std::to_string(f % 7) + (f % 2 ? "\xc3\xa9" : "\""), parent));
             }
             std::vector<std::shared_ptr<const InternetAccountState>> accounts;
             const char* const pieces[] = {"a", "B", "\\", "\"", "\xc3\xa9", "\t", "10", "2", " ", "\xf0\x9f\x94\x91"};
             for (int i = 0; i < 3000; ++i) {
                 std::string name = "Site";
                 // The decimal digits of i, last one first, pick the pieces: 120 gives Site
                 // followed by a, a backslash and B, while 0 leaves plain Site.
                 for (int k = i; k > 0; k /= 10) name += pieces[k % 10];
                 // Remainders 0 to 39 go to the folder of that number and 40 to the root, which
                 // gets 73 of the 3000 accounts.
                 const std::string parent = i % 41 == 40 ? "0_0" : "f" + std::to_string(i % 41);
                 std::vector<std::string> urls;
                 for (int u = 0; u < i % 3; ++u) urls.push_back("https://s" + std::to_string(i) + "-" + std::to_string(u) + ".example");
                 // Every fourth account has an empty password. The product peaks at 2999 * 7919,
                 // under 24 million, so it fits a 32-bit int.
                 accounts.push_back(accountState("0_" + std::to_string(i), name, parent, "user" + std::to_string(i),
                                                 i % 4 ? "Pw-" + std::to_string(i * 7919) : "", std::move(urls)));
             }
             v.addPerso(0, "Big", std::move(folders), std::move(accounts));
         }},
        {"a long list of accounts beside a folder, written in several runs",
         [](ListedVaults& v) {
             std::vector<std::shared_ptr<const InternetAccountState>> accounts;
             for (int i = 0; i < 1000; ++i) {
                 // Only 0, 100 and so on to 900 go into the folder; the other 990 lie side by side
                 // at the root.
                 accounts.push_back(accountState("0_" + std::to_string(i), "Site " + std::to_string(i) + (i % 3 ? "" : "\""),
                                                 i % 100 == 0 ? "0_f" : "0_0", "user" + std::to_string(i), "pw"));
             }
             v.addPerso(0, "Flat", {folderState("0_f", "Folder")}, std::move(accounts));
         }},
    };
    for (const Case& c : cases) {
        // A new holder per case: its end resets the lookup, so no vault carries over into the next
        // one.
        ListedVaults vaults;
        c.fill(vaults);
        vaults.install();
        const std::string written = getVaultListContentJson();
        EXPECT_EQ(written, json::serialize(getVaultListContent())) << c.what;
        EXPECT_NO_THROW(json::parseObject(written)) << c.what;
        // Written into a buffer that held another text, shorter or longer: the same text.
        for (const std::size_t former : {std::size_t{40}, 2 * written.size()}) {
            // The filler '#' makes leftovers visible: a longer buffer that was not cut would keep
            // a tail of them.
            EXPECT_EQ(getVaultListContentJson(std::string(former, '#')), written) << c.what;
        }
    }
}

TEST(VaultListContent, AVaultWithoutOrchestratorFailsTheText)
{
    ListedVaults vaults;
    vaults.addPerso(0, "Personal", {}, {});
    vaults.install();
    // Vault 0 is still described, but looking it up now gives null. The list must then throw and
    // not quietly leave the vault out. The holder's destructor undoes this override too.
    extensionVaultLookup().persoVault = [](std::int64_t) { return nullptr; };
    EXPECT_THROW(getVaultListContentJson(), std::runtime_error);
}

TEST(VaultListContent, ShieldWords)
{
    // These words are the passwordShield values in the JSON; unknown also stands for an account
    // that was not rated, as the reader and blind cases show.
    EXPECT_EQ(passwordShieldWord(AggStrength::red), "weak");
    EXPECT_EQ(passwordShieldWord(AggStrength::orange), "medium");
    EXPECT_EQ(passwordShieldWord(AggStrength::green), "strong");
    EXPECT_EQ(passwordShieldWord(AggStrength::unknown), "unknown");
}

}  // namespace
}  // namespace tessaly::testing

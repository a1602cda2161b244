/*
 * Follows shared vault contents through two stages. ProSharedVaultState::fromRawContent first
 * turns one content into views whose identifiers carry the prefix of their vault, and moves live
 * elements to the trash when the vault is deleted. ProVaultStateUnlocked::rebuild then joins
 * several such states with the user's own content, places them in the folder tree and decides
 * whose trash is shown. The contents built at the top are shared by the tests, which adjust a copy
 * before building a state.
 */
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "model/pro/pro_shared_vault_state.h"
#include "model/pro/pro_vault_state.h"
#include "model/pro/raw_pro_shared_vault_content.h"
#include "model/pro/raw_pro_vault_content.h"

namespace tessaly {
namespace {

// Differs from the dates stored in the trashed records below, so a test can tell whether an
// element took the deletion date of the vault or kept its own.
const DateTime kSharedDeletion = DateTime::local(2024, 6, 1, 12);

// Gives one line per view, such as "sv13/1 in 1 (single)". The order of the list is kept, so the
// comparisons check the order as well as the parents.
template <class View>
std::vector<std::string> idsAndParents(const std::vector<std::shared_ptr<const View>>& views)
{
    std::vector<std::string> out;
    for (const auto& view : views) {
        out.push_back(view->id() + " in " + view->parentID() +
                      (view->isOneElementSharedVault() ? " (single)" : ""));
    }
    return out;
}

// The same for trash records, which expose fields where the views have getters. Dates and flags
// are left out and are checked separately where they matter.
template <class Trashed>
std::vector<std::string> trashIdsAndParents(const std::vector<Trashed>& records)
{
    std::vector<std::string> out;
    for (const auto& record : records) {
        out.push_back(record.id + " in " + record.parentID);
    }
    return out;
}

// The name follows the identifier, so account("1", "0_0") is called "Account 1", as the trash test
// for a one-element vault expects.
InternetAccountDTO account(const std::string& id, const std::string& parent)
{
    return {id,   parent, "Account " + id, {"https://a.example"},
            "me", "pw",   std::nullopt,    std::nullopt};
}

// Shared vault 12: folders 3 (top) and 4 (in 3), account 5 in 3, code 6 at the top, connector
// account 8, a trashed code 7 that was in 3.
RawProSharedVaultContent folderSharingContent()
{
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
    // Folder 4 lies inside 3 so that the tests meet a parent other than the root, and the trashed
    // code still names 3 as its parent.
    content.folderList = {{"3", "Team", "0_0", false}, {"4", "Sub", "3", false}};
    content.internetAccountList = {account("5", "3")};
    content.secureCodeList = {{"6", "0_0", "Door", "0000", std::nullopt}};
    content.connectorAccountList = {
        {"8", "0_0", "Partner", "https://p.example", "u", "p", std::nullopt, {}}};
    content.trashedSecureCodeList = {
        {"7", "3", "Old", "1111", std::nullopt, DateTime::utc(2023, 1, 2), false}};
    return content;
}

RawProSharedVaultContent oneElementContent()
{
    // The account's parent is the content's own root "0_0". The states replace it with the folder
    // the vault is given, or leave "0_0" when there is none.
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(true);
    content.internetAccountList = {account("1", "0_0")};
    return content;
}

TEST(ProSharedVaultState, PrefixesEveryIdentifier)
{
    const auto state = ProSharedVaultState::fromRawContent(12, folderSharingContent(), "Team vault",
                                                           AccessLevel::EditorAccess, "9");
    const FolderState& root = *state.rootFolder();
    // The content's root "0_0" becomes "sv12/0_0" and folder "3" becomes "sv12/3", so elements
    // numbered alike in two shared vaults stay distinct after the merge.
    EXPECT_EQ(root.id(), "sv12/0_0");
    EXPECT_EQ(root.name(), "Team vault");
    // The "9" passed above doesn't show here: the root of a folder sharing vault stands at the
    // unprefixed "0_0" in this state, and gets its place in the user's tree in the merged one.
    EXPECT_EQ(root.parentID(), "0_0");
    EXPECT_TRUE(root.isSharedVault());
    EXPECT_FALSE(root.isOneElementSharedVault());
    EXPECT_EQ(idsAndParents(state.folders()),
              (std::vector<std::string>{"sv12/3 in sv12/0_0", "sv12/4 in sv12/3"}));
    EXPECT_EQ(idsAndParents(state.internetAccounts()),
              std::vector<std::string>{"sv12/5 in sv12/3"});
    EXPECT_EQ(idsAndParents(state.secureCodes()), std::vector<std::string>{"sv12/6 in sv12/0_0"});
    EXPECT_EQ(idsAndParents(state.connectorAccounts()),
              std::vector<std::string>{"sv12/8 in sv12/0_0"});
    ASSERT_EQ(state.trashedSecureCodes().size(), 1u);
    // The parent of a trashed record is prefixed as well, so it still matches the folder "sv12/3";
    // its own date is kept.
    EXPECT_EQ(state.trashedSecureCodes()[0],
              (TrashedSecureCodeDTO{"sv12/7", "sv12/3", "Old", "1111", std::nullopt,
                                    DateTime::utc(2023, 1, 2), false}));
    EXPECT_FALSE(state.isTrashed());
    EXPECT_FALSE(state.isOneElementVault());
    EXPECT_EQ(state.accessLevel(), AccessLevel::EditorAccess);
}

TEST(ProSharedVaultState, TrashedFolderSharingVaultShowsItsContentInTheTrash)
{
    RawProSharedVaultContent content = folderSharingContent();
    // One date on the content is enough to empty all live lists of the state and fill the trash
    // from them.
    content.deletedAt = kSharedDeletion;
    const auto state = ProSharedVaultState::fromRawContent(12, content, "Team vault",
                                                           AccessLevel::OwnerAccess, std::nullopt);
    EXPECT_TRUE(state.isTrashed());
    EXPECT_TRUE(state.folders().empty());
    EXPECT_TRUE(state.internetAccounts().empty());
    EXPECT_TRUE(state.secureCodes().empty());
    EXPECT_TRUE(state.connectorAccounts().empty());
    EXPECT_EQ(state.rootFolder()->parentID(), "0_0");

    // The vault's root comes first as a trashed folder and is the only one flagged true. The inner
    // folders keep their parents, so the tree can still be followed inside the trash.
    EXPECT_EQ(state.trashedFolders(), (std::vector<TrashedFolderDTO>{
                                          {"sv12/0_0", "Team vault", "0_0", kSharedDeletion, true},
                                          {"sv12/3", "Team", "sv12/0_0", kSharedDeletion, false},
                                          {"sv12/4", "Sub", "sv12/3", kSharedDeletion, false}}));
    EXPECT_EQ(trashIdsAndParents(state.trashedInternetAccounts()),
              std::vector<std::string>{"sv12/5 in sv12/3"});
    EXPECT_EQ(state.trashedInternetAccounts()[0].deletedAt, kSharedDeletion);
    EXPECT_FALSE(state.trashedInternetAccounts()[0].isOneElementSharedVault);
    // The stored trash first, keeping its own date; then the live code.
    EXPECT_EQ(trashIdsAndParents(state.trashedSecureCodes()),
              (std::vector<std::string>{"sv12/7 in sv12/3", "sv12/6 in sv12/0_0"}));
    EXPECT_EQ(state.trashedSecureCodes()[0].deletedAt, DateTime::utc(2023, 1, 2));
    EXPECT_EQ(state.trashedSecureCodes()[1].deletedAt, kSharedDeletion);
}

TEST(ProSharedVaultState, TrashedOneElementVaultShowsItsElementInItsFolder)
{
    RawProSharedVaultContent content = oneElementContent();
    // Account 2 was already in the vault's own trash before the vault was deleted. It must not
    // appear in the result, which holds account 1 alone.
    content.trashedInternetAccountList = {{"2",
                                           "0_0",
                                           "Earlier",
                                           {},
                                           "l",
                                           "p",
                                           std::nullopt,
                                           std::nullopt,
                                           DateTime::utc(2023, 1, 1),
                                           false}};
    content.deletedAt = kSharedDeletion;
    const auto state =
        ProSharedVaultState::fromRawContent(12, content, "-", AccessLevel::OwnerAccess, "4");
    EXPECT_TRUE(state.isOneElementVault());
    // The parent is the plain "4" passed to fromRawContent, with no prefix, because it names a
    // folder of the user's own vault and not one of the shared content. The date is that of the
    // vault's deletion.
    EXPECT_EQ(state.trashedInternetAccounts(),
              (std::vector<TrashedInternetAccountDTO>{{"sv12/1",
                                                       "4",
                                                       "Account 1",
                                                       {"https://a.example"},
                                                       "me",
                                                       "pw",
                                                       std::nullopt,
                                                       std::nullopt,
                                                       kSharedDeletion,
                                                       true}}));
    EXPECT_TRUE(state.trashedSecureCodes().empty());
    // No folder stands for a one-element vault in the trash, unlike the "sv12/0_0" of a folder
    // sharing vault: its element takes that place.
    EXPECT_TRUE(state.trashedFolders().empty());
    EXPECT_TRUE(state.internetAccounts().empty());
}

TEST(ProSharedVaultState, AbsentFlagIsFalse)
{
    RawProSharedVaultContent content = folderSharingContent();
    // The flag is optional in the content, and an empty one makes the state behave as a folder
    // sharing vault.
    content.isOneElementVault.reset();
    EXPECT_FALSE(
        ProSharedVaultState::fromRawContent(1, content, "x", AccessLevel::BlindAccess, std::nullopt)
            .isOneElementVault());
}

RawProVaultContent proContent()
{
    RawProVaultContent content = RawProVaultContent::empty("d", "k", {"sp", "ss"}, {"gp", "gs"});
    // Identifiers 3 and 5 also occur in folderSharingContent(), for other elements, so the merge
    // would mix them up if the prefix were lost.
    content.folderList = {{"1", "Mine", "0_0", false}, {"5", "Shared here", "1", false}};
    content.internetAccountList = {account("2", "1")};
    content.creditCardList = {
        {"3", "Visa", "4111", "ME", DateTime::local(2027, 1, 1), "75001", std::nullopt}};
    content.trashedFolderList = {{"9", "Gone", "0_0", DateTime::local(2024, 1, 1), false}};
    return content;
}

TEST(ProVaultStateUnlocked, MergesTheSharedVaults)
{
    RawProVaultContent content = proContent();
    // Shared vaults 14, 15 and 16 get no entry, which puts what they show at the top level.
    content.sharedVaultParentMap = OrderedTextMap{{"12", "5"}, {"13", "1"}};

    RawProSharedVaultContent trashed = folderSharingContent();
    trashed.deletedAt = kSharedDeletion;
    // Each vault covers one case: 12 a reader's folder vault with something in its trash, 13 and
    // 14 one-element vaults with and without a folder, 15 a deleted folder vault that the user
    // owns, 16 an empty folder vault.
    const std::vector<ProSharedVaultState> sharedVaults = {
        ProSharedVaultState::fromRawContent(12, folderSharingContent(), "Twelve",
                                            AccessLevel::ReaderAccess, "5"),
        ProSharedVaultState::fromRawContent(13, oneElementContent(), "-", AccessLevel::OwnerAccess,
                                            "1"),
        ProSharedVaultState::fromRawContent(14, oneElementContent(), "-", AccessLevel::OwnerAccess,
                                            std::nullopt),
        ProSharedVaultState::fromRawContent(15, trashed, "Fifteen", AccessLevel::OwnerAccess,
                                            std::nullopt),
        ProSharedVaultState::fromRawContent(16, RawProSharedVaultContent::empty(false), "Sixteen",
                                            AccessLevel::EditorAccess, std::nullopt),
    };
    const auto state = ProVaultStateUnlocked::rebuild(content, sharedVaults);
    EXPECT_EQ(state->creditCards(), content.creditCardList);
    // Own folders come first, then the shared roots in vault order, then the folders inside them.
    // Vaults 13 and 14 have no root to show, 15 is in the trash, and 16 shows its root although it
    // is empty.
    EXPECT_EQ(idsAndParents(state->folders()),
              (std::vector<std::string>{"1 in 0_0", "5 in 1", "sv12/0_0 in 5", "sv16/0_0 in 0_0",
                                        "sv12/3 in sv12/0_0", "sv12/4 in sv12/3"}));
    // Own accounts come before shared ones. Both one-element accounts are "1" in their contents;
    // here 13 places its account in folder 1 and 14 at the top.
    EXPECT_EQ(idsAndParents(state->internetAccounts()),
              (std::vector<std::string>{"2 in 1", "sv12/5 in sv12/3", "sv13/1 in 1 (single)",
                                        "sv14/1 in 0_0 (single)"}));
    EXPECT_EQ(idsAndParents(state->secureCodes()), std::vector<std::string>{"sv12/6 in sv12/0_0"});
    EXPECT_EQ(idsAndParents(state->connectorAccounts()),
              std::vector<std::string>{"sv12/8 in sv12/0_0"});
    // The reader's trash (shared vault 12) stays out; the owned trashed vault 15 comes in.
    EXPECT_EQ(trashIdsAndParents(state->trashedFolders()),
              (std::vector<std::string>{"9 in 0_0", "sv15/0_0 in 0_0", "sv15/3 in sv15/0_0",
                                        "sv15/4 in sv15/3"}));
    // Code 7 of vault 15 was trashed before the vault was, and precedes the live code 6 as in the
    // single state. The same code in vault 12 is absent.
    EXPECT_EQ(trashIdsAndParents(state->trashedSecureCodes()),
              (std::vector<std::string>{"sv15/7 in sv15/3", "sv15/6 in sv15/0_0"}));

    // The lists by parent use the merged tree, so an own folder finds the shared root placed in
    // it, and a prefixed root finds the elements of its vault.
    EXPECT_EQ(idsAndParents(state->listFoldersWithParentID("5")),
              std::vector<std::string>{"sv12/0_0 in 5"});
    EXPECT_EQ(idsAndParents(state->listInternetAccountsWithParentID("1")),
              (std::vector<std::string>{"2 in 1", "sv13/1 in 1 (single)"}));
    EXPECT_EQ(idsAndParents(state->listCodesWithParentID("sv12/0_0")),
              std::vector<std::string>{"sv12/6 in sv12/0_0"});
    EXPECT_TRUE(state->listConnectorAccountsWithParentID("1").empty());
}

TEST(ProVaultStateUnlocked, RootWithoutMapEntryStandsAtTheTop)
{
    RawProVaultContent content = proContent();
    // The map is removed, not just emptied, so this also covers a content that has no map at all.
    content.sharedVaultParentMap.reset();
    const auto state = ProVaultStateUnlocked::rebuild(
        content, {ProSharedVaultState::fromRawContent(12, folderSharingContent(), "Twelve",
                                                      AccessLevel::OwnerAccess, std::nullopt),
                  ProSharedVaultState::fromRawContent(13, oneElementContent(), "-",
                                                      AccessLevel::OwnerAccess, std::nullopt)});
    // The two are the own folder 1 and then the shared root. Own folder 5 lies in 1 and the
    // folders of the shared vault lie under its root, so none of them counts.
    EXPECT_EQ(state->listFoldersWithParentID("0_0").size(), 2u);
    EXPECT_EQ(state->listFoldersWithParentID("0_0")[1]->id(), "sv12/0_0");
    EXPECT_EQ(idsAndParents(state->listInternetAccountsWithParentID("0_0")),
              std::vector<std::string>{"sv13/1 in 0_0 (single)"});
    // An owner sees the shared vault's own trash.
    EXPECT_EQ(trashIdsAndParents(state->trashedSecureCodes()),
              std::vector<std::string>{"sv12/7 in sv12/3"});
}

TEST(ProVaultStateUnlocked, HasSharedVaultChild)
{
    auto folder = [](std::string id, std::string parent) {
        return std::make_shared<const FolderState>(
            FolderState::Fields{.id = std::move(id), .name = "F", .parentID = std::move(parent)});
    };
    // Folder 1 holds 2, which holds a shared root; 3 is empty; 4 and 5 are each other's parent.
    // The search from 4 can only end if it remembers the folders it has been through.
    const ProVaultStateUnlocked state(
        {.folders = {folder("1", "0_0"), folder("2", "1"), folder("sv12/0_0", "2"),
                     folder("3", "0_0"), folder("4", "5"), folder("5", "4")}});
    EXPECT_TRUE(state.hasSharedVaultChild("1"));
    // The top level has no folder of its own in the list, yet works as a starting point: 0_0 leads
    // to 1, 2 and the shared root.
    EXPECT_TRUE(state.hasSharedVaultChild("0_0"));
    EXPECT_FALSE(state.hasSharedVaultChild("3"));
    EXPECT_FALSE(state.hasSharedVaultChild("4"));
    // The set holds folders already searched. With 2 in it, the search from 1 skips the one path
    // to the shared root and answers false, and it adds 1 itself. A set kept from an earlier
    // search therefore changes the answer.
    std::unordered_set<std::string> checked = {"2"};
    EXPECT_FALSE(state.hasSharedVaultChild("1", checked));
    EXPECT_TRUE(checked.contains("1"));
}

TEST(ProVaultStateUnlocked, ListsAreItsOwn)
{
    RawProVaultContent content = proContent();
    const auto state = ProVaultStateUnlocked::rebuild(content, {});
    // Clearing comes after the rebuild: a state that merely referred to the content's lists would
    // now report 0 folders, not 2.
    content.folderList.clear();
    content.trashedFolderList.clear();
    EXPECT_EQ(state->folders().size(), 2u);
    EXPECT_EQ(state->trashedFolders().size(), 1u);
    EXPECT_TRUE(state->isUnlocked());
    EXPECT_FALSE(ProVaultStateLocked().isUnlocked());
}

}  // namespace
}  // namespace tessaly

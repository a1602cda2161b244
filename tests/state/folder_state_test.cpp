/*
 * Drives the tree, trash, path, selection, folding and filter state through a vault that is added,
 * made current and unlocked, then compares what that state gives back. Trees are compared as text,
 * credentials before folders and a folder's content in brackets, so "a3 bank(a1)" is a credential
 * beside a folder that holds another. The vault's fields are the source; the search and the filter
 * are separate inputs that narrow what is computed from them. The order of steps matters: the
 * credential tree is empty until the vault is both current and unlocked, and the folding state is
 * loaded by its own call after a change of vault.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/serialize.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/settings/folding_state_persistor.h"
#include "state/credentials/search_state.h"
#include "state/folder_tree/folded_folders.h"
#include "state/folder_tree/folder_trees.h"
#include "state/folder_tree/generate_path.h"
#include "state/folder_tree/selected_credentials.h"
#include "state/vaults/current_vault.h"
#include "credential_state_fixture.h"
#include "credential_views.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using FolderStateTest = CredentialStateTest;

// The second argument of each helper is the parent's identifier, and "0_0" stands for the root.
// The result has the shape "a3 bank(a1 perso(a2)) work(c1)", which many expectations below repeat,
// so a change here must be carried over to them.
PersoVaultStateUnlocked::Fields sampleFolders()
{
    PersoVaultStateUnlocked::Fields fields;
    fields.folders = {folder("bank", "0_0", "Banque"), folder("perso", "bank", "Perso"),
                      folder("work", "0_0", "Travail")};
    fields.internetAccounts = {account("a1", "bank", "Compte courant"),
                               account("a2", "perso", "Carte bancaire"),
                               account("a3", "0_0", "Gmail")};
    fields.secureCodes = {code("c1", "work", "Alarme")};
    return fields;
}

// The two instants must differ: the trash groups an item with its folder by comparing their
// deletion times, so "t2" at one second stays apart from "old" at two seconds.
const DateTime kFolderDeletion = DateTime::fromMicrosecondsSinceEpoch(2'000'000, true);
const DateTime kEarlier = DateTime::fromMicrosecondsSinceEpoch(1'000'000, true);

// The sample folders with, in the trash, "Ancien" (from "Banque") and its "Sous" holding "Avec le
// dossier", all trashed together, and "Seul avant" trashed earlier on its own from "Ancien".
PersoVaultStateUnlocked::Fields sampleTrash()
{
    auto fields = sampleFolders();
    fields.trashedFolders = {TrashedFolderDTO{.id = "old", .name = "Ancien", .parentID = "bank", .deletedAt = kFolderDeletion},
                             TrashedFolderDTO{.id = "sub", .name = "Sous", .parentID = "old", .deletedAt = kFolderDeletion}};
    fields.trashedInternetAccounts = {
        TrashedInternetAccountDTO{.id = "t1", .parentID = "sub", .name = "Avec le dossier", .deletedAt = kFolderDeletion},
        TrashedInternetAccountDTO{.id = "t2", .parentID = "old", .name = "Seul avant", .deletedAt = kEarlier}};
    return fields;
}

// Keeps the order of the rows, which the tests check, and leaves out depth and fold state.
std::vector<std::string> rowIds(const FlatRows& rows)
{
    std::vector<std::string> ids;
    for (const auto& row : *rows) ids.push_back(row.element().id());
    return ids;
}

TEST_F(FolderStateTest, TreesFollowTheSearchTheFilterAndTheVaultState)
{
    auto vault = addPerso(1, "Perso");
    // The vault exists but is neither current nor unlocked, so the tree is empty rather than null.
    EXPECT_EQ(shape(*filteredCredentials().value()), "");
    setCurrentVault(1, false);
    vault->unlockWith(sampleFolders());
    EXPECT_EQ(shape(*filteredCredentials().value()), "a3 bank(a1 perso(a2)) work(c1)");

    int treeChanges = 0;
    int wholeTreeChanges = 0;
    auto treeWatch = filteredCredentials().subscribe([&] { ++treeChanges; });
    auto wholeWatch = rootFolderTreeState().subscribe([&] { ++wholeTreeChanges; });
    // Matches the name "Carte bancaire" of "a2"; the folders "bank" and "perso" stay only as the
    // way to it, and "a1" inside "bank" goes.
    setSearch("carte");
    EXPECT_EQ(shape(*filteredCredentials().value()), "bank(perso(a2))");
    EXPECT_EQ(treeChanges, 1);
    // Setting the same search again must not notify, so the count stays at one.
    setSearch("carte");
    EXPECT_EQ(treeChanges, 1);
    // The whole tree ignores the search.
    EXPECT_EQ(wholeTreeChanges, 0);
    EXPECT_EQ(shape(*rootFolderTreeState().value()), "a3 bank(a1 perso(a2)) work(c1)");

    // The search "carte" is still active and the only secure code is named "Alarme", so search and
    // filter together leave nothing.
    setFilter({.showSecureCodes = true});
    EXPECT_EQ(shape(*filteredCredentials().value()), "");
    setSearch("");
    EXPECT_EQ(shape(*filteredCredentials().value()), "work(c1)");
    // Recomputed with the filter all the same, and unfiltered.
    EXPECT_EQ(wholeTreeChanges, 1);
    EXPECT_EQ(shape(*rootFolderTreeState().value()), "a3 bank(a1 perso(a2)) work(c1)");

    auto changed = sampleFolders();
    changed.secureCodes.push_back(code("c2", "bank", "Coffre"));
    // A new unlocked state replaces the earlier one whole while the filter stays: "c2" appears in
    // "bank", whose accounts remain hidden.
    vault->unlockWith(std::move(changed));
    EXPECT_EQ(shape(*filteredCredentials().value()), "bank(c2) work(c1)");

    // Locking empties the credential tree, but the folder list keeps its root row.
    vault->setValue(std::make_shared<const PersoVaultStateLocked>());
    EXPECT_EQ(shape(*filteredCredentials().value()), "");
    EXPECT_THAT(rowIds(flatFolderListState().value()), ElementsAre("0_0"));
}

TEST_F(FolderStateTest, WithoutFilterOrSearchTheListFollowsEveryNewStateWhole)
{
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    vault->unlockWith(sampleFolders());
    EXPECT_EQ(shape(*filteredCredentials().value()), "a3 bank(a1 perso(a2)) work(c1)");

    auto changed = sampleFolders();
    // "Banque pro" comes after "Alarme" in "work" because accounts and codes are sorted together
    // by name, not by kind.
    changed.internetAccounts.push_back(account("a4", "work", "Banque pro"));
    vault->unlockWith(std::move(changed));
    EXPECT_EQ(shape(*filteredCredentials().value()), "a3 bank(a1 perso(a2)) work(c1 a4)");

    // A search narrows the list only, and its end brings the whole tree back.
    setSearch("pro");
    EXPECT_EQ(shape(*filteredCredentials().value()), "work(a4)");
    EXPECT_EQ(shape(*rootFolderTreeState().value()), "a3 bank(a1 perso(a2)) work(c1 a4)");
    setSearch("");
    EXPECT_EQ(shape(*filteredCredentials().value()), "a3 bank(a1 perso(a2)) work(c1 a4)");

    // Filters that only change where a search looks leave the list whole.
    setFilter({.searchInNotes = true});
    EXPECT_EQ(shape(*filteredCredentials().value()), "a3 bank(a1 perso(a2)) work(c1 a4)");
    // Drops "a3", the one credential placed directly in the root; folders at the root stay.
    setFilter({.hideRootElements = true});
    EXPECT_EQ(shape(*filteredCredentials().value()), "bank(a1 perso(a2)) work(c1 a4)");

    vault->setValue(std::make_shared<const PersoVaultStateLocked>());
    EXPECT_EQ(shape(*filteredCredentials().value()), "");
}

TEST_F(FolderStateTest, FolderListsShowEveryFolderRootFirstAndThePickerSearch)
{
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    auto fields = sampleFolders();
    // A folder without credentials must still be listed. It comes last because the list goes depth
    // first: "bank", its child "perso", then "work" and its child.
    fields.folders.push_back(folder("empty", "work", "Archives"));
    vault->unlockWith(std::move(fields));
    EXPECT_THAT(rowIds(flatFolderListState().value()),
                ElementsAre("0_0", "bank", "perso", "work", "empty"));
    EXPECT_THAT(rowIds(flatFilteredFolderListState().value()),
                ElementsAre("0_0", "bank", "perso", "work", "empty"));
    // Only folder names match, never credentials.
    setFolderSearch("arch");
    // "Archives" matches, and "work" stays as the way to it.
    EXPECT_THAT(rowIds(flatFilteredFolderListState().value()), ElementsAre("0_0", "work", "empty"));
    // "Gmail" is the name of a credential, so only the root row is left.
    setFolderSearch("gmail");
    EXPECT_THAT(rowIds(flatFilteredFolderListState().value()), ElementsAre("0_0"));
    // Counts the credential "a2". The next lookup uses an account's identifier, which is no
    // folder, and gives null.
    EXPECT_EQ(findFolderForDisplay("perso")->elementCount(), 1);
    EXPECT_EQ(findFolderForDisplay("a1"), nullptr);
}

TEST_F(FolderStateTest, FolderPathsFromTheFlatFolderList)
{
    auto vault = addPerso(1, "Perso");
    setRootFolderName("Dossier racine");
    // With no current vault there is no folder to find, and the path falls back on the name of the
    // root folder.
    EXPECT_EQ(folderPathString("bank"), "Dossier racine");
    setCurrentVault(1, false);
    auto fields = sampleFolders();
    fields.folders.push_back(folder("loop1", "loop2", "Boucle 1"));
    fields.folders.push_back(folder("loop2", "loop1", "Boucle 2"));
    vault->unlockWith(std::move(fields));
    struct Case {
        std::string folderId;
        std::string path;
    };
    // A path that reaches the root starts with "/". In the loop, "loop1" leads to "loop2" and back
    // to "loop1", so the walk ends without reaching the root and the leading "/" is absent. The
    // identifier "a1" belongs to an account and is treated like an unknown folder.
    const std::vector<Case> cases = {
        {"perso", "/Banque/Perso"},
        {"bank", "/Banque"},
        {"0_0", "Dossier racine"},
        {"a1", "Dossier racine"},
        // Stops where the parent links loop.
        {"loop1", "Boucle 2/Boucle 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(folderPathString(c.folderId), c.path) << c.folderId;
}

TEST_F(FolderStateTest, TrashShowsWhatWentTogetherInsideItsFolder)
{
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    auto fields = sampleTrash();
    // Its parent "bank" is not in the trash, so this code has no trashed folder to sit in and goes
    // to the top level.
    fields.trashedSecureCodes = {
        TrashedSecureCodeDTO{.id = "t3", .parentID = "bank", .name = "Code seul", .deletedAt = kEarlier}};
    vault->unlockWith(std::move(fields));
    // "t1" was deleted at the same instant as "sub" and "old" and stays inside them. "t2" names
    // "old" as its parent but was deleted earlier, so it is shown beside it. "Code seul" sorts
    // before "Seul avant".
    EXPECT_EQ(shape(*filteredTrash().value()), "t3 t2 old(sub(t1))");
    EXPECT_EQ(filteredTrash().value()->getFolder("old")->deletedAt(), kFolderDeletion);

    // The trash follows the credential list's search.
    setSearch("seul");
    EXPECT_EQ(shape(*filteredTrash().value()), "t3 t2");
    // Matches the folder "Sous", which keeps its content, and "old" stays as the way to it.
    setSearch("sous");
    EXPECT_EQ(shape(*filteredTrash().value()), "old(sub(t1))");

    EXPECT_TRUE(isFolderInTrash("sub"));
    EXPECT_FALSE(isFolderInTrash("bank"));
    // The walk starts among the trashed folders, "sub" then "old", and goes on through the live
    // folder "bank". The element's own name ends the path; the root and an unknown identifier both
    // give "/".
    EXPECT_EQ(trashedElementOriginalPathString("sub"), "/Banque/Ancien/Sous");
    EXPECT_EQ(trashedElementOriginalPathString("0_0"), "/");
    EXPECT_EQ(trashedElementOriginalPathString("nowhere"), "/");
}

// A search matches a trashed item by the place the trash shows it came from, as the credential
// list matches a live one by its folders: "/Banque/Ancien/" finds what was trashed from there.
TEST_F(FolderStateTest, TrashSearchMatchesThePlaceEachItemCameFrom)
{
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    auto fields = sampleTrash();
    // Trashed straight from the root, so its place is "/" and the anchored search "/Racine" can
    // reach it by name.
    fields.trashedInternetAccounts.push_back(
        TrashedInternetAccountDTO{.id = "t4", .parentID = "0_0", .name = "Racine", .deletedAt = kEarlier});
    fields.trashedSecureCodes = {
        TrashedSecureCodeDTO{.id = "t3", .parentID = "perso", .name = "Code seul", .deletedAt = kEarlier}};
    vault->unlockWith(std::move(fields));
    ASSERT_EQ(shape(*filteredTrash().value()), "t3 t4 t2 old(sub(t1))");
    ASSERT_EQ(trashedElementOriginalPathString("old"), "/Banque/Ancien");

    struct Case {
        std::string search;
        std::string shape;
    };
    // An anchored search starts at the root, so "/Ancien/" finds nothing because "Ancien" lies
    // inside "Banque". In a free search the words must follow each other level by level:
    // "banque/perso/seul" finds "t3", but "banque/seul" does not, since "t3" and "t2" each lie one
    // folder deeper. "travail" is a live folder from which nothing was trashed.
    const std::vector<Case> cases = {
        // Anchored paths, as the rows show them, with or without the closing "/".
        {"/Banque/Ancien/", "t2 old(sub(t1))"},
        {"/Banque/Ancien", "t2 old(sub(t1))"},
        {"/Banque/", "t3 t2 old(sub(t1))"},
        {"/Banque/Perso/", "t3"},
        {"/Banque/Ancien/seul", "t2 old()"},
        {"/Banque/Ancien/Sous/", "old(sub(t1))"},
        {"/Ancien/", ""},
        {"/Racine", "t4"},
        // Free searches: a folder's name anywhere on the way keeps what lies below it.
        {"ancien", "t2 old(sub(t1))"},
        {"perso", "t3"},
        {"banque/ancien", "t2 old(sub(t1))"},
        {"banque/perso/seul", "t3"},
        {"banque/seul", ""},
        {"travail", ""},
    };
    for (const Case& c : cases) {
        setSearch(c.search);
        EXPECT_EQ(shape(*filteredTrash().value()), c.shape) << c.search;
    }
}

TEST_F(FolderStateTest, TrashOfASharedVaultIsFoundByItsKey)
{
    auto vault = addPerso(1, "Perso");
    // Asking before a vault is current gives empty content instead of failing.
    EXPECT_THAT(trashedContentOfSharedVault("fam/x").folders, IsEmpty());
    setCurrentVault(1, false);
    PersoVaultStateUnlocked::Fields fields;
    // What counts is the part of the identifier before "/". For the key "fam/x", "fam/f" belongs
    // to the vault, while "fam" has no such part and "other/f" has a different one.
    fields.trashedFolders = {TrashedFolderDTO{.id = "fam/f"}, TrashedFolderDTO{.id = "fam"},
                             TrashedFolderDTO{.id = "other/f"}};
    fields.trashedInternetAccounts = {
        TrashedInternetAccountDTO{.id = "fam/a", .totpV2 = TotpUrlDescriptor::fromSecret("JBSWY3DP")},
        TrashedInternetAccountDTO{.id = "a"}};
    fields.trashedSecureCodes = {TrashedSecureCodeDTO{.id = "other/c"}, TrashedSecureCodeDTO{.id = "fam/c"}};
    vault->unlockWith(std::move(fields));
    const TrashedSharedVaultContent content = trashedContentOfSharedVault("fam/x");
    ASSERT_EQ(content.folders.size(), 1u);
    EXPECT_EQ(content.folders[0].id, "fam/f");
    ASSERT_EQ(content.internetAccounts.size(), 1u);
    // Follows from "fam/a", the one item here with a one-time password.
    EXPECT_TRUE(content.hasAtLeastOneTotp());
    ASSERT_EQ(content.secureCodes.size(), 1u);
    EXPECT_EQ(content.secureCodes[0].id, "fam/c");
}

TEST(GeneratePath, NamesTheFoldersFromTheRootAndNeverLoops)
{
    // Identifiers with a prefix such as "s/" belong to a shared vault whose root is "s/0_0". That
    // root has a parent of its own, here "a", which ties the shared vault into the outer tree.
    const ViewList<FolderState> folders = {
        folder("a", "0_0", "A"),          folder("b", "a", "B/2"),
        folder("orphan", "gone", "Orphelin"), folder("x", "y", "X"), folder("y", "x", "Y"),
        folder("s/0_0", "a", "Partage"),  folder("s/p", "s/q", "P"), folder("s/q", "s/p", "Q"),
        folder("t/0_0", "t/r", "Racine T"), folder("t/r", "t/0_0", "R"),
    };
    struct Case {
        std::string parentId;
        std::string path;
    };
    // A "/" inside a name becomes "\" so that it can't pass for a separator: "B/2" gives "B\2".
    // The missing parent of "orphan" leaves an empty first part, hence the leading "/". For "s/p",
    // the parent "s/q" leads back to "s/p", so "Q" is left out and the path goes on through
    // "Partage" to "A".
    const std::vector<Case> cases = {
        {"0_0", ""},
        {"unknown", ""},
        {"a", "A"},
        {"b", "A/B\\2"},
        {"orphan", "/Orphelin"},
        {"x", "X"},
        // Inside a shared vault a loop goes on from the shared vault's root.
        {"s/p", "A/Partage/P"},
        // The shared vault's root is itself in the loop: the path ends there.
        {"t/r", "Racine T/R"},
    };
    for (const Case& c : cases) EXPECT_EQ(generatePath(c.parentId, folders), c.path) << c.parentId;
    EXPECT_EQ(generatePath("a", {}), "");
}

TEST_F(FolderStateTest, SelectionIsByIdentityAndSurvivesVaultChanges)
{
    // Two separate objects with the same identifier, so a comparison by identifier would mix them
    // up.
    const auto first = code("c1", "0_0");
    const auto twin = code("c1", "0_0");
    using Selected = SelectedCredentials;
    EXPECT_EQ(Selected::notifier().value(), nullptr);
    EXPECT_EQ(Selected::nbSelected(Selected::notifier().value()), 0);
    // Removing from a selection that was never started leaves it null; it doesn't create an empty
    // one.
    Selected::unselect(*first);
    EXPECT_EQ(Selected::notifier().value(), nullptr);

    Selected::select(first);
    // A repeated selection is counted again, giving three entries with the twin. Unselecting
    // removes both entries of the same object at once, which leaves one.
    Selected::select(first);
    Selected::select(twin);
    EXPECT_EQ(Selected::nbSelected(Selected::notifier().value()), 3);
    Selected::unselect(*first);
    EXPECT_EQ(Selected::nbSelected(Selected::notifier().value()), 1);
    EXPECT_FALSE(Selected::isCredentialSelected(*first, Selected::notifier().value()));
    EXPECT_TRUE(Selected::isCredentialSelected(*twin, Selected::notifier().value()));

    int changes = 0;
    auto watch = Selected::notifier().subscribe([&] { ++changes; });
    const auto emptied = Selected::unselectAll();
    EXPECT_NE(emptied, nullptr);
    EXPECT_TRUE(emptied->empty());
    // Clearing an already empty selection notifies again, so two calls make two changes.
    Selected::unselectAll();
    EXPECT_EQ(changes, 2);
    // The unlocked sample holds a "c1" of its own, yet the two selected objects stay selected as
    // they are.
    Selected::selectAll({first, twin});
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    vault->unlockWith(sampleFolders());
    EXPECT_EQ(Selected::nbSelected(Selected::notifier().value()), 2);
    // Unlike unselecting everything, which leaves an empty selection, a reset goes back to null.
    // The query below must therefore accept null.
    Selected::reset();
    EXPECT_EQ(Selected::notifier().value(), nullptr);
    EXPECT_FALSE(Selected::isCredentialSelected(*first, nullptr));
}

TEST_F(FolderStateTest, FoldedFoldersAreKeptPerVaultAndForgetDeletedFolders)
{
    auto first = addPerso(1, "First");
    auto second = addPerso(2, "Second");
    first->unlockWith(sampleFolders());
    PersoVaultStateUnlocked::Fields other;
    other.folders = {folder("z", "0_0")};
    second->unlockWith(std::move(other));

    FoldedFolders::switchFolderState("x");
    EXPECT_EQ(FoldedFolders::notifier().value(), OrderedIdSet({"x"}));
    // With no current vault the load clears the state, so the "x" folded just before is gone.
    runTask(FoldedFolders::initForCurrentVault());
    EXPECT_TRUE(FoldedFolders::notifier().value().empty());

    setCurrentVault(1, false);
    runTask(FoldingStatePersistor::setFoldingState(1, {"work", "gone", "bank"}));
    runTask(FoldedFolders::initForCurrentVault());
    // In the vault's folder order, without the deleted folder; stored again without it.
    EXPECT_EQ(FoldedFolders::notifier().value(), OrderedIdSet({"bank", "work"}));
    EXPECT_EQ(boost::json::serialize(*storedSetting("VAULT_1_FOLDED_FOLDERS")), R"(["bank","work"])");

    // Each call toggles. "bank" is taken out, "perso" is added, then "bank" comes back at the end,
    // so the stored order is that of the toggles rather than of the folders.
    FoldedFolders::switchFolderState("bank");
    FoldedFolders::switchFolderState("perso");
    FoldedFolders::switchFolderState("bank");
    EXPECT_EQ(boost::json::serialize(*storedSetting("VAULT_1_FOLDED_FOLDERS")),
              R"(["work","perso","bank"])");

    setCurrentVault(2, false);
    runTask(FoldedFolders::initForCurrentVault());
    EXPECT_TRUE(FoldedFolders::notifier().value().empty());
    // Nothing dropped: nothing written.
    EXPECT_EQ(storedSetting("VAULT_2_FOLDED_FOLDERS"), std::nullopt);
    // Replaces the whole set and stores it at once under the current vault's key.
    FoldedFolders::bulkSetFoldingState({"z"});
    EXPECT_EQ(boost::json::serialize(*storedSetting("VAULT_2_FOLDED_FOLDERS")), R"(["z"])");

    // The set stored for the first vault was untouched by the work on the second. Loading puts
    // "work", "perso", "bank" back in folder order.
    setCurrentVault(1, false);
    runTask(FoldedFolders::initForCurrentVault());
    EXPECT_EQ(FoldedFolders::notifier().value(), OrderedIdSet({"bank", "perso", "work"}));
    EXPECT_THAT(reporter->reports, IsEmpty());
}

TEST_F(FolderStateTest, StoredFilterFollowsTheVaultsChoice)
{
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    const std::string filterKey = "VAULT_1_PERSISTED_CREDENTIAL_FILTER_VALUE";
    const std::string choiceKey = "VAULT_1_PERSIST_CREDENTIAL_FILTERS_ON_DEVICE";

    setFilter({.showSecureCodes = true});
    EXPECT_EQ(storedSetting(filterKey), std::nullopt);

    // Turning the choice on stores the filter already in use, without waiting for the next change.
    setPersistCredentialFiltersOnDevice(true);
    EXPECT_TRUE(persistCredentialFiltersOnDeviceState().value());
    EXPECT_EQ(storedSetting(choiceKey), boost::json::value(true));
    EXPECT_EQ(storedSetting(filterKey)->as_object().at("showSecureCodes"), true);

    // Adds to the flags set before: both are found again when the stored filter is loaded below.
    setFilter({.searchInNotes = true});
    EXPECT_EQ(storedSetting(filterKey)->as_object().at("searchInNotes"), true);
    // A lock resets the screen's filter without touching the stored one.
    resetFilter(false);
    EXPECT_EQ(storedSetting(filterKey)->as_object().at("searchInNotes"), true);

    runTask(initCredentialFilterPersistence(1));
    EXPECT_TRUE(credentialFilterState().value().showSecureCodes());
    EXPECT_TRUE(credentialFilterState().value().searchInNotes());

    // Without the argument the reset reaches the stored filter too, which becomes the filter with
    // no flag set rather than being removed.
    resetFilter();
    EXPECT_EQ(boost::json::serialize(*storedSetting(filterKey)),
              boost::json::serialize(CredentialFilter::none().toMap()));

    // The refusal itself is stored as false, while the stored filter is deleted.
    setPersistCredentialFiltersOnDevice(false);
    EXPECT_EQ(storedSetting(choiceKey), boost::json::value(false));
    EXPECT_EQ(storedSetting(filterKey), std::nullopt);
    setFilter({.showSecureCodes = true});
    // With the choice off, the load leaves the filter on screen as it was, so the flag set just
    // before is still there.
    runTask(initCredentialFilterPersistence(1));
    EXPECT_FALSE(persistCredentialFiltersOnDeviceState().value());
    EXPECT_TRUE(credentialFilterState().value().showSecureCodes());
    EXPECT_THAT(reporter->reports, IsEmpty());
}

}  // namespace
}  // namespace tessaly::testing

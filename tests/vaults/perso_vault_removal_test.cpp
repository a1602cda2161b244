// Removing a personal vault from this device, online and offline, and renaming it.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/events/all_events.h"
#include "model/exceptions/auth_exceptions.h"
#include "platform/files/raw_vault_list_persistor.h"
#include "platform/settings/simple_storage.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/credentials/element_lists.h"
#include "state/folder_tree/folder_trees.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "vaults/perso/vault_removal.h"
#include "vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;

// Keeps the order of the list, so an ElementsAre on the result checks the order of the vaults as
// well as which ones are present. It serves both the list in memory and the one read back from
// disk.
std::vector<std::int64_t> persoIndices(const PersistableVaultList& list)
{
    std::vector<std::int64_t> indices;
    for (const auto& description : list.persoVaultList) indices.push_back(description.index);
    return indices;
}

// Sets up vaults 1 and 10 and leftovers of a vault 100 that is never added to the list. All three
// indices begin with 1, so a removal that matched on the bare prefix "vault1" or "VAULT_1" would
// also take the data of 10 and 100 and fail the checks.
class PersoVaultRemoval : public PersoVaultTest {
protected:
    void SetUp() override
    {
        PersoVaultTest::SetUp();
        one = createVault(1, "One");
        runTask(vaultListOrchestrator().addPersoVault(one));
        ten = createVault(10, "Ten");
        runTask(vaultListOrchestrator().addPersoVault(ten));
        // What other vaults whose index begins with 1 keep.
        for (const char* key : {"VAULT_1_HAS_PASSWORD_X", "VAULT_10_X", "VAULT_100_X"}) {
            // Only the presence of these keys matters later, since setting() looks at has_value()
            // and not at the stored value.
            runTask(SimpleStorage::set(key, boost::json::value(true)));
        }
        // A second file of vault 1 beside its data file: the removal has to clear everything
        // stored under the index, not just DATA.txt.
        writeFile(stored("vault1.sharedVault1_2.txt"), "shared");
        writeFile(stored("vault100.OFFLINE_CACHE.json"), "{}");
        // Copied while the vault is still unlocked. After the removal contentOf(*one) is null, yet
        // the tests still need the sync ID and auth code to question the server.
        metadata = contentOf(*one)->metadata;
    }

    // A key stored with the value false would count as present too.
    bool setting(const std::string& key) { return runTask(SimpleStorage::get(key)).has_value(); }

    // Only vault 1's data is gone; vault 10's and 100's stay.
    void expectOnlyVaultOneCleared(SyncState indicator)
    {
        EXPECT_FALSE(std::filesystem::exists(stored("vault1.DATA.txt")));
        EXPECT_FALSE(std::filesystem::exists(stored("vault1.sharedVault1_2.txt")));
        EXPECT_TRUE(std::filesystem::exists(stored("vault10.DATA.txt")));
        EXPECT_TRUE(std::filesystem::exists(stored("vault100.OFFLINE_CACHE.json")));
        EXPECT_FALSE(setting("VAULT_1_HAS_PASSWORD_X"));
        EXPECT_TRUE(setting("VAULT_10_X"));
        EXPECT_TRUE(setting("VAULT_100_X"));
        // The list in memory and the list on disk are checked separately, because a removal that
        // updated only one of them would bring the vault back, or lose track of it, at the next
        // start.
        EXPECT_THAT(persoIndices(vaultListOrchestrator().rawVaultList()), ElementsAre(10));
        EXPECT_THAT(persoIndices(runTask(RawVaultListPersistor::read())), ElementsAre(10));
        EXPECT_EQ(vaultListOrchestrator().persoVaults().find(1), nullptr);
        EXPECT_NE(vaultListOrchestrator().persoVaults().find(10), nullptr);
        EXPECT_EQ(vaultListOrchestrator().value().size(), 1u);
        // The fixture's own pointer keeps the orchestrator alive after the list has dropped it, so
        // its cleared state can still be examined.
        EXPECT_FALSE(one->isUnlocked());
        EXPECT_EQ(contentOf(*one), nullptr);
        // Exactly one restart is expected over the whole test, so a test that locks a vault
        // beforehand would have to clear the hook calls before using this helper.
        EXPECT_EQ(hooks->count("restart"), 1);
        EXPECT_EQ(synchronizationState().value(), indicator);
    }

    // Shared ownership is needed here: the removal takes vault 1 out of the list, and the checks
    // still look into it afterwards.
    std::shared_ptr<PersoVaultOrchestrator> one;
    std::shared_ptr<PersoVaultOrchestrator> ten;
    PersoVaultMetadata metadata;
};

TEST_F(PersoVaultRemoval, AnUnlockedVaultTellsTheOtherDevicesAndTheServerThenGoes)
{
    runTask(subStoryRevokeAndDeletePersoVault(1));

    expectOnlyVaultOneCleared(SyncState::success);
    const auto log = serverLog(metadata);
    ASSERT_FALSE(log.empty());
    // The logged event is optional, so its presence is asserted before the next line dereferences
    // it.
    ASSERT_TRUE(log.back().second.has_value());
    EXPECT_EQ(log.back().second->as<DeviceRemovalEvent>().index(), metadata.currentDeviceIndex);
    // The same credentials that worked before are now refused, which shows that the server acted
    // on the removal event and did not merely log it.
    EXPECT_THROW(runTask(api().getPersoVaultEvents(metadata.syncID.value(), metadata.syncAuthCode, -1,
                                                   metadata.currentDeviceIndex)),
                 PersoDeviceRevokedException);
    // Removing vault 1 must not lock another vault that is open.
    EXPECT_TRUE(ten->isUnlocked());
}

TEST_F(PersoVaultRemoval, OfflineTheVaultStillGoesAndTheFailureIsReported)
{
    addFault({{"action", "drop"}, {"times", 0}});

    // The lost connection must not surface as an exception: runTask would pass it on and the test
    // would end here.
    runTask(subStoryRevokeAndDeletePersoVault(1));

    // The device forgot the vault, but the others were not told: the indicator says so.
    expectOnlyVaultOneCleared(SyncState::failure);
    const std::vector<std::string> contexts = reportContexts();
    // Searches for the context instead of comparing the whole list, so further reports caused by
    // the dropped calls do not matter.
    EXPECT_NE(std::find(contexts.begin(), contexts.end(), "subStoryRevokeAndDeletePersoVault"), contexts.end());
}

TEST_F(PersoVaultRemoval, ALockedVaultGoesWithoutAnyServerCall)
{
    runTask(one->lock());
    hooks->calls.clear();
    // A delay of 0 ms changes nothing for a call; the fault is there so that faultMatches() can
    // show that no call was made.
    addFault({{"action", "delay"}, {"ms", 0}, {"times", 0}});
    bool deleted = false;

    runTask(storyDeleteLockedVault([] { ADD_FAILURE() << "no error expected"; }, [&deleted] { deleted = true; },
                                   []() -> QCoro::Task<bool> { co_return true; },
                                   []() -> QCoro::Task<bool> { co_return false; },
                                   PersoVaultPublicDescription{1, "One"}));

    EXPECT_TRUE(deleted);
    EXPECT_EQ(faultMatches(), 0);
    EXPECT_FALSE(std::filesystem::exists(stored("vault1.DATA.txt")));
    EXPECT_THAT(persoIndices(vaultListOrchestrator().rawVaultList()), ElementsAre(10));
}

TEST_F(PersoVaultRemoval, TheCurrentVaultIsRemovedThroughItsStory)
{
    // storyDeleteUnlockedVault takes no index, so the vault to remove has to be made the current
    // one first.
    setCurrentVault(1, false);
    // What the vault screen follows: it must never look for the vault once it left the list.
    internetAccountListState();
    folderListState();
    std::vector<std::string> calls;
    // Both callbacks write to one vector, so the single expected entry proves that "deleted" came
    // once and "error" not at all.
    runTask(storyDeleteUnlockedVault([&calls] { calls.push_back("error"); }, [&calls] { calls.push_back("deleted"); },
                                     []() -> QCoro::Task<bool> { co_return true; }));

    EXPECT_THAT(calls, ElementsAre("deleted"));
    expectOnlyVaultOneCleared(SyncState::success);
    EXPECT_FALSE(currentVault().value().has_value());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(reportContexts(), std::vector<std::string>{});
}

TEST_F(PersoVaultRemoval, DecliningTheConfirmationChangesNothing)
{
    bool deleted = false;
    // The two yes/no callbacks answer the other way round from the locked vault's test: true then
    // false led to a deletion there, false then true must leave the file, the list and the
    // unlocked state alone here.
    runTask(storyDeleteLockedVault([] { ADD_FAILURE() << "no error expected"; }, [&deleted] { deleted = true; },
                                   []() -> QCoro::Task<bool> { co_return false; },
                                   []() -> QCoro::Task<bool> { co_return true; },
                                   PersoVaultPublicDescription{1, "One"}));
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(std::filesystem::exists(stored("vault1.DATA.txt")));
    EXPECT_THAT(persoIndices(vaultListOrchestrator().rawVaultList()), ElementsAre(1, 10));
    EXPECT_TRUE(one->isUnlocked());
}

struct RenameCase {
    const char* name;
    const char* newName;
    bool taken;
};

// Inherits the two vaults and adds the parameter interface that TEST_P requires; the fixture is
// set up afresh for each case.
class PersoVaultRename : public PersoVaultRemoval, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(PersoVaultRename, ANameOfAPersonalVaultIsTakenEvenItsOwn)
{
    const RenameCase& c = GetParam();
    std::vector<std::string> calls;
    runTask(storyRenamePersoVault(
        c.newName, [&calls] { calls.push_back("error"); }, [&calls] { calls.push_back("renamed"); },
        [&calls] { calls.push_back("taken"); }, 1));

    EXPECT_THAT(calls, ElementsAre(c.taken ? "taken" : "renamed"));
    // For "Uno" the expected name is "Uno"; for "Ten" and "One" the name is taken and vault 1
    // stays "One".
    const std::string expected = c.taken ? "One" : c.newName;
    // Position 0 is vault 1 and position 1 is vault 10, in the order SetUp added them.
    EXPECT_EQ(vaultListOrchestrator().rawVaultList().persoVaultList[0].name, expected);
    EXPECT_EQ(runTask(RawVaultListPersistor::read()).persoVaultList[0].name, expected);
    EXPECT_EQ(vaultListOrchestrator().rawVaultList().persoVaultList[1].name, "Ten");
}

// The last argument turns each case's name into the suffix of its test name, which GoogleTest
// requires to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, PersoVaultRename,
                         ::testing::Values(RenameCase{"NewName", "Uno", false},
                                           RenameCase{"AnotherVaultsName", "Ten", true},
                                           RenameCase{"ItsOwnName", "One", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaly::testing

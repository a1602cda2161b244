/*
 * Runs the vault removal stories on enrolled professional vaults, then checks each place a removal
 * touches: the device's status on the server, the local vault list with its stored descriptions,
 * and the offline cache file. The stories answer through callbacks that append to one shared list,
 * so comparing that list with a single "deleted" also shows that no error was raised and no wrong
 * question asked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pro_access_fixture.h"
#include "state/credentials/element_lists.h"
#include "state/folder_tree/folder_trees.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "vaults/perso/vault_removal.h"
#include "vaults/pro/pro_vault_offline_cache.h"

namespace tessaly {
namespace {

using testing::runTask;

// Leaving a professional vault from the removal stories, against the local organisation server.
class ProVaultRemoval : public testing::ProAccessTest {
protected:
    std::string deviceStatus(const std::string& email) const
    {
        const auto devices = user(email).at("devices").as_array();
        // A user without devices gives an empty string, so a check against "AUTHORIZED" holds both
        // when the server dropped the device and when it kept it under another status.
        return devices.empty() ? "" : std::string(devices.at(0).at("status").as_string());
    }

    std::vector<std::string> calls;
    std::function<void()> onError = [this] { calls.push_back("error"); };
    std::function<void()> onDeleted = [this] { calls.push_back("deleted"); };
    ConfirmDeletion yes = []() -> QCoro::Task<bool> { co_return true; };
    // The question a story must not ask here: it leaves a trace in the list and refuses.
    ConfirmDeletion unexpected = [this]() -> QCoro::Task<bool> {
        calls.push_back("wrong question");
        co_return false;
    };
};

TEST_F(ProVaultRemoval, AnUnlockedVaultIsRevokedByItsServerThenForgotten)
{
    const std::string email = newEmail("unlocked");
    const std::int64_t index = enrol(email);
    ASSERT_TRUE(unlock(index, {}, kPassword));
    // The unlocked story takes no vault argument, so the current vault has to name the one to
    // remove.
    currentVault().setValue(CurrentVault{index, true});
    // Without the file here, the later check that it is gone would pass for nothing.
    ASSERT_TRUE(std::filesystem::exists(offlineCacheFile(index)));
    int restarts = 0;
    vaultAppHooks().restartApp = [&restarts]() -> QCoro::Task<bool> {
        ++restarts;
        co_return true;
    };
    // What the vault screen follows: it must never look for the vault once it left the list.
    internetAccountListState();
    folderListState();

    runTask(storyDeleteUnlockedVault(onError, onDeleted, yes));

    EXPECT_EQ(calls, std::vector<std::string>{"deleted"});
    EXPECT_NE(deviceStatus(email), "AUTHORIZED");
    EXPECT_FALSE(vaultListOrchestrator().proVaults().find(index));
    EXPECT_TRUE(testing::storedProVaults().empty());
    EXPECT_FALSE(std::filesystem::exists(offlineCacheFile(index)));
    EXPECT_FALSE(currentVault().value());
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(reportContexts(), std::vector<std::string>{});
}

TEST_F(ProVaultRemoval, ALockedVaultProvesItselfWithItsDeviceKeyAndAnUnreachableServerStillLetsItGo)
{
    const std::string email = newEmail("locked");
    const std::int64_t index = enrolWithContent(email);
    const VaultPublicDescription description = testing::storedProVaults().at(0);

    runTask(storyDeleteLockedVault(onError, onDeleted, unexpected, yes, description));
    EXPECT_EQ(calls, std::vector<std::string>{"deleted"});
    EXPECT_NE(deviceStatus(email), "AUTHORIZED");
    EXPECT_FALSE(vaultListOrchestrator().proVaults().find(index));

    // The server cannot be told: the device forgets the vault all the same, and says why.
    calls.clear();
    const std::string other = newEmail("unreachable");
    const std::int64_t second = enrolWithContent(other);
    addOrganisationFault({{"action", "drop"}, {"endpoint", "revoke-device"}, {"times", 0}});
    // The first vault has left the stored list, so position 0 is now the second one.
    runTask(storyDeleteLockedVault(onError, onDeleted, unexpected, yes, testing::storedProVaults().at(0)));
    EXPECT_EQ(calls, std::vector<std::string>{"deleted"});
    // Still authorised: the revocation did not get through, and only the local side was cleaned.
    EXPECT_EQ(deviceStatus(other), "AUTHORIZED");
    EXPECT_FALSE(vaultListOrchestrator().proVaults().find(second));
    const auto contexts = reportContexts();
    EXPECT_NE(std::find(contexts.begin(), contexts.end(), "subStoryRevokeAndDeleteProVault"), contexts.end());
}

}  // namespace
}  // namespace tessaly

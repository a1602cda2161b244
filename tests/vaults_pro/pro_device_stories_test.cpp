// The device stories of the vault screen, against the local organisation server.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/app/loading_state.h"
#include "state/devices/pro_devices.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "pro_access_fixture.h"
#include "vaults/pro/pro_device_stories.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the device stories with callbacks that append to one list, so a test can check both which
// callbacks ran and in what order. The restart hook writes to the same list and restarts nothing.
// Each result is then compared with the server's own record of the device and, where it matters,
// with the local vault list. A fault that delays by zero milliseconds counts how often the device
// list is requested.
class ProDeviceStories : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        vaultAppHooks().restartApp = [this]() -> QCoro::Task<bool> {
            calls.push_back("restart");
            co_return true;
        };
        email = newEmail("devices");
        index = enrolUnlocked(email);
        deviceId = vault(index)->description().deviceId();
        // The stories are given a device but no vault: they act on the vault shown, so it has to
        // be set first.
        setCurrentVault(index, true);
        // Counts the device list requests without changing them.
        addOrganisationFault({{"action", "delay"}, {"ms", 0}, {"times", 0}, {"endpoint", "get-authorized-devices"}});
    }

    void TearDown() override
    {
        // The counting fault has no end of its own, and the server outlives the test.
        clearOrganisationFaults();
        ProAccessTest::TearDown();
    }

    ProAuthorizedDevice device(const std::string& id, const std::string& name) const
    {
        ProAuthorizedDevice result;
        result.deviceId = id;
        result.deviceName = name;
        return result;
    }

    void revoke(const ProAuthorizedDevice& target, bool confirmed)
    {
        runTask(storyRevokeProDevice(
            target, [this](const std::string& name) { calls.push_back("error " + name); },
            [this] { calls.push_back("thisDevice"); }, [this] { calls.push_back("success"); },
            [confirmed]() -> QCoro::Task<bool> { co_return confirmed; }));
        // Holds for every outcome: declined, failed or done, the loading state must be over when
        // the story ends.
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    }

    std::string email;
    std::int64_t index = 0;
    std::string deviceId;
    std::vector<std::string> calls;
};

TEST_F(ProDeviceStories, ADeclinedConfirmationDoesNothing)
{
    revoke(device(deviceId, "test-pc"), false);
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_EQ(user(email).at("devices").at(0).at("status").as_string(), "AUTHORIZED");
    EXPECT_NE(vault(index), nullptr);
}

TEST_F(ProDeviceStories, RevokingThisDeviceDeletesTheVaultWithoutReloadingTheList)
{
    revoke(device(deviceId, "test-pc"), true);
    // The order matters: the user is told that this device is concerned before the restart, and
    // success comes last.
    EXPECT_THAT(calls, ElementsAre("thisDevice", "restart", "success"));
    EXPECT_EQ(vault(index), nullptr);
    EXPECT_THAT(storedProVaults(), IsEmpty());
    EXPECT_NE(user(email).at("devices").at(0).at("status").as_string(), "AUTHORIZED");
    // The vault is gone by now, so there is no device list left to reload.
    EXPECT_EQ(organisationFaultMatches(), 0);
}

TEST_F(ProDeviceStories, AFailedRevocationNamesTheDeviceAndKeepsTheVault)
{
    // The server knows no such id, so the revocation fails; the error callback receives the name,
    // not the id.
    revoke(device("no-such-device", "Old laptop"), true);
    EXPECT_THAT(calls, ElementsAre("error Old laptop"));
    EXPECT_THAT(reportContexts(), ElementsAre("storyRevokeProDevice"));
    EXPECT_NE(vault(index), nullptr);
    EXPECT_EQ(organisationFaultMatches(), 0);
}

TEST_F(ProDeviceStories, ARenameReachesTheServerThenReloadsTheList)
{
    runTask(storyEditProDeviceName(device(deviceId, "test-pc"), "Desk", [this] { calls.push_back("error"); },
                                   [this] { calls.push_back("success"); }));
    EXPECT_THAT(calls, ElementsAre("success"));
    EXPECT_THAT(reportContexts(), IsEmpty());
    EXPECT_EQ(user(email).at("devices").at(0).at("deviceName").as_string(), "Desk");
    // Exactly one request: the list is reloaded once, after the rename, and so carries the new
    // name.
    EXPECT_EQ(organisationFaultMatches(), 1);
    ASSERT_EQ(proDevicesNotifier().value().size(), 1u);
    EXPECT_EQ(proDevicesNotifier().value()[0].deviceName, "Desk");
}

TEST_F(ProDeviceStories, APersonalDeviceRevocationNeedsAConfirmationAndAPersonalVaultShown)
{
    const PersoDeviceState laptop(2, "Laptop", "7.5.0", DateTime::now());
    auto story = [&](bool confirmed) {
        return storyRevokePersoDevice(
            laptop, [this](const std::string& name) { calls.push_back("error " + name); },
            [this] { calls.push_back("success"); }, [confirmed]() -> QCoro::Task<bool> { co_return confirmed; });
    };
    // Declining gives no error even though the vault shown is of the wrong kind: the question
    // comes before that check.
    runTask(story(false));
    EXPECT_THAT(calls, IsEmpty());

    // The vault shown is the professional one.
    runTask(story(true));
    // Once confirmed, the story fails for want of a personal vault, and the error names the
    // device.
    EXPECT_THAT(calls, ElementsAre("error Laptop"));
    EXPECT_THAT(reportContexts(), ElementsAre("storyRevokePersoDevice"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

}  // namespace
}  // namespace tessaly::testing

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app_stories_fixture.h"
#include "platform/native/tessaly_platform_channel.h"
#include "platform/settings/lock_delay_persistor.h"
#include "state/app/app_visibility.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/session_lock_actions.h"
#include "stories/preferences/autolock_preferences.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using Seconds = std::optional<std::int64_t>;

TEST(AutolockDelayChoice, Table)
{
    struct Row {
        Seconds serverDefault;
        Seconds serverMax;
        Seconds stored;
        std::int64_t delay;
        std::int64_t maxDelay;
    };
    const Row rows[] = {
        {std::nullopt, std::nullopt, std::nullopt, 1800, 43200},
        {std::nullopt, std::nullopt, 60, 60, 43200},
        {std::nullopt, std::nullopt, 0, 0, 43200},
        // Above the organisation's maximum: the maximum, and the list disables what is longer.
        {std::nullopt, 3600, 43200, 3600, 3600},
        {std::nullopt, 3600, 900, 900, 3600},
        // Not an option: the server default, else 1800.
        {std::nullopt, std::nullopt, 100, 1800, 43200},
        {300, std::nullopt, 100, 300, 43200},
        {300, std::nullopt, std::nullopt, 300, 43200},
        // A maximum that is no option makes the bounded choice no option either.
        {std::nullopt, 1000, 3600, 1800, 1000},
        // The server default is not bounded by the maximum, but must be an option.
        {43200, 3600, std::nullopt, 43200, 3600},
        {7200, std::nullopt, std::nullopt, 1800, 43200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.serverDefault.value_or(-1) << " " << row.serverMax.value_or(-1) << " "
                                        << row.stored.value_or(-1));
        EXPECT_EQ(chooseAutolockDelay(row.serverDefault, row.serverMax, row.stored),
                  (AutolockDelayChoice{row.delay, row.maxDelay}));
    }
}

TEST(AutolockDelayChoice, TwelveOptionsInOrder)
{
    std::string labels;
    std::int64_t previous = -1;
    for (const AutolockDurationOption& option : platformDurationOptions) {
        labels += std::string(option.label) + " ";
        EXPECT_GT(option.seconds, previous);
        previous = option.seconds;
    }
    EXPECT_EQ(labels, "0s 30s 45s 1min 3min 5min 15min 30min 1h 3h 6h 12h ");
    EXPECT_TRUE(isAutolockDurationOption(platformDefaultDuration));
}

class AutolockPreferences : public AppStoriesTest {
protected:
    void SetUp() override
    {
        AppStoriesTest::SetUp();
        isAppVisibleNotifier().setValue(true);
        autolockDelayNotifier().setValue(platformDefaultDuration);
        autolockMaxDelayNotifier().setValue(defaultMaxAutolockDelay);
        shouldAutolockWithSessionState().setValue(false);
    }
    void TearDown() override
    {
        isAppVisibleNotifier().setValue(false);
        AppStoriesTest::TearDown();
    }
};

TEST_F(AutolockPreferences, EachVaultKeepsItsOwnDelay)
{
    addUnlockedPersoVault(1, std::nullopt);
    addUnlockedPersoVault(2, std::nullopt);
    setCurrentVault(1, false);
    runTask(storySetAutolockDelay(60));
    EXPECT_EQ(autolockDelayNotifier().value(), 60);

    setCurrentVault(2, false);
    runTask(storyInitAutolockDelay());
    EXPECT_EQ(autolockDelayNotifier().value(), 1800);

    setCurrentVault(1, false);
    runTask(storyInitAutolockDelay());
    EXPECT_EQ(autolockDelayNotifier().value(), 60);
    EXPECT_EQ(runTask(LockDelayPersistor::getAutolockDelayInSeconds(1)), 60);

    // A null choice stores nothing.
    runTask(storySetAutolockDelay(std::nullopt));
    EXPECT_EQ(runTask(LockDelayPersistor::getAutolockDelayInSeconds(1)), 60);
    EXPECT_TRUE(reportContexts().empty());
}

TEST_F(AutolockPreferences, WithoutCurrentVaultTheDelayIsReportedAndUnchanged)
{
    runTask(storySetAutolockDelay(60));
    EXPECT_EQ(autolockDelayNotifier().value(), 1800);
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"storySetAutolockDelay"});

    // Opening no vault changes nothing and reports nothing.
    runTask(storyInitAutolockDelay());
    EXPECT_EQ(reportContexts().size(), 1u);
}

TEST_F(AutolockPreferences, ServerDelaysBoundTheStoredChoice)
{
    runTask(LockDelayPersistor::setAutolockDelayInSeconds(2, 43200));
    runTask(subStoryApplyServerAutolockDelays(900, 3600, 2));
    EXPECT_EQ(autolockDelayNotifier().value(), 3600);
    EXPECT_EQ(autolockMaxDelayNotifier().value(), 3600);

    // The same values come back when the vault screen opens the vault.
    autolockDelayNotifier().setValue(1800);
    addUnlockedPersoVault(2, std::nullopt);
    setCurrentVault(2, false);
    runTask(storyInitAutolockDelay());
    EXPECT_EQ(autolockDelayNotifier().value(), 3600);

    // The organisation lifts its limits: the user's own choice again.
    runTask(subStoryApplyServerAutolockDelays(std::nullopt, std::nullopt, 2));
    EXPECT_EQ(autolockDelayNotifier().value(), 43200);
    EXPECT_EQ(autolockMaxDelayNotifier().value(), 43200);
    EXPECT_TRUE(reportContexts().empty());
}

TEST_F(AutolockPreferences, TheProfessionalSynchronisationReachesTheDelaysThroughItsHook)
{
    installPreferenceHooks();
    runTask(LockDelayPersistor::setAutolockDelayInSeconds(3, 21600));
    runTask(vaultAppHooks().applyServerAutolockDelays(300, 10800, 3));
    EXPECT_EQ(autolockDelayNotifier().value(), 10800);
    EXPECT_EQ(autolockMaxDelayNotifier().value(), 10800);
    EXPECT_EQ(runTask(ServerMaxLockDelayPersistor::get(3)), 10800);
    EXPECT_EQ(runTask(ServerDefaultLockDelayPersistor::get(3)), 300);
}

TEST_F(AutolockPreferences, SessionLockSwitchIsPerVault)
{
    addUnlockedPersoVault(1, std::nullopt);
    addUnlockedPersoVault(2, std::nullopt);
    setCurrentVault(1, false);
    runTask(storySetShouldAutolockWithSession(true));
    EXPECT_TRUE(shouldAutolockWithSessionState().value());

    setCurrentVault(2, false);
    runTask(storyInitShouldAutolockWithSession());
    EXPECT_FALSE(shouldAutolockWithSessionState().value());

    setCurrentVault(1, false);
    runTask(storyInitShouldAutolockWithSession());
    EXPECT_TRUE(shouldAutolockWithSessionState().value());
}

TEST_F(AutolockPreferences, SessionLockLocksEveryVaultOnlyWhenTheCurrentVaultAsks)
{
    const auto first = addUnlockedPersoVault(1, std::nullopt);
    const auto second = addUnlockedPersoVault(2, std::nullopt);
    int rootReturns = 0;
    installSessionLockActions([&] { ++rootReturns; });
    setCurrentVault(1, false);

    runTask(TessalyPlatformChannel::handlePlatformSessionLock());
    EXPECT_TRUE(first->isUnlocked());
    EXPECT_TRUE(second->isUnlocked());
    EXPECT_EQ(rootReturns, 0);

    runTask(storySetShouldAutolockWithSession(true));
    runTask(TessalyPlatformChannel::handlePlatformSessionLock());
    EXPECT_FALSE(first->isUnlocked());
    EXPECT_FALSE(second->isUnlocked());
    EXPECT_EQ(rootReturns, 1);
    TessalyPlatformChannel::setSessionLockActions({});
}

TEST_F(AutolockPreferences, ZeroDelayLocksAsSoonAsTheWindowIsHidden)
{
    const auto vault = addUnlockedPersoVault(1, std::nullopt);
    setCurrentVault(1, false);
    runTask(storySetAutolockDelay(0));
    int autolocked = 0;
    const auto hook = useAutolockWithTimer([&] { ++autolocked; });
    EXPECT_FALSE(vault->hasPendingAutolockTimer());

    isAppVisibleNotifier().setValue(false);
    spinUntil([&] { return autolocked == 1; });
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_EQ(currentVault().value(), std::nullopt);
    EXPECT_EQ(restarts, 1);
}

TEST_F(AutolockPreferences, ShowingTheWindowAgainCancelsTheLock)
{
    const auto vault = addUnlockedPersoVault(1, std::nullopt);
    setCurrentVault(1, false);
    runTask(storySetAutolockDelay(30));
    int autolocked = 0;
    {
        const auto hook = useAutolockWithTimer([&] { ++autolocked; });
        isAppVisibleNotifier().setValue(false);
        EXPECT_EQ(vault->autolockDelayInSeconds(), 30);

        // A new delay while hidden restarts the timer with it.
        runTask(storySetAutolockDelay(45));
        EXPECT_EQ(vault->autolockDelayInSeconds(), 45);
        EXPECT_TRUE(vault->hasPendingAutolockTimer());

        isAppVisibleNotifier().setValue(true);
        EXPECT_FALSE(vault->hasPendingAutolockTimer());

        isAppVisibleNotifier().setValue(false);
        EXPECT_TRUE(vault->hasPendingAutolockTimer());
    }
    // The screen went away: its timer goes with it.
    EXPECT_FALSE(vault->hasPendingAutolockTimer());
    EXPECT_TRUE(vault->isUnlocked());
    EXPECT_EQ(autolocked, 0);
}

}  // namespace
}  // namespace tessaly::testing

// Locking a personal vault: after a running synchronisation, current vault, restart, auto-lock.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/vaults/current_vault.h"
#include "support/run_task.h"
#include "vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Each test creates a vault through the inherited fixture, locks it directly or through the
// autolock timer, then checks the unlock state, the number of "restart" hook calls and the current
// vault.
class PersoVaultLock : public PersoVaultTest {};

TEST_F(PersoVaultLock, ALockWaitsForTheSynchronisationThatRuns)
{
    const auto vault = createVault(0, "Personal");
    vault->addEvent(folderCreation("1_1", "Bank"));
    addFault({{"action", "delay"}, {"endpoint", "get-perso-vault-events"}, {"ms", 500}});

    // Neither task is awaited here. The 500 ms delay on the event download keeps the
    // synchronisation in flight when lock() is called, so the order of these two calls sets up the
    // overlap.
    auto synchronising = vault->launchDeviceSynchro();
    auto locking = vault->lock();
    // Had the lock not waited, the synchronisation would have lost its content on the way.
    runTask(std::move(synchronising));
    runTask(std::move(locking));
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_EQ(hooks->count("restart"), 1);

    const auto again = reloaded(*vault);
    runTask(again->authWithoutPassword());
    // An empty queue after reopening shows that the folder event was uploaded, and that this was
    // stored, before the lock dropped the content.
    EXPECT_TRUE(contentOf(*again)->eventQueue.empty());
    EXPECT_THAT(createdFolders(again->_allVaultEvents()), ElementsAre("1_1"));
}

TEST_F(PersoVaultLock, OnlyTheLockOfAnUnlockedVaultRestartsTheAppAndOnlyItsOwnIndexLeavesCurrentVault)
{
    const auto locked = std::make_shared<PersoVaultOrchestrator>(PersoVaultPublicDescription{3, "Locked"});
    // The current vault has the same index as the orchestrator, 3, so it would be cleared if
    // locking an already locked vault did anything.
    setCurrentVault(3, false);
    runTask(locked->lock());
    EXPECT_EQ(hooks->count("restart"), 0);
    EXPECT_EQ(currentVault().value(), (CurrentVault{3, false}));

    const auto unlocked = createVault(0, "Personal", false);
    runTask(unlocked->lock());
    EXPECT_FALSE(unlocked->isUnlocked());
    EXPECT_EQ(hooks->count("restart"), 1);
    // Vault 0 was locked while vault 3 was current, so the entry stays.
    EXPECT_EQ(currentVault().value(), (CurrentVault{3, false}));
}

TEST_F(PersoVaultLock, AnExpiredAutolockDelayLocksTheVaultThenCallsBack)
{
    const auto vault = createVault(0, "Personal", false);
    setCurrentVault(0, false);
    bool calledBack = false;
    bool lockedWhenCalledBack = false;
    vault->setAutolockTimer(0, [&] {
        calledBack = true;
        lockedWhenCalledBack = !vault->isUnlocked();
    });
    // Even a delay of 0 s does not lock inside setAutolockTimer(); the timer fires once
    // spinUntil() lets the event loop run.
    EXPECT_TRUE(vault->isUnlocked());

    spinUntil([&] { return calledBack; });
    EXPECT_TRUE(lockedWhenCalledBack);
    EXPECT_EQ(currentVault().value(), std::nullopt);
    EXPECT_EQ(hooks->count("restart"), 1);
    EXPECT_THAT(recorder().logs, Contains("Autolock delay (0 s) expired. Locking."));
}

TEST_F(PersoVaultLock, ResettingTheDelayRestartsOnlyAPendingTimer)
{
    const auto vault = createVault(0, "Personal", false);
    vault->resetAutolockDelay();
    EXPECT_FALSE(vault->hasPendingAutolockTimer());

    vault->setAutolockTimer(3600, [] {});
    vault->resetAutolockDelay();
    EXPECT_TRUE(vault->hasPendingAutolockTimer());
    EXPECT_EQ(vault->autolockDelayInSeconds(), 3600);

    vault->cancelAutolockTimer();
    vault->resetAutolockDelay();
    EXPECT_FALSE(vault->hasPendingAutolockTimer());
    EXPECT_EQ(vault->autolockDelayInSeconds(), std::nullopt);

    bool calledBack = false;
    vault->setAutolockTimer(0, [&] { calledBack = true; });
    spinUntil([&] { return calledBack; });
    // The timer has already expired here, so a reset must not arm it again. The single restart
    // confirms one lock.
    vault->resetAutolockDelay();
    EXPECT_FALSE(vault->hasPendingAutolockTimer());
    EXPECT_EQ(hooks->count("restart"), 1);
}

}  // namespace
}  // namespace tessaly::testing

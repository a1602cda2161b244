// The auto-lock timer waits out any delay the settings allow, beyond what one QTimer can count.
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "support/run_task.h"
#include "vaults/autolock/autolocked_vault.h"

namespace tessaly::testing {
namespace {

using Clock = std::chrono::steady_clock;

class CountingVault final : public AutolockedVault {
public:
    static std::shared_ptr<CountingVault> make() { return std::shared_ptr<CountingVault>(new CountingVault()); }
    int locks = 0;

protected:
    QCoro::Task<> lockOnAutolock() override
    {
        ++locks;
        co_return;
    }
};

// Whoever follows the lock may cancel the timer from inside its expiry, as the vault screen does.
class SelfCancellingVault final : public AutolockedVault {
public:
    static std::shared_ptr<SelfCancellingVault> make()
    {
        return std::shared_ptr<SelfCancellingVault>(new SelfCancellingVault());
    }

protected:
    QCoro::Task<> lockOnAutolock() override
    {
        cancelAutolockTimer();
        co_return;
    }
};

class AutolockDelay : public ::testing::Test {
protected:
    void SetUp() override
    {
        AutolockedVault::setClockForTesting([this] { return now; });
    }
    void TearDown() override { AutolockedVault::setClockForTesting(nullptr); }

    // Lets the timer take a few of its (short) steps.
    static void letTimersRun()
    {
        for (int pass = 0; pass < 10; ++pass) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 15);
        }
    }

    Clock::time_point now = Clock::now();
};

TEST_F(AutolockDelay, DelaysBeyondOneTimersRangeLockOnTimeNotEarly)
{
    // 2,000,000 s was the most a single timer took; a month and a year are settings users choose.
    for (const std::int64_t delay : {std::int64_t{2'000'001}, std::int64_t{2'678'400}, std::int64_t{31'536'000}}) {
        SCOPED_TRACE(delay);
        const auto vault = CountingVault::make();
        int calledBack = 0;
        vault->setAutolockTimer(delay, [&] { ++calledBack; });

        now += std::chrono::seconds(delay - 1);
        letTimersRun();
        EXPECT_EQ(vault->locks, 0);
        EXPECT_TRUE(vault->hasPendingAutolockTimer());

        now += std::chrono::seconds(1);
        spinUntil([&] { return calledBack == 1; });
        EXPECT_EQ(vault->locks, 1);
        EXPECT_FALSE(vault->hasPendingAutolockTimer());
    }
}

TEST_F(AutolockDelay, DelayBeyondTheClockNeverLocks)
{
    const auto vault = CountingVault::make();
    vault->setAutolockTimer(std::numeric_limits<std::int64_t>::max(), [] {});
    now += std::chrono::hours(24 * 365 * 100);
    letTimersRun();
    EXPECT_EQ(vault->locks, 0);
    EXPECT_TRUE(vault->hasPendingAutolockTimer());
}

TEST_F(AutolockDelay, ACancellationDuringTheLockStillCallsBack)
{
    const auto vault = SelfCancellingVault::make();
    int calledBack = 0;
    vault->setAutolockTimer(0, [&] { ++calledBack; });
    spinUntil([&] { return calledBack == 1; });
    letTimersRun();
    EXPECT_EQ(calledBack, 1);
    EXPECT_FALSE(vault->hasPendingAutolockTimer());
}

}  // namespace
}  // namespace tessaly::testing

#include <atomic>
#include <latch>
#include <thread>

#include <QTimer>

#include <gtest/gtest.h>

#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::kWaitLook;
using testing::spinUntil;
using namespace std::chrono_literals;

// The tests' waits sleep between events: a wait that spins keeps a processor busy for nothing
// while a worker thread or a local server does the work it waits for.
TEST(TestWaits, AWaitSleepsBetweenEventsAndLooksAtItsConditionOnlyNowAndThen)
{
    constexpr auto kWait = 100ms;
    bool fired = false;
    QTimer::singleShot(kWait, [&] { fired = true; });
    int looks = 0;
    spinUntil([&] {
        ++looks;
        return fired;
    });
    // One look a tick, give or take the events; a spinning wait looks thousands of times.
    EXPECT_LE(looks, 2 * (kWait / kWaitLook) + 10);
}

TEST(TestWaits, AConditionAnotherThreadChangesWithoutAnEventIsStillSeen)
{
    std::atomic<bool> set = false;
    std::latch looking(1);
    std::jthread other([&] {
        looking.wait();
        set = true;
    });
    bool first = true;
    EXPECT_NO_THROW(spinUntil(
        [&] {
            if (first) looking.count_down();
            first = false;
            return set.load();
        },
        10s));
}

}  // namespace
}  // namespace tessaly

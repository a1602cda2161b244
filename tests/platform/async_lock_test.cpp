/*
 * Exercises the coroutine tools: a first-come lock, a variant that its holder can enter again,
 * work on a background thread, and a completion shared by several waiters, along with the runTask
 * driver itself. A task runs at its call until it first suspends, so the order of the calls
 * decides who holds a lock and who queues. runTask then keeps the event loop going until the given
 * task ends, which also moves the other pending tasks forward. The lock tests note events in a log
 * or flag and compare them afterwards.
 */
#include "platform/async/async_lock.h"
#include "platform/async/reentrant_async_lock.h"
#include "platform/async/run_in_background.h"
#include "platform/async/shared_completion.h"

#include <QThread>
#include <QTimer>
#include <qcorotimer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::runTask;
using namespace std::chrono_literals;

// Suspends the calling coroutine without blocking the thread, so other flows get their chance to
// break in. The timer lives in the coroutine frame and stays alive across the wait.
QCoro::Task<> delay(std::chrono::milliseconds ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// Each flow logs its start and end; a lock must keep the pairs from interleaving.
QCoro::Task<> loggedSection(AsyncLock& lock, std::vector<std::string>& log, std::string name,
                            std::chrono::milliseconds hold)
{
    // The guard lives until the coroutine ends, so the lock is released after the closing entry is
    // logged.
    auto guard = co_await lock.acquire();
    log.push_back(name + "+");
    co_await delay(hold);
    log.push_back(name + "-");
}

TEST(AsyncLock, ServesWaitersInArrivalOrderWithoutInterleaving)
{
    AsyncLock lock;
    std::vector<std::string> log;
    // The first holds longest: a lock that let a later, quicker flow pass would show it here.
    auto a = loggedSection(lock, log, "a", 30ms);
    // Flow a already holds the lock at this point, so b and c join the queue in the order of these
    // calls.
    auto b = loggedSection(lock, log, "b", 1ms);
    auto c = loggedSection(lock, log, "c", 1ms);
    // Running the last in the queue is enough: c cannot finish before a and b have passed through.
    runTask(std::move(c));
    EXPECT_THAT(log, ::testing::ElementsAre("a+", "a-", "b+", "b-", "c+", "c-"));
    EXPECT_FALSE(lock.isLocked());
}

TEST(AsyncLock, ReleasesWhenTheHolderThrows)
{
    AsyncLock lock;
    auto failing = lock.synchronized([]() -> QCoro::Task<int> {
        co_await delay(1ms);
        throw std::runtime_error("boom");
    });
    // Queued while the failing action still holds the lock. It can answer 7 just if the exception
    // released the lock on its way out.
    auto next = lock.synchronized([]() -> QCoro::Task<int> { co_return 7; });
    EXPECT_THROW(runTask(std::move(failing)), std::runtime_error);
    EXPECT_EQ(runTask(std::move(next)), 7);
    EXPECT_FALSE(lock.isLocked());
}

// Sets its flag when the frame holding it ends.
struct FrameEnd {
    bool* ended;
    ~FrameEnd() { *ended = true; }
};

QCoro::Task<> waitForLock(AsyncLock* lock, bool* ended)
{
    // Built before the wait, so the flag is set even when acquire throws and the guard never comes
    // to exist.
    const FrameEnd end{ended};
    AsyncLock::Guard guard = co_await lock->acquire();
}

TEST(AsyncLock, ALockThatGoesAwayFailsTheFlowsQueuedForIt)
{
    auto lock = std::make_unique<AsyncLock>();
    // Taking the lock first forces both later flows to queue; the holder is not counted in
    // waiting().
    AsyncLock::Guard held = runTask(lock->acquire());
    bool firstEnded = false;
    bool secondEnded = false;
    auto first = waitForLock(lock.get(), &firstEnded);
    auto second = waitForLock(lock.get(), &secondEnded);
    ASSERT_EQ(lock->waiting(), 2u);
    // Destroys the lock while two flows are suspended on it. They must be woken with an exception;
    // the deadline of 2 seconds turns a flow left hanging into a failed test instead of an endless
    // one.
    lock.reset();
    EXPECT_THROW(runTask(std::move(first), 2s), AsyncLockGone);
    EXPECT_THROW(runTask(std::move(second), 2s), AsyncLockGone);
    EXPECT_TRUE(firstEnded);
    EXPECT_TRUE(secondEnded);
    // The holder's guard outlives the lock: its release touches nothing that went.
    held.release();
    EXPECT_FALSE(held.ownsLock());
}

TEST(ReentrantAsyncLock, HolderEntersAgainAtOnceWhileOutsidersWait)
{
    ReentrantAsyncLock lock;
    std::vector<std::string> log;
    auto outer = lock.synchronized([&](ReentrantAsyncLock::Guard& held) -> QCoro::Task<> {
        log.push_back("outer+");
        co_await delay(10ms);
        // Passing the held guard is what marks this call as re-entry. Without it the call would
        // queue like the outsider, behind the very section that waits for it.
        co_await lock.synchronized(held, [&](ReentrantAsyncLock::Guard&) -> QCoro::Task<> {
            log.push_back("inner");
            co_return;
        });
        log.push_back("outer-");
    });
    auto outsider = lock.synchronized([&](ReentrantAsyncLock::Guard&) -> QCoro::Task<> {
        log.push_back("outsider");
        co_return;
    });
    runTask(std::move(outsider));
    EXPECT_THAT(log, ::testing::ElementsAre("outer+", "inner", "outer-", "outsider"));
}

TEST(ReentrantAsyncLock, NestedFlowsOfOneHolderTakeTurns)
{
    ReentrantAsyncLock lock;
    std::vector<std::string> log;
    auto outer = lock.synchronized([&](ReentrantAsyncLock::Guard& held) -> QCoro::Task<> {
        auto nested = [&](std::string name) -> QCoro::Task<> {
            // A lambda coroutine reaches its captures through the lambda object. Keeping that
            // object in a local variable holds the name alive until the co_await below has ended.
            auto action = [&log, name](ReentrantAsyncLock::Guard&) -> QCoro::Task<> {
                log.push_back(name + "+");
                co_await delay(5ms);
                log.push_back(name + "-");
            };
            co_await lock.synchronized(held, action);
        };
        auto first = nested("x");
        // Both nested flows are started before either is awaited, so y tries to enter while x is
        // suspended in its delay. Sharing the guard of one holder must not let them overlap.
        auto second = nested("y");
        co_await std::move(first);
        co_await std::move(second);
    });
    runTask(std::move(outer));
    EXPECT_THAT(log, ::testing::ElementsAre("x+", "x-", "y+", "y-"));
    EXPECT_FALSE(lock.isLocked());
}

TEST(ReentrantAsyncLock, ReentryWithAReleasedGuardFails)
{
    ReentrantAsyncLock lock;
    auto guard = runTask(lock.acquire());
    guard.release();
    // A released guard no longer proves ownership. The call must throw without taking the lock,
    // which the next line confirms.
    EXPECT_THROW(runTask(lock.acquire(guard)), std::logic_error);
    EXPECT_FALSE(lock.isLocked());
}

TEST(RunInBackground, ReturnsTheResultFromAnotherThreadAndKeepsTheLoopRunning)
{
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    auto* const gui = QThread::currentThread();
    // The worker blocks its own thread for 60 ms. The ticker can advance in that time just if the
    // event loop keeps running, and the low bound of 5 ticks leaves room for a slow machine.
    auto result = runTask(runInBackground([gui] {
        QThread::msleep(60);
        return QThread::currentThread() != gui;
    }));
    EXPECT_TRUE(result);
    EXPECT_GT(ticks, 5);
}

TEST(RunInBackground, RethrowsTheWorkersOwnException)
{
    struct Custom : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    // The exact type must survive the change of thread, for workers with a result and for void
    // ones.
    EXPECT_THROW(runTask(runInBackground([]() -> int { throw Custom("worker"); })), Custom);
    EXPECT_THROW(runTask(runInBackground([] { throw std::out_of_range("void worker"); })),
                 std::out_of_range);
}

TEST(SharedCompletion, WakesEveryWaiterWithTheSameOutcome)
{
    SharedCompletion<std::string> done;
    // The completion is taken by value: copies share one outcome, and the coroutine frame keeps
    // its own.
    auto waitOne = [](SharedCompletion<std::string> c) -> QCoro::Task<std::string> {
        co_return co_await c.wait();
    };
    auto first = waitOne(done);
    auto second = waitOne(done);
    QTimer::singleShot(5, [done]() mutable { done.complete(std::string("token")); });
    EXPECT_EQ(runTask(std::move(first)), "token");
    EXPECT_EQ(runTask(std::move(second)), "token");
    // Waiting after completion still gives the value, whereas setting it a second time is an
    // error.
    EXPECT_EQ(runTask(done.wait()), "token");
    EXPECT_THROW(done.complete(std::string("again")), std::logic_error);

    SharedCompletion<> failed;
    failed.fail(std::make_exception_ptr(std::runtime_error("refused")));
    EXPECT_THROW(runTask(failed.wait()), std::runtime_error);
}

TEST(SharedCompletion, WaitersFailOnceTheLastCopyGoesWithoutSettingIt)
{
    // Held in optionals so that each copy can be destroyed at a chosen moment.
    auto completion = std::make_optional<SharedCompletion<int>>();
    auto copy = std::make_optional(*completion);
    auto first = completion->wait();
    // The pending waits must not count as copies, or the last copy would never go and they would
    // wait forever.
    auto second = completion->wait();
    completion.reset();
    // A copy left can still set it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(first.isReady());
    copy.reset();
    EXPECT_THROW(runTask(std::move(first), 2s), SharedCompletionAbandoned);
    EXPECT_THROW(runTask(std::move(second), 2s), SharedCompletionAbandoned);

    // Set before its last copy went: the waiters get the value.
    auto settled = std::make_optional<SharedCompletion<int>>();
    auto waiting = settled->wait();
    settled->complete(7);
    // The outcome outlives the last copy, so a waiter that has not yet resumed gets 7 and not the
    // abandoned error.
    settled.reset();
    EXPECT_EQ(runTask(std::move(waiting), 2s), 7);
}

TEST(RunTask, GivesUpAtTheDeadline)
{
    SharedCompletion<> gate;
    auto blocked = [](SharedCompletion<> g) -> QCoro::Task<> { co_await g.wait(); };
    // Nothing completes the gate before the 30 ms are over, so the deadline is the one way out.
    EXPECT_THROW(runTask(blocked(gate), 30ms), testing::DeadlineExceeded);
    // The abandoned task may still finish later without touching the caller's dead frame.
    gate.complete();
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace tessaly

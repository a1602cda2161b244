#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <qcorotask.h>

#include "platform/async/attempt.h"
#include "support/allocation_count.h"

namespace tessaly::testing {

using namespace std::chrono_literals;

struct DeadlineExceeded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How long a wait may last before the test fails: only a safety net against a hang, so generous
// enough for a machine that runs many tests at once.
inline constexpr std::chrono::milliseconds kWaitDeadline = 60s;

// How often a wait looks at its condition when no event comes: a condition another thread or
// process changes posts none here.
inline constexpr std::chrono::milliseconds kWaitLook = 5ms;

// Runs the event loop until `done` holds, sleeping between events; throws DeadlineExceeded when it
// does not in time.
inline void spinUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kWaitDeadline)
{
    QDeadlineTimer timer(deadline);
    // processEvents with a time limit never sleeps (it drops WaitForMoreEvents), so a wait for a
    // worker thread or a server kept a processor busy; the tick wakes the sleeping loop instead.
    QTimer look;
    look.start(kWaitLook);
    while (!done()) {
        if (timer.hasExpired()) throw DeadlineExceeded("condition not reached before the deadline");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Drives a task to its end on this thread's event loop and returns its result (or rethrows its
// failure); throws DeadlineExceeded when it does not end in time.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds deadline = kWaitDeadline)
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    // Shared with the watcher, which may outlive this call when the deadline passes.
    struct Outcome {
        bool finished = false;
        std::exception_ptr failure;
        std::optional<Stored> result;
    };
    auto outcome = std::make_shared<Outcome>();
    auto watcher = [](QCoro::Task<T> t, std::shared_ptr<Outcome> out) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                out->result.emplace(true);
            } else {
                out->result.emplace(co_await std::move(t));
            }
        } catch (...) {
            out->failure = std::current_exception();
        }
        out->finished = true;
    };
    auto running = watcher(std::move(task), outcome);
    spinUntil([&] { return outcome->finished; }, deadline);
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<T>) return std::move(*outcome->result);
}

// Starts the task `start` makes with the `nth` block this thread asks for refused
// (refusingBlock), then drives it to its end: what it raised, if anything, and in `reached` whether
// it asked for that many blocks. Only what the task asks for before its first wait can be refused.
template <class Start>
std::exception_ptr runRefusingBlock(std::size_t nth, Start start, bool& reached)
{
    std::optional<decltype(start())> task;
    std::exception_ptr failure;
    reached = refusingBlock(nth, [&] {
        try {
            task.emplace(start());
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (!task) return failure;
    return runTask(attempt(std::move(*task))).failure();
}

}  // namespace tessaly::testing

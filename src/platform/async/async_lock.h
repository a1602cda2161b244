#pragma once

#include <coroutine>
#include <deque>
#include <memory>
#include <stdexcept>

#include <qcorotask.h>

#include "platform/async/frame_linkage.h"

namespace tessaly {

// What a flow still waiting for a lock gets when the lock goes away.
struct AsyncLockGone : std::runtime_error {
    AsyncLockGone() : std::runtime_error("The lock went away while waited for") {}
};

// A first-come-first-served lock for coroutines on one event loop. Not re-entrant: a holder that
// asks again waits for itself forever. A lock that goes away fails the flows queued for it with
// `AsyncLockGone` (from the event loop), and a guard that outlives it releases nothing.
class AsyncLock {
    struct State;

public:
    // Releases the lock when it dies, also while an exception unwinds the holder.
    class Guard {
    public:
        Guard() = default;
        Guard(Guard&& other) noexcept = default;
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

        bool ownsLock() const { return m_state != nullptr; }
        void release();

    private:
        friend class AsyncLock;
        explicit Guard(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    AsyncLock() = default;
    AsyncLock(const AsyncLock&) = delete;
    AsyncLock& operator=(const AsyncLock&) = delete;
    ~AsyncLock();

    QCoro::Task<Guard> acquire();

    // Runs the action while holding the lock; the lock is released when its task ends, however.
    TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
    template <typename Action>
    auto synchronized(Action action) -> decltype(action())
    {
        Guard guard = co_await acquire();
        co_return co_await action();
    }
    TESSALY_IGNORE_FRAME_LINKAGE_END

    bool isLocked() const { return m_state->locked; }
    std::size_t waiting() const { return m_state->waiters.size(); }

private:
    struct Awaiter;
    struct State {
        bool locked = false;
        bool gone = false;
        std::deque<Awaiter*> waiters;
        void unlock();
    };
    // Lives in the waiting flow's frame while it is queued.
    struct Awaiter {
        std::shared_ptr<State> state;
        std::coroutine_handle<> handle = {};
        bool abandoned = false;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiting);
        void await_resume() const;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace tessaly

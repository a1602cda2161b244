#pragma once

#include <coroutine>
#include <deque>
#include <memory>

#include <qcorotask.h>

namespace tessaly {

// A first-come-first-served lock for coroutines on one event loop. Not re-entrant: a holder that
// asks again waits for itself forever.
class AsyncLock {
public:
    // Releases the lock when it dies, also while an exception unwinds the holder.
    class Guard {
    public:
        Guard() = default;
        Guard(Guard&& other) noexcept;
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

        bool ownsLock() const { return m_lock != nullptr; }
        void release();

    private:
        friend class AsyncLock;
        explicit Guard(AsyncLock* lock) : m_lock(lock) {}
        AsyncLock* m_lock = nullptr;
    };

    AsyncLock() = default;
    AsyncLock(const AsyncLock&) = delete;
    AsyncLock& operator=(const AsyncLock&) = delete;
    ~AsyncLock();

    QCoro::Task<Guard> acquire();

    // Runs the action while holding the lock; the lock is released when its task ends, however.
    template <typename Action>
    auto synchronized(Action action) -> decltype(action())
    {
        Guard guard = co_await acquire();
        co_return co_await action();
    }

    bool isLocked() const { return m_locked; }
    std::size_t waiting() const { return m_waiters.size(); }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
    };
    struct Awaiter {
        AsyncLock* lock;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept {}
    };

    void unlock();

    bool m_locked = false;
    std::deque<Waiter> m_waiters;
};

}  // namespace tessaly

#pragma once

#include <memory>

#include "platform/async/async_lock.h"
#include "platform/async/frame_linkage.h"

namespace tessaly {

// A lock whose holder can enter it again by showing its guard. Outside callers are served first
// come, first served. Callers that enter with the same guard do not wait for that holder but
// still take turns among themselves, one nesting level at a time.
class ReentrantAsyncLock {
public:
    class Guard {
    public:
        Guard() = default;
        Guard(Guard&&) noexcept = default;
        Guard& operator=(Guard&&) noexcept = default;

        bool ownsLock() const { return m_level.ownsLock(); }
        void release();

    private:
        friend class ReentrantAsyncLock;
        std::shared_ptr<AsyncLock> m_parent;  // keeps the level this guard was taken on alive
        AsyncLock::Guard m_level;
        std::shared_ptr<AsyncLock> m_nested = std::make_shared<AsyncLock>();
    };

    QCoro::Task<Guard> acquire();
    // Re-entry by a flow that holds `holder`. A released holder is a programming error.
    QCoro::Task<Guard> acquire(const Guard& holder);

    TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
    template <typename Action>
    auto synchronized(Action action) -> decltype(action(std::declval<Guard&>()))
    {
        Guard guard = co_await acquire();
        co_return co_await action(guard);
    }

    template <typename Action>
    auto synchronized(const Guard& holder, Action action) -> decltype(action(std::declval<Guard&>()))
    {
        Guard guard = co_await acquire(holder);
        co_return co_await action(guard);
    }
    TESSALY_IGNORE_FRAME_LINKAGE_END

    bool isLocked() const { return m_root->isLocked(); }

private:
    std::shared_ptr<AsyncLock> m_root = std::make_shared<AsyncLock>();
};

}  // namespace tessaly

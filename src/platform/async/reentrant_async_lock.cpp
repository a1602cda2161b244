/*
 * Each guard pairs the level it was taken on with a fresh nested level, so re-entry queues only
 * behind callers showing the same guard.
 */
#include "platform/async/reentrant_async_lock.h"

#include <stdexcept>

namespace tessaly {

void ReentrantAsyncLock::Guard::release()
{
    // Released first, while m_parent still keeps the level's lock alive.
    m_level.release();
    m_parent.reset();
}

QCoro::Task<ReentrantAsyncLock::Guard> ReentrantAsyncLock::acquire()
{
    auto root = m_root;
    Guard guard;
    guard.m_level = co_await root->acquire();
    guard.m_parent = std::move(root);
    co_return guard;
}

QCoro::Task<ReentrantAsyncLock::Guard> ReentrantAsyncLock::acquire(const Guard& holder)
{
    if (!holder.ownsLock())
        throw std::logic_error("Re-entering a lock through a guard that no longer holds it");
    auto level = holder.m_nested;
    Guard guard;
    guard.m_level = co_await level->acquire();
    guard.m_parent = std::move(level);
    co_return guard;
}

}  // namespace tessaly

#pragma once

#include <utility>

#include "platform/async/frame_linkage.h"
#include "platform/async/reentrant_async_lock.h"

namespace tessaly {

using SyncLockGuard = ReentrantAsyncLock::Guard;

// The one synchronisation lock of the process: every synchronisation of every vault and shared
// vault, every vault lock and lockAll run under it, so a lock waits for a running
// synchronisation. Waiting callers are served in the order they asked. A flow that holds it
// enters again by passing its guard down (the `holder` of the helper below), never otherwise.
ReentrantAsyncLock& syncLock();

// Runs `action(guard)` under syncLock: at once through `holder` when the caller holds the lock
// (the holder must still hold it), otherwise after the flows that asked before. The lock is
// released when the action's task ends, also on failure, which reaches the caller.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
template <typename Action>
auto synchronizedOnSyncLock(const SyncLockGuard* holder, Action action)
    -> decltype(action(std::declval<SyncLockGuard&>()))
{
    if (holder) {
        SyncLockGuard guard = co_await syncLock().acquire(*holder);
        co_return co_await action(guard);
    }
    SyncLockGuard guard = co_await syncLock().acquire();
    co_return co_await action(guard);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

}  // namespace tessaly

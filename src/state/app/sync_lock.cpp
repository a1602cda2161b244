/*
 * Creates the lock on first use and returns the same one afterwards.
 */
#include "state/app/sync_lock.h"

namespace tessaly {

ReentrantAsyncLock& syncLock()
{
    static ReentrantAsyncLock lock;
    return lock;
}

}  // namespace tessaly

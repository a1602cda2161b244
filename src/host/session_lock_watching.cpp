/*
 * Holds one process-wide function object, which the setter replaces and the getter hands out as a
 * copy.
 */
#include "host/session_lock_watching.h"

#include <utility>

namespace tessaly {
namespace {

SessionLockWatching& installedWatching()
{
    // Made on first use, and empty until something is installed.
    static SessionLockWatching installed;
    return installed;
}

}  // namespace

SessionLockWatching sessionLockWatching()
{
    return installedWatching();
}

void setSessionLockWatching(SessionLockWatching watching)
{
    installedWatching() = std::move(watching);
}

}  // namespace tessaly

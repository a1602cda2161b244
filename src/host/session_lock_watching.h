#pragma once

#include <functional>
#include <memory>

class QObject;

namespace tessaly {

// Starts noticing that the desktop session locks, on the calling thread: calls onLocked there at
// each lock until the returned object is destroyed (nullptr: nothing to watch).
using SessionLockWatching = std::function<std::unique_ptr<QObject>(std::function<void()> onLocked)>;

// The watching the host's platform channel uses. Only the desktop's buses tell of locks, and the
// host does not load them: the app installs the watching at start-up (setSessionLockWatching),
// before the host starts. Without one (a program without the app's start-up) no lock is ever
// noticed.
SessionLockWatching sessionLockWatching();
// Installs (or, with an empty function, removes) the watching.
void setSessionLockWatching(SessionLockWatching watching);

}  // namespace tessaly

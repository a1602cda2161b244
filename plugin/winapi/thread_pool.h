#pragma once

#include <functional>

namespace tessaly::winapi {

// Stands in for TrySubmitThreadpoolCallback: runs the work later on a thread of the process's
// pool. False, with the thread's last error set, when the pool no longer takes work.
bool TrySubmitThreadpoolCallback(std::function<void()> work);

}  // namespace tessaly::winapi

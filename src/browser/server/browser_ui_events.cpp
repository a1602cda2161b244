/*
 * Defines the two handler slots; calling one while it is empty throws std::bad_function_call.
 */
#include "browser/server/browser_ui_events.h"

namespace tessaly {

std::function<QCoro::Task<>(std::int64_t)> BrowserUIEvents::onLockVaultBrowserRequest;
std::function<QCoro::Task<>(std::int64_t)> BrowserUIEvents::onUnlockVaultBrowserRequest;

}  // namespace tessaly

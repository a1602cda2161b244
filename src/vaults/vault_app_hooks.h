#pragma once

#include <functional>

#include <qcorotask.h>

namespace tessaly {

// What vault orchestration asks of the layers above it (browser bridge, stories, app shell):
// installed by the start-up sequence. An effect nobody installed
// does nothing, except the restart, which asks the host unless replaced (tests record it there).
struct VaultAppHooks {
    // Sends {"msgFromApp": "forceRefresh"} to every connected browser extension.
    std::function<void()> broadcastRefreshVaultsInBrowserExtensions;
    // Blocks screen captures when the user's preference asks for it; never raises.
    std::function<QCoro::Task<>()> maybeActivateScreenProtection;
    // Asks the host to restart the whole app; answers whether the restart was initiated and never
    // raises. RestartExecutor::restartApp by default.
    std::function<QCoro::Task<bool>()> restartApp;
};

VaultAppHooks& vaultAppHooks();

// The calls, each doing nothing when its hook is not installed.
void broadcastRefreshVaultsInBrowserExtensions();
QCoro::Task<> maybeActivateScreenProtection();
QCoro::Task<bool> restartApp();

}  // namespace tessaly

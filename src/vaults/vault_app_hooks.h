#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
    // Shows an error toast with the text.
    std::function<void(std::string text)> showErrorToast;
    // Refreshes the browser set-up preference of a professional vault from its organisation
    // server.
    std::function<QCoro::Task<>(std::int64_t vaultIndex)> refreshProBrowserSetupPreference;
};

VaultAppHooks& vaultAppHooks();

// The calls, each doing nothing when its hook is not installed.
void broadcastRefreshVaultsInBrowserExtensions();
QCoro::Task<> maybeActivateScreenProtection();
QCoro::Task<bool> restartApp();
void showErrorToast(std::string text);
QCoro::Task<> refreshProBrowserSetupPreference(std::int64_t vaultIndex);

}  // namespace tessaly

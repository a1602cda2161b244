#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <qcorotask.h>

namespace tessaly {

// What vault orchestration asks of the layers above it (browser bridge, stories, app shell):
// installed by the start-up sequence. An effect nobody installed
// does nothing, except the restart, which asks the host unless replaced (tests record it there).
struct VaultAppHooks {
    // Sends {"msgFromApp": "forceRefresh"} to every connected browser extension.
    std::function<void()> broadcastRefreshVaultsInBrowserExtensions = {};
    // Blocks screen captures when the user's preference asks for it; never raises.
    std::function<QCoro::Task<>()> maybeActivateScreenProtection = {};
    // Asks the host to restart the whole app; answers whether the restart was initiated and never
    // raises. RestartExecutor::restartApp by default.
    std::function<QCoro::Task<bool>()> restartApp = {};
    // Shows an error toast with the text.
    std::function<void(std::string text)> showErrorToast = {};
    // Refreshes the browser set-up preference of a professional vault from its organisation
    // server.
    std::function<QCoro::Task<>(std::int64_t vaultIndex)> refreshProBrowserSetupPreference = {};
    // Stores the auto-lock delays an organisation server sent for a professional vault (null
    // values included) and publishes the delay the vault screen uses; never raises.
    std::function<QCoro::Task<>(std::optional<std::int64_t> defaultDelay, std::optional<std::int64_t> maxDelay,
                                std::int64_t vaultIndex)>
        applyServerAutolockDelays = {};
};

VaultAppHooks& vaultAppHooks();

// The calls, each doing nothing when its hook is not installed.
void broadcastRefreshVaultsInBrowserExtensions();
QCoro::Task<> maybeActivateScreenProtection();
QCoro::Task<bool> restartApp();
void showErrorToast(std::string text);
QCoro::Task<> refreshProBrowserSetupPreference(std::int64_t vaultIndex);

}  // namespace tessaly

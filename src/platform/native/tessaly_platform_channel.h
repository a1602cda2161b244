#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <qcorotask.h>

#include "host/app_messenger.h"

namespace tessaly {

// What the app does when the operating-system session locks; set by the business state once the
// vault list exists. Until then a session lock finds no current vault and does nothing.
struct SessionLockActions {
    // The index of the current vault, or nothing without one.
    std::function<std::optional<std::int64_t>()> currentVaultIndex;
    // Locks every vault (VaultListOrchestrator.lockAll).
    std::function<QCoro::Task<>()> lockAll;
    // Returns the interface to its root page when the navigator has a current page.
    std::function<void()> returnToRootPage;
};

// The method channel "tessaly_platform_channel" to the host executable. Calls carry no
// arguments. Error replies raise PlatformChannelException, an unanswered method
// MissingPluginException, also before a messenger is set. GUI thread only.
class TessalyPlatformChannel {
public:
    TessalyPlatformChannel() = delete;

    static constexpr const char* kChannelName = "tessaly_platform_channel";

    // The messenger the channel talks through (start-up); nullptr detaches it. The messenger must
    // outlive its use.
    static void setMessenger(AppMessenger* messenger);

    // "disableScreenshotProtection"
    static QCoro::Task<> enableScreenCapture();
    // "enableScreenshotProtection"
    static QCoro::Task<> disableScreenCapture();
    // "checkForMsiUpdates": the host runs the installer's update check.
    static QCoro::Task<> checkForMsiUpdates();

    // Installs the handler of the host's calls: "platformSessionLock" runs
    // handlePlatformSessionLock; other methods are ignored. Called once at start-up, after
    // setMessenger.
    static void addPlatformSessionLockListener();
    static void setSessionLockActions(SessionLockActions actions);

    // Breadcrumb "Received platformSessionLock notification."; then, when the current vault has
    // "AUTOLOCK_WITH_SESSION" set, locks all vaults and returns to the root page. Never raises:
    // failures are reported with the context "TessalyPlatformChannel.addPlatformSessionLockListener".
    static QCoro::Task<> handlePlatformSessionLock();
};

}  // namespace tessaly

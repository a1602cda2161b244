#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "browser/browser_app.h"
#include "browser/server/socket_server.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

class TessalyProApi;

// Progress of the secure set-up, in this order.
enum class BrowserSetupSteps {
    notStarted,
    generatingSecrets,
    waitingForUserReadiness,
    waitingForExtensionToOpenSocket,
    encryptingSecret,
    waitingForAuthCodeOnExtension,
    verifyingExtension,
    timerExpired,
    errored,
    hackDetected,
    done,
};

// Which browser sessions the app knows, how new ones are paired (quick and secure set-up), how
// they are disconnected, and whether they survive a restart (the quick-mode cache and safe mode).
// Class-wide state and operations, as the set-up pages use them. Event loop only.
//
// Quick set-up: the app makes the session id and channel key and trusts the session at once; the
// browser receives both through the product's web set-up page. Secure set-up: the app shows a
// 6-digit code; the extension sends its public key, receives the channel key encrypted with the
// code and sealed to that key, and proves within 10 seconds that it holds both. Each code allows
// one proof: a failed, late or repeated attempt ends the set-up.
//
// Safe mode (the secure set-up only), chosen by the user or required by an organisation: while it
// applies, quick sessions are neither kept nor restored, and its coming into force disconnects
// and forgets every quick session.
class BrowserExtensionConfigStories {
public:
    BrowserExtensionConfigStories() = delete;

    using Callback = std::function<void()>;

    static constexpr std::chrono::milliseconds kProofDelay{10000};

    // --- What the set-up pages show ------------------------------------------------------------

    static ValueNotifier<std::map<BrowserApp, std::string>>& authorizedBrowserChannelsNotifier();
    static ValueNotifier<std::vector<std::string>>& authorizedUnknownChannelsNotifier();
    static ValueNotifier<std::vector<std::string>>& openSessions();
    static ValueNotifier<BrowserSetupSteps>& setupCurrentStepNotifier();
    static ValueNotifier<bool>& showSocketErrorBannerNotifier();
    // The port in use, and whether the product's server acknowledged it.
    static ValueNotifier<std::optional<std::int64_t>>& activeSocketPort();
    static ValueNotifier<bool>& portSyncedToServer();

    // --- Start ---------------------------------------------------------------------------------

    // Restores the cached quick sessions (unless safe mode applies) and port, starts the shared
    // socket server with the request dispatcher, and follows safe mode from then on. Called once,
    // after the local preference was loaded.
    static QCoro::Task<> startServerSocket(SocketServer::Delegate dispatcher);
    // An app link whose host is "browser-setup".
    static bool isBrowserSetupLink(const std::string& uri);

    // --- Quick set-up --------------------------------------------------------------------------

    static QCoro::Task<> getBrowserQuickSetupUrl(BrowserApp browser, Callback onError,
                                                 Callback onUnknownBrowserConnected,
                                                 Callback onServerNotRunning,
                                                 std::function<void(std::string url)> onUrlReady);
    // Opens the address in that browser; a failure is reported, not passed on.
    static QCoro::Task<> storyOpenQuickSetupUrl(BrowserApp browser, std::string url);

    // --- Secure set-up -------------------------------------------------------------------------

    static QCoro::Task<> browserSecureSetupInit(BrowserApp browser,
                                                std::function<void(std::string code)> onCodeReady,
                                                Callback onError, Callback onDone);
    // onError receives the failure when it is one of the app's own exceptions, else nothing.
    static QCoro::Task<> browserSecureSetupOpenBrowser(
        std::function<void(std::exception_ptr)> onError, Callback onServerNotRunning);
    static std::optional<std::string> getBrowserRedirectUrlToCopyForSecureSetup(Callback onServerNotRunning);
    static void browserSetupResetOnPageQuit();

    // --- Disconnection -------------------------------------------------------------------------

    static QCoro::Task<> storyDisconnectBrowser(BrowserApp browser);
    static QCoro::Task<> storyDisconnectUnknownBrowser(std::string sessionId);
    static QCoro::Task<> disconnectAndForgetAllSessions();

    // --- Cache, safe mode and port -------------------------------------------------------------

    // Writes the quick-mode cache, or removes it when safe mode applies.
    static QCoro::Task<> recomputeAndPersistOrDeleteUnsafeConfig();
    // Start-up: the local preference, when the app has no professional vault.
    static QCoro::Task<> getPersoVaultsBrowserSetupPreferences();
    // A professional vault's preference from its organisation server; a failure degrades to
    // both flags off, after a report.
    static QCoro::Task<> getProVaultBrowserSetupPreferences(std::int64_t vaultIndex,
                                                            std::shared_ptr<TessalyProApi> api);
    // The safe-mode switch of the extension status page.
    static QCoro::Task<> storyUpdateBrowserSetupUserPreference(
        bool wanted, Callback onError, Callback onNeedsUnlockedProVault,
        std::function<void(std::string bank, std::string email)> onOtherVaultUsesSafeMode);
    // The socket server's port choice: remembered in the cache and published to the product's
    // server (retried once when connectivity returns, if it failed while offline).
    static QCoro::Task<> cacheDeviceSocketPort(int port);

    // The organisation client of an unlocked professional vault, installed by the professional
    // vault orchestration; none without one.
    using ProApiOfVault = std::function<std::shared_ptr<TessalyProApi>(std::int64_t vaultIndex)>;
    static void setProApiOfVault(ProApiOfVault resolver);
    // Installed at start-up: the organisation client of each professional vault of the vault list,
    // and the refresh of a professional vault's preference that its configuration refresh and
    // full synchronisation ask for.
    static void installProVaultHooks();

    // The product's web application that serves "/browser-channel-setup":
    // TESSALY_WEB_APP_URL when set, else https://app.tessaly.com; without a trailing "/".
    static std::string webAppBaseUrl();

    // Tests only: forgets every class-wide value (the shared server stays registered).
    static void resetForTesting();
};

}  // namespace tessaly

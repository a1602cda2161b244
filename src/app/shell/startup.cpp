/*
 * Brings the app up in a fixed order: services first, then the window's frame and root page, then
 * the lock action and the optional extra services. The steps form one coroutine that runStartup
 * wraps in an attempt, so an exception from any of them ends in one place, with a report and an
 * error screen. The window can be destroyed while a step is awaited, which is why it is held
 * through a QPointer and tested again after the waits.
 */
#include "app/shell/startup.h"

#include <QPointer>

#include "app/shell/app_start_error.h"
#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "browser/pairing/browser_extension_config_stories.h"
#include "browser/requests/extension_requests.h"
#include "browser/server/socket_server.h"
#include "core/user_error_text.h"
#include "platform/api/personal/personal_server_url.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/errors/error_reporter.h"
#include "platform/errors/stack_trace.h"
#include "platform/native/tessaly_platform_channel.h"
#include "state/app/app_flags.h"
#include "state/app/tessaly_connectivity.h"
#include "state/vaults/session_lock_actions.h"
#include "ui/desktop/app_visibility_listener.h"
#include "ui/l10n/exception_messages.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/initialize/vault_list_start.h"
#include "vaults/shamir/shamir_hooks.h"
#include "vaults/shared/shared_vault_orchestration.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

namespace {

QCoro::Task<> startSocketServerQuietly()
{
    // Its own failure shows the socket-error banner; it never stops start-up.
    const SocketServer::Delegate dispatcher = handleBrowserExtensionMessages;
    const std::string context = "BrowserExtensionConfigStories.startServerSocket";
    auto start = BrowserExtensionConfigStories::startServerSocket(dispatcher);
    co_await attempt(std::move(start), context);
}

}  // namespace

QCoro::Task<> AppInitializer::startBusinessLogic()
{
    co_await DeviceUUID::init();
    co_await fetchIsChromeOS();
    co_await checkIOS16OrLess();
    initAppVersionCache();
    co_await fetchBiometryAvailability();
    TessalyCryptographyV2::init();
    // Reads the version cache initialised above, so it has to come after it; with no cached
    // version the client gets an empty string.
    registerTessalyApi(std::make_shared<TessalyApi>(appVersionCache().value_or(std::string()), personalServerBaseUrl()));
    // Only creates and registers the server here; it is started further down, once the vault list
    // has been awaited.
    registerSocketServer(SocketServer::create());
    installShamirHooks();
    // Before the vault list: unlocking a vault loads its shared vaults.
    installSharedVaultOrchestration();
    co_await _initVaultList();
    co_await BrowserExtensionConfigStories::getPersoVaultsBrowserSetupPreferences();
    // A QCoro task starts running when it is called, so dropping the returned task does not cancel
    // it. Start-up goes on as soon as this one first suspends.
    startSocketServerQuietly();
    TessalyPlatformChannel::addPlatformSessionLockListener();
    // The online flag follows the platform from here on (it reads online until then).
    connectivity().start();
    _startPeriodicTasks();
}

void AppInitializer::onAppError(std::exception_ptr error, std::string stackTrace, std::string context)
{
    // The registered reporter receives the caller's stack trace; the fallback call takes only the
    // error and the context.
    if (ErrorReporter* reporter = registeredErrorReporter()) {
        reporter->reportException(std::move(stackTrace), context, error);
    } else {
        errorReporter().reportException(error, context);
    }
}

namespace {

// Both parameters are taken by value, so they live in the coroutine's frame and outlast every
// suspension.
QCoro::Task<> startupSteps(QPointer<MainWindow> window, StartupBody body)
{
    // The error texts of the logic below are the user's messages, never an exception's own text.
    setUserErrorText([](const std::exception_ptr& error) { return exceptionMessageOrGeneric(error).toStdString(); });
    vaultAppHooks().showErrorToast = [](std::string text) { TessalyNotifications::error(QString::fromStdString(text)); };
    // Counts as visible, then follows the window's minimising and hiding.
    window->winId();
    // The winId() call above forces the native window into being; before that, windowHandle() can
    // be null.
    appVisibilityListener().start(window->windowHandle());
    co_await body.startBusinessLogic();
    // The window may have gone during the wait. Ending here raises no failure, so no error is
    // reported.
    if (!window) co_return;
    // The root page is built only now, after the business logic has finished; without a factory
    // the window is given a null page.
    window->showApp(body.rootPage ? body.rootPage() : nullptr);
    installSessionLockActions([] {
        // Looks the navigator up each time the action runs instead of capturing it, and does
        // nothing when there is none.
        if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
    });
    if (body.installServices) body.installServices(*window);
}

}  // namespace

QCoro::Task<bool> runStartup(MainWindow* window, StartupBody body)
{
    QPointer<MainWindow> guard(window);
    auto steps = startupSteps(guard, std::move(body));
    const Attempt<> outcome = co_await attempt(std::move(steps));
    if (!outcome.failure()) co_return true;
    const std::string stackTrace = currentStackTrace();
    AppInitializer::onAppError(outcome.failure(), stackTrace, "bootstrap");
    // The report above is made even if the window is gone; only the error screen depends on it.
    if (guard) {
        guard->showStartError(new AppStartError(QString::fromStdString(userErrorText(outcome.failure())),
                                                QString::fromStdString(stackTrace)));
    }
    co_return false;
}

}  // namespace tessaly

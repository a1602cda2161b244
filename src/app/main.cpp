#include <QApplication>

#include "app/services/vault_work_closer.h"
#include "app/shell/app_bootstrap.h"
#include "app/shell/first_paint.h"
#include "app/shell/guarded_application.h"
#include "app/shell/launch_link.h"
#include "app/shell/main_window.h"
#include "app/shell/restart_hand_over.h"
#include "app/shell/single_instance.h"
#include "app/shell/startup.h"
#include "browser/server/socket_server.h"
#include "host/host_platform_channel.h"
#include "platform/async/attempt.h"
#include "platform/errors/sentry_error_reporter.h"
#include "platform/native/desktop.h"
#include "platform/native/native_services.h"
#include "state/app/app_flags.h"
#include "stories/links/tessaly_app_links.h"
#include "stories/strength/password_strength.h"
#include "ui/desktop/toolkit_desktop.h"
#include "ui/l10n/language.h"
#include "ui/theme/style_sheet.h"

namespace {

QCoro::Task<> bootstrap(tessaly::MainWindow* window)
{
    tessaly::initAppFlavor();
    const tessaly::StartupBody body = tessaly::appStartupBody();
    // The start-up body runs once error reporting is ready.
    const tessaly::ErrorReporter::AppRunner runner = [window, body] { tessaly::runStartup(window, body); };
    const std::string context = "initializeErrorReporter";
    auto reporting = tessaly::initializeErrorReporter(runner);
    co_await tessaly::attempt(std::move(reporting), context);
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::string launchLink = tessaly::takeLaunchLink(argc, argv);
    const tessaly::RestartHandOver handedOver = tessaly::takeRestartHandOver(argc, argv);
    tessaly::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setApplicationVersion(QStringLiteral(TESSALY_APP_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tessaly"));
    tessaly::SingleInstance instance;
    if (instance.forwardToRunningInstance(QString::fromStdString(launchLink))) return 0;
    QApplication::setQuitOnLastWindowClosed(false);

    tessaly::installAppHooks();
    tessaly::applyTessalyTheme(app);
    tessaly::Language::installSystemLanguage();

    // Kept until the end, as before: the facades it registers serve until everything else went.
    std::unique_ptr<tessaly::NativeServices> native;
    int status = 0;
    QStringList restartArguments;
    {
        tessaly::MainWindow window;
        tessaly::restoreWindow(window, handedOver);
        if (handedOver.lockClosedOpenWork) tessaly::VaultWorkCloser::noteClosedByThePreviousRun();
        // A later launch without a link only brings the window forward; a link goes to the link
        // stories, which bring it forward once the link's handler started.
        QObject::connect(&instance, &tessaly::SingleInstance::activated, &window, [](const QString& link) {
            if (link.isEmpty()) tessaly::focusAppWindow();
        });
        tessaly::TessalyAppLinks::_appLinksService().getInitialLink =
            [initialLink = launchLink]() -> QCoro::Task<std::optional<std::string>> {
            if (initialLink.empty()) co_return std::nullopt;
            co_return initialLink;
        };
        tessaly::TessalyAppLinks::_appLinksService().listen = [&instance](std::function<void(std::string)> onLink) {
            QObject::connect(&instance, &tessaly::SingleInstance::activated, &instance,
                             [onLink = std::move(onLink)](const QString& link) {
                                 if (!link.isEmpty()) onLink(link.toStdString());
                             });
        };
        QObject::connect(&window, &tessaly::MainWindow::closed, &app, &QApplication::quit, Qt::QueuedConnection);
        window.show();
        tessaly::setAppWindow(window.windowHandle());
        // The plug-in (a tenth of the work before the first paint), the start-up sequence, which
        // reads through it, and the indexing of the strength estimator's word lists (up to half a
        // second of a helper thread on a busy machine, first needed by a rating) come once the
        // window is on screen.
        tessaly::whenFirstPainted(&window, [&native, &window] {
            tessaly::startIndexingStrengthWordLists();
            native = tessaly::NativeServices::start();
            bootstrap(&window);
        });
        status = QApplication::exec();
        if (tessaly::isRestartScheduled()) {
            restartArguments = tessaly::restartArguments(
                tessaly::handOverOf(window, tessaly::VaultWorkCloser::closedOpenWorkThisRun()));
        }
        tessaly::setAppWindow(nullptr);
    }
    tessaly::registerSocketServer(nullptr);
    // The next run starts last, once this one let go of its socket, its browser port and its files.
    native.reset();
    instance.stopListening();
    tessaly::startScheduledRestart(restartArguments);
    return status;
}

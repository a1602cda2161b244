#pragma once

#include <exception>
#include <functional>
#include <string>

#include <qcorotask.h>

class QWidget;

namespace tessaly {

class MainWindow;

// The start-up order of the app and its error handling.
class AppInitializer {
public:
    AppInitializer() = delete;

    // The long-lived services, in order: device identifier, platform checks, app version,
    // biometry, cryptography, the personal server client, the socket server, the vault list,
    // the browser set-up preference, the socket server start (not awaited), the session-lock
    // listener and the daily professional refresh. Done means the vault list is loaded.
    static QCoro::Task<> startBusinessLogic();

    // Reports a failure through the app's reporter, at error level, without hints.
    static void onAppError(std::exception_ptr error, std::string stackTrace, std::string context);
};

// What the start-up body runs; tests replace the business logic.
struct StartupBody {
    std::function<QCoro::Task<>()> startBusinessLogic = &AppInitializer::startBusinessLogic;
    // The home page, created once the business logic is up.
    std::function<QWidget*()> rootPage;
    // Installed once the navigator exists (the app services around every page).
    std::function<void(MainWindow&)> installServices;
};

// Runs the start-up body into the window: on success the window shows the app frame with the
// root page; when any step throws, the failure is reported with the context "bootstrap" and the
// window shows the start-up error screen. True when the app started.
QCoro::Task<bool> runStartup(MainWindow* window, StartupBody body);

}  // namespace tessaly

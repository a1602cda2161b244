/*
 * Carries out the app's desktop requests with Qt: the clipboard, the opening of addresses, and the
 * focusing or brief hiding of the app window. installToolkitDesktop hands this desktop, the
 * keyring and the connectivity watching to their setters. The window is supplied separately:
 * setAppWindow fills the slot that focusAppWindow reads at each call, while hideAndShowAppWindow
 * asks the visibility listener for its own. Without a window both do nothing.
 */
#include "ui/desktop/toolkit_desktop.h"

#include <chrono>
#include <memory>

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <qcorotimer.h>

#include "platform/native/desktop.h"
#include "platform/protection/keyring.h"
#include "state/app/tessaly_connectivity.h"
#include "ui/desktop/app_visibility_listener.h"
#include "ui/desktop/desktop_keyring.h"
#include "ui/desktop/network_connectivity.h"

namespace tessaly {
namespace {

using namespace std::chrono_literals;

// Long enough for the window system to take the window away and back.
constexpr auto kHiddenFor = 100ms;
constexpr auto kSettleFor = 100ms;

// A QPointer turns null when its window is destroyed, so a late focus request finds no window
// instead of a dangling one.
QPointer<QWindow>& appWindow()
{
    static QPointer<QWindow> window;
    return window;
}

// The timer lives in the coroutine's frame and so lasts through the wait, while the event loop
// goes on handling events.
QCoro::Task<> waitFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

class ToolkitDesktop final : public Desktop {
public:
    void setClipboardText(const std::string& text) override
    {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }

    bool openUrl(const std::string& address) override
    {
        // The address is read as already percent-encoded. True means that the desktop took the
        // request, not that the page opened.
        return QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(address)));
    }

    void focusAppWindow() override
    {
        QWindow* window = appWindow();
        if (!window) return;
        if (window->windowStates() & Qt::WindowMinimized) {
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        }
        window->show();
        window->raise();
        window->requestActivate();
    }

    // The window the visibility listener follows, so that the app stays visible throughout.
    QCoro::Task<> hideAndShowAppWindow() override
    {
        QPointer<QWindow> window = appVisibilityListener().window();
        if (!window) co_return;
        window->hide();
        co_await waitFor(kHiddenFor);
        // The window may have been destroyed during the wait, so it is checked again before use.
        if (!window) co_return;
        window->show();
        window->requestActivate();
        co_await waitFor(kSettleFor);
    }
};

}  // namespace

void installToolkitDesktop()
{
    setDesktop(std::make_shared<ToolkitDesktop>());
    setDesktopKeyring(std::make_shared<DesktopKeyring>());
    setConnectivityWatching(watchNetworkInformation);
}

void setAppWindow(QWindow* window)
{
    appWindow() = window;
}

}  // namespace tessaly

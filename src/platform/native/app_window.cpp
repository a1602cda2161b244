/*
 * Remembers one window without owning it and brings it forward on request; the QPointer turns null
 * when the window is destroyed, so later requests do nothing.
 */
#include "platform/native/app_window.h"

#include <QPointer>
#include <QWindow>

namespace tessaly {
namespace {

QPointer<QWindow>& appWindow()
{
    static QPointer<QWindow> window;
    return window;
}

}  // namespace

void setAppWindow(QWindow* window)
{
    appWindow() = window;
}

void focusAppWindow()
{
    QWindow* window = appWindow();
    if (!window) return;
    // Clears only the minimised bit, so a maximised window comes back maximised.
    if (window->windowStates() & Qt::WindowMinimized) window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

}  // namespace tessaly

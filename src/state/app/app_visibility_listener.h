#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <qcorotask.h>

#include "state/engine/value_notifier.h"

namespace tessaly {

// True while the app window is visible; initially false. The auto-lock timer, the vault screen,
// the urgent-message polling and the synchronisation after a reconnection follow it.
ValueNotifier<bool>& isAppVisibleNotifier();

// Follows the app window: minimising or closing it (the close button only hides it) makes the
// app invisible, focusing it makes it visible again; nothing else changes the flag.
class AppVisibilityListener : public QObject {
public:
    // Called once at start-up with the app window: visible, then not visible when the window is
    // minimised; from then on the window's events drive the flag.
    void start(QWindow* window);

    QWindow* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> m_window;
};

// The one instance.
AppVisibilityListener& appVisibilityListener();

// After a Windows Hello prompt the window's text fields stop taking keyboard input until the
// window is hidden and shown again: hides the window, waits, shows and activates it, waits.
// Nothing without a started window.
QCoro::Task<> hackFixWindowsTextInputWritabilityAfterWindowsHello();

}  // namespace tessaly

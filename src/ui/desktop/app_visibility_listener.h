#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace tessaly {

// Follows the app window into isAppVisibleNotifier (state/app/app_visibility.h): minimising or
// closing it (the close button only hides it) makes the app invisible, focusing it makes it
// visible again; nothing else changes the flag.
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

}  // namespace tessaly

#include "ui/desktop/app_visibility_listener.h"

#include <QEvent>

#include "state/app/app_visibility.h"

namespace tessaly {

void AppVisibilityListener::start(QWindow* window)
{
    isAppVisibleNotifier().setValue(true);
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    if (!window) return;
    isAppVisibleNotifier().setValue(!(window->windowStates() & Qt::WindowMinimized));
    window->installEventFilter(this);
}

bool AppVisibilityListener::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (m_window->windowStates() & Qt::WindowMinimized) {
                isAppVisibleNotifier().setValue(false);
            }
            break;
        // Not a plain hide: the Windows Hello fix hides and shows the window while the app stays
        // in front of the user.
        case QEvent::Close:
            isAppVisibleNotifier().setValue(false);
            break;
        case QEvent::FocusIn:
            isAppVisibleNotifier().setValue(true);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

AppVisibilityListener& appVisibilityListener()
{
    static auto* instance = new AppVisibilityListener;  // lives until the process ends
    return *instance;
}

}  // namespace tessaly

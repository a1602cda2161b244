#include "state/app/app_visibility_listener.h"

#include <chrono>

#include <QEvent>
#include <QTimer>
#include <qcorotimer.h>

namespace tessaly {

namespace {

using namespace std::chrono_literals;

// Long enough for the window system to take the window away and back.
constexpr auto kHiddenFor = 100ms;
constexpr auto kSettleFor = 100ms;

QCoro::Task<> waitFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

}  // namespace

ValueNotifier<bool>& isAppVisibleNotifier()
{
    static ValueNotifier<bool> notifier(false);
    return notifier;
}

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

QCoro::Task<> hackFixWindowsTextInputWritabilityAfterWindowsHello()
{
    QPointer<QWindow> window = appVisibilityListener().window();
    if (!window) co_return;
    window->hide();
    co_await waitFor(kHiddenFor);
    if (!window) co_return;
    window->show();
    window->requestActivate();
    co_await waitFor(kSettleFor);
}

}  // namespace tessaly

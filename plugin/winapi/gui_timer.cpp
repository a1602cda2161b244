/*
 * Turns a delay into one QTimer shot on the application object's thread. A wait is cut to at most
 * one day, so a caller with a longer one has to check Now() when called back and ask again.
 */
#include "plugin/winapi/gui_timer.h"

#include <algorithm>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace tessaly::winapi {
namespace {

// QTimer counts in int milliseconds; longer delays are waited in steps.
constexpr std::chrono::milliseconds kLongestStep = std::chrono::hours(24);

}  // namespace

GuiTimer::Clock::time_point QtGuiTimer::Now()
{
    return Clock::now();
}

void QtGuiTimer::RunAfter(Clock::duration delay, std::function<void()> callback)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Rounding up keeps short waits from ending early: 0.4 ms becomes 1. A negative delay becomes
    // 0, and 30 hours become 24, or 86,400,000 ms, which fits an int.
    const auto milliseconds = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(delay),
                                         std::chrono::milliseconds(0), kLongestStep);
    // Started from the GUI thread, whichever thread asks.
    QMetaObject::invokeMethod(
        app,
        [app, milliseconds, callback = std::move(callback)] {
            QTimer::singleShot(static_cast<int>(milliseconds.count()), Qt::PreciseTimer, app, callback);
        },
        Qt::AutoConnection);
}

Replaceable<GuiTimer>& GuiTimers()
{
    static Replaceable<GuiTimer> timers([]() -> std::shared_ptr<GuiTimer> { return std::make_shared<QtGuiTimer>(); });
    return timers;
}

}  // namespace tessaly::winapi

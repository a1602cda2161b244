#include "plugin/winapi/gui_timer.h"

#include <algorithm>
#include <mutex>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace tessaly::winapi {
namespace {

// QTimer counts in int milliseconds; longer delays are waited in steps.
constexpr std::chrono::milliseconds kLongestStep = std::chrono::hours(24);

std::mutex& timerMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<GuiTimer>& installedTimer()
{
    static std::shared_ptr<GuiTimer> timer;
    return timer;
}

}  // namespace

GuiTimer::Clock::time_point QtGuiTimer::Now()
{
    return Clock::now();
}

void QtGuiTimer::RunAfter(Clock::duration delay, std::function<void()> callback)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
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

std::shared_ptr<GuiTimer> CurrentGuiTimer()
{
    std::lock_guard lock(timerMutex());
    if (!installedTimer()) installedTimer() = std::make_shared<QtGuiTimer>();
    return installedTimer();
}

ScopedGuiTimer::ScopedGuiTimer(std::shared_ptr<GuiTimer> timer)
{
    std::lock_guard lock(timerMutex());
    m_previous = std::exchange(installedTimer(), std::move(timer));
}

ScopedGuiTimer::~ScopedGuiTimer()
{
    std::lock_guard lock(timerMutex());
    installedTimer() = std::move(m_previous);
}

}  // namespace tessaly::winapi

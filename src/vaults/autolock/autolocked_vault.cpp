#include "vaults/autolock/autolocked_vault.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include <QTimer>

#include "core/error_reporter_interface.h"

namespace tessaly {
namespace {

using Clock = std::chrono::steady_clock;

// QTimer counts milliseconds in an int (about 24 days): a longer delay is waited in steps.
std::chrono::milliseconds& timerStep()
{
    static std::chrono::milliseconds step = std::chrono::hours(24);
    return step;
}

std::function<Clock::time_point()>& autolockClock()
{
    static std::function<Clock::time_point()> clock;
    return clock;
}

Clock::time_point autolockNow()
{
    return autolockClock() ? autolockClock()() : Clock::now();
}

// The moment `seconds` from now; a delay beyond what the clock can count never comes.
Clock::time_point deadlineAfter(std::int64_t seconds)
{
    const Clock::time_point now = autolockNow();
    const auto room = std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max() - now).count();
    if (seconds >= room) return Clock::time_point::max();
    return now + std::chrono::seconds(std::max<std::int64_t>(seconds, 0));
}

}  // namespace

AutolockedVault::AutolockedVault() = default;
AutolockedVault::~AutolockedVault() = default;

void AutolockedVault::setAutolockTimer(std::int64_t delayInSeconds, std::function<void()> onAutolock)
{
    m_autolockDelayInSeconds = delayInSeconds;
    m_onAutolock = std::move(onAutolock);
    if (m_autolockTimer && m_autolockTimer->isActive()) {
        // A timer still running from an earlier call is not cancelled (callers cancel first): it
        // fires on its own, then goes (below).
        m_autolockTimer.release();
    }
    m_autolockTimer = std::make_unique<QTimer>();
    m_autolockTimer->setSingleShot(true);
    const Clock::time_point deadline = deadlineAfter(delayInSeconds);
    QTimer* timer = m_autolockTimer.get();
    std::weak_ptr<AutolockedVault> self = weak_from_this();
    QObject::connect(timer, &QTimer::timeout, [self, timer, deadline] {
        if (autolockNow() < deadline) {
            armUntil(*timer, deadline);
            return;
        }
        expire(self);
        const std::shared_ptr<AutolockedVault> vault = self.lock();
        if (!vault || vault->m_autolockTimer.get() != timer) timer->deleteLater();
    });
    armUntil(*timer, deadline);
}

void AutolockedVault::armUntil(QTimer& timer, std::chrono::steady_clock::time_point deadline)
{
    const Clock::time_point now = autolockNow();
    const auto left = deadline > now ? std::chrono::ceil<std::chrono::milliseconds>(deadline - now)
                                     : std::chrono::milliseconds(0);
    timer.start(std::min(left, timerStep()));
}

void AutolockedVault::setClockForTesting(std::function<std::chrono::steady_clock::time_point()> clock,
                                         std::chrono::milliseconds step)
{
    autolockClock() = std::move(clock);
    timerStep() = autolockClock() ? step : std::chrono::milliseconds(std::chrono::hours(24));
}

void AutolockedVault::cancelAutolockTimer()
{
    // The lock of an expiry may cancel from inside the timer's own handler: the timer goes once
    // control is back in the event loop.
    if (QTimer* timer = m_autolockTimer.release()) {
        timer->stop();
        timer->deleteLater();
    }
    m_autolockDelayInSeconds.reset();
    m_onAutolock = nullptr;
}

void AutolockedVault::resetAutolockDelay()
{
    if (!hasPendingAutolockTimer() || !m_autolockDelayInSeconds || !m_onAutolock) return;
    const std::int64_t delay = *m_autolockDelayInSeconds;
    std::function<void()> onAutolock = m_onAutolock;
    cancelAutolockTimer();
    setAutolockTimer(delay, std::move(onAutolock));
}

bool AutolockedVault::hasPendingAutolockTimer() const
{
    return m_autolockTimer && m_autolockTimer->isActive();
}

QCoro::Task<> AutolockedVault::expire(std::weak_ptr<AutolockedVault> vault)
{
    std::shared_ptr<AutolockedVault> self = vault.lock();
    if (!self) co_return;
    try {
        const std::string delay =
            self->m_autolockDelayInSeconds ? std::to_string(*self->m_autolockDelayInSeconds) : "null";
        // Taken now: whoever follows the lock may cancel the timer, which forgets the callback.
        const std::function<void()> onAutolock = self->m_onAutolock;
        errorReporter().addLog("Autolock delay (" + delay + " s) expired. Locking.");
        co_await self->lockOnAutolock();
        if (onAutolock) onAutolock();
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "AutolockedVault.autolock");
    }
}

}  // namespace tessaly

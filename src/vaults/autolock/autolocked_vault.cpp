#include "vaults/autolock/autolocked_vault.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include <QTimer>

#include "core/error_reporter_interface.h"

namespace tessaly {

AutolockedVault::AutolockedVault() = default;
AutolockedVault::~AutolockedVault() = default;

void AutolockedVault::setAutolockTimer(std::int64_t delayInSeconds, std::function<void()> onAutolock)
{
    m_autolockDelayInSeconds = delayInSeconds;
    m_onAutolock = std::move(onAutolock);
    if (m_autolockTimer && m_autolockTimer->isActive()) {
        // A timer still running from an earlier call is not cancelled (callers cancel first): it
        // fires on its own, then goes.
        QTimer* earlier = m_autolockTimer.release();
        QObject::connect(earlier, &QTimer::timeout, earlier, &QObject::deleteLater);
    }
    m_autolockTimer = std::make_unique<QTimer>();
    m_autolockTimer->setSingleShot(true);
    std::weak_ptr<AutolockedVault> self = weak_from_this();
    QObject::connect(m_autolockTimer.get(), &QTimer::timeout, [self] { expire(self); });
    // QTimer counts milliseconds in an int: about 24 days at most.
    const std::int64_t seconds = std::clamp<std::int64_t>(delayInSeconds, 0, 2'000'000);
    m_autolockTimer->start(std::chrono::milliseconds(seconds * 1000));
}

void AutolockedVault::cancelAutolockTimer()
{
    if (m_autolockTimer) m_autolockTimer->stop();
    m_autolockTimer.reset();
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
        errorReporter().addLog("Autolock delay (" + delay + " s) expired. Locking.");
        co_await self->lockOnAutolock();
        if (self->m_onAutolock) {
            const std::function<void()> onAutolock = self->m_onAutolock;
            onAutolock();
        }
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "AutolockedVault.autolock");
    }
}

}  // namespace tessaly

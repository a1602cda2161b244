#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcorotask.h>

class QTimer;

namespace tessaly {

// Locks a vault when a one-shot timer expires; shared by the personal and professional vault
// orchestrators, which are owned through shared pointers. The timer fires on the event loop of
// the thread that armed it.
class AutolockedVault : public std::enable_shared_from_this<AutolockedVault> {
public:
    virtual ~AutolockedVault();

    // Stores both and starts a one-shot timer of `delayInSeconds` seconds. A timer already
    // running is not cancelled: callers cancel first.
    void setAutolockTimer(std::int64_t delayInSeconds, std::function<void()> onAutolock);
    // Stops the timer if there is one and forgets the timer, the delay and the callback.
    void cancelAutolockTimer();
    // Starts the full delay over, only while a timer is pending with a delay and a callback.
    void resetAutolockDelay();

    bool hasPendingAutolockTimer() const;

    // Tests only: the clock delays are measured with, and the longest single wait of the timer
    // (a delay longer than it is waited in steps); an empty clock restores the steady clock.
    static void setClockForTesting(std::function<std::chrono::steady_clock::time_point()> clock,
                                   std::chrono::milliseconds step = std::chrono::milliseconds(10));
    const std::optional<std::int64_t>& autolockDelayInSeconds() const { return m_autolockDelayInSeconds; }

protected:
    AutolockedVault();
    // The vault's own lock.
    virtual QCoro::Task<> lockOnAutolock() = 0;

private:
    // On expiry: logs "Autolock delay (<delay> s) expired. Locking.", locks, then calls the
    // callback. A failing lock goes to the error reporter and the callback is not called.
    static QCoro::Task<> expire(std::weak_ptr<AutolockedVault> vault);
    // Starts the timer for what is left until the deadline, one step at most.
    static void armUntil(QTimer& timer, std::chrono::steady_clock::time_point deadline);

    std::unique_ptr<QTimer> m_autolockTimer;
    std::optional<std::int64_t> m_autolockDelayInSeconds;
    std::function<void()> m_onAutolock;
};

}  // namespace tessaly

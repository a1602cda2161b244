/*
 * Supplies the bridge's time and one-shot timers through one process-wide clock that can be
 * swapped. Callers reach it through a shared slot that starts out holding the steady clock over Qt
 * timers. A timer already started keeps running after a swap, since its handle owns a QTimer of
 * its own and does not refer back to the clock.
 */
#include "browser/server/bridge_clock.h"

#include <QTimer>

namespace tessaly {

namespace {

class QtBridgeTimer final : public BridgeTimer {
public:
    QtBridgeTimer(std::chrono::milliseconds delay, std::function<void()> callback)
        : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, [callback = std::move(callback)] { callback(); });
        m_timer->start(delay);
    }
    ~QtBridgeTimer() override
    {
        // Stopped at once, because the deferred deletion waits for the event loop and the timeout
        // could still fire before it.
        m_timer->stop();
        // The callback may be what drops this handle: the timer goes once its signal returned.
        m_timer->deleteLater();
    }
    bool isActive() const override { return m_timer->isActive(); }

private:
    QTimer* m_timer;
};

class SteadyBridgeClock final : public BridgeClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    std::unique_ptr<BridgeTimer> startTimer(std::chrono::milliseconds delay,
                                            std::function<void()> callback) override
    {
        return std::make_unique<QtBridgeTimer>(delay, std::move(callback));
    }
};

std::shared_ptr<BridgeClock>& installedClock()
{
    static std::shared_ptr<BridgeClock> clock = std::make_shared<SteadyBridgeClock>();
    return clock;
}

}  // namespace

BridgeClock& bridgeClock()
{
    return *installedClock();
}

void setBridgeClock(std::shared_ptr<BridgeClock> clock)
{
    // Replacing the slot drops its share of the old clock, so a reference taken earlier from
    // bridgeClock() must not be kept across this call.
    installedClock() = clock ? std::move(clock) : std::make_shared<SteadyBridgeClock>();
}

}  // namespace tessaly

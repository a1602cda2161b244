#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tessaly {

// Dropping the handle cancels the timer; a handle outliving its firing does nothing.
class BridgeTimer {
public:
    virtual ~BridgeTimer() = default;
    virtual bool isActive() const = 0;
};

// Time as the browser bridge sees it: the one-second delayed closes and the ten-second limit of
// the secure set-up. The real clock is the steady clock with Qt timers; tests install one they
// move by hand, so that those delays pass without waiting. Event loop only.
class BridgeClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~BridgeClock() = default;
    virtual TimePoint now() const = 0;
    // Calls `callback` once, from the event loop, when `delay` has passed.
    virtual std::unique_ptr<BridgeTimer> startTimer(std::chrono::milliseconds delay,
                                                    std::function<void()> callback) = 0;
};

BridgeClock& bridgeClock();
// Null restores the real clock.
void setBridgeClock(std::shared_ptr<BridgeClock> clock);

}  // namespace tessaly

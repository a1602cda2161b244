#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "plugin/winapi/replaceable.h"

// Stands in for the thread-pool timer of a timed resume. Work that touches the clipboard must run
// on the GUI thread, so the timer fires there.
namespace tessaly::winapi {

class GuiTimer {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~GuiTimer() = default;
    virtual Clock::time_point Now() = 0;
    // Runs the callback on the GUI thread once the delay has passed (a delay may end early by the
    // timer's resolution; callers check the clock).
    virtual void RunAfter(Clock::duration delay, std::function<void()> callback) = 0;
};

// QTimer single shots on the application object; callbacks are dropped when there is none.
class QtGuiTimer : public GuiTimer {
public:
    Clock::time_point Now() override;
    void RunAfter(Clock::duration delay, std::function<void()> callback) override;
};

// The timer in use: the Qt one unless a test installed another.
Replaceable<GuiTimer>& GuiTimers();
using ScopedGuiTimer = ScopedReplacement<GuiTimer, &GuiTimers>;

}  // namespace tessaly::winapi

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "browser/server/bridge_clock.h"

namespace tessaly::testing {

// A clock that moves only when the test says so; due timers fire in the order they fall due.
class ManualClock final : public BridgeClock {
public:
    TimePoint now() const override { return m_now; }
    std::unique_ptr<BridgeTimer> startTimer(std::chrono::milliseconds delay, std::function<void()> callback) override;

    // Moves time on and fires what fell due.
    void advance(std::chrono::milliseconds by);
    // Moves time on without firing anything: a timer whose turn has not come yet.
    void skipWithoutFiring(std::chrono::milliseconds by) { m_now += by; }

private:
    struct Entry {
        TimePoint due;
        std::function<void()> callback;
        std::shared_ptr<bool> active;
    };
    TimePoint m_now{};
    std::vector<Entry> m_entries;
};

}  // namespace tessaly::testing

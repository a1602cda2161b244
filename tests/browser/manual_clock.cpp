/*
 * Keeps timers in a plain list and runs their callbacks from advance(), in order of due time. A
 * timer handle and its list entry share one active flag, through which either side can end the
 * timer.
 */
#include "browser/manual_clock.h"

#include <algorithm>

namespace tessaly::testing {

namespace {

class ManualTimer final : public BridgeTimer {
public:
    explicit ManualTimer(std::shared_ptr<bool> active) : m_active(std::move(active)) {}
    // Dropping the handle cancels the timer: advance() still removes its entry but skips the
    // callback.
    ~ManualTimer() override { *m_active = false; }
    bool isActive() const override { return *m_active; }

private:
    std::shared_ptr<bool> m_active;
};

}  // namespace

std::unique_ptr<BridgeTimer> ManualClock::startTimer(std::chrono::milliseconds delay, std::function<void()> callback)
{
    auto active = std::make_shared<bool>(true);
    m_entries.push_back({m_now + delay, std::move(callback), active});
    return std::make_unique<ManualTimer>(active);
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    const TimePoint target = m_now + by;
    while (true) {
        auto next = std::min_element(m_entries.begin(), m_entries.end(),
                                     [](const Entry& a, const Entry& b) { return a.due < b.due; });
        if (next == m_entries.end() || next->due > target) break;
        // Taken out and erased before the callback runs, since a callback that starts a timer
        // grows m_entries and would invalidate the iterator.
        Entry entry = std::move(*next);
        m_entries.erase(next);
        // After skipWithoutFiring() an entry may be overdue, and time must not run backwards to
        // it.
        m_now = std::max(m_now, entry.due);
        if (*entry.active) {
            *entry.active = false;
            entry.callback();
        }
    }
    m_now = target;
}

}  // namespace tessaly::testing

/*
 * Throttles repeated faults with a map of open windows and a list of finished count lines, both
 * under one mutex. A report either opens a window or is counted in one, and a window that closes
 * with repeats becomes a line in the list. Nothing runs on a timer, so a line comes out only when
 * a caller takes the ended counts.
 */
#include "platform/errors/repeated_faults.h"

#include <algorithm>
#include <utility>

namespace tessaly {

std::chrono::steady_clock::time_point RepeatedFaults::now() const
{
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

// Expects m_mutex to be held, and invalidates the iterator it is given. A fault that never
// repeated leaves no line.
void RepeatedFaults::retire(std::map<std::string, Followed>::iterator fault)
{
    Followed& followed = fault->second;
    if (followed.repeats > 0) {
        m_ended.push_back(followed.mark + " REPEATED " + std::to_string(followed.repeats) +
                          (followed.repeats == 1 ? " MORE TIME: " : " MORE TIMES: ") + followed.text);
    }
    m_followed.erase(fault);
}

bool RepeatedFaults::admit(const std::string& key, const std::string& mark, const std::string& text)
{
    const std::lock_guard lock(m_mutex);
    const auto at = now();
    if (const auto fault = m_followed.find(key); fault != m_followed.end()) {
        // The window runs from the first report and repeats do not extend it: a report 59 s later
        // is counted, one 60 s later opens a new window.
        if (at - fault->second.first < kWindow) {
            ++fault->second.repeats;
            return false;
        }
        retire(fault);
    }
    if (m_followed.size() >= kMaxFollowed) {
        // Making room also goes through retire, so the count of the fault pushed out is kept for
        // the next takeEndedCounts.
        retire(std::min_element(m_followed.begin(), m_followed.end(),
                                [](const auto& a, const auto& b) { return a.second.first < b.second.first; }));
    }
    m_followed.emplace(key, Followed{at, 0, mark, text});
    return true;
}

std::vector<std::string> RepeatedFaults::takeEndedCounts()
{
    const std::lock_guard lock(m_mutex);
    const auto at = now();
    for (auto fault = m_followed.begin(); fault != m_followed.end();) {
        // Taken before retire may erase the element, which would leave nothing to step on from.
        const auto next = std::next(fault);
        if (at - fault->second.first >= kWindow) retire(fault);
        fault = next;
    }
    return std::exchange(m_ended, {});
}

void RepeatedFaults::setClockForTesting(Clock clock)
{
    const std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

}  // namespace tessaly

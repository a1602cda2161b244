#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tessaly {

// Keeps a fault reported again and again (a local process flooding the browser bridge with
// malformed frames, a loop failing on each turn) from filling the log: the first report of a
// fault is written, the same fault in the kWindow after it is only counted, and one line then
// says how many more times it came. Thread-safe.
class RepeatedFaults {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::seconds kWindow{60};
    // Faults followed at once; the one first reported longest ago makes room for a new one.
    static constexpr std::size_t kMaxFollowed = 64;

    // Whether this report is the first of its fault in a window, to be reported in full; when not,
    // it is counted. `key` tells faults apart; `mark` and `text` are what its count line shows.
    bool admit(const std::string& key, const std::string& mark, const std::string& text);

    // The count lines of the faults whose window has ended with repeats, each given once:
    // mark + " REPEATED " + count + " MORE TIMES: " + text.
    std::vector<std::string> takeEndedCounts();

    // Tests only: the clock windows are measured on; empty restores the steady clock.
    void setClockForTesting(Clock clock);

private:
    struct Followed {
        std::chrono::steady_clock::time_point first;
        std::size_t repeats = 0;
        std::string mark;
        std::string text;
    };

    std::chrono::steady_clock::time_point now() const;
    void retire(std::map<std::string, Followed>::iterator fault);

    mutable std::mutex m_mutex;
    Clock m_clock;
    std::map<std::string, Followed> m_followed;
    std::vector<std::string> m_ended;
};

}  // namespace tessaly

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <qcorotask.h>

#include "core/date_time.h"

namespace tessaly {

// The app's diary: one file per local day in the app data folder ("v6-local-yyyy-MM-dd.log"),
// kept for fifteen days. Lines are "<app version> - HH:mm:ss.mmm - <text>\n"; texts are written
// as given, so they must not hold secrets. Thread-safe.
//
// A day's file that reaches kRotationSize is moved aside as an old part
// ("v6-local-yyyy-MM-dd.2.log", the part before it ".1"), and the day goes on in a new file of
// its own name; at most kKeptParts old parts exist in the folder, of whatever day. So the logs
// never hold more than fifteen days of kRotationSize and kKeptParts parts, whatever writes them.
// Several processes of the app may write at once, each through its own descriptor: whichever of
// them moves the day's file aside, each line lands in the day's file as it is when written.
//
// A process locks the day's file while it writes or moves it, so lines are written by a thread of
// the logger, in the order given, and a caller never waits for another process. Up to
// kWaitingBytes of lines wait to be written; past that a caller waits while the thread writes,
// but its line is dropped while the thread waits for another process. At exit the queued lines
// are written, waiting about a second at most for another process. The next line written comes
// after one that tells how many were dropped since the last such line; what a process could not
// tell before it ended is kept beside the logs and told by the next one to open a log file.
class LocalLogger {
public:
    static constexpr std::size_t kLimitedReadBudget = 6291456;
    static constexpr std::uint64_t kRotationSize = std::uint64_t{4} << 20;
    static constexpr int kKeptParts = 2;
    // As much as the day's files hold: more lines waiting would only push older ones out.
    static constexpr std::size_t kWaitingBytes = (kKeptParts + 1) * kRotationSize;

    // Queues one line for today's file, opening it on the first line of a day (old files are then
    // cleaned in the background). A file that cannot be opened raises std::system_error.
    static void write(std::string_view text);
    // Waits until the lines written so far are in their file, or dropped.
    static void flush();

    // The most recent log files within the budget, newest first: (stored file name, text), once
    // the lines written before are in them. The file that crosses the budget contributes its last
    // characters only, and ends the list.
    static QCoro::Task<std::vector<std::pair<std::string, std::string>>> getLogsLimited();
    // The same, read on the calling thread.
    static std::vector<std::pair<std::string, std::string>> readLogsLimited(
        std::size_t budget = kLimitedReadBudget);

    // The number in decimal with "0" added on the left up to the width.
    static std::string toFixedLengthString(std::int64_t number, int width);

    // Tests only: the clock lines and file dates are read from (local time); an empty one
    // restores the system clock.
    static void setClockForTesting(std::function<DateTime()> clock);
    // Tests only: writes the queued lines and closes the open file, so that the next line opens
    // the file of the current data folder.
    static void resetForTesting();
};

}  // namespace tessaly

#include "platform/log/local_logger.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "core/utf16.h"
#include "platform/app_version/app_version.h"
#include "platform/async/frame_linkage.h"
#include "platform/async/run_in_background.h"
#include "platform/files/tessaly_files.h"

namespace tessaly {
namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

constexpr int kRetentionDays = 15;
// Tries at the day's file, each after another process moved it aside under the line.
constexpr int kOutputAttempts = 4;
// How long an ending process waits for another one that holds the day's file.
constexpr auto kExitWaitForOthers = 1s;
// Beside the logs, and outside their names: the lines dropped that no line told yet when a
// process ended, for whichever process opens a log file next.
constexpr std::string_view kUntoldDropsName = "log-dropped-lines";

// Lines going to one file, back to back.
struct Batch {
    // The day's file opened for these lines, which the writer takes over; -1 when they go on in
    // the writer's file.
    int openedFd = -1;
    fs::path path;
    std::string date;
    // The first line's moment, from which the cleaning of a newly opened file counts the days.
    DateTime moment;
    std::string text;
    // Where each line ends in the text.
    std::vector<std::size_t> ends;
    // How many lines each line stands for: one, or as many as a line telling of drops tells.
    std::vector<std::uint64_t> weights;
};

// The file being written: at most one is open, by the writer alone.
struct Output {
    int fd = -1;
    fs::path path;
    std::string date;
    // The size past which the file is moved aside; further on once a move failed.
    std::uint64_t rotationSize = LocalLogger::kRotationSize;
};

struct LoggerState {
    std::mutex mutex;
    std::function<DateTime()> clock;
    // The day whose file the lines queued last go to; empty while no file is open for them.
    std::string date;
    std::vector<Batch> pending;
    // The bytes of the lines not written yet, queued or in the writer's hands.
    std::size_t waitingBytes = 0;
    // Lines queued since the start, a line telling of drops standing for the lines it tells, and
    // how many of them the writer has taken through.
    std::uint64_t queued = 0;
    std::uint64_t done = 0;
    // Of these, the lines written, told or dropped, counted as the writer goes.
    std::uint64_t settled = 0;
    // Lines dropped that no queued line tells yet; one goes before the next line queued.
    std::uint64_t dropped = 0;
    // Where the untold drops go when the process ends; known once a log file was opened.
    fs::path untoldDropsFile;
    bool writerStarted = false;
    bool writerAsleep = false;
    bool writerWaitsForOthers = false;
    // Between the lock on the day's file and the count of the lines written under it.
    bool writerWriting = false;
    std::condition_variable work;
    // Room in the queue, lines written, or the writer waiting for another process.
    std::condition_variable progress;

    // Held by the writer while it writes, so that the tests' reset closes no file under it.
    std::mutex outputMutex;
    Output output;
    std::atomic<bool> exiting{false};
};

// Never destroyed: the writer may still wait for another process when the statics go.
LoggerState& loggerState()
{
    static LoggerState* const logger = new LoggerState;
    return *logger;
}

DateTime now(const LoggerState& s)
{
    return s.clock ? s.clock().toLocal() : DateTime::now();
}

std::string dateText(const DateTime::Fields& fields)
{
    return LocalLogger::toFixedLengthString(fields.year, 4) + "-" +
           LocalLogger::toFixedLengthString(fields.month, 2) + "-" +
           LocalLogger::toFixedLengthString(fields.day, 2);
}

void appendLine(Batch& batch, const DateTime::Fields& fields, std::string_view text, std::uint64_t weight = 1)
{
    std::string& out = batch.text;
    out += appVersionCache().value_or("null");
    out += " - ";
    out += LocalLogger::toFixedLengthString(fields.hour, 2);
    out += ':';
    out += LocalLogger::toFixedLengthString(fields.minute, 2);
    out += ':';
    out += LocalLogger::toFixedLengthString(fields.second, 2);
    out += '.';
    out += LocalLogger::toFixedLengthString(fields.millisecond, 3);
    out += " - ";
    out += text;
    out += '\n';
    batch.weights.reserve(batch.weights.size() + 1);
    batch.ends.push_back(out.size());
    batch.weights.push_back(weight);
}

void replaceAll(std::string& text, std::string_view part)
{
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
    }
}

// "local-<date>.<part>.log": the higher the part, the more recent, so that names sorted in
// reverse still come newest first.
std::string partName(const std::string& date, int part)
{
    return "local-" + date + "." + std::to_string(part) + ".log";
}

// The name without the ".<part>" of an old part; the name itself otherwise.
std::string withoutPartNumber(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return name;
    const bool digits = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    return digits ? name.substr(0, dot) : name;
}

bool isPartOfAnotherDay(const std::string& name, const std::string& date)
{
    if (!name.starts_with("v6-local-") || !name.ends_with(".log")) return false;
    const std::string stem = name.substr(0, name.size() - 4);
    return withoutPartNumber(stem) != stem && !name.starts_with("v6-local-" + date + ".");
}

// Deletes the legacy file and every daily file outside the retention window; never fails.
void cleanPreviousFiles(const DateTime& today)
{
    try {
        std::error_code ignored;
        fs::remove(TessalyFiles::getFile("local.log"), ignored);
        std::set<std::string> kept;
        for (int day = 0; day < kRetentionDays; ++day) {
            kept.insert(dateText((today - std::chrono::hours(24) * day).fields()));
        }
        for (const fs::directory_entry& entry : TessalyFiles::listDirectoryContent()) {
            std::string name = entry.path().filename().string();
            if (name.rfind("v6-local-", 0) != 0) continue;
            if (entry.symlink_status(ignored).type() != fs::file_type::regular) continue;
            for (std::string_view part : {"v6-local-", ".log", "android-autofill-", "ios-autofill-"}) {
                replaceAll(name, part);
            }
            // An old part of a day goes with its day.
            if (!kept.contains(withoutPartNumber(name))) fs::remove(entry.path(), ignored);
        }
    } catch (...) {
        // Cleaning is best effort: a log file left behind is harmless.
    }
}

void closeOutput(Output& output)
{
    if (output.fd >= 0) ::close(output.fd);
    output.fd = -1;
}

int openForAppending(const fs::path& file)
{
    return ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

// Moves the day's file aside as its newest old part (the older ones one place down, the oldest
// and those of other days deleted). False when the day's file could not be moved.
bool moveAside(const std::string& date)
{
    std::error_code ignored;
    try {
        for (const fs::directory_entry& entry : TessalyFiles::listDirectoryContent()) {
            if (isPartOfAnotherDay(entry.path().filename().string(), date)) fs::remove(entry.path(), ignored);
        }
    } catch (const fs::filesystem_error&) {
        // The parts of other days stay until the next rotation.
    }
    fs::remove(TessalyFiles::getFile(partName(date, 1)), ignored);
    for (int part = 2; part <= LocalLogger::kKeptParts; ++part) {
        fs::rename(TessalyFiles::getFile(partName(date, part)), TessalyFiles::getFile(partName(date, part - 1)),
                   ignored);
    }
    std::error_code moved;
    fs::rename(TessalyFiles::getFile("local-" + date + ".log"),
               TessalyFiles::getFile(partName(date, LocalLogger::kKeptParts)), moved);
    return !moved;
}

// An exclusive lock on an open file, between the processes of the app. While another process
// holds it, the callers know that the writer waits for it, and an ending process may give up on
// the lines: then the writer writes none of them once it gets the lock.
class FileLock {
public:
    FileLock(LoggerState& s, int fd) : m_state(s), m_fd(fd)
    {
        if (!tryLock(LOCK_EX | LOCK_NB) && errno == EWOULDBLOCK) {
            {
                const std::lock_guard lock(s.mutex);
                s.writerWaitsForOthers = true;
            }
            s.progress.notify_all();
            tryLock(LOCK_EX);
        }
        // Seen together with the wait's end: an ending process gives up only while the writer
        // waits, and waits for a write under way.
        const std::lock_guard lock(s.mutex);
        s.writerWaitsForOthers = false;
        m_abandoned = s.exiting;
        s.writerWriting = !m_abandoned;
    }
    ~FileLock()
    {
        if (m_locked) ::flock(m_fd, LOCK_UN);
        {
            const std::lock_guard lock(m_state.mutex);
            m_state.writerWriting = false;
        }
        m_state.progress.notify_all();
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The process ends without these lines.
    bool abandoned() const { return m_abandoned; }

private:
    bool tryLock(int operation)
    {
        int result = 0;
        do {
            result = ::flock(m_fd, operation);
        } while (result != 0 && errno == EINTR);
        m_locked = result == 0;
        return m_locked;
    }

    LoggerState& m_state;
    int m_fd;
    bool m_locked = false;
    bool m_abandoned = false;
};

// The untold drops of ended processes, added to under a lock on the file, so that however many
// processes end or start at once each drop is told once. Never raises: a count that cannot be kept
// is lost with the lines.
class UntoldDrops {
public:
    // Without `wait`, nothing is read or written while another process holds the file.
    UntoldDrops(const fs::path& file, bool create, bool wait)
        : m_fd(::open(file.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600))
    {
        if (m_fd < 0) return;
        int result = 0;
        do {
            result = ::flock(m_fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result == 0) return;
        ::close(m_fd);
        m_fd = -1;
    }
    ~UntoldDrops()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    UntoldDrops(const UntoldDrops&) = delete;
    UntoldDrops& operator=(const UntoldDrops&) = delete;

    std::uint64_t count() const
    {
        if (m_fd < 0) return 0;
        char digits[24] = {};
        const ssize_t read = ::pread(m_fd, digits, sizeof digits - 1, 0);
        if (read <= 0) return 0;
        return std::strtoull(digits, nullptr, 10);
    }
    // The count as it was stays when the new one cannot be written.
    bool replace(std::uint64_t count)
    {
        if (m_fd < 0) return false;
        const std::string text = count == 0 ? std::string() : std::to_string(count);
        if (!text.empty() && ::pwrite(m_fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
            return false;
        }
        return ::ftruncate(m_fd, static_cast<off_t>(text.size())) == 0;
    }

private:
    int m_fd;
};

// Takes over what ended processes could not tell; a caller never waits for them.
std::uint64_t takeUntoldDrops(const fs::path& file)
{
    UntoldDrops untold(file, false, false);
    const std::uint64_t count = untold.count();
    return count > 0 && untold.replace(0) ? count : 0;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whole lines by as few write calls as the system allows, so that concurrent lines never
// interleave.
void append(int fd, std::string_view lines)
{
    while (!lines.empty()) {
        const ssize_t written = ::write(fd, lines.data(), lines.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "Cannot write the log");
        }
        lines.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::size_t lineStart(const Batch& batch, std::size_t line)
{
    return line == 0 ? 0 : batch.ends[line - 1];
}

// How many lines the batch's lines from `first` to before `last` stand for.
std::uint64_t weightOf(const Batch& batch, std::size_t first, std::size_t last)
{
    std::uint64_t weight = 0;
    for (std::size_t line = first; line < last; ++line) weight += batch.weights[line];
    return weight;
}

// Appends the batch's lines from `first` on to the open file if it is the day's file still, as
// many as it holds, first moving it aside when not even one more fits; with `anyway`, one line to
// the open file whatever it is. The line after the last one written: `first` itself when the
// lines belong in the day's file as it now is, or when the process ends without them.
std::size_t appendToDaysFile(LoggerState& s, const Batch& batch, std::size_t first, bool anyway)
{
    Output& output = s.output;
    const FileLock lock(s, output.fd);
    if (lock.abandoned()) return first;
    std::size_t last = first + 1;
    struct stat opened {};
    if (!anyway && ::fstat(output.fd, &opened) == 0) {
        struct stat named {};
        if (::stat(output.path.c_str(), &named) != 0 || !sameFile(opened, named)) return first;
        const auto size = static_cast<std::uint64_t>(opened.st_size);
        const auto fitting = [&] {
            std::size_t end = first;
            while (end < batch.ends.size() && size + (batch.ends[end] - lineStart(batch, first)) <= output.rotationSize) {
                ++end;
            }
            return end;
        };
        last = fitting();
        if (last == first && size > 0) {
            if (moveAside(output.date)) return first;
            // A file that cannot be moved is written on, and moving it is tried again once it
            // has grown by as much again.
            output.rotationSize = size + LocalLogger::kRotationSize;
            last = fitting();
        }
        // A line longer than a whole file has one of its own.
        last = std::max(last, first + 1);
    }
    const std::size_t start = lineStart(batch, first);
    append(output.fd, std::string_view(batch.text).substr(start, batch.ends[last - 1] - start));
    const std::lock_guard counting(s.mutex);
    s.settled += weightOf(batch, first, last);
    return last;
}

// Lines that never reach their file are counted, to be told in the log once it takes lines again
// (a line that told of drops gives its count back); the next line opens the day's file anew.
void dropLines(LoggerState& s, const Batch& batch, std::size_t first)
{
    closeOutput(s.output);
    const std::uint64_t count = weightOf(batch, first, batch.ends.size());
    const std::lock_guard lock(s.mutex);
    s.dropped += count;
    s.settled += count;
    s.date.clear();
}

void writeBatch(LoggerState& s, const Batch& batch)
{
    Output& output = s.output;
    if (batch.openedFd >= 0) {
        closeOutput(output);
        output = Output{batch.openedFd, batch.path, batch.date};
        cleanPreviousFiles(batch.moment);
    }
    // Other processes of the app write the same day's file through their own descriptors, and
    // move it aside when it is full. So lines are written under a lock on the open file, once the
    // file is known to be the day's file still: a file moved aside or deleted meanwhile is left
    // for the day's file as it now is.
    std::size_t line = 0;
    int attempt = 0;
    while (line < batch.ends.size() && !s.exiting) {
        if (output.fd < 0 && !output.path.empty()) {
            // The day's file as it now is: a new one when the last was moved aside.
            output.fd = openForAppending(output.path);
            output.rotationSize = LocalLogger::kRotationSize;
        }
        if (output.fd < 0) {
            dropLines(s, batch, line);
            return;
        }
        // Past a few files moved aside under them, lines go where they can rather than nowhere.
        const bool lastAttempt = ++attempt == kOutputAttempts;
        std::size_t next = line;
        // Whatever fails here, on the writer's own thread, drops the lines: nothing may leave it.
        try {
            next = appendToDaysFile(s, batch, line, lastAttempt);
        } catch (...) {
            dropLines(s, batch, line);
            return;
        }
        if (next == line) {
            closeOutput(output);
            continue;
        }
        line = next;
        attempt = 0;
    }
}

std::string droppedLinesText(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " line" : " lines") + " dropped while the log could not be written";
}

// The lines are written here, so that no caller waits for the file.
void runWriter(LoggerState& s)
{
    std::vector<Batch> taken;
    while (!s.exiting) {
        std::uint64_t upTo = 0;
        std::size_t takenBytes = 0;
        {
            std::unique_lock lock(s.mutex);
            s.writerAsleep = true;
            s.work.wait(lock, [&s] { return !s.pending.empty(); });
            s.writerAsleep = false;
            taken.swap(s.pending);
            upTo = s.queued;
            takenBytes = s.waitingBytes;
        }
        {
            const std::lock_guard lock(s.outputMutex);
            // Once the app ends, the files' statics may be gone: no later batch opens or cleans one.
            for (const Batch& batch : taken) {
                if (s.exiting) break;
                writeBatch(s, batch);
            }
        }
        taken.clear();
        {
            const std::lock_guard lock(s.mutex);
            s.done = upTo;
            s.waitingBytes -= takenBytes;
        }
        s.progress.notify_all();
    }
}

// At exit, the lines still queued are written, waiting a short while at most for another process
// that holds the day's file. What is left unwritten is counted with the drops not told yet, for
// the next process that opens a log file to tell.
void writeQueuedLinesAtExit()
{
    LoggerState& s = loggerState();
    std::unique_lock lock(s.mutex);
    const std::uint64_t target = s.queued;
    const auto giveUpAt = std::chrono::steady_clock::now() + kExitWaitForOthers;
    while (s.done < target) {
        if (!s.writerWaitsForOthers) {
            s.progress.wait(lock);
        } else if (s.progress.wait_until(lock, giveUpAt) == std::cv_status::timeout && s.writerWaitsForOthers) {
            break;
        }
    }
    s.exiting = true;
    // From here the writer starts no write: the lines it has not written are lost.
    s.progress.wait(lock, [&s] { return !s.writerWriting; });
    const std::uint64_t untold = s.dropped + (s.queued - s.settled);
    const fs::path file = s.untoldDropsFile;
    lock.unlock();
    if (untold == 0 || file.empty()) return;
    UntoldDrops kept(file, true, true);
    kept.replace(kept.count() + untold);
}

// Once, before the first line is queued. Registered after the data folder's state was made, the
// wait at exit comes before that state goes.
void startWriter(LoggerState& s)
{
    std::thread writer([&s] { runWriter(s); });
    writer.detach();
    s.writerStarted = true;
    std::atexit(writeQueuedLinesAtExit);
}

}  // namespace

std::string LocalLogger::toFixedLengthString(std::int64_t number, int width)
{
    std::string text = std::to_string(number);
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
    return text;
}

void LocalLogger::write(std::string_view text)
{
    LoggerState& s = loggerState();
    std::unique_lock lock(s.mutex);
    const DateTime moment = now(s);
    const DateTime::Fields fields = moment.fields();
    if (s.waitingBytes >= kWaitingBytes) {
        // A full queue waits for the writer while it writes, never while it waits for another
        // process: the line is dropped then.
        s.progress.wait(lock, [&s] { return s.waitingBytes < kWaitingBytes || s.writerWaitsForOthers; });
        if (s.waitingBytes >= kWaitingBytes) {
            ++s.dropped;
            return;
        }
    }
    std::string date = dateText(fields);
    if (date != s.date) {
        const fs::path file = TessalyFiles::getFile("local-" + date + ".log");
        const int fd = openForAppending(file);
        if (fd < 0) {
            throw std::system_error(errno, std::generic_category(), "Cannot open " + file.filename().string());
        }
        s.pending.push_back(Batch{fd, file, date, moment, {}, {}, {}});
        s.date = std::move(date);
        // What ended processes could not tell is told with this process's own drops.
        s.untoldDropsFile = TessalyFiles::getFile(kUntoldDropsName);
        s.dropped += takeUntoldDrops(s.untoldDropsFile);
    } else if (s.pending.empty()) {
        s.pending.emplace_back();
    }
    if (!s.writerStarted) startWriter(s);
    Batch& batch = s.pending.back();
    const std::size_t before = batch.text.size();
    // The line that says how many were dropped stands where they would have been, for as many.
    if (s.dropped > 0) {
        appendLine(batch, fields, droppedLinesText(s.dropped), s.dropped);
        s.queued += s.dropped;
        s.dropped = 0;
    }
    appendLine(batch, fields, text);
    s.waitingBytes += batch.text.size() - before;
    ++s.queued;
    const bool wake = s.writerAsleep;
    s.writerAsleep = false;
    lock.unlock();
    if (wake) s.work.notify_one();
}

void LocalLogger::flush()
{
    LoggerState& s = loggerState();
    std::unique_lock lock(s.mutex);
    const std::uint64_t target = s.queued;
    s.progress.wait(lock, [&] { return s.done >= target; });
}

std::vector<std::pair<std::string, std::string>> LocalLogger::readLogsLimited(std::size_t budget)
{
    flush();
    std::vector<fs::directory_entry> logs;
    for (fs::directory_entry& entry : TessalyFiles::listDirectoryContent()) {
        if (entry.path().filename().string().ends_with(".log")) logs.push_back(std::move(entry));
    }
    std::sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) {
        return a.path().filename().string() > b.path().filename().string();
    });
    std::vector<std::pair<std::string, std::string>> result;
    std::size_t total = 0;
    for (const fs::directory_entry& entry : logs) {
        const std::size_t size = fs::file_size(entry.path());
        std::string name = entry.path().filename().string();
        if (total + size <= budget) {
            std::string text = TessalyFiles::readString(entry.path()).value_or("");
            // Lines appended since the size was taken stay out of the budget.
            if (text.size() > size) text.resize(size);
            result.emplace_back(std::move(name), std::move(text));
            total += size;
            continue;
        }
        if (total < budget) {
            std::string text = TessalyFiles::readString(entry.path()).value_or("");
            const std::size_t keep = budget - total;
            const std::size_t length = utf16Length(text);
            if (length > keep) text = utf16Substring(text, length - keep);
            result.emplace_back(std::move(name), std::move(text));
        }
        break;
    }
    return result;
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<std::vector<std::pair<std::string, std::string>>> LocalLogger::getLogsLimited()
{
    // Resolve the folder here, on the caller's thread, before the worker lists it.
    TessalyFiles::getFile("local.log");
    auto read = [] { return readLogsLimited(); };
    auto task = runInBackground(std::move(read));
    co_return co_await task;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

void LocalLogger::setClockForTesting(std::function<DateTime()> clock)
{
    const std::lock_guard lock(loggerState().mutex);
    loggerState().clock = std::move(clock);
}

void LocalLogger::resetForTesting()
{
    flush();
    LoggerState& s = loggerState();
    const std::lock_guard outputLock(s.outputMutex);
    closeOutput(s.output);
    s.output = Output{};
    const std::lock_guard lock(s.mutex);
    s.date.clear();
    s.dropped = 0;
}

}  // namespace tessaly

#include "platform/log/local_logger.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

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

struct LoggerState {
    std::mutex mutex;
    std::function<DateTime()> clock;
    // The output of the day being written: at most one file is open.
    std::string openDate;
    fs::path openPath;
    int fd = -1;
    // The size past which the open file is moved aside; further on once a move failed.
    std::uint64_t rotationSize = LocalLogger::kRotationSize;
};

LoggerState& loggerState()
{
    static LoggerState logger;
    return logger;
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

void closeOutput(LoggerState& s)
{
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    s.openDate.clear();
    s.openPath.clear();
}

int todaysOutput(LoggerState& s, const DateTime& moment, const std::string& date)
{
    if (s.fd >= 0 && s.openDate == date) return s.fd;
    closeOutput(s);
    const fs::path file = TessalyFiles::getFile("local-" + date + ".log");
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(),
                                "Cannot open " + file.filename().string());
    }
    s.fd = fd;
    s.openDate = date;
    s.openPath = file;
    s.rotationSize = LocalLogger::kRotationSize;
    cleanPreviousFiles(moment);
    return fd;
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

// An exclusive lock on an open file, between the processes of the app; released before the
// descriptor may be closed, since its number may then name another file.
class FileLock {
public:
    explicit FileLock(int fd) : m_fd(fd)
    {
        int result = 0;
        do {
            result = ::flock(fd, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        m_locked = result == 0;
        m_closed = result != 0 && errno == EBADF;
    }
    ~FileLock()
    {
        if (m_locked) ::flock(m_fd, LOCK_UN);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool closed() const { return m_closed; }

private:
    int m_fd;
    bool m_locked = false;
    bool m_closed = false;
};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// One write call, so that concurrent lines never interleave. False when the output was closed.
bool append(int fd, std::string_view line)
{
    while (!line.empty()) {
        const ssize_t written = ::write(fd, line.data(), line.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EBADF) return false;
            throw std::system_error(errno, std::generic_category(), "Cannot write the log");
        }
        line.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

enum class Appended { yes, elsewhere, closed };

// Appends the line to the open file if it is the day's file still, first moving it aside when
// the line would take it past its size; with `anyway`, to the open file whatever it is. Elsewhere
// when the line belongs in the day's file as it now is.
Appended appendToDaysFile(LoggerState& s, int fd, const std::string& date, std::string_view line, bool anyway)
{
    const FileLock lock(fd);
    if (lock.closed()) return Appended::closed;
    struct stat opened {};
    if (!anyway && ::fstat(fd, &opened) == 0) {
        struct stat named {};
        if (::stat(s.openPath.c_str(), &named) != 0 || !sameFile(opened, named)) return Appended::elsewhere;
        const auto size = static_cast<std::uint64_t>(opened.st_size);
        if (size > 0 && size + line.size() > s.rotationSize) {
            if (moveAside(date)) return Appended::elsewhere;
            // A file that cannot be moved is written on, and moving it is tried again once it
            // has grown by as much again.
            s.rotationSize = size + LocalLogger::kRotationSize;
        }
    }
    return append(fd, line) ? Appended::yes : Appended::closed;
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
    const std::lock_guard lock(s.mutex);
    const DateTime moment = now(s);
    const DateTime::Fields fields = moment.fields();
    std::string line = appVersionCache().value_or("null");
    line += " - ";
    line += toFixedLengthString(fields.hour, 2) + ":" + toFixedLengthString(fields.minute, 2) +
            ":" + toFixedLengthString(fields.second, 2) + "." +
            toFixedLengthString(fields.millisecond, 3);
    line += " - ";
    line += text;
    line += '\n';
    const std::string date = dateText(fields);
    // Other processes of the app (the copy it starts on a lock) write the same day's file
    // through their own descriptors, and move it aside when it is full. So a line is written
    // under a lock on the open file, once the file is known to be the day's file still: a file
    // moved aside or deleted meanwhile is left for the day's file as it now is.
    int closedOutputs = 0;
    for (int attempt = 0; attempt < kOutputAttempts; ++attempt) {
        const int fd = todaysOutput(s, moment, date);
        // Past a few files moved aside under it, the line goes where it can rather than nowhere.
        const bool lastAttempt = attempt + 1 == kOutputAttempts;
        switch (appendToDaysFile(s, fd, date, line, lastAttempt)) {
        case Appended::yes:
            return;
        case Appended::closed:
            // The output was closed under us: open it again, once.
            if (++closedOutputs == 2) return;
            s.fd = -1;
            closeOutput(s);
            break;
        case Appended::elsewhere:
            closeOutput(s);
            break;
        }
    }
}

std::vector<std::pair<std::string, std::string>> LocalLogger::readLogsLimited(std::size_t budget)
{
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
    const std::lock_guard lock(loggerState().mutex);
    closeOutput(loggerState());
}

}  // namespace tessaly

// The local log is written on every breadcrumb and HTTP exchange, often from the window's thread:
// a line should cost about what one plain write of it costs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QTemporaryDir>

#include "core/date_time.h"
#include "platform/files/tessaly_files.h"
#include "platform/log/local_logger.h"

namespace {

using tessaly::LocalLogger;
using tessaly::TessalyFiles;

constexpr int kLines = 100'000;
const std::string kText = "Log: POST https://api.tessaly.example/v1/authentication/RequestDeviceRegistration -> 200";

// A data folder of its own, on today's date at noon.
class LogFolder {
public:
    LogFolder()
    {
        const std::string path = m_folder.path().toStdString();
        TessalyFiles::setFolderProvider([path] { return path; });
        LocalLogger::resetForTesting();
        LocalLogger::setClockForTesting([] { return tessaly::DateTime::local(2025, 3, 5, 12); });
    }
    ~LogFolder()
    {
        LocalLogger::resetForTesting();
        LocalLogger::setClockForTesting({});
        TessalyFiles::setFolderProvider({});
    }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    std::string file(const char* name) const { return m_folder.filePath(name).toStdString(); }

private:
    QTemporaryDir m_folder;
};

// The reference: each line as the log writes it, by one write call to a file opened for appending.
void plainWrites(benchmark::State& state)
{
    const LogFolder folder;
    const std::string line = "6.2.1 - 12:00:00.000 - " + kText + "\n";
    const int fd = ::open(folder.file("plain.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::abort();
        }
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * kLines);
}

// Lines one after the other, until all are in the file, the day's file moved aside as it fills.
void logLines(benchmark::State& state)
{
    const LogFolder folder;
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) LocalLogger::write(kText);
        LocalLogger::flush();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// Each line alone, the logger's thread woken for each: the time of the calls, which is what the
// window's thread spends, each line written before the next.
void loneLines(benchmark::State& state)
{
    const LogFolder folder;
    for (auto _ : state) {
        std::chrono::steady_clock::duration calls{};
        for (int i = 0; i < kLines; ++i) {
            const auto start = std::chrono::steady_clock::now();
            LocalLogger::write(kText);
            calls += std::chrono::steady_clock::now() - start;
            LocalLogger::flush();
        }
        state.SetIterationTime(std::chrono::duration<double>(calls).count());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(plainWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(logLines)->Unit(benchmark::kMillisecond);
BENCHMARK(loneLines)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

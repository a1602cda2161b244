#pragma once

// What the import benchmarks share: the worker the import story runs on, and the peak memory of
// one run.
#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <future>
#include <string>

#include <QThreadPool>
#include <benchmark/benchmark.h>

namespace tessaly::bench {

// A value of /proc/self/status, in bytes.
inline std::size_t statusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            std::size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

// Runs `work` on the worker and waits for it without ever running it here, as the story's await
// does (a QFuture's own wait runs work still queued on the waiting thread).
template <class Work>
void onWorker(QThreadPool& worker, Work work)
{
    std::promise<void> done;
    worker.start([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

// The most the process holds from now on above what it holds now. Each run starts from memory the
// system has not given yet, as an import in a fresh worker does, whatever the runs before it freed.
class PeakMemory {
public:
    PeakMemory()
    {
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        m_before = statusBytes("VmRSS:");
    }

    std::size_t bytes() const { return statusBytes("VmHWM:") - m_before; }

private:
    std::size_t m_before = 0;
};

// The figures of an import's runs: its peak memory, its file's size and the events it made.
inline void reportImportRun(benchmark::State& state, std::size_t peak, std::size_t fileSize, std::size_t events)
{
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.counters["file_MiB"] = static_cast<double>(fileSize) / (1024.0 * 1024.0);
    state.counters["events"] = static_cast<double>(events);
}

}  // namespace tessaly::bench

#pragma once

// What the import benchmarks share: the worker the import story runs on, and the peak memory of
// one run.
#include <cstddef>
#include <future>
#include <string>

#include <QThreadPool>
#include <benchmark/benchmark.h>

#include "peak_memory.h"

namespace tessaly::bench {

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

// The figures of an import's runs: its peak memory, its file's size and the events it made.
inline void reportImportRun(benchmark::State& state, std::size_t peak, std::size_t fileSize, std::size_t events)
{
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.counters["file_MiB"] = static_cast<double>(fileSize) / (1024.0 * 1024.0);
    state.counters["events"] = static_cast<double>(events);
}

}  // namespace tessaly::bench

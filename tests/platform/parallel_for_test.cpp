#include "platform/async/parallel_for.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// Every item is visited once, in ranges that start on a multiple of the grain and hold at most
// `grain` items.
TEST(ParallelFor, VisitsEveryItemOnceInRangesOfTheGrain)
{
    struct Case {
        std::size_t count;
        std::size_t grain;
    };
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{3, 4}, Case{4, 4}, Case{5, 4}, Case{1000, 7}, Case{4096, 256},
                         Case{10, 1}, Case{10, 0}}) {
        std::vector<std::atomic<int>> visits(c.count);
        std::mutex mutex;
        std::set<std::pair<std::size_t, std::size_t>> ranges;
        parallelFor(c.count, c.grain, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) ++visits[i];
            const std::lock_guard lock(mutex);
            ranges.emplace(begin, end);
        });
        const std::size_t grain = std::max<std::size_t>(c.grain, 1);
        for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(visits[i], 1) << c.count << "/" << c.grain << " item " << i;
        EXPECT_EQ(ranges.size(), (c.count + grain - 1) / grain) << c.count << "/" << c.grain;
        for (const auto& [begin, end] : ranges) {
            EXPECT_EQ(begin % grain, 0u);
            EXPECT_EQ(end, std::min(c.count, begin + grain));
        }
    }
}

// A failing range does not cut the others short: they have all run when the failure comes back.
TEST(ParallelFor, RethrowsTheFailureOnceEveryRangeIsDone)
{
    std::vector<std::atomic<int>> visits(64);
    const auto run = [&] {
        parallelFor(visits.size(), 1, [&](std::size_t begin, std::size_t) {
            ++visits[begin];
            if (begin == 5) throw std::runtime_error("range five");
        });
    };
    EXPECT_THROW(run(), std::runtime_error);
    for (std::size_t i = 0; i < visits.size(); ++i) EXPECT_EQ(visits[i], 1) << i;
}

// A range may itself spread its work: the waiting threads never need each other to go on.
TEST(ParallelFor, NestedCallsFinish)
{
    std::atomic<std::size_t> total{0};
    parallelFor(32, 1, [&](std::size_t, std::size_t) {
        parallelFor(100, 10, [&](std::size_t begin, std::size_t end) { total += end - begin; });
    });
    EXPECT_EQ(total, 3200u);
}

// Asked for fewer threads than there are helpers, no more threads take ranges, however long the
// ranges leave them to join.
TEST(ParallelFor, RunsOnAtMostTheThreadsAskedFor)
{
    for (const unsigned threads : {1u, 2u, 3u}) {
        std::mutex mutex;
        std::set<std::thread::id> seen;
        std::atomic<int> visits{0};
        parallelFor(48, 1, threads, [&](std::size_t, std::size_t) {
            {
                const std::lock_guard lock(mutex);
                seen.insert(std::this_thread::get_id());
            }
            ++visits;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        EXPECT_EQ(visits, 48) << threads;
        EXPECT_LE(seen.size(), threads);
        EXPECT_TRUE(seen.contains(std::this_thread::get_id())) << threads;
    }
}

// The processors left to this process by the others' running threads, from the system's load text.
TEST(ParallelFor, SpareProcessorsAreThoseTheOthersLeave)
{
    struct Case {
        std::string_view text;
        unsigned usable;
        unsigned online;
        unsigned ours;
        std::optional<unsigned> spare;
    };
    const Case cases[] = {
        {"0.10 0.20 0.30 1/300 4242\n", 8, 8, 1, 8},       // only the caller runs
        {"8.00 7.50 7.10 9/300 4242\n", 8, 8, 1, 1},       // a spinner on every processor
        {"4.00 4.00 4.00 5/300 4242\n", 8, 8, 1, 4},       // on half of them
        {"4.00 4.00 4.00 6/300 4242\n", 8, 8, 2, 4},       // the caller and a worker of its own
        {"4.00 4.00 4.00 5/300 4242\n", 2, 8, 1, 2},       // a narrower affinity than the machine
        {"3.00 3.00 3.00 7/300 4242\n", 4, 8, 1, 2},       // the others take more than the rest
        {"30.0 30.0 30.0 40/300 4242\n", 8, 8, 1, 1},      // more running than processors
        {"0.00 0.00 0.00 0/300 4242\n", 8, 8, 1, 8},       // nothing counted, not even the caller
        {"0.10  0.20  0.30  1/300 4242", 8, 8, 1, 8},       // fields apart by several spaces
        {"", 8, 8, 1, std::nullopt},
        {"0.10 0.20 0.30", 8, 8, 1, std::nullopt},
        {"0.10 0.20 0.30 ", 8, 8, 1, std::nullopt},
        {"0.10 0.20 0.30 x/300 4242", 8, 8, 1, std::nullopt},
        {"0.10 0.20 0.30 7", 8, 8, 1, std::nullopt},
        {"0.10 0.20 0.30 7 300", 8, 8, 1, std::nullopt},
        {"0.10 0.20 0.30 -3/300", 8, 8, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spareProcessorsFrom(c.text, c.usable, c.online, c.ours), c.spare) << c.text;
    }
}

// With a spinning thread for every processor of the machine, no processor is spare but the caller's.
TEST(ParallelFor, NoProcessorIsSpareWhileEveryOneIsTaken)
{
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<bool> stop{false};
    std::atomic<unsigned> spinning{0};
    std::vector<std::thread> spinners;
    for (unsigned i = 0; i < processors; ++i) {
        spinners.emplace_back([&] {
            ++spinning;
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    }
    while (spinning < processors) std::this_thread::yield();
    const unsigned spare = spareProcessorCount();
    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    unsigned running = 0;
    std::sscanf(load.c_str(), "%*f %*f %*f %u/", &running);
    stop = true;
    for (std::thread& spinner : spinners) spinner.join();
    // A sandbox's made-up load text does not count them: nothing to learn there.
    if (running < processors) GTEST_SKIP() << "the system's load text counts " << running << " running threads";
    EXPECT_EQ(spare, 1u);
    EXPECT_GE(spareProcessorCount(), 1u);
    EXPECT_LE(spareProcessorCount(), usableProcessorCount());
}

}  // namespace
}  // namespace tessaly

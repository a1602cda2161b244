#include "platform/async/parallel_for.h"

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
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

}  // namespace
}  // namespace tessaly

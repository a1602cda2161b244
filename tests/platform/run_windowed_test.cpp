#include "platform/async/run_windowed.h"

#include <chrono>
#include <stdexcept>
#include <vector>

#include <QTimer>
#include <qcorotimer.h>

#include <gtest/gtest.h>

#include "support/run_task.h"

namespace tessaly {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

struct Progress {
    int finished = 0;
    std::vector<int> order;
};

// Waits `delay`, then counts itself finished or fails.
QCoro::Task<> step(Progress* progress, std::chrono::milliseconds delay, bool fails, int id = 0)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    if (fails) throw std::runtime_error("step failed");
    ++progress->finished;
    progress->order.push_back(id);
}

TEST(RunWindowed, CompletesWhenEveryTaskHas)
{
    Progress progress;
    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < 120; ++i) tasks.push_back(step(&progress, std::chrono::milliseconds(i % 7), false));
    runTask(runWindowed(std::move(tasks)));
    EXPECT_EQ(progress.finished, 120);
    runTask(runWindowed({}));
}

TEST(RunWindowed, AFailingSliceIsAwaitedWholeAndLaterSlicesAreNot)
{
    Progress progress;
    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < 150; ++i) {
        // Slice 1 (0-49): one quick failure, one slow success. Slice 2 (50-99): never awaited, one
        // of them far too slow to wait for.
        const auto delay = i == 40 ? 30ms : i == 60 ? 1h : 0ms;
        tasks.push_back(step(&progress, delay, i == 10, i));
    }
    EXPECT_THROW(runTask(runWindowed(std::move(tasks)), 5s), std::runtime_error);
    // The slow task of the failing slice had finished before the failure came out.
    EXPECT_EQ(progress.order.back(), 40);
    EXPECT_EQ(progress.finished, 148);
}

}  // namespace
}  // namespace tessaly

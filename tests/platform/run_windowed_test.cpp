#include "platform/async/run_windowed.h"
#include "platform/async/shared_completion.h"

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

// Waits for the gate to open, then counts itself finished.
QCoro::Task<> heldStep(Progress* progress, SharedCompletion<> gate, int id)
{
    co_await gate.wait();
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
    SharedCompletion<> gate;
    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < 150; ++i) {
        // Slice 1 (0-49): one quick failure, one slow success. Slice 2 (50-99): never awaited, one
        // of them held until the end of the test.
        if (i == 60) {
            tasks.push_back(heldStep(&progress, gate, i));
        } else {
            tasks.push_back(step(&progress, i == 40 ? 30ms : 0ms, i == 10, i));
        }
    }
    EXPECT_THROW(runTask(runWindowed(std::move(tasks)), 5s), std::runtime_error);
    // The slow task of the failing slice had finished before the failure came out.
    EXPECT_EQ(progress.order.back(), 40);
    EXPECT_EQ(progress.finished, 148);
    // Nothing waits on past the test.
    gate.complete();
    testing::spinUntil([&] { return progress.finished == 149; });
}

}  // namespace
}  // namespace tessaly

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include <QThreadPool>

#include "platform/async/run_in_background.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::runTask;

// Short strings live inside the string object: a worker that is copied bit by bit on its way to
// the thread pool then frees a pointer into the caller's frame.
TEST(RunInBackground, KeepsShortStringsCapturedByTheWorkIntact)
{
    const std::string word = "short";
    auto concat = [word]() { return word + "!"; };
    EXPECT_EQ(runTask(runInBackground(std::move(concat))), "short!");

    auto seen = std::make_shared<std::string>();
    auto store = [word, seen]() { *seen = word; };
    runTask(runInBackground(std::move(store)));
    EXPECT_EQ(*seen, "short");
}

// Work given to a pool of one thread runs there, one piece after another on that one thread and
// never on the caller's, even while the shared pool has other threads free.
TEST(RunInBackground, WorkGivenToAPoolOfOneThreadRunsOnThatThread)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
    const auto threadOf = [] { return std::this_thread::get_id(); };
    // Threads of the shared pool left waiting, as an app that has been running has.
    for (int i = 0; i < 3; ++i) runTask(runInBackground(threadOf));
    const std::thread::id first = runTask(runInBackground(&pool, threadOf));
    const std::thread::id second = runTask(runInBackground(&pool, threadOf));
    EXPECT_NE(first, std::this_thread::get_id());
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace tessaly

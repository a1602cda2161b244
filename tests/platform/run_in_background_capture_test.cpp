#include <gtest/gtest.h>

#include <memory>
#include <string>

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

}  // namespace
}  // namespace tessaly

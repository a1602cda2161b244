/*
 * Checks that attempt turns the outcome of a task into a value to inspect, holding a thrown
 * exception until it is asked for. Two helper tasks suspend before they answer or throw, so the
 * failures come out of a resumed coroutine. A recording reporter shows that a failure is reported
 * when a context is given and stays silent otherwise.
 */
#include "platform/async/attempt.h"

#include <stdexcept>
#include <string>

#include <QTimer>
#include <qcorotimer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/recording_error_reporter.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::runTask;
using namespace std::chrono_literals;

struct BaseFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The second level lets the tests look up a failure by its base type as well as its own.
struct DerivedFailure : BaseFailure {
    using BaseFailure::BaseFailure;
};

// Suspends once, then answers or throws.
QCoro::Task<std::string> later(std::string answer, bool fails)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1ms);
    co_await timer;
    if (fails) throw DerivedFailure("failed: " + answer);
    co_return answer;
}

// Drops the text and passes the exception on, so its message reads "failed: void".
QCoro::Task<> laterVoid(bool fails)
{
    co_await later("void", fails);
}

TEST(Attempt, AnswersTheValueOrTheFailureInsteadOfThrowing)
{
    testing::ScopedRecordingReporter reporter;
    Attempt<std::string> succeeded = runTask(attempt(later("a long enough text to leave the short buffer", false)));
    EXPECT_TRUE(succeeded.succeeded());
    EXPECT_EQ(succeeded.failureAs<std::exception>(), nullptr);
    EXPECT_EQ(succeeded.value(), "a long enough text to leave the short buffer");
    // Taken last, since takeValue may move the text out; value() before it must leave the text in
    // place.
    EXPECT_EQ(succeeded.takeValue(), "a long enough text to leave the short buffer");

    const Attempt<std::string> failed = runTask(attempt(later("b", true)));
    EXPECT_TRUE(failed.failed());
    EXPECT_THROW(failed.rethrowIfFailed(), DerivedFailure);
    // Asking for the value of a failed attempt throws the stored exception, and it can be thrown
    // more than once.
    EXPECT_THROW(failed.value(), DerivedFailure);

    const Attempt<> voidFailed = runTask(attempt(laterVoid(true)));
    EXPECT_TRUE(voidFailed.failed());
    EXPECT_NO_THROW(runTask(attempt(laterVoid(false))).rethrowIfFailed());
    EXPECT_TRUE(reporter->reports.empty());
}

TEST(Attempt, LooksAtTheFailureByTypeWithoutThrowing)
{
    const Attempt<> failed = runTask(attempt(laterVoid(true)));
    // The pointer refers to the exception held by the attempt, so the attempt must outlive it.
    const auto* derived = failed.failureAs<DerivedFailure>();
    ASSERT_NE(derived, nullptr);
    EXPECT_STREQ(derived->what(), "failed: void");
    // A base type matches; another type does not; the same object every time.
    EXPECT_EQ(failed.failureAs<BaseFailure>(), derived);
    EXPECT_EQ(failed.failureAs<std::logic_error>(), nullptr);
    // An empty exception pointer gives null, so callers need no check beforehand.
    EXPECT_EQ(failureAs<DerivedFailure>(std::exception_ptr()), nullptr);
}

TEST(Attempt, ReportsAFailureUnderItsContextAndNothingElse)
{
    testing::ScopedRecordingReporter reporter;
    const std::string context = "Story.context";
    runTask(attempt(laterVoid(false), context));
    EXPECT_TRUE(reporter->reports.empty());

    const Attempt<std::string> failed = runTask(attempt(later("c", true), context));
    EXPECT_TRUE(failed.failed());
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].context, "Story.context");
    EXPECT_EQ(reporter->reports[0].message, "failed: c");
    // The reporter receives the same exception object that the attempt keeps, not a new one with
    // equal text.
    EXPECT_EQ(reporter->reports[0].error, failed.failure());
}

}  // namespace
}  // namespace tessaly

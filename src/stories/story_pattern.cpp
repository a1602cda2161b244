/*
 * Runs a story's step between the loader and the synchronisation indicator and turns its
 * exceptions into an outcome. One shared coroutine does this for both public functions: the first
 * reduces the outcome to a bool, the second picks a callback from it. Both indicators are already
 * closed when a callback runs.
 */
#include "stories/story_pattern.h"

#include <utility>

#include "core/error_reporter_interface.h"
#include "model/exceptions/tessaly_exception.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"

namespace tessaly {

namespace {

// A failure thrown while the step builds its task is the step's failure too.
QCoro::Task<> runStepBody(std::function<QCoro::Task<>()> step)
{
    // The step stays in this coroutine's frame until its task has ended, so a lambda coroutine can
    // still use its captures after it suspends.
    co_await step();
}

// runStoryStep, answering how the step ended, its failure included.
QCoro::Task<Attempt<>> runStoryStepOutcome(std::string context, std::function<QCoro::Task<>()> step,
                                           LockedVaultEnding locked, ReportMoment reportMoment)
{
    showLoader();
    syncLoaderStart();
    auto body = runStepBody(std::move(step));
    const auto ran = co_await attempt(std::move(body));
    if (ran.succeeded()) {
        hideLoader();
        syncLoaderSuccess();
        co_return ran;
    }
    // The moment has two values, so either this block or the one after the report runs, and the
    // indicators are closed once.
    if (reportMoment == ReportMoment::afterHiding) {
        hideLoader();
        syncLoaderFailure();
    }
    // Under loggedOnly, failures other than a locked vault are still reported.
    if (locked == LockedVaultEnding::loggedOnly && ran.failureAs<VaultLockedException>()) {
        errorReporter().addLog(context + " aborted because selected vault is locked or no longer current.");
    } else {
        errorReporter().reportException(ran.failure(), context);
    }
    if (reportMoment == ReportMoment::beforeHiding) {
        hideLoader();
        syncLoaderFailure();
    }
    co_return ran;
}

// The app exception behind the failure to `onUserError`, which tells it in its own words, when
// both are there; `onError` otherwise.
void tellStoryFailure(const std::exception_ptr& failure, const std::function<void()>& onError,
                      const std::function<void(const TessalyException&)>& onUserError)
{
    const auto* own = failureAs<TessalyException>(failure);
    // onUserError may be empty. onError is called unchecked, so it must be set: an empty
    // std::function throws when called.
    if (own && onUserError) {
        onUserError(*own);
    } else {
        onError();
    }
}

}  // namespace

QCoro::Task<bool> runStoryStep(std::string context, std::function<QCoro::Task<>()> step, LockedVaultEnding locked,
                               ReportMoment reportMoment)
{
    auto running = runStoryStepOutcome(std::move(context), std::move(step), locked, reportMoment);
    const Attempt<> ran = co_await std::move(running);
    co_return ran.succeeded();
}

QCoro::Task<> runStoryStepThen(std::string context, std::function<QCoro::Task<>()> step,
                               std::function<void()> onSuccess, std::function<void()> onError, LockedVaultEnding locked,
                               ReportMoment reportMoment, std::function<void(const TessalyException&)> onUserError)
{
    auto run = runStoryStepOutcome(std::move(context), std::move(step), locked, reportMoment);
    const Attempt<> ran = co_await std::move(run);
    if (ran.succeeded()) {
        // Runs outside the attempt: an exception from onSuccess goes to the awaiting caller and
        // does not lead to onError.
        onSuccess();
    } else {
        tellStoryFailure(ran.failure(), onError, onUserError);
    }
}

}  // namespace tessaly

#include "stories/story_pattern.h"

#include <utility>

#include "core/error_reporter_interface.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"

namespace tessaly {

namespace {

// A failure thrown while the step builds its task is the step's failure too.
QCoro::Task<> runStepBody(std::function<QCoro::Task<>()> step)
{
    co_await step();
}

}  // namespace

QCoro::Task<bool> runStoryStep(std::string context, std::function<QCoro::Task<>()> step, LockedVaultEnding locked,
                               ReportMoment reportMoment)
{
    showLoader();
    syncLoaderStart();
    auto body = runStepBody(std::move(step));
    const auto ran = co_await attempt(std::move(body));
    if (ran.succeeded()) {
        hideLoader();
        syncLoaderSuccess();
        co_return true;
    }
    if (reportMoment == ReportMoment::afterHiding) {
        hideLoader();
        syncLoaderFailure();
    }
    if (locked == LockedVaultEnding::loggedOnly && ran.failureAs<VaultLockedException>()) {
        errorReporter().addLog(context + " aborted because selected vault is locked or no longer current.");
    } else {
        errorReporter().reportException(ran.failure(), context);
    }
    if (reportMoment == ReportMoment::beforeHiding) {
        hideLoader();
        syncLoaderFailure();
    }
    co_return false;
}

QCoro::Task<> runStoryStepThen(std::string context, std::function<QCoro::Task<>()> step,
                               std::function<void()> onSuccess, std::function<void()> onError, LockedVaultEnding locked,
                               ReportMoment reportMoment)
{
    auto run = runStoryStep(std::move(context), std::move(step), locked, reportMoment);
    if (co_await std::move(run)) {
        onSuccess();
    } else {
        onError();
    }
}

}  // namespace tessaly

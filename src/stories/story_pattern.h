#pragma once

#include <functional>
#include <string>

#include <qcorotask.h>

namespace tessaly {

class TessalyException;

// How a story treats a vault that is locked or no longer current.
enum class LockedVaultEnding {
    // A failure like any other: reported.
    reported,
    // Logged under the story's name, not reported: the user closed the vault meanwhile.
    loggedOnly,
};

// When a failure is reported: the trash stories report before the loader goes.
enum class ReportMoment { afterHiding, beforeHiding };

// Runs a story's vault step between the loader and the synchronisation indicator: both are ended
// on every path, the indicator with success or failure. A failure is reported under `context`
// (or only logged, see LockedVaultEnding) and answered false; the story then calls its error
// callback.
QCoro::Task<bool> runStoryStep(std::string context, std::function<QCoro::Task<>()> step,
                               LockedVaultEnding locked = LockedVaultEnding::reported,
                               ReportMoment reportMoment = ReportMoment::afterHiding);

// runStoryStep, then `onSuccess`; on a failure, the app exception behind it to `onUserError`,
// which tells it in its own words (a revoked device says so, as the synchronisation does), when
// both are there, `onError` otherwise.
QCoro::Task<> runStoryStepThen(std::string context, std::function<QCoro::Task<>()> step,
                               std::function<void()> onSuccess, std::function<void()> onError,
                               LockedVaultEnding locked = LockedVaultEnding::reported,
                               ReportMoment reportMoment = ReportMoment::afterHiding,
                               std::function<void(const TessalyException&)> onUserError = {});

}  // namespace tessaly

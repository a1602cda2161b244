#pragma once

#include <functional>
#include <string>

#include <qcorotask.h>

namespace tessaly {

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

// runStoryStep, then `onSuccess` or `onError` as it ended.
QCoro::Task<> runStoryStepThen(std::string context, std::function<QCoro::Task<>()> step,
                               std::function<void()> onSuccess, std::function<void()> onError,
                               LockedVaultEnding locked = LockedVaultEnding::reported,
                               ReportMoment reportMoment = ReportMoment::afterHiding);

}  // namespace tessaly

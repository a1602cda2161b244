/*
 * Gives failed stories one common ending. The loader is hidden before either callback runs, so a
 * callback may show a loader of its own without losing it here.
 */
#include "vaults/setup/story_failure.h"

#include "core/error_reporter_interface.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"

namespace tessaly {

void reportStoryFailure(const std::exception_ptr& failure, const char* context,
                        const std::function<void(const TessalyException&)>& onUserException,
                        const std::function<void()>& onError)
{
    hideLoader();
    errorReporter().reportException(failure, context);
    if (const auto* exception = failureAs<TessalyException>(failure)) {
        onUserException(*exception);
    } else {
        onError();
    }
}

}  // namespace tessaly

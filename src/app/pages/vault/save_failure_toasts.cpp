/*
 * Fills the two failure handlers of a save so that each shows an error toast and then runs the
 * caller's follow-up, if there is one.
 */
#include "app/pages/vault/save_failure_toasts.h"

#include <utility>

#include "model/exceptions/tessaly_exception.h"
#include "ui/l10n/exception_messages.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

// One body serves both callback types, which only need members named onError and onUserError;
// handlers set there earlier are replaced.
template <class Callbacks>
void setFailureToasts(Callbacks& callbacks, const QString& generic, const std::function<void()>& after)
{
    callbacks.onError = [generic, after] {
        TessalyNotifications::error(generic);
        if (after) after();
    };
    callbacks.onUserError = [generic, after](const TessalyException& error) {
        TessalyNotifications::error(exceptionMessage(error).value_or(generic));
        if (after) after();
    };
}

}  // namespace

void setSaveFailureToasts(StoryCallbacks& callbacks, QString generic, std::function<void()> after)
{
    setFailureToasts(callbacks, generic, after);
}

void setSaveFailureToasts(EditCallbacks& callbacks, QString generic, std::function<void()> after)
{
    setFailureToasts(callbacks, generic, after);
}

}  // namespace tessaly

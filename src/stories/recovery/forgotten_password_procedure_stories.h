#pragma once

#include <functional>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "model/exceptions/tessaly_exception.h"

// The settings screen's switch of the forgotten-password procedure: one trusted contact holds the
// key with which the user regains the personal vault after forgetting its master password.
// Without current vault the stories end silently. A failure hides the loader, marks the
// synchronisation failed, calls onError with the app's exception (null for any other failure)
// and is reported under the story's name.

namespace tessaly {

struct ActivateForgottenPasswordProcedureRequest {
    std::function<void(const TessalyException* error)> onError;
    std::function<void()> onSuccess;
    // The contact relationship of the contact who is to hold the key; none when cancelled.
    std::function<QCoro::Task<std::optional<std::string>>()> chooseContact;
};
QCoro::Task<> storyActivatForgottenPasswordProcedure(ActivateForgottenPasswordProcedureRequest request);

struct DeactivateForgottenPasswordProcedureRequest {
    // The contact relationship of the contact holding the key.
    std::string contactRelationshipID;
    std::function<void(const TessalyException* error)> onError;
    std::function<void()> onSuccess;
    // Anything but true ends the story.
    std::function<QCoro::Task<bool>()> confirm;
    // Deactivated once the contact took the message: when only the synchronisation of its event
    // failed, called instead of onSuccess with that failure as the app's exception (or null); the
    // indicator shows the failure and the event goes with the next synchronisation.
    std::function<void(const TessalyException* error)> onDeactivatedNotSynchronised = {};
};
QCoro::Task<> storyDeactivatForgottenPasswordProcedure(DeactivateForgottenPasswordProcedureRequest request);

}  // namespace tessaly

#pragma once

#include <functional>
#include <string>

#include <qcorotask.h>

#include "model/exceptions/tessaly_exception.h"

namespace tessaly {

// What the creation of a personal vault receives from the vault list screen.
struct CreatePersoVaultRequest {
    std::string name;
    std::function<void(const std::string& name)> onNameTaken;
    std::function<void(const std::string& name)> onCreated;
    std::function<void()> onFinished;
    std::function<void(const TessalyException&)> onError;
    std::function<void()> onUnexpectedError;
};

// Creates a new personal vault from the vault list: a taken name calls only onNameTaken(name);
// otherwise, under the loader, a new vault gets the next index, joins the vault list (whose file
// is written) and becomes current, then onCreated(name) and onFinished(). A failure is reported
// with the context "storyCreatePersoVault", then onError with one of the app's exceptions, else
// onUnexpectedError.
QCoro::Task<> storyCreatePersoVault(CreatePersoVaultRequest request);

}  // namespace tessaly

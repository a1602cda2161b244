#pragma once

#include <functional>
#include <string>

#include <qcorotask.h>

namespace tessaly {

// Leaving a shared vault of the current vault, personal or professional, from the menu of its
// root folder or of its one shared credential. The story logs its name with the element's name
// and identifier, drives the loader and the synchronisation indicator, reports a failure under
// its own name and tells the outcome through the callbacks.
struct LeaveSharedVaultRequest {
    // The shared vault's root folder, or the shared credential.
    std::string elementId;
    std::string elementName;
    std::function<void()> onError;
    std::function<void()> onSuccess;
};
QCoro::Task<> storyLeaveSharedVault(LeaveSharedVaultRequest request);
QCoro::Task<> storyLeaveSharedCredential(LeaveSharedVaultRequest request);

}  // namespace tessaly

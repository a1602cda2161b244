#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "model/exceptions/tessaly_exception.h"
#include "model/views/credential_element_state.h"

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

// Deleting a shared vault for every recipient, from its one shared credential or from its root
// folder in the trash. A one-time-password key must first be removed by hand: an internet account
// that holds one is refused before the confirmation is asked.
struct DeleteSharedVaultRequest {
    std::function<void()> onRefusedForTotp;
    std::function<QCoro::Task<bool>()> confirm;
    // The app's own exception.
    std::function<void(const TessalyException& error)> onUserError;
    std::function<void()> onError;
    std::function<void()> onSuccess;
};
QCoro::Task<> storyDeleteSharedCredential(std::shared_ptr<const CredentialElementState> element,
                                          DeleteSharedVaultRequest request);
QCoro::Task<> storyDeleteSharedFolder(std::string folderId, DeleteSharedVaultRequest request);

// Sharing a new folder of the current personal vault: the form, given the vault's name, answers
// the folder's name and the name the other recipients will see, or nothing.
struct PersoSharedVaultForm {
    std::string vaultName;
    std::string myName;
};
struct CreatePersoSharedVaultFolderRequest {
    std::function<QCoro::Task<std::optional<PersoSharedVaultForm>>(std::string currentVaultName)> askForm;
    // Where the new shared folder goes; the root when none.
    std::optional<std::string> parentID;
    std::function<void(const TessalyException& error)> onUserError;
    std::function<void()> onError;
    std::function<void()> onSuccess;
};
QCoro::Task<> storyCreatePersoSharedVaultFolder(CreatePersoSharedVaultFolderRequest request);

}  // namespace tessaly

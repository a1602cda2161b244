#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "model/exceptions/tessaly_exception.h"
#include "model/views/credential_element_state.h"
#include "model/views/folder_for_display.h"

namespace tessaly {

// The shared vault stories of the current vault, personal or professional. Each logs its name
// with names and identifiers, drives the loader and the synchronisation indicator, reports a
// failure under its own name and tells the outcome through the callbacks.

struct SharedVaultStoryCallbacks {
    std::function<void()> onError;
    std::function<void()> onSuccess;
};

// Brings a whole shared vault, from its root folder or its one credential in the trash, back
// under `targetFolderId`. Only an owner may: for anybody else the story ends silently.
QCoro::Task<> storyRestoreSharedVault(std::shared_ptr<const CredentialElementState> element,
                                      std::string targetFolderId, SharedVaultStoryCallbacks callbacks);

// Answers the folder the user chose, or null.
using ChooseFolder = std::function<QCoro::Task<std::shared_ptr<const FolderForDisplay>>()>;
// Places a shared vault, from its root folder or its one credential, under the chosen folder of
// the vault. Nothing is chosen: the story ends silently.
QCoro::Task<> storyMoveSharedVault(std::string folderId, ChooseFolder chooseFolder,
                                   SharedVaultStoryCallbacks callbacks);
QCoro::Task<> storyMoveSharedCredential(std::shared_ptr<const CredentialElementState> element,
                                        ChooseFolder chooseFolder, SharedVaultStoryCallbacks callbacks);

// Puts the whole shared vault of the element in the trash, for every recipient, once confirmed.
// An internet account holding a one-time-password key is refused before the confirmation.
struct PutSharedVaultInTrashRequest {
    std::function<void()> onRefusedForTotp;
    std::function<QCoro::Task<bool>()> confirm;
    std::function<void()> onError;
    std::function<void()> onSuccess;
};
QCoro::Task<> storyPutSharedVaultInTrash(std::shared_ptr<const CredentialElementState> element,
                                         PutSharedVaultInTrashRequest request);

// Once confirmed, turns a shared folder or shared credential back into an element of the vault,
// in the element's parent folder, and deletes its shared vault for everyone.
struct UnshareCredentialRequest {
    std::function<QCoro::Task<bool>()> confirm;
    // The app's own exception.
    std::function<void(const TessalyException& error)> onUserError;
    std::function<void()> onError;
    std::function<void()> onSuccess;
};
QCoro::Task<> storyUnshareCredential(std::shared_ptr<const CredentialElementState> element,
                                     UnshareCredentialRequest request);

// Renames the shared vault of that root folder, for every recipient.
QCoro::Task<> storyRenameSharedVault(std::string folderId, std::string newName, SharedVaultStoryCallbacks callbacks);

// A new shared folder of the current professional vault, under `parentID` (the root when none).
struct CreateProSharedVaultFolderRequest {
    std::string name;
    std::optional<std::string> parentID;
    std::function<void(const TessalyException& error)> onUserError;
    std::function<void()> onError;
    // Called before the loader goes, so that the screen closes its form first.
    std::function<void()> onSuccess;
};
QCoro::Task<> storyCreateProSharedVaultFolder(CreateProSharedVaultFolderRequest request);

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

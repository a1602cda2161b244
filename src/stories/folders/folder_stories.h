#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcorotask.h>

namespace tessaly {

class CredentialElementState;
class FolderForDisplay;
class Subscriber;

struct CreateFolderRequest {
    std::string folderName;
    std::string parentID;
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
};

struct RenameFolderRequest {
    std::shared_ptr<const FolderForDisplay> folder;
    std::string newName;
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
};

struct DeleteFolderRequest {
    std::shared_ptr<const FolderForDisplay> folder;
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
    // A folder holding, at any depth, an account with a one-time-password secret stays.
    std::function<void()> onTotpRefusal = [] {};
    std::function<QCoro::Task<bool>()> requestConfirmation;
};

// The target folder the user picked, or none.
using FolderPicker = std::function<QCoro::Task<std::shared_ptr<const FolderForDisplay>>()>;

struct MoveFolderRequest {
    std::shared_ptr<const FolderForDisplay> folder;
    FolderPicker pickTarget;
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
    std::function<void()> onNoWriteAccess = [] {};
    // Only an owner may take a folder out of its shared vault.
    std::function<void()> onCannotLeaveSharedVault = [] {};
};

struct MoveCredentialRequest {
    std::shared_ptr<const CredentialElementState> credential;
    FolderPicker pickTarget;
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
    std::function<void()> onNoWriteAccess = [] {};
};

// The name the other members of a personal shared vault see, proposed from the vault's name.
using DisplayNamePrompt = std::function<QCoro::Task<std::optional<std::string>>(std::string defaultName)>;

struct ShareFolderRequest {
    std::shared_ptr<const FolderForDisplay> folder = {};
    std::function<QCoro::Task<bool>()> requestConfirmation = {};
    DisplayNamePrompt askDisplayName = {};
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
    // One of the app's own exceptions, for the screen to show its text.
    std::function<void(std::exception_ptr)> onUserError = [](std::exception_ptr) {};
};

struct ShareCredentialRequest {
    std::shared_ptr<const CredentialElementState> credential;
    std::function<QCoro::Task<bool>()> requestConfirmation;
    DisplayNamePrompt askDisplayName;
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
};

QCoro::Task<> storyCreateFolder(CreateFolderRequest request);
QCoro::Task<> storyRenameFolder(RenameFolderRequest request);
// The folder and all below it into the trash.
QCoro::Task<> storyDeleteFolder(DeleteFolderRequest request);
// Refusals of rights are decided before the vault is asked and only told through their callback.
QCoro::Task<> storyMoveFolder(MoveFolderRequest request);
QCoro::Task<> storyMoveCredential(MoveCredentialRequest request);
QCoro::Task<> storyShareFolder(ShareFolderRequest request);
QCoro::Task<> storyShareCredential(ShareCredentialRequest request);

// Whether the folder menu offers sharing: not for a folder in a shared vault, nor for one that
// holds a shared vault or a shared element anywhere below it.
bool useCanShareFolder(const FolderForDisplay& folder, Subscriber* subscriber);

}  // namespace tessaly

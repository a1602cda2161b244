#pragma once

#include <functional>
#include <memory>
#include <string>

#include <qcorotask.h>

namespace tessaly {

class CredentialElementState;

struct RestoreCredentialRequest {
    // A trashed folder, internet account or secure code.
    std::shared_ptr<const CredentialElementState> element;
    // The folder that will hold it.
    std::string targetId;
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
};

struct PermanentlyDeleteCredentialRequest {
    std::shared_ptr<const CredentialElementState> element;
    std::function<QCoro::Task<bool>()> requestConfirmation;
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
};

struct EmptyTrashRequest {
    std::function<QCoro::Task<bool>()> requestConfirmation;
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
};

// Owners and editors restore; a reader's attempt ends silently.
QCoro::Task<> storyRestoreCredential(RestoreCredentialRequest request);
// Owners only; anyone else's attempt ends silently, before the confirmation.
QCoro::Task<> storyPermanentlyDeleteCredential(PermanentlyDeleteCredentialRequest request);
// What may go is the vault's own rule.
QCoro::Task<> storyEmptyTrash(EmptyTrashRequest request);

}  // namespace tessaly

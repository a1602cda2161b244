#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <qcorotask.h>

namespace tessaly {

class CredentialElementState;
class FolderForDisplay;

// The elements whose deletion failed, in selection order, with the app's exception each threw.
using ItemFailures = std::vector<std::pair<std::shared_ptr<const CredentialElementState>, std::exception_ptr>>;

struct DeleteSelectedRequest {
    std::function<QCoro::Task<bool>()> requestConfirmation;
    std::function<void()> onError = [] {};
    // Some items failed, the others are deleted.
    std::function<void(const ItemFailures&)> onItemFailures = [](const ItemFailures&) {};
    // An account with a one-time-password secret is in the selection: nothing is deleted.
    std::function<void()> onTotpRefusal = [] {};
    // Once per element the user may not delete.
    std::function<void(const CredentialElementState&)> onNotAllowed = [](const CredentialElementState&) {};
};

struct MoveSelectedRequest {
    // The target the user picked for the selection, or none.
    std::function<QCoro::Task<std::shared_ptr<const FolderForDisplay>>(
        std::vector<std::shared_ptr<const CredentialElementState>> selection)>
        pickTarget;
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
};

// Deletes the selected credentials item by item, one synchronisation at the end, then leaves
// selection mode. When every item failed nothing is synchronised and the selection stays.
QCoro::Task<> storyDeleteSelected(DeleteSelectedRequest request);

// Moves the selected credentials into one folder. Items crossing a shared-vault boundary are
// copied first; their sources are removed only once the target is synchronised.
QCoro::Task<> storyMoveSelected(MoveSelectedRequest request);

}  // namespace tessaly

/*
 * Restores and permanently deletes trashed credentials in the current vault, and empties its
 * trash. Restoring and deleting one element first check the user's access level, and both
 * deletions ask for confirmation. The work then runs as a step that looks the vault up again and,
 * for a single element, picks the vault operation by the element's concrete type. The step runner
 * reports its outcome through the request's callbacks.
 */
#include "stories/trash/trash_stories.h"

#include <stdexcept>
#include <utility>

#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "stories/credentials/credential_vault.h"
#include "stories/story_pattern.h"

namespace tessaly {

namespace {

// The trash holds folders, internet accounts and secure codes only.
enum class TrashedKind { folder, internetAccount, secureCode };

// Both callers run this inside their step, so the exception for an unexpected type counts as a
// failure of that step and does not escape before it starts. A new kind of trashed element needs a
// case here and in both switches.
TrashedKind trashedKind(const CredentialElementState& element)
{
    if (dynamic_cast<const FolderState*>(&element)) return TrashedKind::folder;
    if (dynamic_cast<const InternetAccountState*>(&element)) return TrashedKind::internetAccount;
    if (dynamic_cast<const SecureCodeState*>(&element)) return TrashedKind::secureCode;
    throw std::logic_error("This kind of element never is in the trash");
}

// The current vault's access level on the element; owner when no vault is current (the step
// then fails on its own).
AccessLevel trashAccessLevel(const std::string& id)
{
    const auto vault = credentialStoryHooks().currentVault();
    return vault ? vault->accessLevel(id) : AccessLevel(AccessLevel::OwnerAccess);
}

// Gives the three stories the same ending for a locked vault and the same moment of reporting. The
// callbacks are references into the caller's request, which lives on because the caller awaits
// this coroutine.
QCoro::Task<> runTrashStep(std::string context, std::function<QCoro::Task<>()> step,
                           const std::function<void()>& onSuccess, const std::function<void()>& onError)
{
    co_await runStoryStepThen(std::move(context), std::move(step), onSuccess, onError, LockedVaultEnding::reported,
                              ReportMoment::beforeHiding);
}

}  // namespace

QCoro::Task<> storyRestoreCredential(RestoreCredentialRequest request)
{
    const AccessLevel level = trashAccessLevel(request.element->id());
    // Leaving here runs neither callback, so a caller cannot wait on one of them to learn that the
    // story has ended.
    if (level != AccessLevel::OwnerAccess && level != AccessLevel::EditorAccess) co_return;
    // Holding the request by reference is sound as long as the step is awaited within this
    // coroutine, whose frame owns the request.
    std::function<QCoro::Task<>()> step = [&request]() -> QCoro::Task<> {
        const auto vault = requireCredentialVault();
        const std::string& id = request.element->id();
        switch (trashedKind(*request.element)) {
        case TrashedKind::folder: co_await vault->restoreFolderFromTrash(id, request.targetId); break;
        case TrashedKind::internetAccount: co_await vault->restoreInternetAccountFromTrash(id, request.targetId); break;
        case TrashedKind::secureCode: co_await vault->restoreSecureCodeFromTrash(id, request.targetId); break;
        }
    };
    co_await runTrashStep("storyRestoreCredential", std::move(step), request.onSuccess, request.onError);
}

QCoro::Task<> storyPermanentlyDeleteCredential(PermanentlyDeleteCredentialRequest request)
{
    if (trashAccessLevel(request.element->id()) != AccessLevel::OwnerAccess) co_return;
    // The request gives this callback no default, unlike onSuccess and onError, so the caller has
    // to set it: calling an empty std::function throws. The access check comes first, so nobody is
    // asked about a deletion they may not make.
    auto confirming = request.requestConfirmation();
    if (!co_await std::move(confirming)) co_return;
    std::function<QCoro::Task<>()> step = [&request]() -> QCoro::Task<> {
        // The vault is looked up after the answer, since the one that was current at the access
        // check may have been locked or changed while the question was open.
        const auto vault = requireCredentialVault();
        const std::string& id = request.element->id();
        switch (trashedKind(*request.element)) {
        case TrashedKind::folder: co_await vault->permanentlyDeleteFolderFromTrash(id); break;
        case TrashedKind::internetAccount: co_await vault->permanentlyDeleteInternetAccountFromTrash(id); break;
        case TrashedKind::secureCode: co_await vault->permanentlyDeleteSecureCodeFromTrash(id); break;
        }
    };
    co_await runTrashStep("storyPermanentlyDeleteCredential", std::move(step), request.onSuccess, request.onError);
}

QCoro::Task<> storyEmptyTrash(EmptyTrashRequest request)
{
    // No access level is checked here, as no single element is concerned. A refusal ends the story
    // without running either callback.
    auto confirming = request.requestConfirmation();
    if (!co_await std::move(confirming)) co_return;
    std::function<QCoro::Task<>()> step = []() -> QCoro::Task<> {
        co_await requireCredentialVault()->permanentlyEmptyTrash();
    };
    co_await runTrashStep("storyEmptyTrash", std::move(step), request.onSuccess, request.onError);
}

}  // namespace tessaly

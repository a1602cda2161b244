/*
 * Runs the user's actions on folders and credentials: create, rename, delete, move and share.
 * Prompts and refusals come first, then the vault call runs as a story step, or through attempt
 * when a folder is shared, and the outcome reaches the screen through the request's callbacks. A
 * dismissed prompt ends the story without any callback. Requests are taken by value and live in
 * the coroutine's frame, so the steps can capture them by reference as long as they are awaited
 * before the story returns.
 */
#include "stories/folders/folder_stories.h"

#include <utility>

#include <boost/algorithm/string/trim.hpp>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "model/exceptions/tessaly_exception.h"
#include "model/views/connector_account_state.h"
#include "model/views/folder_for_display.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/engine/subscriber.h"
#include "state/folder_tree/folder_tree.h"
#include "state/folder_tree/folder_trees.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/current_vault_values.h"
#include "stories/credentials/credential_vault.h"
#include "stories/story_pattern.h"

namespace tessaly {

namespace {

// Both tests count: the first recognises the shared vault by its folder, the second by an
// identifier that belongs to one.
bool inOrIsSharedVault(const FolderForDisplay& folder)
{
    return folder.isSharedVault() || ElementIDX::isShared(folder.id());
}

bool hasWriteAccess(AccessLevel level)
{
    return level == AccessLevel::OwnerAccess || level == AccessLevel::EditorAccess;
}

// The current vault for a rights check made before the loader: a missing one is a failure of
// the story, reported, then its error callback.
QCoro::Task<std::shared_ptr<CredentialVault>> vaultForRightsCheck(std::string context, std::function<void()> onError)
{
    auto vault = credentialStoryHooks().currentVault();
    if (vault) co_return vault;
    // This step does nothing but require the vault that was just found missing, so the failure
    // takes the same path as that of any other step. The caller receives null and must simply
    // return, since onError has already been called here.
    std::function<QCoro::Task<>()> fail = []() -> QCoro::Task<> {
        requireCredentialVault();
        co_return;
    };
    auto run = runStoryStep(std::move(context), std::move(fail));
    co_await std::move(run);
    onError();
    co_return std::shared_ptr<CredentialVault>();
}

// The display name in a personal vault: the prompt's answer, or none when the user gave none.
QCoro::Task<std::optional<std::optional<std::string>>> displayNameFor(const CredentialVault& vault,
                                                                      const DisplayNamePrompt& ask)
{
    using Answer = std::optional<std::optional<std::string>>;
    // The outer optional says whether to go on, the inner one holds the name. A professional vault
    // goes on with no name and without asking; a dismissed prompt gives an empty outer value.
    if (vault.isPro()) co_return Answer(std::optional<std::string>());
    auto name = co_await ask(currentVaultNameState().value());
    if (!name) co_return std::nullopt;
    co_return Answer(std::move(name));
}

}  // namespace

// The log names folders and credentials by their identifiers only: their names are the user's data.
QCoro::Task<> storyCreateFolder(CreateFolderRequest request)
{
    errorReporter().addLog("storyCreateFolder: parentID=" + request.parentID);
    // The vault is required inside the step rather than before it, so that a missing one ends in
    // onError like a failed call.
    std::function<QCoro::Task<>()> step = [&request]() -> QCoro::Task<> {
        co_await requireCredentialVault()->createFolder(request.folderName, request.parentID);
    };
    co_await runStoryStepThen("storyCreateFolder", std::move(step), request.onSuccess, request.onError);
}

// The folder pointer must not be null, as it is dereferenced before any step could catch a
// failure.
QCoro::Task<> storyRenameFolder(RenameFolderRequest request)
{
    const auto& folder = *request.folder;
    errorReporter().addLog("storyRenameFolder: folderId=" + folder.id());
    std::function<QCoro::Task<>()> step = [&request]() -> QCoro::Task<> {
        co_await requireCredentialVault()->editFolderName(request.folder->id(), request.newName);
    };
    co_await runStoryStepThen("storyRenameFolder", std::move(step), request.onSuccess, request.onError);
}

// The checks run from the cheapest answer to the prompt: an unknown folder is an error, a TOTP
// inside is a refusal, and the user is asked to confirm just when the deletion can go ahead.
QCoro::Task<> storyDeleteFolder(DeleteFolderRequest request)
{
    constexpr const char* kStory = "storyDeleteFolder";
    const auto& folder = *request.folder;
    errorReporter().addLog("storyDeleteFolder: folderId=" + folder.id());
    const auto tree = rootFolderTreeState().value();
    const FolderTree* node = tree ? tree->getFolder(folder.id()) : nullptr;
    if (!node) {
        // Thrown inside a step instead of directly, so that an unknown folder is handled as a
        // failed story and not as an exception for the caller.
        std::function<QCoro::Task<>()> missing = [&folder]() -> QCoro::Task<> {
            throw StateError("No folder with id " + folder.id());
            // Never reached, but it makes the lambda a coroutine; without it the exception would
            // leave the call itself instead of the awaited task.
            co_return;
        };
        co_await runStoryStepThen(kStory, std::move(missing), request.onSuccess, request.onError);
        co_return;
    }
    if (node->hasAtLeastOneTotp()) {
        request.onTotpRefusal();
        co_return;
    }
    // A folder caught in a cycle ends the story here, with no confirmation and no callback.
    if (node->toFolderForDisplay()->hasCycle()) co_return;
    auto confirming = request.requestConfirmation();
    if (!co_await std::move(confirming)) co_return;
    std::function<QCoro::Task<>()> step = [&folder]() -> QCoro::Task<> {
        co_await requireCredentialVault()->deleteFolder(folder.id());
    };
    co_await runStoryStepThen(kStory, std::move(step), request.onSuccess, request.onError);
}

// The target is picked first and the rights are checked against it afterwards. The right to write
// in the target is tested before the step, the right to leave the present shared vault inside it.
QCoro::Task<> storyMoveFolder(MoveFolderRequest request)
{
    constexpr const char* kStory = "storyMoveFolder";
    const auto target = co_await request.pickTarget();
    if (!target) co_return;
    const auto& folder = *request.folder;
    errorReporter().addLog("storyMoveFolder: folderID=" + folder.id() + ", targetFolderID=" + target->id());
    // Choosing the present parent or the folder itself changes nothing, so the story ends with no
    // callback before a vault is needed.
    if (folder.parentID() == target->id() || folder.id() == target->id()) co_return;
    const auto vault = co_await vaultForRightsCheck(kStory, request.onError);
    if (!vault) co_return;
    if (inOrIsSharedVault(*target) && !hasWriteAccess(vault->accessLevel(target->id()))) {
        request.onNoWriteAccess();
        co_return;
    }
    // Carries the refusal out of the step, which otherwise ends normally and would pass for a
    // success.
    bool leavesItsSharedVault = false;
    std::function<QCoro::Task<>()> step = [&folder, &target, &vault, &leavesItsSharedVault]() -> QCoro::Task<> {
        // All three conditions must hold to refuse. An editor may move the folder within its own
        // shared vault, but is stopped when the target lies in another one or outside; an owner
        // passes in both cases.
        if (ElementIDX::isShared(folder.id()) &&
            ElementIDX::parentSharedVaultID(folder.id()) != ElementIDX::parentSharedVaultID(target->id()) &&
            vault->accessLevel(folder.id()) != AccessLevel::OwnerAccess) {
            leavesItsSharedVault = true;
            co_return;
        }
        co_await vault->moveFolder(folder.id(), target->id());
    };
    auto run = runStoryStep(kStory, std::move(step));
    // Three outcomes: the step failed, it declined to move the folder, or it moved it. The failure
    // is tested first, as the flag means something only when the step ran to its end.
    if (!co_await std::move(run)) {
        request.onError();
    } else if (leavesItsSharedVault) {
        request.onCannotLeaveSharedVault();
    } else {
        request.onSuccess();
    }
}

QCoro::Task<> storyMoveCredential(MoveCredentialRequest request)
{
    constexpr const char* kStory = "storyMoveCredential";
    const auto target = co_await request.pickTarget();
    if (!target) co_return;
    const auto& credential = request.credential;
    errorReporter().addLog("storyMoveCredential: credentialID=" + credential->id() +
                           ", targetFolderID=" + target->id());
    // The credential is already there, so the story ends with no callback.
    if (credential->parentID() == target->id()) co_return;
    const auto vault = co_await vaultForRightsCheck(kStory, request.onError);
    if (!vault) co_return;
    if (inOrIsSharedVault(*target) && !hasWriteAccess(vault->accessLevel(target->id()))) {
        request.onNoWriteAccess();
        co_return;
    }
    // A shared credential is moved by its owner only, also within its own shared vault.
    if (credential->isShared() && vault->accessLevel(credential->id()) != AccessLevel::OwnerAccess) co_return;
    std::function<QCoro::Task<>()> step = [&credential, &target, &vault]() -> QCoro::Task<> {
        // The vault has a separate move for each kind of credential, chosen here by the object's
        // real type.
        if (std::dynamic_pointer_cast<const InternetAccountState>(credential)) {
            co_await vault->moveInternetAccount(credential->id(), target->id());
        } else if (std::dynamic_pointer_cast<const SecureCodeState>(credential)) {
            co_await vault->moveSecureCode(credential->id(), target->id());
        } else if (std::dynamic_pointer_cast<const ConnectorAccountState>(credential)) {
            co_await vault->moveConnectorAccount(credential->id(), target->id());
        }
    };
    co_await runStoryStepThen(kStory, std::move(step), request.onSuccess, request.onError);
}

// Calls the vault through attempt instead of a story step, because a TessalyException goes to
// onUserError with its details while other failures go to onError. That leaves the loader, the
// sync indicator and the error report to be handled here.
QCoro::Task<> storyShareFolder(ShareFolderRequest request)
{
    constexpr const char* kStory = "storyShareFolder";
    auto confirming = request.requestConfirmation();
    if (!co_await std::move(confirming)) co_return;
    const auto& folder = *request.folder;
    errorReporter().addLog("storyShareFolder: folderID=" + folder.id() + ", parentID=" + folder.parentID());
    const auto vault = co_await vaultForRightsCheck(kStory, request.onError);
    if (!vault) co_return;
    auto myName = co_await displayNameFor(*vault, request.askDisplayName);
    if (!myName) co_return;
    // Skipped in a professional vault, which has no name to check. A name of spaces alone is
    // trimmed to nothing and ends the story with no callback, while " Ann " is sent as "Ann".
    if (*myName) {
        boost::algorithm::trim(**myName);
        if ((*myName)->empty()) co_return;
    }
    // Shown after the last prompt, so that the loader does not cover a dialog and no early return
    // leaves it on.
    showLoader();
    syncLoaderStart();
    const auto shared =
        co_await attempt(vault->makeFolderShared(folder.id(), folder.name(), *myName, folder.parentID()));
    // The attempt holds a failure instead of throwing it, so this line runs on both outcomes, and
    // before any callback can open a dialog.
    hideLoader();
    if (shared.succeeded()) {
        syncLoaderSuccess();
        request.onSuccess();
        co_return;
    }
    syncLoaderFailure();
    errorReporter().reportException(shared.failure(), kStory);
    // Both kinds of failure have been reported by now; the type decides just which callback the
    // screen gets.
    if (shared.failureAs<TessalyException>()) {
        request.onUserError(shared.failure());
    } else {
        request.onError();
    }
}

// Confirmation, vault and display name come in that order, so a user who declines is not asked for
// a name.
QCoro::Task<> storyShareCredential(ShareCredentialRequest request)
{
    constexpr const char* kStory = "storyShareCredential";
    auto confirming = request.requestConfirmation();
    if (!co_await std::move(confirming)) co_return;
    const auto& credential = request.credential;
    errorReporter().addLog("storyShareCredential: credentialID=" + credential->id());
    const auto vault = co_await vaultForRightsCheck(kStory, request.onError);
    if (!vault) co_return;
    // Used as given: an empty name is accepted.
    const auto myName = co_await displayNameFor(*vault, request.askDisplayName);
    if (!myName) co_return;
    // The kind of credential decides which call sets up the shared vault that will hold this one
    // element.
    std::function<QCoro::Task<>()> step = [&credential, &vault, &myName]() -> QCoro::Task<> {
        const std::string& id = credential->id();
        if (std::dynamic_pointer_cast<const SecureCodeState>(credential)) {
            co_await vault->setupSharedVaultWithUniqueSecureCode(id, credential->parentID(), *myName);
        } else if (std::dynamic_pointer_cast<const InternetAccountState>(credential)) {
            co_await vault->setupSharedVaultWithUniqueInternetAccount(id, credential->parentID(), *myName);
        } else if (std::dynamic_pointer_cast<const ConnectorAccountState>(credential)) {
            co_await vault->setupSharedVaultWithUniqueConnectorAccount(id, credential->parentID(), *myName);
        }
    };
    co_await runStoryStepThen(kStory, std::move(step), request.onSuccess, request.onError);
}

// An element of a shared vault is refused at once, without subscribing. Otherwise the answer
// follows the filtered tree, and a folder counts as shareable while the tree is not there or does
// not know it.
bool useCanShareFolder(const FolderForDisplay& folder, Subscriber* subscriber)
{
    if (ElementIDX::isShared(folder.id())) return false;
    listenIf(subscriber, filteredCredentials());
    const auto tree = filteredCredentials().value();
    const FolderTree* node = tree ? tree->getFolder(folder.id()) : nullptr;
    return !node || !node->hasAtLeastOneSharedElement();
}

}  // namespace tessaly

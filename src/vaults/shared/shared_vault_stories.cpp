/*
 * Carries the user's actions on shared elements of the current vault, personal or professional,
 * from the first check to the final callback. Where a story has a guard or a question, that comes
 * first; it then builds an operation and hands it to runSharedVaultStory, which handles the log,
 * the loader, the indicator and the error report. The Attempt it returns decides which callback is
 * called. The operations pick the matching orchestrator through CurrentVaultOrchestrator. A
 * question the user declines ends the story with no progress shown and no callback.
 */
#include "vaults/shared/shared_vault_stories.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/views/connector_account_state.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "platform/async/frame_linkage.h"
#include "state/folder_tree/folder_trees.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/current_vault_values.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shared/pro_shared_vault_methods.h"
#include "vaults/use_access_level.h"

namespace tessaly {

namespace {

// The orchestrator of the current vault, of one kind or the other; a failure without one.
struct CurrentVaultOrchestrator {
    // Exactly one of the two is set in what requireCurrentVaultOrchestrator returns, so callers
    // test pro and otherwise use perso without a further check.
    std::shared_ptr<ProVaultOrchestrator> pro;
    std::shared_ptr<PersoVaultOrchestrator> perso;
};

CurrentVaultOrchestrator requireCurrentVaultOrchestrator()
{
    // Taken once, so the kind and the index below come from the same value even if the current
    // vault changes later.
    const std::optional<CurrentVault> current = currentVault().value();
    if (!current) throw StateError("No current vault");
    CurrentVaultOrchestrator found;
    if (current->isPro) {
        found.pro = proVault<ProVaultOrchestrator>(current->index);
    } else {
        found.perso = personalVault<PersoVaultOrchestrator>(current->index);
    }
    // The lookup can come back null for an index that holds no orchestrator; throwing here is what
    // lets the callers dereference perso unchecked.
    if (!found.pro && !found.perso) throw StateError("No vault orchestrator at this index");
    return found;
}

// False for whatever is not an internet account, folders included: the deletion of a folder checks
// its content through trashedContentOfSharedVault instead.
bool holdsOneTimePasswordKey(const CredentialElementState& element)
{
    const auto* account = dynamic_cast<const InternetAccountState*>(&element);
    return account && account->totp();
}

// Being a coroutine, it keeps a missing vault's StateError in its task, so runSharedVaultStory
// reports it and ends the progress. The other operations on the current vault work the same way.
QCoro::Task<> leaveCurrentVaultsSharedVault(std::string elementId)
{
    const CurrentVaultOrchestrator vault = requireCurrentVaultOrchestrator();
    if (vault.pro) {
        // Professional functions take a number, personal ones the identifier text as it is; the
        // conversion belongs in this branch alone.
        co_await leaveProSharedVault(vault.pro, proSharedVaultNumber(elementId));
        co_return;
    }
    // Read in its own statement because elementId is moved away in the next one: inside a single
    // call the order of the two would not be guaranteed.
    const std::optional<std::int64_t> mine = vault.perso->sharedVaultMyRecipientIndex(elementId);
    co_await vault.perso->removeRecipientFromSharedVault(std::move(elementId), mine);
}

QCoro::Task<> deleteCurrentVaultsSharedVault(std::string elementId)
{
    const CurrentVaultOrchestrator vault = requireCurrentVaultOrchestrator();
    if (vault.pro) {
        co_await deleteProSharedVault(vault.pro, proSharedVaultNumber(elementId));
        co_return;
    }
    // The personal branch deletes the shared vault for all its recipients, not just for the
    // current user.
    co_await vault.perso->deleteSharedVaultForAllRecipients(std::move(elementId));
}

QCoro::Task<> restoreCurrentVaultsSharedVault(std::string elementId, std::string targetFolderId)
{
    const CurrentVaultOrchestrator vault = requireCurrentVaultOrchestrator();
    if (vault.pro) {
        co_await restoreProSharedVaultFromTrash(vault.pro, proSharedVaultNumber(elementId), std::move(targetFolderId));
        co_return;
    }
    co_await vault.perso->restoreSharedVaultFromTrash(std::move(elementId), std::move(targetFolderId));
}

QCoro::Task<> trashCurrentVaultsSharedVault(std::string elementId)
{
    const CurrentVaultOrchestrator vault = requireCurrentVaultOrchestrator();
    if (vault.pro) {
        co_await putProSharedVaultInTrash(vault.pro, proSharedVaultNumber(elementId));
        co_return;
    }
    co_await vault.perso->putSharedVaultInTrash(std::move(elementId));
}

// Both orchestrators take the folder's identifier as text here, so no conversion to a number is
// needed.
QCoro::Task<> renameInCurrentVault(std::string folderId, std::string newName)
{
    const CurrentVaultOrchestrator vault = requireCurrentVaultOrchestrator();
    if (vault.pro) {
        co_await vault.pro->editFolderName(std::move(folderId), std::move(newName));
        co_return;
    }
    co_await vault.perso->editFolderName(std::move(folderId), std::move(newName));
}

// Given its vault rather than reading the current one: runMoveStory picked it before the folder
// chooser opened, and the move must apply to that same vault.
QCoro::Task<> moveSharedVaultOf(CurrentVaultOrchestrator vault, std::string elementId, std::string targetFolderId)
{
    if (vault.pro) {
        co_await vault.pro->moveSharedVaultIntoFolder(std::move(elementId), std::move(targetFolderId));
        co_return;
    }
    co_await vault.perso->moveSharedVaultIntoFolder(std::move(elementId), std::move(targetFolderId));
}

// By the element's kind; any other kind is left as it is.
QCoro::Task<> unshareInCurrentVault(std::shared_ptr<const CredentialElementState> element)
{
    const CurrentVaultOrchestrator vault = requireCurrentVaultOrchestrator();
    // Both are copied out before the dispatch, so each branch can move them into its call while
    // the element stays untouched.
    std::string id = element->id();
    std::string parent = element->parentID();
    const CredentialElementState* kind = element.get();
    if (dynamic_cast<const InternetAccountState*>(kind)) {
        if (vault.pro) co_await unshareProSharedInternetAccount(vault.pro, std::move(id), std::move(parent));
        else co_await vault.perso->unshareSharedInternetAccount(std::move(id), std::move(parent));
    } else if (dynamic_cast<const SecureCodeState*>(kind)) {
        if (vault.pro) co_await unshareProSharedSecureCode(vault.pro, std::move(id), std::move(parent));
        else co_await vault.perso->unshareSharedSecureCode(std::move(id), std::move(parent));
    } else if (dynamic_cast<const ConnectorAccountState*>(kind)) {
        if (vault.pro) co_await unshareProSharedConnectorAccount(vault.pro, std::move(id), std::move(parent));
        else co_await vault.perso->unshareSharedConnectorAccount(std::move(id), std::move(parent));
    } else if (dynamic_cast<const FolderState*>(kind)) {
        // An element that matches none of the four kinds falls through with nothing done; the task
        // still completes, so the story ends in onSuccess.
        if (vault.pro) co_await unshareProFolder(vault.pro, std::move(id), std::move(parent));
        else co_await vault.perso->unshareFolder(std::move(id), std::move(parent));
    }
}

QCoro::Task<> createProSharedFolder(std::string name, std::optional<std::string> parentID)
{
    const CurrentVaultOrchestrator vault = requireCurrentVaultOrchestrator();
    // Thrown inside the task, so a personal current vault shows up as a failed story, not as an
    // exception leaving it.
    if (!vault.pro) throw StateError("Professional shared folders are made in professional vaults only");
    std::optional<std::string> named = std::move(name);
    co_await createProSharedVault(vault.pro, std::move(named), std::move(parentID));
}

// The vault comes from the caller, which found it before asking for the form; a change of current
// vault while the form is open does not redirect the creation.
QCoro::Task<> createPersoSharedFolder(std::shared_ptr<PersoVaultOrchestrator> vault, PersoSharedVaultForm form,
                                      std::optional<std::string> parentID)
{
    // Named first: a converted temporary inside a co_await is destroyed twice by GCC 12.
    std::optional<std::string> name = std::move(form.vaultName);
    co_await vault->createSharedVault(std::move(name), std::move(form.myName), std::move(parentID));
}

// Tells the screen how a failed story ended: its own exception, or nothing.
template <typename Request>
void tellFailure(const Request& request, const Attempt<>& done)
{
    // The reference handed to onUserError is to the exception held by done, so it is good for the
    // length of the call; a screen that needs it later must copy what it wants.
    if (const auto* own = done.failureAs<TessalyException>()) {
        request.onUserError(*own);
    } else {
        request.onError();
    }
}

// For requests that are told success or failure without the reason; those that show the app's own
// exception use tellFailure instead.
template <typename Callbacks>
void tellOutcome(const Callbacks& callbacks, const Attempt<>& done)
{
    if (done.succeeded()) {
        callbacks.onSuccess();
    } else {
        callbacks.onError();
    }
}

// The failing end of a story, shared by runSharedVaultStory and by runMoveStory, whose vault
// lookup fails before there is any operation to run.
void endWithFailure(const std::exception_ptr& failure, const std::string& storyName)
{
    hideLoader();
    syncLoaderFailure();
    errorReporter().reportException(failure, storyName);
}

// Logs, runs the operation between the loader and the synchronisation indicator, and reports a
// failure under the story's name; answers how it ended. The log line names elements by their
// identifiers only: their names are the user's data. `successFirst` is called on success
// before the loader goes.
QCoro::Task<Attempt<>> runSharedVaultStory(QCoro::Task<> operation, std::string storyName, std::string logLine,
                                           std::function<void()> successFirst = {})
{
    errorReporter().addLog(logLine);
    showLoader();
    syncLoaderStart();
    // No context is given to the attempt: endWithFailure does the reporting under the story's
    // name.
    Attempt<> done = co_await attempt(std::move(operation));
    if (done.failed()) {
        endWithFailure(done.failure(), storyName);
        co_return done;
    }
    // A story that passes its onSuccess here must not call it again afterwards. The two creation
    // stories do so, and look at the returned attempt only for a failure.
    if (successFirst) successFirst();
    hideLoader();
    syncLoaderSuccess();
    co_return done;
}

QCoro::Task<> runLeaveStory(LeaveSharedVaultRequest request, std::string storyName, std::string logLine)
{
    // The identifier is copied, not moved, and the request stays whole for its callbacks after the
    // wait.
    QCoro::Task<> leaving = leaveCurrentVaultsSharedVault(request.elementId);
    const Attempt<> done = co_await runSharedVaultStory(std::move(leaving), std::move(storyName), std::move(logLine));
    tellOutcome(request, done);
}

// After the guards: the confirmation, then the deletion.
QCoro::Task<> runDeleteStory(std::string elementId, DeleteSharedVaultRequest request, std::string storyName,
                             std::string logLine)
{
    // The request lives in this frame, so the confirm callback and whatever it captured stay alive
    // while the question is open.
    auto confirming = request.confirm();
    if (!co_await std::move(confirming)) co_return;
    // Built after the answer: the deletion must not be created earlier, since a declined
    // confirmation has to leave the shared vault alone. The current vault is therefore the one
    // found once the user has agreed.
    QCoro::Task<> deleting = deleteCurrentVaultsSharedVault(std::move(elementId));
    const Attempt<> done = co_await runSharedVaultStory(std::move(deleting), std::move(storyName), std::move(logLine));
    if (done.succeeded()) {
        request.onSuccess();
    } else {
        tellFailure(request, done);
    }
}

// The current vault is read before the chooser, whose answer names the target.
QCoro::Task<> runMoveStory(std::string elementId, ChooseFolder chooseFolder, SharedVaultStoryCallbacks callbacks,
                           std::string storyName, std::function<std::string(const FolderForDisplay&)> logLineFor)
{
    // Holding the shared pointers keeps the orchestrator alive for as long as the chooser is open.
    CurrentVaultOrchestrator vault;
    try {
        vault = requireCurrentVaultOrchestrator();
    } catch (...) {
        // No operation exists yet for runSharedVaultStory to watch, so this failure is ended,
        // reported and told here by hand.
        endWithFailure(std::current_exception(), storyName);
        callbacks.onError();
        co_return;
    }
    const std::shared_ptr<const FolderForDisplay> chosen = co_await chooseFolder();
    // A null folder means nothing was chosen: the story stops without a callback.
    if (!chosen) co_return;
    QCoro::Task<> moving = moveSharedVaultOf(std::move(vault), std::move(elementId), chosen->id());
    // The log line names the target, which is known only after the choice; that is why it arrives
    // as a function and is called while chosen is still held.
    const Attempt<> done = co_await runSharedVaultStory(std::move(moving), std::move(storyName), logLineFor(*chosen));
    tellOutcome(callbacks, done);
}

}  // namespace

QCoro::Task<> storyDeleteSharedCredential(std::shared_ptr<const CredentialElementState> element,
                                          DeleteSharedVaultRequest request)
{
    // Checked before the confirmation, so the user is not asked about a deletion that is then
    // refused. The element is dereferenced at once and must not be null.
    if (holdsOneTimePasswordKey(*element)) {
        request.onRefusedForTotp();
        co_return;
    }
    std::string logLine = "storyDeleteSharedCredential: credentialId=" + element->id();
    std::string storyName = "storyDeleteSharedCredential";
    co_await runDeleteStory(element->id(), std::move(request), std::move(storyName), std::move(logLine));
}

QCoro::Task<> storyDeleteSharedFolder(std::string folderId, DeleteSharedVaultRequest request)
{
    // A folder can hold several elements, so one with a one-time password among its content is
    // enough to refuse the deletion.
    const TrashedSharedVaultContent trashed = trashedContentOfSharedVault(folderId);
    if (trashed.hasAtLeastOneTotp()) {
        request.onRefusedForTotp();
        co_return;
    }
    // Built before the call below, which moves folderId away.
    std::string logLine = "storyDeleteSharedFolder: folderId=" + folderId;
    std::string storyName = "storyDeleteSharedFolder";
    co_await runDeleteStory(std::move(folderId), std::move(request), std::move(storyName), std::move(logLine));
}

QCoro::Task<> storyLeaveSharedVault(LeaveSharedVaultRequest request)
{
    // Reads the identifier before the request is moved into runLeaveStory; the credential story
    // below keeps the same order.
    std::string logLine = "storyLeaveSharedVault: folderId=" + request.elementId;
    std::string storyName = "storyLeaveSharedVault";
    co_await runLeaveStory(std::move(request), std::move(storyName), std::move(logLine));
}

QCoro::Task<> storyLeaveSharedCredential(LeaveSharedVaultRequest request)
{
    std::string logLine = "storyLeaveSharedCredential: credentialId=" + request.elementId;
    std::string storyName = "storyLeaveSharedCredential";
    co_await runLeaveStory(std::move(request), std::move(storyName), std::move(logLine));
}

QCoro::Task<> storyRestoreSharedVault(std::shared_ptr<const CredentialElementState> element,
                                      std::string targetFolderId, SharedVaultStoryCallbacks callbacks)
{
    // For a user who is not an owner the story does nothing at all: no log line, no progress and
    // neither callback.
    if (useAccessLevel(element->id(), nullptr) != AccessLevel(AccessLevel::OwnerAccess)) co_return;
    std::string logLine = "storyRestoreSharedVault: credentialId=" + element->id();
    std::string storyName = "storyRestoreSharedVault";
    QCoro::Task<> restoring = restoreCurrentVaultsSharedVault(element->id(), std::move(targetFolderId));
    const Attempt<> done = co_await runSharedVaultStory(std::move(restoring), std::move(storyName), std::move(logLine));
    tellOutcome(callbacks, done);
}

// The begin and end markers are a pair around one coroutine and must move with it; both move
// stories, which keep a local lambda in their frame, are enclosed this way.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> storyMoveSharedVault(std::string folderId, ChooseFolder chooseFolder,
                                   SharedVaultStoryCallbacks callbacks)
{
    // The lambda captures its own copy because folderId is moved into runMoveStory before the line
    // is made. Moving A into B logs "storyMoveSharedVault: folderId=A, targetFolderId=B".
    auto logLineFor = [folderId](const FolderForDisplay& target) {
        return "storyMoveSharedVault: folderId=" + folderId + ", targetFolderId=" + target.id();
    };
    std::string storyName = "storyMoveSharedVault";
    co_await runMoveStory(std::move(folderId), std::move(chooseFolder), std::move(callbacks), std::move(storyName),
                          std::move(logLineFor));
}
TESSALY_IGNORE_FRAME_LINKAGE_END

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> storyMoveSharedCredential(std::shared_ptr<const CredentialElementState> element,
                                        ChooseFolder chooseFolder, SharedVaultStoryCallbacks callbacks)
{
    // Captures the identifier alone, so the lambda does not depend on the element.
    auto logLineFor = [id = element->id()](const FolderForDisplay& target) {
        return "storyMoveSharedCredential: credentialId=" + id + ", targetFolderId=" + target.id();
    };
    std::string storyName = "storyMoveSharedCredential";
    co_await runMoveStory(element->id(), std::move(chooseFolder), std::move(callbacks), std::move(storyName),
                          std::move(logLineFor));
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> storyPutSharedVaultInTrash(std::shared_ptr<const CredentialElementState> element,
                                         PutSharedVaultInTrashRequest request)
{
    // Same order as for deletion: refusal first, then confirmation, and only then is the operation
    // created.
    if (holdsOneTimePasswordKey(*element)) {
        request.onRefusedForTotp();
        co_return;
    }
    auto confirming = request.confirm();
    if (!co_await std::move(confirming)) co_return;
    std::string logLine = "storyPutSharedVaultInTrash: credentialId=" + element->id();
    std::string storyName = "storyPutSharedVaultInTrash";
    QCoro::Task<> trashing = trashCurrentVaultsSharedVault(element->id());
    const Attempt<> done = co_await runSharedVaultStory(std::move(trashing), std::move(storyName), std::move(logLine));
    tellOutcome(request, done);
}

QCoro::Task<> storyUnshareCredential(std::shared_ptr<const CredentialElementState> element,
                                     UnshareCredentialRequest request)
{
    // No check for a one-time password here, unlike deletion and trashing: such an account can be
    // unshared once the user confirms.
    auto confirming = request.confirm();
    if (!co_await std::move(confirming)) co_return;
    // Must stay ahead of the operation, which takes over the element pointer and leaves it null
    // here.
    std::string logLine = "storyUnshareCredential: credentialId=" + element->id();
    std::string storyName = "storyUnshareCredential";
    QCoro::Task<> unsharing = unshareInCurrentVault(std::move(element));
    const Attempt<> done = co_await runSharedVaultStory(std::move(unsharing), std::move(storyName), std::move(logLine));
    if (done.succeeded()) {
        request.onSuccess();
    } else {
        tellFailure(request, done);
    }
}

QCoro::Task<> storyRenameSharedVault(std::string folderId, std::string newName, SharedVaultStoryCallbacks callbacks)
{
    std::string logLine = "storyRenameSharedVault: folderId=" + folderId;
    std::string storyName = "storyRenameSharedVault";
    // Both texts are moved into the task, so nothing after this line may read them.
    QCoro::Task<> renaming = renameInCurrentVault(std::move(folderId), std::move(newName));
    const Attempt<> done = co_await runSharedVaultStory(std::move(renaming), std::move(storyName), std::move(logLine));
    tellOutcome(callbacks, done);
}

QCoro::Task<> storyCreateProSharedVaultFolder(CreateProSharedVaultFolderRequest request)
{
    std::string logLine = "storyCreateProSharedVaultFolder: parentID=" + request.parentID.value_or("");
    std::string storyName = "storyCreateProSharedVaultFolder";
    // Name and parent are copied because the request is still needed for its callbacks.
    QCoro::Task<> creating = createProSharedFolder(request.name, request.parentID);
    const Attempt<> done = co_await runSharedVaultStory(std::move(creating), std::move(storyName), std::move(logLine),
                                                        request.onSuccess);
    // Success was already told from inside runSharedVaultStory; calling onSuccess here would tell
    // it twice.
    if (done.failed()) tellFailure(request, done);
}

QCoro::Task<> storyCreatePersoSharedVaultFolder(CreatePersoSharedVaultFolderRequest request)
{
    const std::optional<CurrentVault> current = currentVault().value();
    // Null when there is no current vault, when it is professional, or when its index has no
    // orchestrator. It is checked before the form, so the user does not fill one in for nothing.
    const auto vault = current && !current->isPro ? personalVault<PersoVaultOrchestrator>(current->index) : nullptr;
    if (!vault) {
        // Without a current personal vault there is nothing to share from.
        errorReporter().reportException(std::make_exception_ptr(StateError("No current personal vault")),
                                        "storyCreatePersoSharedVaultFolder");
        request.onError();
        co_return;
    }
    std::optional<PersoSharedVaultForm> form = co_await request.askForm(currentVaultNameState().value());
    // A form that was given up comes back empty and ends the story without a callback, before any
    // progress is shown.
    if (!form) co_return;
    std::string logLine = "storyCreatePersoSharedVaultFolder: parentID=" + request.parentID.value_or("");
    std::string storyName = "storyCreatePersoSharedVaultFolder";
    // Uses the vault found before the form was shown, and moves the names out of the form, which
    // is not read again.
    QCoro::Task<> creating = createPersoSharedFolder(vault, std::move(*form), request.parentID);
    const Attempt<> done = co_await runSharedVaultStory(std::move(creating), std::move(storyName), std::move(logLine),
                                                        request.onSuccess);
    if (done.failed()) tellFailure(request, done);
}

}  // namespace tessaly

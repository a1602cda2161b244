/*
 * Runs the recipient actions of a personal shared vault as coroutines, from the screen's request
 * to its callbacks. Each action finds the current personal vault, turns one of its operations into
 * a task and hands it to runPersoRecipientSteps, which handles progress and failure. Giving or
 * taking ownership, excluding and leaving share runRecipientStory and differ only in the step
 * function passed; adding a recipient has its own path because the user picks a contact first. The
 * two access level queries are synchronous and show no progress.
 */
#include "vaults/shared/perso_shared_vault_recipient_stories.h"

#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/credentials/element_lookups.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

namespace {

std::shared_ptr<PersoVaultOrchestrator> currentPersoVaultOrchestrator()
{
    const std::optional<CurrentVault> current = currentVault().value();
    // A professional current vault counts as none here, so callers get null for it too.
    return current && !current->isPro ? personalVault<PersoVaultOrchestrator>(current->index) : nullptr;
}

std::shared_ptr<PersoVaultOrchestrator> requireCurrentPersoVault()
{
    auto vault = currentPersoVaultOrchestrator();
    if (!vault) throw StateError("No current personal vault");
    return vault;
}

// Shows the progress, runs the steps and ends the progress; a failure is reported under the
// story's name and given to the error callback.
QCoro::Task<bool> runPersoRecipientSteps(QCoro::Task<> steps, std::string storyName,
                                         const PersoSharedVaultStoryError* onError)
{
    // The loader and the synchronisation indicator are separate: the loader ends the same way in
    // both cases, the indicator ends in success or failure.
    showLoader();
    syncLoaderStart();
    // attempt() turns an exception into a value, so hideLoader() below runs on failure too and the
    // loader cannot stay up.
    const Attempt<> done = co_await attempt(std::move(steps));
    hideLoader();
    if (done.succeeded()) {
        syncLoaderSuccess();
        co_return true;
    }
    syncLoaderFailure();
    (*onError)(done.failureAs<TessalyException>());
    // The whole failure is reported, including one that is not a TessalyException, for which the
    // callback above only got null.
    errorReporter().reportException(done.failure(), storyName);
    co_return false;
}

// The answer goes out through `confirmed`, since the shared runner takes tasks without a result.
// It points into the caller's frame, which outlives this task because the caller awaits it, and it
// is not written when the invitation throws.
QCoro::Task<> inviteSteps(std::shared_ptr<PersoVaultOrchestrator> vault, std::string elementId,
                          std::string contactId, bool* confirmed)
{
    *confirmed = co_await vault->inviteConfirmedTrustedContactToShareVault(std::move(elementId), std::move(contactId));
}

using RecipientSteps = QCoro::Task<> (*)(std::shared_ptr<PersoVaultOrchestrator>, std::string,
                                         std::optional<std::int64_t>);

std::int64_t requireIndex(std::optional<std::int64_t> index)
{
    // Called inside the step coroutines, so the exception is kept in their task and reaches the
    // user through onError like a server failure.
    if (!index) throw StateError("No recipient given");
    return *index;
}

QCoro::Task<> persoGiveSteps(std::shared_ptr<PersoVaultOrchestrator> vault, std::string elementId,
                        std::optional<std::int64_t> index)
{
    co_await vault->addRecipientOwnershipOnSharedVault(std::move(elementId), requireIndex(index));
}

QCoro::Task<> persoTakeSteps(std::shared_ptr<PersoVaultOrchestrator> vault, std::string elementId,
                        std::optional<std::int64_t> index)
{
    co_await vault->removeRecipientOwnershipOnSharedVault(std::move(elementId), requireIndex(index));
}

QCoro::Task<> persoExcludeSteps(std::shared_ptr<PersoVaultOrchestrator> vault, std::string elementId,
                           std::optional<std::int64_t> index)
{
    co_await vault->removeRecipientFromSharedVault(std::move(elementId), requireIndex(index));
}

// Without my index the shared vault is only dropped from my vault.
QCoro::Task<> persoLeaveSteps(std::shared_ptr<PersoVaultOrchestrator> vault, std::string elementId,
                         std::optional<std::int64_t> myIndex)
{
    // The index is passed on as it is, without requireIndex, because none is a valid case when
    // leaving.
    co_await vault->removeRecipientFromSharedVault(std::move(elementId), myIndex);
}

// Takes the request by value: its callbacks must live in this frame while the steps are suspended,
// and the runner is given a pointer to one of them.
QCoro::Task<> runRecipientStory(PersoSharedVaultRecipientRequest request, std::string storyName, RecipientSteps steps)
{
    const auto vault = currentPersoVaultOrchestrator();
    if (!vault) co_return;
    QCoro::Task<> running = steps(vault, request.elementId, request.recipientIndex);
    const bool succeeded = co_await runPersoRecipientSteps(std::move(running), std::move(storyName), &request.onError);
    if (succeeded) request.onSuccess();
}

}  // namespace

QCoro::Task<> storyPersoSharedVaultAddRecipient(PersoSharedVaultAddRecipientRequest request)
{
    // The vault is fixed before the user chooses, so the invitation goes to this one even if the
    // current vault changes in the meantime.
    const auto vault = currentPersoVaultOrchestrator();
    if (!vault) co_return;
    std::vector<TrustedContactState> contacts = invitableContactList(request.elementId);
    if (contacts.empty()) {
        request.onNoInvitableContact();
        co_return;
    }
    const std::optional<std::string> chosen = co_await request.chooseContact(std::move(contacts));
    // Closing the choice without a contact is not an error: no callback is called and no progress
    // was shown.
    if (!chosen) co_return;
    bool confirmed = false;
    QCoro::Task<> steps = inviteSteps(vault, request.elementId, *chosen, &confirmed);
    std::string storyName = "storyPersoSharedVaultAddRecipient";
    const bool succeeded = co_await runPersoRecipientSteps(std::move(steps), std::move(storyName), &request.onError);
    if (!succeeded) co_return;
    // Steps that end without an exception may still leave the contact unconfirmed; that is a third
    // outcome, neither success nor error.
    if (confirmed) {
        request.onSuccess();
    } else {
        request.onContactNotConfirmed();
    }
}

QCoro::Task<> storyPersoSharedVaultGiveOwnership(PersoSharedVaultRecipientRequest request)
{
    std::string storyName = "storyPersoSharedVaultGiveOwnership";
    co_await runRecipientStory(std::move(request), std::move(storyName), &persoGiveSteps);
}

QCoro::Task<> storyPersoSharedVaultRemoveOwnership(PersoSharedVaultRecipientRequest request)
{
    std::string storyName = "storyPersoSharedVaultRemoveOwnership";
    co_await runRecipientStory(std::move(request), std::move(storyName), &persoTakeSteps);
}

QCoro::Task<> storyPersoSharedVaultExcludeRecipient(PersoSharedVaultRecipientRequest request)
{
    std::string storyName = "storyPersoSharedVaultExcludeRecipient";
    // The same vault operation as leaving, but here a missing index is an error and not a plain
    // drop.
    co_await runRecipientStory(std::move(request), std::move(storyName), &persoExcludeSteps);
}

QCoro::Task<> storyPersoSharedVaultLeave(PersoSharedVaultRecipientRequest request)
{
    std::string storyName = "storyPersoSharedVaultLeave";
    co_await runRecipientStory(std::move(request), std::move(storyName), &persoLeaveSteps);
}

AccessLevel storyGetMyAccessLevel(const std::string& elementId)
{
    const auto vault = currentPersoVaultOrchestrator();
    return vault ? vault->accessLevel(elementId) : AccessLevel(AccessLevel::ReaderAccess);
}

AccessLevel storyGetRecipientAccessLevel(const std::string& elementId, std::int64_t recipientIndex)
{
    // Throws StateError without a current personal vault, whereas storyGetMyAccessLevel answers
    // reader in that case.
    return requireCurrentPersoVault()->getRecipientAccessLevel(elementId, recipientIndex);
}

}  // namespace tessaly

/*
 * Turns the recipient actions of a professional shared vault into coroutines that end in progress
 * signals and request callbacks. A story takes its request by value, so the callbacks live in its
 * coroutine frame until the work is over. Leaving, excluding and changing rights go through
 * runRecipientOperation, where one attempt covers the whole operation; adding recipients makes one
 * attempt per address inside an outer one. No vault is kept between stories: the steps look up the
 * current one when they run.
 */
#include "vaults/shared/pro_shared_vault_recipient_stories.h"

#include <optional>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shared/pro_shared_vault_methods.h"

namespace tessaly {

namespace {

// The current professional vault's orchestrator; a failure of the story when there is none.
std::shared_ptr<ProVaultOrchestrator> currentProVaultOrchestrator()
{
    const std::optional<CurrentVault> current = currentVault().value();
    // No current vault, a personal one and an index without an orchestrator all give null here, so
    // the single check below covers the three cases.
    auto vault = current && current->isPro ? proVault<ProVaultOrchestrator>(current->index) : nullptr;
    if (!vault) throw StateError("No current professional vault");
    return vault;
}

// True for a personal vault as well: such a story passes this guard and then fails in its steps,
// which ends in onError rather than in a silent return.
bool hasCurrentVault()
{
    return currentVault().value().has_value();
}

void startProgress()
{
    showLoader();
    syncLoaderStart();
}

// Pairs with startProgress: the loader goes whatever the outcome, and only the indicator tells
// success from failure.
void endProgress(bool succeeded)
{
    hideLoader();
    if (succeeded) {
        syncLoaderSuccess();
    } else {
        syncLoaderFailure();
    }
}

// Runs the operation between the loader and the indicator; reports a failure under `context`.
QCoro::Task<Attempt<>> runRecipientOperation(QCoro::Task<> operation, std::string context)
{
    startProgress();
    // The attempt holds an exception as a value, so endProgress is reached on failure too and the
    // loader cannot stay up.
    Attempt<> done = co_await attempt(std::move(operation), std::move(context));
    endProgress(done.succeeded());
    co_return done;
}

// The vault is looked up inside the coroutine, so its StateError is held by the task and reaches
// the attempt like a failure of the leaving itself.
QCoro::Task<> leaveSteps(std::int64_t sharedVaultId, std::int64_t myRecipientId)
{
    co_await leaveProSharedVault(currentProVaultOrchestrator(), sharedVaultId, myRecipientId);
}

QCoro::Task<> excludeSteps(std::int64_t sharedVaultId, std::vector<std::int64_t> recipientIds)
{
    co_await removeRecipientsFromProSharedVault(currentProVaultOrchestrator(), std::move(recipientIds), sharedVaultId);
}

QCoro::Task<> rightsSteps(std::int64_t sharedVaultId, std::vector<std::int64_t> recipientIds, AccessLevel level)
{
    co_await updateRecipientsRightsOnProSharedVault(currentProVaultOrchestrator(), std::move(recipientIds),
                                                    sharedVaultId, level);
}

// Each address in turn; the app's own refusals are the address's, anything else ends the loop.
QCoro::Task<bool> inviteEach(const ProSharedVaultAddRecipientsRequest* request)
{
    // Outside the attempts made per address: without a professional vault the StateError ends the
    // whole loop and the story answers onError.
    const auto vault = currentProVaultOrchestrator();
    bool allAdded = true;
    for (const std::string& address : request->emailAddresses) {
        QCoro::Task<> invitation = inviteRecipientToProSharedVault(vault, request->sharedVaultId, address);
        const Attempt<> invited = co_await attempt(std::move(invitation));
        if (invited.succeeded()) {
            request->onRecipientAdded(address);
            continue;
        }
        const auto* refusal = invited.failureAs<TessalyException>();
        // Throws for a failure that is not a TessalyException, so refusal is not null below.
        // Addresses handled before it have already been told to the screen and are not undone.
        if (!refusal) invited.rethrowIfFailed();
        errorReporter().reportException(invited.failure(), "storyProSharedVaultAddRecipients");
        request->onRecipientError(address, *refusal);
        allAdded = false;
    }
    co_return allAdded;
}

}  // namespace

QCoro::Task<> storyProSharedVaultLeave(ProSharedVaultLeaveRequest request)
{
    errorReporter().addLog("storyProSharedVaultLeave");
    // Without a current vault the story ends here with no callback and no progress shown.
    if (!hasCurrentVault()) co_return;
    // Named first: a temporary converted inside a co_await is destroyed twice by GCC 12.
    std::string context = "storyProSharedVaultLeave";
    QCoro::Task<> steps = leaveSteps(request.sharedVaultId, request.myRecipientId);
    const Attempt<> done = co_await runRecipientOperation(std::move(steps), std::move(context));
    if (done.succeeded()) {
        request.onSuccess();
    } else {
        request.onError();
    }
}

QCoro::Task<> storyProSharedVaultAddRecipients(ProSharedVaultAddRecipientsRequest request)
{
    errorReporter().addLog("storyProSharedVaultAddRecipients");
    startProgress();
    std::string context = "storyProSharedVaultAddRecipients";
    // inviteEach keeps a pointer to the request, which stays valid because this frame owns the
    // request and awaits the loop to its end.
    QCoro::Task<bool> steps = inviteEach(&request);
    Attempt<bool> done = co_await attempt(std::move(steps), std::move(context));
    // Addresses refused one by one still end the indicator in success.
    endProgress(done.succeeded());
    // With three addresses of which the second is refused, the first and third get
    // onRecipientAdded, the second gets onRecipientError, and neither onError nor onDone follows.
    if (done.failed()) {
        request.onError();
    } else if (done.value()) {
        request.onDone();
    }
}

QCoro::Task<> storyProSharedVaultExcludeRecipients(ProSharedVaultExcludeRecipientsRequest request)
{
    errorReporter().addLog("storyProSharedVaultExcludeRecipient");
    if (!hasCurrentVault()) co_return;
    std::string context = "storyProSharedVaultExcludeRecipients";
    // Only the identifiers are moved out; the callbacks stay in the request for the outcome below.
    QCoro::Task<> steps = excludeSteps(request.sharedVaultId, std::move(request.recipientIds));
    const Attempt<> done = co_await runRecipientOperation(std::move(steps), std::move(context));
    if (done.succeeded()) {
        request.onSuccess();
    } else {
        request.onError();
    }
}

QCoro::Task<> storyProSharedVaultUpdateRecipientsAccessLevel(ProSharedVaultUpdateRecipientsAccessLevelRequest request)
{
    errorReporter().addLog("storyProSharedVaultUpdateRecipientsAccessLevel");
    if (!hasCurrentVault()) co_return;
    std::string context = "storyProSharedVaultUpdateRecipientsAccessLevel";
    QCoro::Task<> steps = rightsSteps(request.sharedVaultId, std::move(request.recipientIds), request.accessLevel);
    const Attempt<> done = co_await runRecipientOperation(std::move(steps), std::move(context));
    if (done.succeeded()) {
        request.onSuccess();
    } else {
        // The exception belongs to the attempt held in this frame, so the callback must not keep
        // the pointer.
        request.onError(done.failureAs<TessalyException>());
    }
}

}  // namespace tessaly

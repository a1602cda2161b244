/*
 * Carries out the two bulk actions on the credentials picked in selection mode: deleting them or
 * moving them into one folder. Both stories copy the selection before asking the user anything,
 * then hand it to a worker coroutine that queues the vault operations element by element and
 * synchronises after the loop. An app exception on one element is reported and the loop goes on;
 * any other failure leaves the worker and ends the story through the common failure ending. The
 * worker starts the loader and the synchronisation indicator and the story closes them, so a
 * cancelled story shows neither.
 */
#include "stories/selection/selection_stories.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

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
#include "state/folder_tree/selected_credentials.h"
#include "stories/credentials/credential_vault.h"

namespace tessaly {

namespace {

using Element = std::shared_ptr<const CredentialElementState>;
using Elements = std::vector<Element>;

constexpr const char* kDeleteSelected = "storyDeleteSelected";
constexpr const char* kMoveSelected = "storyMoveSelected";

bool anyShared(const Elements& elements)
{
    // A null element counts as not shared instead of being dereferenced.
    return std::ranges::any_of(elements, [](const Element& element) { return element.get() && element->isShared(); });
}

// The vault's own synchronisation, or the full one when shared vaults have queued work.
QCoro::Task<> synchroniseAfterSelection(std::shared_ptr<CredentialVault> vault, bool sharedVaultsTouched)
{
    if (sharedVaultsTouched) {
        co_await vault->launchFullSynchro();
    } else {
        co_await vault->launchVaultSynchroThenRefreshState();
    }
}

// The final failure of a selection story.
void endSelectionStoryInFailure(const std::exception_ptr& failure, const char* context,
                                const std::function<void()>& onError)
{
    // The loader goes before onError runs, so the caller's message does not appear under it.
    hideLoader();
    syncLoaderFailure();
    errorReporter().reportException(failure, context);
    onError();
}

// The selection; outside selection mode the story fails, reported, and answers none.
std::optional<Elements> selectionOrFailure(const char* context, const std::function<void()>& onError)
{
    const auto selection = SelectedCredentials::notifier().value();
    // The story works on this copy to its end, so a selection that changes while a dialog is open
    // does not affect it.
    if (selection) return *selection;
    endSelectionStoryInFailure(std::make_exception_ptr(StateError("Selection mode is off")), context, onError);
    return std::nullopt;
}

QCoro::Task<> deleteOne(std::shared_ptr<CredentialVault> vault, Element element)
{
    // The element's dynamic type picks the queue call; an element of none of the three types
    // queues nothing and ends without failure.
    if (const auto connector = std::dynamic_pointer_cast<const ConnectorAccountState>(element)) {
        // What the partner answered is not looked at: an account it kept stays, without failure.
        co_await vault->queueConnectorAccountDeletion(connector, true, true);
    } else if (std::dynamic_pointer_cast<const InternetAccountState>(element)) {
        co_await vault->queueInternetAccountDeletion(element->id(), true);
    } else if (std::dynamic_pointer_cast<const SecureCodeState>(element)) {
        co_await vault->queueSecureCodeDeletion(element->id(), true);
    }
}

// Deletes what the user owns; answers the items that failed with one of the app's exceptions.
QCoro::Task<ItemFailures> deleteEach(const DeleteSelectedRequest* request, Elements selection)
{
    const auto vault = requireCredentialVault();
    showLoader();
    syncLoaderStart();
    ItemFailures failures;
    for (const auto& element : selection) {
        // A refused element is told to the caller but is not a failure. With three elements, one
        // refused and two failing, failures holds 2 and not 3, so the synchronisation still runs
        // and the story ends as a success.
        if (vault->accessLevel(element->id()) != AccessLevel::OwnerAccess) {
            request->onNotAllowed(*element);
            continue;
        }
        const auto deleted = co_await attempt(deleteOne(vault, element));
        if (!deleted.failed()) continue;
        // Only app exceptions are collected; anything else leaves the loop here and skips the
        // remaining elements and the synchronisation.
        if (!deleted.failureAs<TessalyException>()) deleted.rethrowIfFailed();
        errorReporter().reportException(deleted.failure(), kDeleteSelected);
        failures.emplace_back(element, deleted.failure());
    }
    // storyDeleteSelected repeats this comparison to choose its ending, so the two must stay
    // alike.
    if (failures.size() == selection.size()) co_return failures;
    if (!failures.empty()) request->onItemFailures(failures);
    co_await synchroniseAfterSelection(vault, anyShared(selection));
    co_return failures;
}

bool sameSharedVault(const std::string& a, const std::string& b)
{
    return ElementIDX::parentSharedVaultID(a) == ElementIDX::parentSharedVaultID(b);
}

// The move of one element; true when it crossed a shared-vault boundary, its source left behind.
QCoro::Task<bool> moveOne(std::shared_ptr<CredentialVault> vault, Element element, std::string targetId)
{
    // Tested before the element's type: the shared vault is moved by its own call, and false keeps
    // the element out of the source removal.
    if (element->isOneElementSharedVault()) {
        co_await vault->queueSharedVaultMove(element->id(), targetId);
        co_return false;
    }
    // Into shared vault A, an element already in A does not cross, while one from shared vault B
    // or from outside any shared vault does. Into an unshared folder, only a shared element
    // crosses.
    const bool crosses = ElementIDX::isShared(targetId)
                             ? !(element->isShared() && sameSharedVault(element->id(), targetId))
                             : element->isShared();
    if (std::dynamic_pointer_cast<const InternetAccountState>(element)) {
        co_await vault->queueInternetAccountMove(element->id(), targetId);
    } else if (std::dynamic_pointer_cast<const SecureCodeState>(element)) {
        co_await vault->queueSecureCodeMove(element->id(), targetId);
    } else if (std::dynamic_pointer_cast<const ConnectorAccountState>(element)) {
        co_await vault->queueConnectorAccountMove(element->id(), targetId);
    } else {
        // No move was queued, so this must not count as a crossing: removeSource would then be run
        // for an element that has no copy.
        co_return false;
    }
    co_return crosses;
}

QCoro::Task<> moveCollectingCrossings(std::shared_ptr<CredentialVault> vault, Element element, std::string targetId,
                                      Elements* crossing)
{
    auto moving = moveOne(vault, element, std::move(targetId));
    // The push happens only after a move that ended without exception, so a failed move never puts
    // its source up for removal. The list lives in moveEach, which awaits this step before going
    // on.
    if (co_await std::move(moving)) crossing->push_back(element);
}

// The source of a crossing move, now that its copy is on the server.
QCoro::Task<> removeSource(std::shared_ptr<CredentialVault> vault, Element element)
{
    if (const auto connector = std::dynamic_pointer_cast<const ConnectorAccountState>(element)) {
        // The partner's account now belongs to the copy.
        co_await vault->queueConnectorAccountDeletion(connector, false, false);
    } else if (std::dynamic_pointer_cast<const InternetAccountState>(element)) {
        // The purge follows the deletion of the same id and is not queued when the deletion
        // throws.
        co_await vault->queueInternetAccountDeletion(element->id(), false);
        co_await vault->queueInternetAccountPurge(element->id());
    } else if (std::dynamic_pointer_cast<const SecureCodeState>(element)) {
        co_await vault->queueSecureCodeDeletion(element->id(), false);
        co_await vault->queueSecureCodePurge(element->id());
    }
}

// Runs one item's step: an app exception is reported and the next item follows; any other
// failure ends the story.
QCoro::Task<> eachItem(QCoro::Task<> itemStep)
{
    const auto done = co_await attempt(std::move(itemStep));
    if (!done.failed()) co_return;
    // Rethrown out of moveEach: when this happens in the move loop, no source has been removed
    // yet.
    if (!done.failureAs<TessalyException>()) done.rethrowIfFailed();
    errorReporter().reportException(done.failure(), kMoveSelected);
}

QCoro::Task<> moveEach(Elements selection, std::shared_ptr<const FolderForDisplay> target)
{
    const auto vault = requireCredentialVault();
    const std::string targetId = target->id();
    const bool targetShared = ElementIDX::isShared(targetId);
    // Checked once, before anything is queued. The exception is thrown outside eachItem, so it
    // ends the whole story.
    if (targetShared) {
        const AccessLevel level = vault->accessLevel(targetId);
        if (level != AccessLevel::OwnerAccess && level != AccessLevel::EditorAccess) {
            throw std::runtime_error("User selected a folder he does not own.");
        }
    }
    showLoader();
    syncLoaderStart();
    Elements crossing;
    for (const auto& element : selection) {
        // A non-owner moves shared elements only inside their own shared vault.
        if (vault->accessLevel(element->id()) != AccessLevel::OwnerAccess &&
            !sameSharedVault(element->id(), targetId)) {
            continue;
        }
        auto itemStep = moveCollectingCrossings(vault, element, targetId, &crossing);
        co_await eachItem(std::move(itemStep));
    }
    // This has to finish before the removal loop below. If it throws, moveEach is left and the
    // sources of the crossing elements stay in place.
    if (targetShared) {
        co_await vault->launchSharedVaultSynchroOf(targetId);
    } else {
        co_await vault->launchVaultSynchroThenRefreshState();
    }
    // From here the copies are on the server: the sources may go.
    for (const auto& element : crossing) {
        auto itemStep = removeSource(vault, element);
        co_await eachItem(std::move(itemStep));
    }
    // Selection mode ends before the last synchronisation, so if that one fails, onError is called
    // with the selection already gone.
    SelectedCredentials::reset();
    // Carries the removals queued above. Moving a shared element to an unshared folder also needs
    // the full synchronisation, because its source lay in a shared vault.
    co_await synchroniseAfterSelection(vault, targetShared || anyShared(selection));
}

}  // namespace

QCoro::Task<> storyDeleteSelected(DeleteSelectedRequest request)
{
    errorReporter().addLog(kDeleteSelected);
    const auto selected = selectionOrFailure(kDeleteSelected, request.onError);
    if (!selected) co_return;
    const Elements& selection = *selected;
    // One such account refuses the whole selection, and it does so before the user is asked to
    // confirm.
    const bool holdsTotp = std::ranges::any_of(selection, [](const Element& element) {
        const auto account = std::dynamic_pointer_cast<const InternetAccountState>(element);
        return account && account->totp();
    });
    if (holdsTotp) {
        request.onTotpRefusal();
        co_return;
    }
    auto confirming = request.requestConfirmation();
    if (!co_await std::move(confirming)) co_return;
    // The request is lent by pointer; it lives in this coroutine's frame, which outlasts the
    // awaited deleteEach.
    const auto deleted = co_await attempt(deleteEach(&request, selection));
    if (deleted.failed()) {
        endSelectionStoryInFailure(deleted.failure(), kDeleteSelected, request.onError);
        co_return;
    }
    hideLoader();
    // Every item failed: each was reported, nothing was synchronised, the selection stays.
    if (deleted.value().size() == selection.size()) {
        syncLoaderFailure();
        request.onError();
        co_return;
    }
    syncLoaderSuccess();
    // Elements that were refused or failed are deselected too, once at least one element did not
    // fail.
    SelectedCredentials::reset();
}

QCoro::Task<> storyMoveSelected(MoveSelectedRequest request)
{
    errorReporter().addLog(kMoveSelected);
    const auto selected = selectionOrFailure(kMoveSelected, request.onError);
    if (!selected) co_return;
    const Elements& selection = *selected;
    // Without a target nothing has been started, so the selection and the indicators stay as they
    // are.
    const auto target = co_await request.pickTarget(selection);
    if (!target) co_return;
    const auto moved = co_await attempt(moveEach(selection, target));
    if (moved.failed()) {
        endSelectionStoryInFailure(moved.failure(), kMoveSelected, request.onError);
        co_return;
    }
    hideLoader();
    syncLoaderSuccess();
    // Items skipped for missing rights or failed with an app exception do not prevent this
    // success.
    request.onSuccess();
}

}  // namespace tessaly

/*
 * Runs the user's operations on trusted contacts against the current personal vault and turns
 * their outcomes into callbacks. A story logs its name, asks for confirmation where it needs one,
 * then passes a step to runContactStep, which shows the loader, catches a failure and answers a
 * bool. Results that do not fit a bool are written by the step into locals of the story, which
 * stays suspended until the step has ended. Reading a contact's name bypasses that helper, because
 * it answers some failures separately.
 */
#include "stories/contacts/trusted_contact_stories.h"

#include <algorithm>
#include <utility>

#include "core/error_reporter_interface.h"
#include "model/exceptions/sharing_exceptions.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/devices/perso_devices.h"
#include "state/vaults/current_vault_values.h"
#include "stories/contacts/current_perso_vault.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

namespace {

// Whether the synchronisation indicator follows the step; the loader is shown in both cases.
enum class Indicator { shown, untouched };

using ContactStep = std::function<QCoro::Task<>(PersoVaultOrchestrator& vault)>;

// The lookup happens inside the awaited task, so a missing vault fails like the step itself, with
// the loader hidden and the error reported. The frame holds both the vault and the step: a lambda
// coroutine reads its captures from the closure object, which must therefore live until the
// coroutine ends.
QCoro::Task<> runOnCurrentPersoVault(ContactStep step)
{
    const auto vault = requireCurrentPersoVault();
    co_await step(*vault);
}

// The loader, the indicator when asked, and the step on the current personal vault; a failure is
// reported under the story's name and answered false.
QCoro::Task<bool> runContactStep(std::string story, Indicator indicator, ContactStep step)
{
    showLoader();
    if (indicator == Indicator::shown) syncLoaderStart();
    auto body = runOnCurrentPersoVault(std::move(step));
    // The failure is kept as a value, so the loader is hidden on both paths and an indicator that
    // was started gets its success or failure.
    const auto ran = co_await attempt(std::move(body));
    hideLoader();
    if (ran.succeeded()) {
        if (indicator == Indicator::shown) syncLoaderSuccess();
        co_return true;
    }
    if (indicator == Indicator::shown) syncLoaderFailure();
    errorReporter().reportException(ran.failure(), story);
    co_return false;
}

QCoro::Task<TrustedContactData> readCodeWithCurrentVault(std::string code)
{
    const auto vault = requireCurrentPersoVault();
    co_return co_await vault->retrieveContactDataFromPairingCode(std::move(code));
}

// Anything but an explicit yes declines.
QCoro::Task<bool> confirmed(const ContactConfirmation& confirm)
{
    // An unset callback counts as a refusal, so a story that asks first does nothing without one.
    if (!confirm) co_return false;
    co_return co_await confirm();
}

void call(const std::function<void()>& callback)
{
    if (callback) callback();
}

// The stories whose whole course is one operation on one contact.
QCoro::Task<> runSimpleContactStory(std::string story, TrustedContactRequest request, bool asksFirst,
                                    Indicator indicator,
                                    QCoro::Task<> (PersoVaultOrchestrator::*operation)(std::string))
{
    errorReporter().addLog(story);
    if (asksFirst) {
        const bool yes = co_await confirmed(request.confirm);
        // A refusal ends the story silently: neither onSuccess nor onError is called.
        if (!yes) co_return;
    }
    const std::string id = request.contact.id();
    // The operation is a member pointer, so this one body serves several vault methods; the
    // closure carries its own copy of the id.
    ContactStep step = [id, operation](PersoVaultOrchestrator& vault) -> QCoro::Task<> {
        co_await (vault.*operation)(id);
    };
    auto run = runContactStep(std::move(story), indicator, std::move(step));
    const bool done = co_await std::move(run);
    call(done ? request.onSuccess : request.onError);
}

// The cancellation of a backup: done once the server and the contact took it, whether or not its
// event reached the server.
QCoro::Task<> runCancellationStory(std::string story, TrustedContactRequest request,
                                   QCoro::Task<ChangeInForce> (PersoVaultOrchestrator::*operation)(std::string))
{
    errorReporter().addLog(story);
    const bool yes = co_await confirmed(request.confirm);
    if (!yes) co_return;
    const std::string id = request.contact.id();
    // Filled by the step through a reference; the local outlives the step because this coroutine
    // awaits the run before reading it.
    ChangeInForce done;
    ContactStep step = [id, operation, &done](PersoVaultOrchestrator& vault) -> QCoro::Task<> {
        done = co_await (vault.*operation)(id);
    };
    auto run = runContactStep(std::move(story), Indicator::shown, std::move(step));
    if (!co_await std::move(run)) {
        call(request.onError);
        co_return;
    }
    if (!done.synchronisationFailure) {
        call(request.onSuccess);
        co_return;
    }
    // The step raised nothing, so runContactStep has already signalled success to the indicator;
    // the failed synchronisation is signalled after that. Neither onSuccess nor onError is called
    // on this path.
    syncLoaderFailure();
    if (request.onDoneNotSynchronised) {
        request.onDoneNotSynchronised(failureAs<TessalyException>(done.synchronisationFailure));
    }
}

// On the contact's side: the one-time code of a backup held here. `passwordKeys`: the
// master-password keys (after asking whether the contact's app takes them all), else the data.
QCoro::Task<> runBackupCodeStory(std::string story, ContactBackupCodeRequest request, bool passwordKeys)
{
    errorReporter().addLog(story);
    const bool yes = co_await confirmed(request.confirm);
    if (!yes) co_return;
    bool sendAllKeys = false;
    // A refusal here, or an unset question, does not stop the story: the code is still requested,
    // with sendAllKeys false.
    if (passwordKeys) sendAllKeys = co_await confirmed(request.acceptsWholeKeyList);
    std::optional<PhysicalDataTransferDTO> code;
    const std::string id = request.contact.id();
    ContactStep step = [id, passwordKeys, sendAllKeys, &code](PersoVaultOrchestrator& vault) -> QCoro::Task<> {
        if (passwordKeys) {
            code = co_await vault.sendContactMasterPasswordBackup(id, sendAllKeys);
        } else {
            code = co_await vault.sendContactDataBackupToRestore(id);
        }
    };
    auto run = runContactStep(std::move(story), Indicator::untouched, std::move(step));
    const bool done = co_await std::move(run);
    if (!done) {
        call(request.onError);
        co_return;
    }
    // The code holds a value here: done is true only when the step ran to its end, past the
    // assignment.
    if (request.onSuccess) request.onSuccess(*code);
}

}  // namespace

QCoro::Task<> storyInviteNewTrustedContact(InviteTrustedContactRequest request)
{
    errorReporter().addLog("storyInviteNewTrustedContact");
    std::optional<PhysicalDataTransferDTO> invitation;
    ContactStep step = [&request, &invitation](PersoVaultOrchestrator& vault) -> QCoro::Task<> {
        // A previous name makes this a renewal and wins over contactName: with previousName "Ann"
        // and contactName "Anna", the vault gets "Ann" and true.
        const bool renewal = request.previousName.has_value();
        const std::string contactName = renewal ? *request.previousName : request.contactName;
        invitation = co_await vault.generateTrustedContactInvitation(request.myName, contactName, renewal);
    };
    auto run = runContactStep("storyInviteNewTrustedContact", Indicator::shown, std::move(step));
    const bool done = co_await std::move(run);
    if (!done) {
        call(request.onError);
        co_return;
    }
    // Comes after the loader is hidden and before the callback, so onSuccess runs once the fetch
    // has ended.
    co_await fetchPersoDeviceStatuses();
    if (request.onSuccess) request.onSuccess(*invitation);
}

QCoro::Task<> storyChooseNewContactName(ChooseNewContactNameRequest request)
{
    errorReporter().addLog("storyChooseNewContactName");
    // The request is a by-value parameter living in this coroutine's frame, so the reference holds
    // for as long as the step runs.
    ContactStep step = [&request](PersoVaultOrchestrator& vault) -> QCoro::Task<> {
        co_await vault.acceptTrustedContactRelationship(request.data, request.name);
    };
    auto run = runContactStep("storyChooseNewContactName", Indicator::shown, std::move(step));
    const bool done = co_await std::move(run);
    if (!done) {
        call(request.onError);
        co_return;
    }
    co_await fetchPersoDeviceStatuses();
    call(request.onSuccess);
}

QCoro::Task<> storyReinviteTrustedContact(ReinviteTrustedContactRequest request)
{
    errorReporter().addLog("storyReinviteTrustedContact");
    std::optional<PhysicalDataTransferDTO> invitation;
    std::string myName;
    ContactStep step = [&request, &invitation, &myName](PersoVaultOrchestrator& vault) -> QCoro::Task<> {
        // Read inside the step but kept outside it, so onSuccess receives the very name the
        // invitation was made with, even if the vault's name changes meanwhile.
        myName = currentVaultNameState().value();
        // The flag is fixed to true, the value storyInviteNewTrustedContact passes when it has a
        // previous name.
        invitation = co_await vault.generateTrustedContactInvitation(myName, request.contact.name(), true);
    };
    auto run = runContactStep("storyReinviteTrustedContact", Indicator::untouched, std::move(step));
    const bool done = co_await std::move(run);
    if (!done) {
        call(request.onError);
        co_return;
    }
    if (request.onSuccess) request.onSuccess(*invitation, myName);
}

QCoro::Task<> storyEditTrustedContactName(EditTrustedContactNameRequest request)
{
    errorReporter().addLog("storyEditTrustedContactName");
    ContactStep step = [&request](PersoVaultOrchestrator& vault) -> QCoro::Task<> {
        co_await vault.editTrustedContact(request.contact.id(), request.newName);
    };
    auto run = runContactStep("storyEditTrustedContactName", Indicator::shown, std::move(step));
    const bool done = co_await std::move(run);
    call(done ? request.onSuccess : request.onError);
}

// Not a coroutine: the request is moved into the helper's frame and the helper's task is returned.
// The true makes it ask first, so without a yes nothing is revoked.
QCoro::Task<> storyDeleteTrustedContact(TrustedContactRequest request)
{
    return runSimpleContactStory("storyDeleteTrustedContact", std::move(request), true, Indicator::shown,
                                 &PersoVaultOrchestrator::revokeTrustedContact);
}

// Starts without asking: request.confirm is not consulted here, unlike in the deletion.
QCoro::Task<> storyInitMasterPasswordBackupWithContact(TrustedContactRequest request)
{
    return runSimpleContactStory("storyInitMasterPasswordBackupWithContact", std::move(request), false,
                                 Indicator::shown, &PersoVaultOrchestrator::initMasterPasswordBackupWithTrustedContact);
}

// Needs the cancellation helper because the operation answers a ChangeInForce, whose
// synchronisation failure a plain success or error could not convey.
QCoro::Task<> storyCancelMasterPasswordBackupWithContact(TrustedContactRequest request)
{
    return runCancellationStory("storyCancelMasterPasswordBackupWithContact", std::move(request),
                                &PersoVaultOrchestrator::cancelMasterPasswordBackupWithTrustedContact);
}

// Asks first, and shows the loader while leaving the synchronisation indicator alone.
QCoro::Task<> storyInitDataBackupWithContact(TrustedContactRequest request)
{
    return runSimpleContactStory("storyInitDataBackupWithContact", std::move(request), true, Indicator::untouched,
                                 &PersoVaultOrchestrator::initDataBackupWithTrustedContact);
}

QCoro::Task<> storyCancelDataBackupWithContact(TrustedContactRequest request)
{
    return runCancellationStory("storyCancelDataBackupWithContact", std::move(request),
                                &PersoVaultOrchestrator::cancelDataBackupWithTrustedContact);
}

QCoro::Task<> storyGenerateContactMasterPasswordBackupCode(ContactBackupCodeRequest request)
{
    return runBackupCodeStory("storyGenerateContactMasterPasswordBackupCode", std::move(request), true);
}

// The false selects the data backup, so request.acceptsWholeKeyList is never asked.
QCoro::Task<> storyGenerateContactDataBackupCode(ContactBackupCodeRequest request)
{
    return runBackupCodeStory("storyGenerateContactDataBackupCode", std::move(request), false);
}

QCoro::Task<> storyRetrieveContactName(RetrieveContactNameRequest request)
{
    errorReporter().addLog("storyRetrieveContactName");
    showLoader();
    // Attempted directly instead of through runContactStep, which reports every failure and
    // answers only a bool; here the kind of failure decides the callback.
    auto reading = readCodeWithCurrentVault(request.code);
    const auto outcome = co_await attempt(std::move(reading));
    hideLoader();
    if (outcome.succeeded()) {
        if (request.onSuccess) request.onSuccess(outcome.value());
    } else if (outcome.failureAs<SelfInvitationException>()) {
        // This outcome and the revoked one below are expected answers to a code, so neither goes
        // to the error reporter.
        call(request.onSelfInvitation);
    } else if (outcome.failureAs<ContactInvitationRevokedException>()) {
        call(request.onInvitationRevoked);
    } else {
        errorReporter().reportException(outcome.failure(), "storyRetrieveContactName");
        call(request.onError);
    }
}

bool shouldShowPasswordBackupWarning(const std::vector<TrustedContactState>& contacts)
{
    const auto vault = currentPersoVault();
    // Without a personal vault or a password there is no warning, whatever the contacts hold.
    if (!vault || !vault->hasPassword()) return false;
    // An empty list gives true, so a user without contacts is warned; with three contacts, one
    // holding the backup is enough for false.
    return std::none_of(contacts.begin(), contacts.end(),
                        [](const TrustedContactState& contact) { return contact.hasMyMasterPasswordBackup(); });
}

}  // namespace tessaly

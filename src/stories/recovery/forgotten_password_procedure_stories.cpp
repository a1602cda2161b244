/*
 * Turns the master password backup with a trusted contact on or off for the current personal
 * vault. Each story first asks the user through a callback of its request, then hands its
 * operation to switchProcedure, which runs it and updates the loader and the synchronisation
 * indicator. The outcome goes to one of three ends: success, change made but not synchronised, or
 * failure. An empty callback is skipped, and a refused or missing answer ends the story before any
 * indicator shows.
 */
#include "stories/recovery/forgotten_password_procedure_stories.h"

#include <utility>

#include "core/error_reporter_interface.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "stories/contacts/current_perso_vault.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

namespace {

using BackupOperation = std::function<QCoro::Task<ChangeInForce>(PersoVaultOrchestrator& vault, std::string)>;

// The operation and the identifier are taken by value, so they live in the coroutine's frame until
// the vault has finished. The local `vault` likewise holds the orchestrator across the suspension.
QCoro::Task<ChangeInForce> runOnCurrentVault(BackupOperation operation, std::string contactRelationshipID)
{
    const auto vault = requireCurrentPersoVault();
    co_return co_await operation(*vault, std::move(contactRelationshipID));
}

QCoro::Task<ChangeInForce> activate(PersoVaultOrchestrator& vault, std::string contactRelationshipID)
{
    // Activation has no result to pass on, so an empty ChangeInForce is returned to fit
    // BackupOperation.
    co_await vault.initMasterPasswordBackupWithTrustedContact(std::move(contactRelationshipID));
    co_return ChangeInForce{};
}

QCoro::Task<ChangeInForce> deactivate(PersoVaultOrchestrator& vault, std::string contactRelationshipID)
{
    // The vault's result is passed on as it is, because it may carry a synchronisation failure
    // that switchProcedure must tell apart from a failed change.
    co_return co_await vault.cancelMasterPasswordBackupWithTrustedContact(std::move(contactRelationshipID));
}

// The common course once the contact is known: nothing without current vault, else the
// operation between the loader and the synchronisation indicator.
QCoro::Task<> switchProcedure(std::string story, BackupOperation operation, std::string contactRelationshipID,
                              std::function<void(const TessalyException*)> onError, std::function<void()> onSuccess,
                              std::function<void(const TessalyException*)> onDoneNotSynchronised = {})
{
    // Checked before the loaders start, so this early return leaves no indicator running.
    if (!currentVault().value()) co_return;
    showLoader();
    syncLoaderStart();
    auto body = runOnCurrentVault(std::move(operation), std::move(contactRelationshipID));
    const auto ran = co_await attempt(std::move(body));
    // Hidden before the outcome is examined, so the loader is gone on all three paths before a
    // callback runs.
    hideLoader();
    if (ran.succeeded() && ran.value().synchronisationFailure) {
        // In force all the same: only its event waits for the next synchronisation.
        syncLoaderFailure();
        // Called instead of onSuccess, and nothing goes to onError, since the change itself was
        // made.
        if (onDoneNotSynchronised) onDoneNotSynchronised(failureAs<TessalyException>(ran.value().synchronisationFailure));
        co_return;
    }
    if (ran.succeeded()) {
        syncLoaderSuccess();
        if (onSuccess) onSuccess();
        co_return;
    }
    syncLoaderFailure();
    // The caller's callback runs before the exception is reported under the story's name.
    if (onError) onError(ran.failureAs<TessalyException>());
    errorReporter().reportException(ran.failure(), story);
}

}  // namespace

QCoro::Task<> storyActivatForgottenPasswordProcedure(ActivateForgottenPasswordProcedureRequest request)
{
    errorReporter().addLog("storyActivatForgottenPasswordProcedure");
    if (!request.chooseContact) co_return;
    // The choice is awaited before switchProcedure, so the current vault is looked up after the
    // user has answered, not when the story began.
    std::optional<std::string> contact = co_await request.chooseContact();
    if (!contact) co_return;
    // The last callback keeps its empty default here, as the activation request passes only
    // onError and onSuccess.
    co_await switchProcedure("storyActivatForgottenPasswordProcedure", activate, std::move(*contact),
                             std::move(request.onError), std::move(request.onSuccess));
}

QCoro::Task<> storyDeactivatForgottenPasswordProcedure(DeactivateForgottenPasswordProcedureRequest request)
{
    errorReporter().addLog("storyDeactivatForgottenPasswordProcedure");
    if (!request.confirm) co_return;
    const bool confirmed = co_await request.confirm();
    if (!confirmed) co_return;
    // The request is owned by this coroutine, so its parts can be moved out once the confirmation
    // has been given.
    co_await switchProcedure("storyDeactivatForgottenPasswordProcedure", deactivate,
                             std::move(request.contactRelationshipID), std::move(request.onError),
                             std::move(request.onSuccess), std::move(request.onDeactivatedNotSynchronised));
}

}  // namespace tessaly

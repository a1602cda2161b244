/*
 * Drives the master password flows that screens start on the current vault: proving the password,
 * setting a new one and going back to the default one. Each story copies the current vault's
 * record, runs an inner coroutine through attempt, and reports a failure instead of letting it
 * escape from there. The inner coroutines choose the personal or professional orchestrator by
 * isPro and hide the loader before they call back or open a dialog. For a personal vault, the
 * failures recorded in PasswordChangeInForce then select which callbacks run.
 */
#include "vaults/perso/master_password_stories.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "core/error_reporter_interface.h"
#include "platform/async/attempt.h"
#include "state/app/app_flags.h"
#include "state/app/loading_state.h"
#include "state/vaults/biometry_flags.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

namespace {

// Throws instead of answering null, so callers dereference the result directly. A temporary result
// lives to the end of its full expression, which keeps the orchestrator alive across the co_await
// made on it.
std::shared_ptr<PersoVaultOrchestrator> currentPersonalVault(const CurrentVault& current)
{
    if (current.isPro) throw std::runtime_error("The current vault is not a personal vault");
    const auto vault = personalVault<PersoVaultOrchestrator>(current.index);
    if (!vault) throw std::runtime_error("No orchestrator for the current vault");
    return vault;
}

// Does not test isPro itself: callers branch on it first.
std::shared_ptr<ProVaultOrchestrator> currentProVault(const CurrentVault& current)
{
    const auto vault = proVault<ProVaultOrchestrator>(current.index);
    if (!vault) throw std::runtime_error("No orchestrator for the current vault");
    return vault;
}

// Biometry comes first, and the dialog opens only when it answers false. An exception from the
// biometric check does not fall back to the dialog: it ends in the story, which answers false.
QCoro::Task<bool> authenticateOnCurrentVault(CurrentVault current, AskCurrentPassword askPassword)
{
    showLoader();
    const bool byBiometry = current.isPro ? co_await currentProVault(current)->checkAuthorizationWithBiometry()
                                          : co_await currentPersonalVault(current)->checkAuthorizationWithBiometry();
    hideLoader();
    if (byBiometry) co_return true;
    // Captures nothing: each call looks the current vault up again, so the dialog may keep the
    // check without depending on this coroutine's frame.
    const CheckTypedPassword check = [](std::string password) { return checkPassword(std::move(password)); };
    const std::optional<std::string> typed = co_await askPassword(check);
    // The dialog hands back a password only after the check accepted it, so having a value is the
    // proof; a cancelled dialog gives none and answers false.
    co_return typed.has_value();
}

// onSuccess, or the other callback with the synchronisation's failure.
void tellPasswordChanged(const PasswordChangeInForce& changed, const std::function<void()>& onSuccess,
                         const OnChangedNotSynchronised& onChangedNotSynchronised)
{
    const std::exception_ptr& failure = changed.synchronisationFailure;
    if (failure) onChangedNotSynchronised(failureAs<TessalyException>(failure));
    else onSuccess();
}

// Whether biometric unlock is still set up for the vault, as recorded for the screens; true when
// the key store cannot say.
QCoro::Task<bool> biometryStillSetUp(CurrentVault current)
{
    const Attempt<bool> read = co_await attempt(isBiometryEnabledForVault(current), "storyDefineMasterPassword");
    // A failed read gives true, so the user is not told that biometric unlock was turned off; a
    // successful read of false leads to onBiometryDisabled.
    co_return read.failed() || read.value();
}

// Parameters are taken by value because they must live in the coroutine's frame across its
// suspensions.
QCoro::Task<> defineCurrentVaultPassword(CurrentVault current, std::string password, std::function<void()> onSuccess,
                             std::function<void()> offerBiometricUnlock, OnChangedNotSynchronised onSavedNotSynchronised,
                             std::function<void()> onBiometryDisabled)
{
    showLoader();
    // Stays as constructed for a professional vault, whose update hands nothing back: no failure
    // is recorded, so onSuccess is called.
    PasswordChangeInForce changed;
    if (current.isPro) co_await currentProVault(current)->updateMasterPassword(std::move(password));
    else changed = co_await currentPersonalVault(current)->registerPassword(std::move(password));
    // Reached when the change is in force. An exception above skips it, and failPasswordStory
    // hides the loader instead.
    hideLoader();
    tellPasswordChanged(changed, onSuccess, onSavedNotSynchronised);
    // An item left behind with the old password is replaced at the next unlock with the password.
    if (changed.biometricUpdateFailure) {
        auto reading = biometryStillSetUp(current);
        if (!co_await std::move(reading)) onBiometryDisabled();
    }
    // Read after the last co_await, so it shows the flags as the change left them, and nothing
    // suspends between this lookup and its use.
    const auto& enabled = biometryEnabledByVault().value();
    const auto found = enabled.find(current.index);
    // A vault absent from the map counts as not using biometry. With {0: true}, vault 1 gets the
    // offer and vault 0 does not.
    if (isBiometryAvailable && (found == enabled.end() || !found->second)) offerBiometricUnlock();
}

QCoro::Task<> removeCurrentVaultPassword(CurrentVault current, std::function<void()> onSuccess,
                                         OnChangedNotSynchronised onRemovedNotSynchronised,
                                         std::function<void()> onContactBackupsRenewedLater)
{
    // Throws for a professional vault before the loader is shown.
    const auto vault = currentPersonalVault(current);
    showLoader();
    const PasswordChangeInForce removed = co_await vault->removePassword();
    hideLoader();
    tellPasswordChanged(removed, onSuccess, onRemovedNotSynchronised);
    // Set when the renewal failed and the synchronisation after it did not make up for it; a late
    // renewal passes without a message.
    if (removed.backupRenewalFailure) onContactBackupsRenewedLater();
    co_await disableBiometryForCurrentVault([] {}, [] {});
}

// Hides the loader first, as the exception may have skipped the inner coroutine's own call.
// onError gets null for a failure that is not a TessalyException; the report carries the failure
// either way.
void failPasswordStory(const Attempt<>& failed, const std::function<void(const TessalyException*)>& onError,
               const char* context)
{
    hideLoader();
    onError(failed.failureAs<TessalyException>());
    errorReporter().reportException(failed.failure(), context);
}

}  // namespace

QCoro::Task<CheckPasswordResult> checkPassword(std::string password)
{
    errorReporter().addLog("checkPassword");
    const auto current = currentVault().value();
    // Throws where the stories return quietly: without a vault the password is neither right nor
    // wrong.
    if (!current) throw std::runtime_error("No current vault");
    const bool right = current->isPro ? currentProVault(*current)->checkPassword(password)
                                      : currentPersonalVault(*current)->checkPassword(password);
    // The comparison is done, so this copy is wiped before either answer is returned.
    sodiumWipe(password);
    if (right) co_return CheckPasswordSuccess{};
    co_return CheckPasswordFailed{};
}

QCoro::Task<bool> storyAuthenticateToUpdateMasterPassword(AskCurrentPassword askPassword)
{
    errorReporter().addLog("storyAuthenticateToUpdateMasterPassword");
    const auto current = currentVault().value();
    if (!current) co_return false;
    const Attempt<bool> authenticated = co_await attempt(authenticateOnCurrentVault(*current, std::move(askPassword)));
    if (authenticated.succeeded()) co_return authenticated.value();
    // The biometric check may have thrown while the loader was up.
    hideLoader();
    errorReporter().reportException(authenticated.failure(), "storyAuthenticateToUpdateMasterPassword");
    co_return false;
}

QCoro::Task<> storyDefineMasterPassword(std::function<void(const TessalyException*)> onError,
                                        std::function<void()> onSuccess, AskNewPassword askNewMasterPassword,
                                        std::function<void()> offerBiometricUnlock,
                                        OnChangedNotSynchronised onSavedNotSynchronised,
                                        std::function<void()> onBiometryDisabled)
{
    errorReporter().addLog("storyDefineMasterPassword");
    // A copy taken before the dialog opens: the new password goes to the vault that was current
    // then, even if another becomes current meanwhile.
    const auto current = currentVault().value();
    if (!current) co_return;
    // isPro is passed as requireSpecialCharacters, so a professional vault demands them and a
    // personal one does not.
    std::optional<std::string> password = co_await askNewMasterPassword(current->isPro);
    if (!password) co_return;
    auto defining = defineCurrentVaultPassword(*current, std::move(*password), std::move(onSuccess),
                                               std::move(offerBiometricUnlock), std::move(onSavedNotSynchronised),
                                               std::move(onBiometryDisabled));
    const Attempt<> defined = co_await attempt(std::move(defining));
    if (defined.failed()) failPasswordStory(defined, onError, "storyDefineMasterPassword");
}

QCoro::Task<> storyRemoveMasterPassword(std::function<void(const TessalyException*)> onError,
                                        std::function<void()> onSuccess,
                                        OnChangedNotSynchronised onRemovedNotSynchronised,
                                        std::function<void()> onContactBackupsRenewedLater)
{
    errorReporter().addLog("storyRemoveMasterPassword");
    const auto current = currentVault().value();
    if (!current) co_return;
    // onError is not moved in with the other callbacks, because failPasswordStory needs it
    // afterwards.
    auto removing = removeCurrentVaultPassword(*current, std::move(onSuccess), std::move(onRemovedNotSynchronised),
                                               std::move(onContactBackupsRenewedLater));
    const Attempt<> removed = co_await attempt(std::move(removing));
    if (removed.failed()) failPasswordStory(removed, onError, "storyRemoveMasterPassword");
}

}  // namespace tessaly

/*
 * Runs the steps by which a user who forgot a professional vault's master password gets a new one.
 * One story picks the way, by single sign-on or by e-mailed code; another asks the server for the
 * reset. Both ways then meet in `_resetMasterPassword`, which recovers the old password from the
 * device's backup, asks for the new one and opens the vault. The inner steps throw freely, and the
 * stories around them turn a failure into a report and a call of `onError`. The loader is shown
 * around server work and hidden before the user has to act.
 */
#include "vaults/pro/pro_password_reset_stories.h"

#include <optional>
#include <string>
#include <utility>

#include "core/email_pattern.h"
#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "core/user_error_text.h"
#include "model/exceptions/auth_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/async/shared_completion.h"
#include "platform/sso/sso.h"
#include "state/app/loading_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/pro/pro_vault_orchestration.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

namespace {

// Turns a missing vault into an exception, so the steps need no null test and the failure reaches
// `onError` like any other.
std::shared_ptr<ProVaultOrchestrator> requireProVaultOrchestrator(std::int64_t index)
{
    auto vault = proVault<ProVaultOrchestrator>(index);
    if (!vault) throw StateError("No professional vault at this index");
    return vault;
}

// The request is passed by pointer into the frame of the story, which awaits this step and so
// outlives it.
QCoro::Task<> requestReset(const RequestMasterPasswordResetRequest* request)
{
    showLoader();
    const PasswordResetRequestStatus status =
        co_await requireProVaultOrchestrator(request->vaultIndex)->requestPasswordReset();
    // Hidden before the callbacks, which lead to the next page. If the server call throws,
    // failWith hides it instead.
    hideLoader();
    if (status == PasswordResetRequestStatus::mailSent) {
        request->onMailSent();
    } else {
        request->onPendingAdminCheck();
    }
}

QCoro::Task<> resetSteps(const ResetMasterPasswordRequest* request, MasterPasswordResetType resetType)
{
    showLoader();
    // Held for the whole reset, so the vault object survives the prompt even if it leaves the list
    // meanwhile.
    const auto vault = requireProVaultOrchestrator(request->vaultIndex);
    // Has to precede the change of password, which opens the locked vault with the password
    // recovered here.
    co_await vault->retrieveMasterPasswordFromBackup(std::move(resetType));
    hideLoader();
    std::optional<std::string> newPassword = co_await request->askNewPassword();
    // Giving up is not a failure: the loader is already hidden and neither `onSuccess` nor
    // `onError` is called.
    if (!newPassword) co_return;
    showLoader();
    const std::vector<std::exception_ptr> problems =
        co_await vault->updateMasterPasswordFromLockedVault(std::move(*newPassword));
    // Problems met while opening are reported one by one but do not stop the reset, since the
    // password has been changed by now.
    for (const std::exception_ptr& problem : problems) errorReporter().reportException(problem, "_resetMasterPassword");
    hideLoader();
    request->onSuccess();
    // The vault is made the current one before `openVault` runs.
    setCurrentVault(request->vaultIndex, true);
    request->openVault();
}

// Shows what the identity provider said instead of a sign-in, or why it could not be asked.
void showProviderError(const std::string& error, const std::optional<std::string>& description)
{
    showErrorToast(SSO::userText(error, description));
}

QCoro::Task<SSOAuthenticatedResult> signInForReset(ProVaultPublicDescription vault)
{
    // Both a missing list and an empty one are refused, as `front()` below needs at least one
    // entry.
    if (!vault.config().ssoConfigs || vault.config().ssoConfigs->empty()) {
        throw StateError("The organisation offers no single sign-on");
    }
    const SSOConfig sso = vault.config().ssoConfigs->front();
    // The sign-in ends through one of these two completions. The error callbacks below only show
    // or report a text and complete neither, so the wait goes on after a provider's error.
    SharedCompletion<SSOAuthenticatedResult> signedIn;
    SharedCompletion<std::string> failed;
    const SSO::ErrorCallback shown = showProviderError;
    const SSO::ErrorCallback programmingError = [](std::string error, std::optional<std::string> description) {
        // The description is preferred, and the bare error code serves when there is none.
        const std::string text = description.value_or(error);
        errorReporter().reportException(std::make_exception_ptr(SSOProgrammingError(text)), "SSO.startProtocol");
        showErrorToast(text);
    };
    const SSO::RedirectCallback redirected = [] { showLoader(); };
    auto starting = SSO::startProtocol(sso.clientId, true, signedIn, failed, shown, programmingError, redirected,
                                       shown, shown, sso.openidConfigurationUrl, vault.serverUrl());
    co_await std::move(starting);
    auto outcome = SSO::awaitOutcome(signedIn, failed);
    co_return co_await std::move(outcome);
}

// The reporter receives the full exception, whatever its type, while `onError` gets a pointer only
// for the app's own exceptions and null otherwise.
void failWith(const ResetErrorCallback& onError, const std::exception_ptr& failure, const char* context)
{
    hideLoader();
    errorReporter().reportException(failure, context);
    onError(failureAs<TessalyException>(failure));
}

}  // namespace

QCoro::Task<> storyForgottenProMasterPassword(ForgottenProPasswordRequest request)
{
    errorReporter().addLog("storyForgottenProMasterPassword");
    const std::shared_ptr<ProVaultOrchestratorInterface> vault = proVault(request.vaultIndex);
    if (!vault) {
        request.withEmailCode();
        co_return;
    }
    showLoader();
    co_await proVaultOrchestration().subStoryUpdateProVaultConfig(vault);
    hideLoader();
    // Read after the configuration update, so the choice below follows the refreshed settings.
    const ProVaultPublicDescription description = vault->description();
    if (description.config().ssoConfigs && !description.config().ssoConfigs->empty()) {
        request.withSingleSignOn(description);
    } else {
        request.withEmailCode();
    }
}

QCoro::Task<> storyRequestMasterPasswordReset(RequestMasterPasswordResetRequest request)
{
    errorReporter().addLog("storyRequestMasterPasswordReset");
    // The callbacks run inside the attempted step, so an exception thrown by `onMailSent` or
    // `onPendingAdminCheck` ends in `onError` too.
    const Attempt<> done = co_await attempt(requestReset(&request));
    if (done.failed()) failWith(request.onError, done.failure(), "storyRequestMasterPasswordReset");
}

QCoro::Task<> storyVerifyMasterPasswordResetCode(ResetMasterPasswordRequest request, std::string code)
{
    // Named first: GCC 12 destroys a temporary converted in a coroutine's argument twice.
    MasterPasswordResetType resetType = MasterPasswordResetWithToken{std::move(code)};
    co_await _resetMasterPassword(std::move(request), std::move(resetType));
}

QCoro::Task<> storyResetMasterPasswordWithSSO(ResetMasterPasswordRequest request,
                                              ProVaultPublicDescription vaultDescription)
{
    // The description decides which vault is reset, and the index that came with the request is
    // overwritten.
    request.vaultIndex = vaultDescription.index();
    // Copied now because the description is moved into the sign-in on the next line.
    const std::string vaultEmail = vaultDescription.email();
    auto signingIn = signInForReset(std::move(vaultDescription));
    Attempt<SSOAuthenticatedResult> signedIn = co_await attempt(std::move(signingIn));
    // The loader shown since the provider sent the user back; the reset shows its own.
    hideLoader();
    // A sign-on that fails ends here with a report and a toast, without `onError`, and no backup
    // has been requested yet.
    if (signedIn.failed()) {
        errorReporter().reportException(signedIn.failure(), "storyResetMasterPasswordWithSSO");
        showErrorToast(userErrorText(signedIn.failure()));
        co_return;
    }
    const SSOAuthenticatedResult identity = signedIn.takeValue();
    // Signing in as someone else must not go further: the session is dropped before it is used to
    // fetch a backup.
    if (!isEmailEquivalentTo(identity.email, vaultEmail)) {
        // A local object, so the pointer given to `onError` is valid only during that call.
        const SSOEmailMismatchException mismatch;
        request.onError(&mismatch);
        co_return;
    }
    MasterPasswordResetType resetType = MasterPasswordResetWithSSO{identity.openidSession};
    co_await _resetMasterPassword(std::move(request), std::move(resetType));
}

QCoro::Task<> _resetMasterPassword(ResetMasterPasswordRequest request, MasterPasswordResetType resetType)
{
    errorReporter().addLog("_resetMasterPassword");
    // Covers the whole reset including its callbacks, so a throw from the prompt, `onSuccess` or
    // `openVault` is reported and given to `onError` as well.
    const Attempt<> done = co_await attempt(resetSteps(&request, std::move(resetType)));
    if (done.failed()) failWith(request.onError, done.failure(), "_resetMasterPassword");
}

}  // namespace tessaly

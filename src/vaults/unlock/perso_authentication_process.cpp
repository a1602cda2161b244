/*
 * Unlocks a personal vault by trying three ways in order: without a password, with biometry, then
 * with the password prompt. Only a wrong master password in the first step leads on to the next
 * ones; other failures go to the caller. The orchestrator does the unlocking in each case, while
 * this code picks the next step and turns failures into results.
 */
#include "vaults/unlock/perso_authentication_process.h"

#include <memory>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/exceptions/auth_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/biometry/biometry_persistor.h"
#include "state/app/app_visibility.h"
#include "state/app/loading_state.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

namespace {

std::shared_ptr<PersoVaultOrchestrator> orchestratorOf(std::int64_t vaultIndex)
{
    // Throws rather than returning null, so callers use the result unchecked.
    auto orchestrator = personalVault<PersoVaultOrchestrator>(vaultIndex);
    if (!orchestrator) throw StateError("No personal vault " + std::to_string(vaultIndex));
    return orchestrator;
}

// The password dialog's check: unlocks with the password when it is right.
QCoro::Task<CheckPasswordResult> checkPassword(std::shared_ptr<PersoVaultOrchestrator> orchestrator,
                                               std::string password)
{
    showLoader();
    const Attempt<> unlocked = co_await attempt(orchestrator->authWithPassword(std::move(password)));
    CheckPasswordResult result = CheckPasswordSuccess{};
    // A wrong password is an ordinary answer and is not reported; any other failure is reported
    // and handed to the dialog as an error.
    if (unlocked.failureAs<WrongMasterPasswordException>()) {
        result = CheckPasswordFailed{};
    } else if (unlocked.failed()) {
        errorReporter().reportException(unlocked.failure(), "_unlockPersoVaultWithPassword");
        result = CheckPasswordError(unlocked.failure());
    }
    hideLoader();
    co_return result;
}

// Being a coroutine, it also carries the StateError of a missing orchestrator inside its task,
// where attempt() catches it and the loader can be hidden before the rethrow.
QCoro::Task<> authWithoutPassword(std::int64_t vaultIndex)
{
    co_await orchestratorOf(vaultIndex)->authWithoutPassword();
}

}  // namespace

PersoAuthenticationProcess::PersoAuthenticationProcess(std::int64_t vaultIndex, std::string unlockTitle,
                                                       std::string cancelLabel, AskPassword askPassword)
    : m_vaultIndex(vaultIndex),
      m_unlockTitle(std::move(unlockTitle)),
      m_cancelLabel(std::move(cancelLabel)),
      m_askPassword(std::move(askPassword))
{
}

QCoro::Task<bool> PersoAuthenticationProcess::tryAllAuthMethods()
{
    errorReporter().addLog("PersoAuthenticationProcess.tryAllAuthMethods");
    showLoader();
    const Attempt<> withoutPassword = co_await attempt(authWithoutPassword(m_vaultIndex));
    // This branch takes success and every failure except a wrong password; rethrowIfFailed() then
    // separates the two.
    if (!withoutPassword.failureAs<WrongMasterPasswordException>()) {
        hideLoader();
        withoutPassword.rethrowIfFailed();
        co_return true;
    }

    showLoader();
    auto unlocking = _unlockPersoVaultWithBiometrics();
    if (co_await std::move(unlocking)) {
        hideLoader();
        co_return true;
    }
    hideLoader();
    co_return co_await _unlockPersoVaultWithPassword();
}

QCoro::Task<bool> PersoAuthenticationProcess::_unlockPersoVaultWithBiometrics()
{
    bool biometrySetUp = false;
    bool unlocked = false;
    try {
        biometrySetUp = co_await BiometryPersistor::hasBiometrySetup(m_vaultIndex);
        co_await orchestratorOf(m_vaultIndex)->authenticateWithBiometry();
        unlocked = true;
    } catch (...) {
        // Every biometric failure falls back to the password prompt.
    }
    // Runs after success and failure alike, and outside the handler because C++ forbids co_await
    // in a catch block. If hasBiometrySetup() itself throws, the flag is still false and this is
    // skipped.
    if (biometrySetUp) co_await hackFixWindowsTextInputWritabilityAfterWindowsHello();
    co_return unlocked;
}

QCoro::Task<bool> PersoAuthenticationProcess::_unlockPersoVaultWithPassword()
{
    const auto orchestrator = orchestratorOf(m_vaultIndex);
    PasswordPromptRequest request;
    request.vaultIndex = m_vaultIndex;
    request.isPro = false;
    request.vaultDescriptors = {orchestrator->description().name};
    // The lambda is no coroutine itself: checkPassword takes the orchestrator by value, so its own
    // frame keeps it alive while suspended.
    request.onCheckPassword = [orchestrator](std::string password) {
        return checkPassword(orchestrator, std::move(password));
    };
    request.canShowForgotten = true;
    request.hasProMasterPasswordBackup = false;
    // The local copy keeps the callable alive in this frame during the wait.
    const AskPassword askPassword = m_askPassword;
    const std::optional<std::string> password = co_await askPassword(std::move(request));
    // The text is not used again: checkPassword has already unlocked the vault by the time the
    // dialog accepts it.
    co_return password.has_value();
}

}  // namespace tessaly

/*
 * Unlocks a professional vault, online first and from its offline cache when that fails twice.
 * createOrUnlockProVault gets the server's challenges, then either sets up a new vault or tries
 * biometrics followed by a password prompt; the prompt calls back into the process to check each
 * candidate. The password being tried is shared state held by the vault's API object, and
 * forgetCandidate clears it while the vault is locked. Many steps store an exception and handle it
 * after the catch block, because C++ does not allow co_await inside a handler.
 */
#include "vaults/pro/pro_authentication_process.h"

#include <optional>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/exception_text.h"
#include "core/state_error.h"
#include "core/user_error_text.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/files/pro_device_key_pair_persistor.h"
#include "platform/log/local_logger.h"
#include "state/app/app_visibility.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/devices/pro_devices.h"
#include "state/text/lower_case.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/pro/pro_vault_config_refresh.h"
#include "vaults/pro/pro_vault_list_entries.h"
#include "vaults/pro/pro_vault_offline_cache.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

namespace {

// A line of the local log; a log that cannot be written never stops an unlock.
void writeLocalLog(const std::string& line)
{
    try {
        LocalLogger::write(line);
    } catch (...) {
        // The line goes to the error reporter's log instead of being lost.
        errorReporter().addLog(line);
    }
}

// Takes the errors that did not stop an unlock and writes one line for each; an empty list writes
// nothing.
void logNonFatal(const std::string& prefix, const std::vector<std::exception_ptr>& failures)
{
    for (const std::exception_ptr& failure : failures) writeLocalLog(prefix + exceptionText(failure));
}

// Rethrows the stored exception to test its type, so a class derived from Exception matches too.
// failure must not be null: rethrowing a null pointer is undefined.
template <class Exception>
bool holds(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Exception&) {
        return true;
    } catch (...) {
        return false;
    }
}

// How the unlock ends for a server's answer about the device.
enum class DeviceRefusal { none, pendingAdmin, pending, deactivated, revoked };

// Turns the exception into a value so that unlockAttempt can await while handling it. The first
// matching handler wins, so a class derived from another one listed here must stay above it.
// Anything else gives none, which leads to the retry or the offline path.
DeviceRefusal deviceRefusalOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const PendingAdminAuthorizationException&) {
        return DeviceRefusal::pendingAdmin;
    } catch (const PendingAuthorizationException&) {
        return DeviceRefusal::pending;
    } catch (const RevokedByAdminException&) {
        return DeviceRefusal::deactivated;
    } catch (const ProDeviceRevokedException&) {
        return DeviceRefusal::revoked;
    } catch (...) {
        return DeviceRefusal::none;
    }
}

// The prompt's check; the process stays alive while the prompt is open.
QCoro::Task<CheckPasswordResult> checkCandidate(std::shared_ptr<ProAuthenticationProcess> process, bool online,
                                                std::string password)
{
    if (online) co_return co_await process->_checkMasterPasswordCandidate(std::move(password));
    co_return co_await process->_checkMasterPasswordCandidateOffline(std::move(password));
}

}  // namespace

ProAuthenticationProcess::ProAuthenticationProcess(ProUnlockRequest request) : m_request(std::move(request)) {}

// Looks the vault up on every call instead of keeping a pointer, because _updateEmail registers a
// new orchestrator during an attempt. Throws StateError once the vault is no longer in the list.
std::shared_ptr<ProVaultOrchestratorInterface> ProAuthenticationProcess::orchestrator() const
{
    auto found = vaultListOrchestrator().proVaults().find(m_request.vaultIndex);
    if (!found) throw StateError("No professional vault " + std::to_string(m_request.vaultIndex));
    return found;
}

// Clears the password only while the vault is locked; an open one keeps it. For example, when the
// vault opens but fetchProDevices then throws, the password stays. Exceptions are swallowed, as
// the function is noexcept and is used on failure paths.
void ProAuthenticationProcess::forgetCandidate() noexcept
{
    try {
        const auto proVault = vaultListOrchestrator().proVaults().find(m_request.vaultIndex);
        if (proVault && !proVault->isUnlocked()) proVault->proApi()->setMasterPassword(std::nullopt);
    } catch (...) {
    }
}

// Whichever way the attempt ends with false, such as a cancelled prompt or a missing offline
// cache, the candidate password is dropped here.
QCoro::Task<bool> ProAuthenticationProcess::createOrUnlockProVault(bool isRetrying)
{
    auto attempt = unlockAttempt(isRetrying);
    const bool unlocked = co_await attempt;
    if (!unlocked) forgetCandidate();
    co_return unlocked;
}

// Runs one attempt. A refusal of the device ends it at once. Another failure is reported and, with
// isRetrying false, leads to a configuration refresh and one more attempt with true; when that
// fails as well, the offline cache is tried. The flag is what stops the recursion.
QCoro::Task<bool> ProAuthenticationProcess::unlockAttempt(bool isRetrying)
{
    errorReporter().addLog("ProAuthenticationProcess.createOrUnlockProVault");
    showLoader();
    std::exception_ptr failure;
    try {
        const AuthenticationChallenges challenges = co_await _getProVaultChallenges(m_request.vaultIndex);
        // A device challenge alone means the vault has no data yet: the user chooses a master
        // password and setupVirginData uses it. The loader is hidden while the question is open.
        if (const auto* deviceChallenge = std::get_if<DeviceChallenge>(&challenges)) {
            hideLoader();
            const AskNewMasterPassword askNewMasterPassword = m_request.askNewMasterPassword;
            const std::optional<std::string> password = co_await askNewMasterPassword(true);
            if (!password) co_return false;
            showLoader();
            co_await orchestrator()->setupVirginData(*deviceChallenge, *password);
            co_await fetchProDevices();
            hideLoader();
            co_return true;
        }
        co_return co_await _tryAllAuthMethods(std::get<DeviceAndPasswordChallenge>(challenges));
    } catch (...) {
        failure = std::current_exception();
    }

    // These answers are about the device itself, so neither a retry nor the offline copy is tried.
    switch (deviceRefusalOf(failure)) {
    case DeviceRefusal::pendingAdmin:
        m_request.onError(UiStoryOnSelectVaultForUnlockErrors::pendingAdminAuthorization);
        hideLoader();
        co_return false;
    case DeviceRefusal::pending:
        m_request.showEmailConfirmation(m_request.vaultIndex);
        hideLoader();
        co_return false;
    case DeviceRefusal::deactivated:
        m_request.onError(UiStoryOnSelectVaultForUnlockErrors::deactivatedByAdmin);
        hideLoader();
        co_return false;
    case DeviceRefusal::revoked:
        co_await subStoryDeleteProVaultFromVaultListAndLocalData(m_request.vaultIndex);
        m_request.onError(UiStoryOnSelectVaultForUnlockErrors::deviceRevoked);
        hideLoader();
        co_return false;
    case DeviceRefusal::none:
        break;
    }

    errorReporter().reportException(failure, "ProAuthenticationProcess.createOrUnlockProVault");
    // The refreshed configuration is in place before the second attempt, whose result is returned
    // as it is.
    if (!isRetrying) {
        co_await subStoryUpdateProVaultConfig(orchestrator());
        co_return co_await createOrUnlockProVault(true);
    }
    // A transport failure is shown as connectionIssue, and only when there is no offline cache.
    // Other failures get a toast, even if the offline unlock succeeded.
    const bool isTransportFailure = holds<HttpTransportException>(failure);
    const bool unlocked = co_await _unlockProVaultOffline(isTransportFailure);
    if (!isTransportFailure) showErrorToast(userErrorText(failure));
    hideLoader();
    co_return unlocked;
}

// Gets the challenges and deals with the answers that change local data before passing the failure
// on. A new email address is stored and the request repeated once, with emailUpdated true; a
// second change of address is rethrown straight to the caller.
QCoro::Task<AuthenticationChallenges> ProAuthenticationProcess::_getProVaultChallenges(std::int64_t vaultIndex,
                                                                                      bool emailUpdated)
{
    std::exception_ptr failure;
    std::optional<std::string> newEmail;
    try {
        auto reading = ProDeviceAuthenticationKeyPairPersistor::get(vaultIndex);
        // Without a stored key pair the device cannot authenticate, so this is treated like a
        // revocation by the server.
        if (!co_await std::move(reading)) throw ProDeviceRevokedException();
        co_return co_await orchestrator()->proApi()->getAuthenticationChallenges();
    } catch (const NewEmailAddressException& moved) {
        // One change of address per attempt: a server that keeps answering with a new one fails.
        if (emailUpdated) throw;
        newEmail = moved.newEmailAddress();
    } catch (...) {
        failure = std::current_exception();
    }
    if (newEmail) {
        co_await _updateEmail(vaultIndex, *newEmail);
        co_return co_await _getProVaultChallenges(vaultIndex, true);
    }
    // Deactivation by an admin removes the offline copy but leaves the list entry; a revoked
    // device loses the entry and its local data.
    if (holds<RevokedByAdminException>(failure)) ProVaultOfflineCache::removeOfflineCache(vaultIndex);
    if (holds<ProDeviceRevokedException>(failure)) co_await subStoryDeleteProVaultFromVaultListAndLocalData(vaultIndex);
    std::rethrow_exception(failure);
}

// Puts the lower-cased address in the stored list and its file first, then registers an
// orchestrator built from the new description. Pointers obtained from orchestrator() before this
// call refer to the earlier one.
QCoro::Task<> ProAuthenticationProcess::_updateEmail(std::int64_t vaultIndex, std::string newEmail)
{
    const std::string email = lowerCase(newEmail);
    replaceStoredProDescription(vaultIndex, [&](const ProVaultPublicDescription& stored) {
        return stored.copyWith(std::nullopt, std::nullopt, email);
    });
    VaultListOrchestrator& vaultList = vaultListOrchestrator();
    co_await vaultList.persist();
    const ProVaultPublicDescription description = orchestrator()->description().copyWith(std::nullopt, std::nullopt, email);
    vaultList.registerProVault(proVaultOrchestration().createProVaultOrchestrator(description));
    vaultList.recomputeState();
}

// Tries biometrics, then falls through to the password prompt unless the vault opened. A wrong or
// blocked biometric password, a failure status, a cancellation and an exception all lead to the
// prompt.
QCoro::Task<bool> ProAuthenticationProcess::_tryAllAuthMethods(DeviceAndPasswordChallenge challenge)
{
    showLoader();
    std::exception_ptr failure;
    try {
        BiometryAuthResult biometry = co_await _getMasterPasswordWithBiometrics();
        if (auto* success = std::get_if<BiometryAuthSuccess>(&biometry)) {
            errorReporter().addLog("Biometry authorization success");
            const SecretText password(std::move(success->password));
            const CheckPasswordResult result = co_await _checkMasterPasswordCandidate(password.text());
            hideLoader();
            if (std::holds_alternative<CheckPasswordSuccess>(result)) co_return true;
            if (std::holds_alternative<CheckPasswordFailed>(result)) {
                // The stored biometric password is out of date; the flag makes the next password
                // that passes fullReauth set biometrics up again.
                m_biometryResetup = true;
                m_request.onError(UiStoryOnSelectVaultForUnlockErrors::outdatedBiometricPassword);
            } else if (std::holds_alternative<CheckPasswordTemporized>(result)) {
                m_biometryResetup = true;
                m_request.onError(UiStoryOnSelectVaultForUnlockErrors::outdatedBiometricPasswordTemporized);
            } else if (const auto* error = std::get_if<CheckPasswordError>(&result)) {
                showErrorToast(userErrorText(error->failure()));
            }
        } else if (const auto* fail = std::get_if<BiometryAuthFail>(&biometry)) {
            writeLocalLog("Biometry authorization failed with status " + toString(fail->status));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        errorReporter().reportException(failure, "_tryAllAuthMethods");
        hideLoader();
    }
    co_return co_await _attemptUnlockingProVaultWithPassword(std::move(challenge));
}

// The text input workaround must run after the biometric dialog, whether it succeeded or threw, so
// the exception is held back and rethrown afterwards. It is skipped if biometrics were not set up
// beforehand.
QCoro::Task<BiometryAuthResult> ProAuthenticationProcess::_getMasterPasswordWithBiometrics()
{
    const auto proVault = orchestrator();
    const bool biometrySetUp = co_await proVault->isBiometrySetup();
    std::exception_ptr failure;
    BiometryAuthResult result = BiometryAuthCancelled{};
    try {
        result = co_await proVault->proAuthenticateWithBiometry(false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (biometrySetUp) co_await hackFixWindowsTextInputWritabilityAfterWindowsHello();
    if (failure) std::rethrow_exception(failure);
    co_return result;
}

// online selects the check that the prompt runs and also limits the recovery options: with online
// false, hasProMasterPasswordBackup is false even if hasPasswordBackup is true. shared_from_this
// needs the process to be owned by a shared_ptr.
PasswordPromptRequest ProAuthenticationProcess::promptRequest(bool online, bool hasPasswordBackup)
{
    const ProVaultPublicDescription description = orchestrator()->description();
    PasswordPromptRequest request;
    request.vaultIndex = m_request.vaultIndex;
    request.isPro = true;
    request.vaultDescriptors = {description.config().bankName, description.email()};
    request.onCheckPassword = [self = shared_from_this(), online](std::string password) {
        return checkCandidate(self, online, std::move(password));
    };
    request.canShowForgotten = online;
    request.hasProMasterPasswordBackup = online && hasPasswordBackup;
    return request;
}

// The unlocking itself happens in onCheckPassword while the prompt is open; the result here only
// tells whether the prompt ended with a password or was closed without one.
QCoro::Task<bool> ProAuthenticationProcess::_attemptUnlockingProVaultWithPassword(DeviceAndPasswordChallenge challenge)
{
    hideLoader();
    errorReporter().addLog("show master password prompt");
    PasswordPromptRequest request = promptRequest(true, challenge.hasPasswordBackup);
    const AskPassword askPassword = m_request.askPassword;
    const std::optional<std::string> accepted = co_await askPassword(std::move(request));
    co_return accepted.has_value();
}

// Unlocks with the candidate and turns exceptions into results the prompt can show: a wrong
// password is Failed, a blocked one carries the next retry date, and the rest become an error with
// its cause.
QCoro::Task<CheckPasswordResult> ProAuthenticationProcess::_checkMasterPasswordCandidate(std::string password)
{
    SecretText candidate(std::move(password));
    showLoader();
    std::exception_ptr failure;
    try {
        const std::vector<std::exception_ptr> nonFatal =
            co_await _unlockProVaultWithPassword(m_request.vaultIndex, std::move(candidate));
        logNonFatal("unlockProVaultWithPassword error: ", nonFatal);
        co_await fetchProDevices();
        hideLoader();
        co_return CheckPasswordSuccess{};
    } catch (...) {
        failure = std::current_exception();
    }
    // Done before the failure is sorted, so each failing result leaves a locked vault without the
    // candidate.
    forgetCandidate();
    hideLoader();
    try {
        std::rethrow_exception(failure);
    } catch (const WrongMasterPasswordException&) {
        errorReporter().addLog("_checkMasterPasswordCandidate WrongMasterPassword");
        co_return CheckPasswordFailed{};
    } catch (const AuthBlockedException& blocked) {
        errorReporter().addLog("_checkMasterPasswordCandidate AuthBlocked");
        co_return CheckPasswordTemporized{blocked.nextRetryDate()};
    } catch (...) {
    }
    // Kept out of the handlers above because deleting the vault has to be awaited.
    if (holds<ProDeviceRevokedException>(failure)) {
        errorReporter().addLog("_checkMasterPasswordCandidate Revoked");
        co_await subStoryDeleteProVaultFromVaultListAndLocalData(m_request.vaultIndex);
    } else {
        errorReporter().reportException(failure, "_checkMasterPasswordCandidate");
    }
    co_return CheckPasswordError(failure);
}

// The password must be set before fullReauth and initVaultData. An exception from any step goes to
// the caller, which forgets the candidate; the returned list holds errors that did not prevent the
// opening.
QCoro::Task<std::vector<std::exception_ptr>> ProAuthenticationProcess::_unlockProVaultWithPassword(
    std::int64_t vaultIndex, SecretText password)
{
    const auto proVault = orchestrator();
    // Forgotten again when it does not unlock the vault; else by the lock of the vault.
    proVault->proApi()->setMasterPassword(password.text());
    co_await proVault->proApi()->fullReauth();
    // After fullReauth, so a password that fails there is not stored for biometrics. The flag is
    // cleared once the setup has returned, so a failed setup is tried again with the next
    // candidate.
    if (m_biometryResetup) {
        co_await proVault->setupAuthenticationWithBiometrics();
        m_biometryResetup = false;
    }
    co_return co_await proVault->initVaultData(true);
}

// Opens the vault from its cached copy, with biometrics first and the password prompt next.
// Without a cache it returns false, and reports connectionIssue only if the caller asks for it.
QCoro::Task<bool> ProAuthenticationProcess::_unlockProVaultOffline(bool reportConnectionIssue)
{
    errorReporter().addLog("trying _unlockProVaultOffline");
    auto checking = hasOfflineCache(m_request.vaultIndex);
    if (!co_await std::move(checking)) {
        if (reportConnectionIssue) m_request.onError(UiStoryOnSelectVaultForUnlockErrors::connectionIssue);
        co_return false;
    }
    showLoader();
    std::exception_ptr failure;
    try {
        BiometryAuthResult biometry = co_await _getMasterPasswordWithBiometrics();
        if (auto* success = std::get_if<BiometryAuthSuccess>(&biometry)) {
            const auto [unlocked, nonFatal] = co_await _unlockProVaultWithPasswordOffline(
                m_request.vaultIndex, SecretText(std::move(success->password)));
            logNonFatal("unlockProVaultWithPassword error: ", nonFatal);
            hideLoader();
            syncLoaderFailure();
            // A biometric password that raised no exception settles the result, even when it is
            // false; the prompt follows a failure status, a cancellation or an exception.
            co_return unlocked;
        }
        if (const auto* fail = std::get_if<BiometryAuthFail>(&biometry)) {
            writeLocalLog("Biometry auth failed with status " + toString(fail->status));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Drops the biometric password that failed before the prompt offers another try.
        forgetCandidate();
        errorReporter().reportException(failure, "_unlockProVaultOffline");
    }
    co_return co_await _unlockProVaultOfflineWithPassword();
}

// Like the online prompt, but the candidates go to the offline check, and the forgotten password
// and backup options are off.
QCoro::Task<bool> ProAuthenticationProcess::_unlockProVaultOfflineWithPassword()
{
    hideLoader();
    PasswordPromptRequest request = promptRequest(false, false);
    const AskPassword askPassword = m_request.askPassword;
    const std::optional<std::string> accepted = co_await askPassword(std::move(request));
    // Opened from the offline copy: nothing was synchronised.
    if (accepted) syncLoaderFailure();
    co_return accepted.has_value();
}

// result starts as success and is overwritten by whatever goes wrong. Wrong and blocked passwords
// are expected answers and are not reported; other exceptions are.
QCoro::Task<CheckPasswordResult> ProAuthenticationProcess::_checkMasterPasswordCandidateOffline(std::string password)
{
    SecretText candidate(std::move(password));
    showLoader();
    std::exception_ptr failure;
    CheckPasswordResult result = CheckPasswordSuccess{};
    try {
        const auto [unlocked, nonFatal] =
            co_await _unlockProVaultWithPasswordOffline(m_request.vaultIndex, std::move(candidate));
        logNonFatal("unlockProVaultWithPasswordOffline error: ", nonFatal);
        // The cache could not be read back: there is no exception to attach, so the error is
        // empty.
        if (!unlocked) result = CheckPasswordError();
    } catch (const WrongMasterPasswordException&) {
        result = CheckPasswordFailed{};
    } catch (const AuthBlockedException& blocked) {
        result = CheckPasswordTemporized{blocked.nextRetryDate()};
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        errorReporter().reportException(failure, "_checkMasterPasswordCandidateOffline");
        result = CheckPasswordError(failure);
    }
    // One place covers each unsuccessful result, including the one that came without an exception.
    if (!std::holds_alternative<CheckPasswordSuccess>(result)) forgetCandidate();
    hideLoader();
    co_return result;
}

// Returns whether the vault was opened, with the errors that did not prevent it. A missing cache
// gives false and an empty list rather than an exception.
QCoro::Task<std::pair<bool, std::vector<std::exception_ptr>>> ProAuthenticationProcess::_unlockProVaultWithPasswordOffline(
    std::int64_t vaultIndex, SecretText password)
{
    const auto proVault = orchestrator();
    // Set before the cache is read, so it is still there when false is returned; the callers clear
    // it through forgetCandidate.
    proVault->proApi()->setMasterPassword(password.text());
    std::optional<RawProVaultOfflineCacheContent> cache = co_await ProVaultOfflineCache::readOfflineCache(vaultIndex);
    if (!cache) co_return std::make_pair(false, std::vector<std::exception_ptr>{});
    std::vector<std::exception_ptr> nonFatal = co_await proVault->initVaultDataOffline(std::move(*cache));
    co_return std::make_pair(true, std::move(nonFatal));
}

}  // namespace tessaly

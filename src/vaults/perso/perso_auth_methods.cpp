// AuthMethods and BiometryMethods of the personal vault orchestrator: opening the data file.
#include <exception>
#include <string>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/biometric_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/perso/perso_data_file_content.h"
#include "platform/biometry/biometry_persistor.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/perso_vault_persistor.h"
#include "platform/settings/has_password_persistor.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

QCoro::Task<std::string> PersoVaultOrchestrator::_authenticateWithoutPassword()
{
    const auto alive = keepAlive();
    if (co_await HasPasswordPersistor::hasPassword(m_description.index)) throw WrongMasterPasswordException();
    co_return co_await _authenticateWithPassword(defaultMasterPassword());
}

QCoro::Task<std::string> PersoVaultOrchestrator::_authenticateWithPassword(std::string password)
{
    const auto alive = keepAlive();
    const std::optional<std::string> file = co_await PersoVaultPersistor::read(m_description.index);
    if (!file) throw EmptyVaultDataException();
    const PersoDataFileContent lines = PersoDataFileContent::fromString(*file);
    _encryptedMasterPasswordBackup = lines.encryptedMasterPasswordBackup;
    DecryptionResult decrypted = co_await TessalyCryptographyV2::decryptWithPassword(lines.encryptedContent, password);
    if (!decrypted.value) throw WrongMasterPasswordException();
    _masterPassword = password;
    if (needsBiometryResetup) {
        // A key store that fails here must not keep the user out of the vault: the flag stays and
        // the next password unlock tries again.
        std::exception_ptr failure;
        try {
            co_await setupAuthenticationWithBiometrics();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            errorReporter().reportException(failure, "perso_vault.authWithPassword");
        } else {
            needsBiometryResetup = false;
        }
    }
    if (!decrypted.authenticationSuccess) throw CorruptedVaultDataException();
    co_return std::move(*decrypted.value);
}

QCoro::Task<> PersoVaultOrchestrator::openContent(std::string text, std::string context)
{
    std::exception_ptr failure;
    try {
        rawContent = RawPersoVaultContent::fromJsonString(text);
        co_await _refreshSharedVaultList();
        _refreshTrustedContactList();
        _rebuildFullState();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    errorReporter().reportException(failure, context);
    // A vault that did not open holds no content.
    rawContent.reset();
    sharedVaults = PersoSharedVaultMap();
    _trustedContacts = {};
    throw CorruptedVaultDataException();
}

QCoro::Task<> PersoVaultOrchestrator::authWithoutPassword()
{
    const auto alive = keepAlive();
    std::string text = co_await _authenticateWithoutPassword();
    co_await openContent(std::move(text), "perso_vault.authWithoutPassword");
}

QCoro::Task<> PersoVaultOrchestrator::authWithPassword(std::string password)
{
    const auto alive = keepAlive();
    std::string text = co_await _authenticateWithPassword(std::move(password));
    co_await openContent(std::move(text), "perso_vault.authWithPassword");
}

QCoro::Task<> PersoVaultOrchestrator::authenticateWithBiometry()
{
    const auto alive = keepAlive();
    const std::int64_t index = m_description.index;
    if (!co_await BiometryPersistor::hasBiometrySetup(index)) throw BiometryNotUsedException();
    BiometryGetResult result = co_await BiometryPersistor::getPasswordWithBiometry(index);
    switch (result.status) {
    case BiometryGetStatus::ok: break;
    case BiometryGetStatus::cancelledByUser: throw BiometricCancelledByUserException();
    case BiometryGetStatus::failedAuth: throw BiometricFailedAuthException();
    case BiometryGetStatus::lockout: throw BiometricLockoutException();
    case BiometryGetStatus::securityUpdateRequired: throw BiometricSecurityUpdateRequiredException();
    case BiometryGetStatus::deviceBusy: throw BiometricDeviseBusyException();
    case BiometryGetStatus::missingDevice: throw BiometricMissingDeviceException();
    case BiometryGetStatus::notEnrolled:
        errorReporter().addLog("authenticateWithBiometry status " + toString(result.status));
        throw BiometricNotEnrolledException();
    case BiometryGetStatus::disabledByPolicy:
        errorReporter().addLog("authenticateWithBiometry status " + toString(result.status));
        throw BiometricDisabledByPolicyException();
    case BiometryGetStatus::otherError: throw BiometricOtherException(result.error.value_or(""));
    }
    if (!result.itemValue) throw StateError("The biometric key store answered without a password");

    _masterPassword = std::move(*result.itemValue);
    const std::optional<std::string> file = co_await PersoVaultPersistor::read(index);
    if (!file) throw WrongMasterPasswordException();
    const PersoDataFileContent lines = PersoDataFileContent::fromString(*file);
    _encryptedMasterPasswordBackup = lines.encryptedMasterPasswordBackup;
    DecryptionResult decrypted =
        co_await TessalyCryptographyV2::decryptWithPassword(lines.encryptedContent, _masterPassword);
    if (!decrypted.value) {
        needsBiometryResetup = true;
        throw BiometricFailedDecryptionException();
    }
    if (!decrypted.authenticationSuccess) {
        needsBiometryResetup = true;
        throw BiometricOkButCorruptException();
    }
    co_await openContent(std::move(*decrypted.value), "PersoVaultOrchestrator.authenticateWithBiometry");
}

QCoro::Task<bool> PersoVaultOrchestrator::isBiometrySetup()
{
    co_return co_await BiometryPersistor::hasBiometrySetup(m_description.index);
}

QCoro::Task<> PersoVaultOrchestrator::setupAuthenticationWithBiometrics()
{
    co_await BiometryPersistor::setupBiometry(m_description.index, _masterPassword);
}

QCoro::Task<> PersoVaultOrchestrator::setupAuthenticationWithoutBiometrics()
{
    co_await BiometryPersistor::unsetupBiometry(m_description.index, "perso setupAuthenticationWithoutBiometrics");
}

QCoro::Task<> PersoVaultOrchestrator::_updateMasterPasswordInKeychain()
{
    const auto alive = keepAlive();
    if (co_await BiometryPersistor::hasBiometrySetup(m_description.index)) {
        co_await setupAuthenticationWithBiometrics();
    }
}

QCoro::Task<bool> PersoVaultOrchestrator::checkAuthorizationWithBiometry()
{
    const std::int64_t index = m_description.index;
    if (!co_await BiometryPersistor::hasBiometrySetup(index)) co_return false;
    const BiometryGetResult result = co_await BiometryPersistor::getPasswordWithBiometry(index);
    co_return result.status == BiometryGetStatus::ok && result.itemValue.has_value();
}

}  // namespace tessaly

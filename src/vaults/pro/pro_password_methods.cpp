// PasswordResetMethods and ProBiometryMethods: the password backups per device, the change of the
// master password, the reset from a locked vault, and biometric unlock.
#include "vaults/pro/pro_vault_orchestrator.h"


#include "core/json_write.h"
#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/biometric_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/biometry/biometry_persistor.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/pro_device_key_pair_persistor.h"

namespace tessaly {

// Seals the same password once for each listed device key, so each device can open only the entry
// made with its own public key. An empty list gives no backups.
std::vector<ProPasswordBackup> ProVaultOrchestrator::buildPasswordBackups(const std::string& password) const
{
    std::vector<ProPasswordBackup> backups;
    for (const DevicePasswordBackupPublicKey& key : content().devicePasswordBackupPublicKeyList) {
        backups.push_back({TessalyCryptographyV2::encryptWithPublicKey(password, key.publicKey), key.deviceId});
    }
    return backups;
}

// Answers false only when this device is listed, holds a key pair and both public keys are equal.
// A device that is not listed or has lost its pair counts as mismatched, since a backup could not
// be opened there.
QCoro::Task<bool> ProVaultOrchestrator::hasMismatchedPublicPasswordBackupKey()
{
    const std::string deviceId = m_description.deviceId();
    std::optional<std::string> listed;
    for (const DevicePasswordBackupPublicKey& key : content().devicePasswordBackupPublicKeyList) {
        if (key.deviceId == deviceId) {
            listed = key.publicKey;
            break;
        }
    }
    // Decided from the content alone, before the stored key pair is read.
    if (!listed) co_return true;
    const std::optional<Base64KeyPair> pair = co_await ProDevicePasswordBackupKeyPairPersistor::get(vaultIndex());
    co_return !pair || pair->publicKey != *listed;
}

// An existing key pair is reused, so calling this again does not invalidate backups already sealed
// for the device. The public key and the sealed password leave in the same synchronisation.
QCoro::Task<> ProVaultOrchestrator::registerPasswordBackupForCurrentDevice()
{
    const auto alive = self();
    const std::int64_t index = vaultIndex();
    std::optional<Base64KeyPair> pair = co_await ProDevicePasswordBackupKeyPairPersistor::get(index);
    if (!pair) {
        pair = TessalyCryptographyV2::generateEncryptionKeyPair();
        // Stored before the public key is listed: if this write fails, no other device can start
        // sealing backups for a private key that was never kept.
        co_await ProDevicePasswordBackupKeyPairPersistor::set(index, *pair);
    }
    const std::string deviceId = m_description.deviceId();
    auto& keys = session().content.devicePasswordBackupPublicKeyList;
    // Removing first leaves exactly one entry for this device, whether it had none, one or
    // several.
    std::erase_if(keys, [&](const DevicePasswordBackupPublicKey& key) { return key.deviceId == deviceId; });
    keys.push_back({deviceId, pair->publicKey});
    const std::optional<std::string>& password = m_proApi->masterPassword();
    if (!password) throw StateError("No master password is kept to back up");
    ProPasswordBackup backup{TessalyCryptographyV2::encryptWithPublicKey(*password, pair->publicKey), deviceId};
    ProSynchroOptions options;
    options.passwordBackups.push_back(std::move(backup));
    co_await _launchProVaultSynchro(std::move(options));
}

// Seals the vault under the new password and uploads it, then brings the local copy and the kept
// password into line. The server goes first: a refused upload leaves stamp, local copy and kept
// password as they were.
QCoro::Task<> ProVaultOrchestrator::uploadNewPassword(std::string newPassword)
{
    // Tells the server which version this upload replaces. It is copied because the session's own
    // stamp is overwritten further down.
    const std::optional<std::string> basedOn = session().lastUpdatedAt;
    if (!basedOn) throw StateError("The vault has no server stamp to upload against");
    SealedUpload sealed = co_await sealedWithStats(newPassword);
    const std::string& encrypted = sealed.encrypted;
    // The backups are rebuilt from the new password in the same request, so the listed devices do
    // not keep one that opens the old password.
    const std::string stamp =
        co_await m_proApi->updateVaultData(encrypted, *basedOn, buildPasswordBackups(newPassword), sealed.stats);
    session().lastUpdatedAt = stamp;
    // The unsent events kept at rest follow the new password in the same write.
    co_await writeUploadedCopy(stamp, encrypted, newPassword);
    // Switched only after the upload and the local write. From here on the keychain update and the
    // storing of unsent events use the new password.
    m_proApi->setMasterPassword(std::move(newPassword));
    // Those queued while it was written, under the old password, are written again.
    co_await storeUnsentEvents();
}

// The upload must come first: the keychain step takes no password and reads the one
// uploadNewPassword has just set.
QCoro::Task<> ProVaultOrchestrator::changeMasterPassword(std::string newPassword)
{
    co_await uploadNewPassword(newPassword);
    co_await _updateMasterPasswordInKeychain();
    if (const auto& backup = proVaultOrchestrationHooks().setupShamirBackupSilently; backup && self()) {
        co_await backup(self(), true, true);
    }
}

QCoro::Task<> ProVaultOrchestrator::updateMasterPassword(std::string newPassword)
{
    const auto alive = self();
    while (true) {
        // The password is passed as a copy, because another turn of the loop may need it again.
        const Attempt<> changed = co_await attempt(changeMasterPassword(newPassword));
        // Only outdated data leads to another try. Any other failure is rethrown here, and a
        // success falls through to the return.
        if (!changed.failureAs<OutdatedDataException>()) {
            changed.rethrowIfFailed();
            co_return;
        }
        // Loads the vault data again before the next turn, as an upload based on the same stamp
        // would be refused again.
        co_await initVaultData(false);
    }
}

// Expects the old password to be set already, as retrieveMasterPasswordFromBackup does. It signs
// in afresh, opens the vault and changes the password once, without the retry of
// updateMasterPassword. The problems returned are those met while opening, which did not prevent
// it.
QCoro::Task<std::vector<std::exception_ptr>> ProVaultOrchestrator::updateMasterPasswordFromLockedVault(
    std::string newPassword)
{
    const auto alive = self();
    // Noted before initVaultData opens the session; a vault that was already open must not be
    // closed by a failed change.
    const bool wasLocked = !m_session;
    co_await m_proApi->fullReauth();
    std::vector<std::exception_ptr> problems = co_await initVaultData(true);
    // Opened above: a reset that fails from here on leaves the vault as it found it.
    const Attempt<> changed = co_await attempt(changeMasterPassword(std::move(newPassword)));
    // The failure is held in an Attempt because C++ does not allow `co_await` inside a catch
    // block, and the unlock has to be undone before the exception goes on.
    if (changed.failed() && wasLocked) co_await takeBackFailedUnlock();
    changed.rethrowIfFailed();
    co_return problems;
}

// Fetches this device's sealed backup, opens it with the local private key and keeps the password
// for the unlock that follows. The vault itself stays as it was. Depending on the reset type
// either the token or the single sign-on session is sent, and the other stays empty.
QCoro::Task<> ProVaultOrchestrator::retrieveMasterPasswordFromBackup(MasterPasswordResetType resetType)
{
    const auto alive = self();
    std::optional<std::string> token;
    std::optional<std::string> openidSession;
    if (const auto* withToken = std::get_if<MasterPasswordResetWithToken>(&resetType)) token = withToken->token;
    if (const auto* withSso = std::get_if<MasterPasswordResetWithSSO>(&resetType)) openidSession = withSso->openidSession;
    const std::string sealed = co_await m_proApi->getPasswordBackup(std::move(token), std::move(openidSession));
    const std::optional<Base64KeyPair> pair = co_await ProDevicePasswordBackupKeyPairPersistor::get(vaultIndex());
    if (!pair) throw PasswordBackupDecryptionException();
    std::string password;
    try {
        password = TessalyCryptographyV2::decryptWithPrivateKey(sealed, *pair);
    } catch (const std::runtime_error&) {
        errorReporter().reportException(std::current_exception(), "ProVaultOrchestrator.retrieveMasterPasswordFromBackup");
        // Callers see the same exception for a missing key pair and for a backup that does not
        // open; the underlying cause goes to the error reporter only.
        throw PasswordBackupDecryptionException();
    }
    m_proApi->setMasterPassword(std::move(password));
}

QCoro::Task<PasswordResetRequestStatus> ProVaultOrchestrator::requestPasswordReset()
{
    co_return co_await m_proApi->requestPasswordReset();
}

QCoro::Task<bool> ProVaultOrchestrator::isBiometrySetup()
{
    co_return co_await BiometryPersistor::hasBiometrySetup(vaultIndex());
}

// Stores the password currently kept by the API object, so after a change it must run once the new
// one is set.
QCoro::Task<> ProVaultOrchestrator::setupAuthenticationWithBiometrics()
{
    const std::optional<std::string>& password = m_proApi->masterPassword();
    if (!password) throw StateError("No master password is kept for biometry");
    co_await BiometryPersistor::setupBiometry(vaultIndex(), *password);
}

QCoro::Task<> ProVaultOrchestrator::setupAuthenticationWithoutBiometrics()
{
    co_await BiometryPersistor::unsetupBiometry(vaultIndex(), "pro setupAuthenticationWithoutBiometrics");
}

QCoro::Task<> ProVaultOrchestrator::_updateMasterPasswordInKeychain()
{
    auto checking = BiometryPersistor::hasBiometrySetup(vaultIndex());
    // Biometry is refreshed only where it was already set up, so changing the password does not
    // turn it on.
    if (co_await std::move(checking)) co_await setupAuthenticationWithBiometrics();
}

QCoro::Task<bool> ProVaultOrchestrator::checkAuthorizationWithBiometry()
{
    auto checking = BiometryPersistor::hasBiometrySetup(vaultIndex());
    if (!co_await std::move(checking)) co_return false;
    const BiometryGetResult read = co_await BiometryPersistor::getPasswordWithBiometry(vaultIndex());
    // The password is read only to prove that biometry succeeds, and is then dropped. A success
    // without a value counts as a refusal.
    co_return read.status == BiometryGetStatus::ok && read.itemValue.has_value();
}

// Cancelled also covers the cases where biometry was not tried, either because the master password
// is demanded or because nothing is set up. Callers therefore cannot take it as proof that the
// user dismissed a prompt.
QCoro::Task<BiometryAuthResult> ProVaultOrchestrator::proAuthenticateWithBiometry(bool forceMasterPassword)
{
    if (forceMasterPassword) co_return BiometryAuthCancelled{};
    auto checking = BiometryPersistor::hasBiometrySetup(vaultIndex());
    if (!co_await std::move(checking)) co_return BiometryAuthCancelled{};
    const BiometryGetResult read = co_await BiometryPersistor::getPasswordWithBiometry(vaultIndex());
    switch (read.status) {
    case BiometryGetStatus::ok:
        if (read.itemValue) co_return BiometryAuthSuccess{*read.itemValue};
        // The read succeeded but held no password: a failure that carries the status `ok`.
        co_return BiometryAuthFail{BiometryGetStatus::ok};
    case BiometryGetStatus::cancelledByUser:
        co_return BiometryAuthCancelled{};
    case BiometryGetStatus::notEnrolled:
    case BiometryGetStatus::disabledByPolicy:
        // These two statuses are logged as well as returned, while those under `default` are only
        // returned.
        errorReporter().addLog("proAuthenticateWithBiometry status " + toString(read.status));
        co_return BiometryAuthFail{read.status};
    case BiometryGetStatus::otherError:
        // The one status that ends in an exception; its text is empty when the platform gave none.
        throw BiometricOtherException(read.error.value_or(""));
    default:
        co_return BiometryAuthFail{read.status};
    }
}

}  // namespace tessaly

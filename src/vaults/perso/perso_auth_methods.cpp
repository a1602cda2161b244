// AuthMethods and BiometryMethods of the personal vault orchestrator: opening the data file.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QThreadPool>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/biometric_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/perso/perso_data_file_content.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
#include "platform/async/parallel_for.h"
#include "platform/biometry/biometry_persistor.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/perso_vault_persistor.h"
#include "platform/settings/has_password_persistor.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

namespace {

// The data file read with a password: its backup line and the decryption of its content.
struct DecryptedDataFile {
    std::string encryptedMasterPasswordBackup;
    DecryptionResult decrypted;
};

// Reads the vault's data file and decrypts its content with the password; none without file.
QCoro::Task<std::optional<DecryptedDataFile>> decryptDataFile(std::int64_t index, std::string password)
{
    std::optional<MappedFile> file = co_await PersoVaultPersistor::map(index);
    if (!file) co_return std::nullopt;
    // The file is read where the system holds it: its content is decoded straight into the
    // buffer that becomes the decrypted text.
    const auto mapped = std::make_shared<const MappedFile>(std::move(*file));
    const PersoDataFileContent::Lines lines = PersoDataFileContent::linesOf(mapped->text());
    DecryptedDataFile opened{std::string(lines.encryptedMasterPasswordBackup), {}};
    auto decrypting = TessalyCryptographyV2::decryptWithPassword(lines.encryptedContent, mapped, std::move(password));
    // The helpers that then read the text in parts start meanwhile, rather than when it is read.
    QThreadPool::globalInstance()->start([] { startParallelHelpers(); });
    opened.decrypted = co_await std::move(decrypting);
    co_return std::move(opened);
}

// The content's event list read in parts on every processor this process may use; with one,
// read in one pass.
ShareOut contentReading()
{
    if (usableProcessorCount() < 2) return {};
    return [](std::size_t count, const std::function<void(std::size_t)>& work) {
        parallelFor(count, 1, [&work](std::size_t begin, std::size_t end) {
            for (; begin < end; ++begin) work(begin);
        });
    };
}

}  // namespace

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> PersoVaultOrchestrator::unlockWithPassword(std::string typed, std::string context)
{
    const auto alive = keepAlive();
    // A candidate that does not open the vault goes wiped too.
    const SecretText password(std::move(typed));
    std::optional<DecryptedDataFile> file = co_await decryptDataFile(m_description.index, password.text());
    if (!file) throw EmptyVaultDataException();
    if (!file->decrypted.value) throw WrongMasterPasswordException();
    if (needsBiometryResetup) {
        // A key store that fails here must not keep the user out of the vault: the flag stays and
        // the next password unlock tries again.
        auto storing = BiometryPersistor::setupBiometry(m_description.index, password.text());
        const Attempt<> stored = co_await attempt(std::move(storing), "perso_vault.authWithPassword");
        if (stored.succeeded()) needsBiometryResetup = false;
    }
    if (!file->decrypted.authenticationSuccess) throw CorruptedVaultDataException();
    co_await openContent(std::move(*file->decrypted.value), std::string(password.text()),
                         std::move(file->encryptedMasterPasswordBackup), std::move(context));
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> PersoVaultOrchestrator::openContent(std::string text, std::string password,
                                                  std::string encryptedMasterPasswordBackup, std::string context)
{
    auto opening = openSession(std::move(text), std::move(password), std::move(encryptedMasterPasswordBackup));
    const Attempt<> opened = co_await attempt(std::move(opening), std::move(context));
    if (opened.succeeded()) co_return;
    // A vault that did not open holds nothing of it, its master password included.
    m_session.reset();
    throw CorruptedVaultDataException();
}

QCoro::Task<> PersoVaultOrchestrator::openSession(std::string text, std::string password,
                                                  std::string encryptedMasterPasswordBackup)
{
    UnlockedSession session;
    session.masterPassword = SecretText(std::move(password));
    session.encryptedMasterPasswordBackup = std::move(encryptedMasterPasswordBackup);
    // The decrypted file holds every secret of the vault: wiped and given back once read, before
    // the state is built.
    try {
        session.content = RawPersoVaultContent::fromJsonStringInParts(text, contentReading());
    } catch (...) {
        sodiumWipe(text);
        throw;
    }
    sodiumWipe(text);
    text.shrink_to_fit();
    m_session = std::move(session);
    co_await _refreshSharedVaultList();
    _refreshTrustedContactList();
    _rebuildFullState();
}

QCoro::Task<> PersoVaultOrchestrator::authWithoutPassword()
{
    const auto alive = keepAlive();
    auto checking = HasPasswordPersistor::hasPassword(m_description.index);
    if (co_await std::move(checking)) throw WrongMasterPasswordException();
    co_await unlockWithPassword(defaultMasterPassword(), "perso_vault.authWithoutPassword");
}

QCoro::Task<> PersoVaultOrchestrator::authWithPassword(std::string password)
{
    co_await unlockWithPassword(std::move(password), "perso_vault.authWithPassword");
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> PersoVaultOrchestrator::authenticateWithBiometry()
{
    const auto alive = keepAlive();
    const std::int64_t index = m_description.index;
    auto checking = BiometryPersistor::hasBiometrySetup(index);
    if (!co_await std::move(checking)) throw BiometryNotUsedException();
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

    SecretText password(std::move(*result.itemValue));
    std::optional<DecryptedDataFile> file = co_await decryptDataFile(index, password.text());
    if (!file) throw WrongMasterPasswordException();
    if (!file->decrypted.value) {
        needsBiometryResetup = true;
        throw BiometricFailedDecryptionException();
    }
    if (!file->decrypted.authenticationSuccess) {
        needsBiometryResetup = true;
        throw BiometricOkButCorruptException();
    }
    co_await openContent(std::move(*file->decrypted.value), password.text(),
                         std::move(file->encryptedMasterPasswordBackup),
                         "PersoVaultOrchestrator.authenticateWithBiometry");
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<bool> PersoVaultOrchestrator::isBiometrySetup()
{
    co_return co_await BiometryPersistor::hasBiometrySetup(m_description.index);
}

QCoro::Task<> PersoVaultOrchestrator::setupAuthenticationWithBiometrics()
{
    std::string password = m_session ? m_session->masterPassword.text() : std::string();
    co_await BiometryPersistor::setupBiometry(m_description.index, std::move(password));
}

QCoro::Task<> PersoVaultOrchestrator::setupAuthenticationWithoutBiometrics()
{
    co_await BiometryPersistor::unsetupBiometry(m_description.index, "perso setupAuthenticationWithoutBiometrics");
}

QCoro::Task<> PersoVaultOrchestrator::_updateMasterPasswordInKeychain()
{
    const auto alive = keepAlive();
    auto checking = BiometryPersistor::hasBiometrySetup(m_description.index);
    if (co_await std::move(checking)) {
        co_await setupAuthenticationWithBiometrics();
    }
}

QCoro::Task<bool> PersoVaultOrchestrator::checkAuthorizationWithBiometry()
{
    const std::int64_t index = m_description.index;
    auto checking = BiometryPersistor::hasBiometrySetup(index);
    if (!co_await std::move(checking)) co_return false;
    const BiometryGetResult result = co_await BiometryPersistor::getPasswordWithBiometry(index);
    co_return result.status == BiometryGetStatus::ok && result.itemValue.has_value();
}

}  // namespace tessaly

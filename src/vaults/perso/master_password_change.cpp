// AuthMethods: defining, changing and removing the master password of an unlocked vault.
#include <algorithm>
#include <string>
#include <utility>

#include "core/base64.h"
#include "core/error_reporter_interface.h"
#include "model/events/device_events.h"
#include "model/exceptions/biometric_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/settings/should_force_backup_updates.h"
#include "vaults/perso/data_backup_renewal.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

namespace {

// The password in "formatK002" under the vault's newest password backup key.
std::string encryptedBackupOf(const std::string& password, std::string backupKeyBase64)
{
    Bytes key = base64Decode(backupKeyBase64);
    sodiumWipe(backupKeyBase64);
    std::string encrypted = TessalyCryptographyV2::encryptWithSecretKey(password, key);
    sodiumWipe(key);
    return encrypted;
}

constexpr const char* kRegisterContext = "PersoVaultOrchestrator.registerPassword";
constexpr const char* kRemoveContext = "PersoVaultOrchestrator.removePassword";

}  // namespace

bool PersoVaultOrchestrator::checkPassword(const std::string& password) const
{
    return session().masterPassword.text() == password;
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<PasswordChangeInForce> PersoVaultOrchestrator::registerPassword(std::string password)
{
    co_return co_await registerPasswordOnSyncLock(std::move(password), false);
}

QCoro::Task<PasswordChangeInForce> PersoVaultOrchestrator::registerPasswordAlreadyInForce(std::string password)
{
    co_return co_await registerPasswordOnSyncLock(std::move(password), true);
}

QCoro::Task<PasswordChangeInForce> PersoVaultOrchestrator::registerPasswordOnSyncLock(std::string password,
                                                                                   bool alreadyInForce)
{
    const auto alive = keepAlive();
    session();
    // No synchronisation may carry the change away before it is complete.
    auto change = [this, secret = std::make_shared<SecretText>(std::move(password)), alreadyInForce](
                      SyncLockGuard& guard) -> QCoro::Task<PasswordChangeInForce> {
        co_return co_await changeMasterPassword(secret->text(), alreadyInForce, &guard);
    };
    co_return co_await synchronizedOnSyncLock(nullptr, change);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<PasswordChangeInForce> PersoVaultOrchestrator::changeMasterPassword(std::string password,
                                                                             bool alreadyInForce,
                                                                             const SyncLockGuard* guard)
{
    const auto alive = keepAlive();
    SecretText newPassword(std::move(password));
    TessalyEvent update = MasterPasswordUpdate(session().content.metadata.currentDeviceIndex, newPassword.text(),
                                               DateTime::now());
    // Without a password backup key this fails before anything changed.
    std::string encryptedBackup = encryptedBackupOf(newPassword.text(), _getLastPasswordBackupKey());

    // The contacts' backups must cover the new password before anything else knows of it: the
    // event is not queued yet, so an abort leaves nothing to take back.
    std::vector<TessalyEvent> covered = _allVaultEvents();
    covered.push_back(update);
    std::vector<TrustedContactCache> renewed;
    auto renewing = renewContactDataBackups(session().trustedContacts, std::move(covered), &renewed);
    const Attempt<> renewal = co_await attempt(std::move(renewing), kRegisterContext);
    if (renewal.failed() && alreadyInForce) {
        co_await leaveBackupsToNextSynchronisation(kRegisterContext);
    } else if (renewal.failed()) {
        // Those renewed before the failure hold a backup that only the unused password opens.
        co_await renewContactDataBackupsBack(std::move(renewed));
        throw PasswordChangeAbortedForBackupError();
    }

    co_await queueAndWritePasswordChange(std::move(update), newPassword.text(), std::move(encryptedBackup));
    PasswordChangeInForce changed;
    const Attempt<> biometricUpdate = co_await attempt(updateBiometricItemAfterChange());
    changed.biometricUpdateFailure = biometricUpdate.failure();
    co_return co_await synchronisePasswordChange(guard, std::move(changed), renewal.failure());
}

QCoro::Task<> PersoVaultOrchestrator::updateBiometricItemAfterChange()
{
    const Attempt<> updated = co_await attempt(_updateMasterPasswordInKeychain());
    if (updated.succeeded()) co_return;
    // The key store reports its own refusals.
    if (!updated.failureAs<BiometrySetupException>()) errorReporter().reportException(updated.failure(), kRegisterContext);
    // The item no longer opens the file. The key store removes it after a refusal too, but
    // without waiting, and the story reads the set-up right after this.
    co_await attempt(setupAuthenticationWithoutBiometrics(), kRegisterContext);
    updated.rethrowIfFailed();
}

QCoro::Task<PasswordChangeInForce> PersoVaultOrchestrator::synchronisePasswordChange(const SyncLockGuard* guard,
                                                                                  PasswordChangeInForce changed,
                                                                                  std::exception_ptr renewalFailure)
{
    // The file opens with the new password only: a failure here must not read as a change that
    // did not happen. The event stays queued in the file and goes with the next synchronisation,
    // which drops it instead when the server already took it.
    const Attempt<> synchronised = co_await attempt(launchDeviceSynchro(guard));
    changed.synchronisationFailure = synchronised.failure();
    if (renewalFailure) {
        const Attempt<bool> renewedSince = co_await attempt(ShouldForceBackupUpdates::getForced(m_description.index));
        if (renewedSince.failed() || !renewedSince.value()) changed.backupRenewalFailure = std::move(renewalFailure);
    }
    co_return changed;
}

QCoro::Task<> PersoVaultOrchestrator::leaveBackupsToNextSynchronisation(std::string context)
{
    co_await attempt(ShouldForceBackupUpdates::clearForced(m_description.index), std::move(context));
}

QCoro::Task<> PersoVaultOrchestrator::queueAndWritePasswordChange(TessalyEvent update, std::string password,
                                                                  std::string encryptedMasterPasswordBackup)
{
    const auto alive = keepAlive();
    SecretText secret(std::move(password));
    const AsyncLock::Guard writing = co_await m_persistLock.acquire();
    std::vector<TessalyEvent>& queue = session().content.eventQueue;
    queue.push_back(update);
    const Attempt<> written = co_await attempt(writeDataFile(secret.text(), encryptedMasterPasswordBackup));
    if (written.failed()) {
        // The file still holds the old password: so must the log.
        std::vector<TessalyEvent>& current = session().content.eventQueue;
        const auto queued = std::find(current.rbegin(), current.rend(), update);
        if (queued != current.rend()) current.erase(std::next(queued).base());
        written.rethrowIfFailed();
    }
    UnlockedSession& unlocked = session();
    unlocked.masterPassword = std::move(secret);
    unlocked.encryptedMasterPasswordBackup = std::move(encryptedMasterPasswordBackup);
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<PasswordChangeInForce> PersoVaultOrchestrator::removePassword()
{
    const auto alive = keepAlive();
    session();
    auto removal = [this](SyncLockGuard& guard) -> QCoro::Task<PasswordChangeInForce> {
        co_return co_await dropMasterPassword(&guard);
    };
    co_return co_await synchronizedOnSyncLock(nullptr, removal);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<PasswordChangeInForce> PersoVaultOrchestrator::dropMasterPassword(const SyncLockGuard* guard)
{
    const auto alive = keepAlive();
    const std::string defaultPassword = defaultMasterPassword();
    TessalyEvent update =
        MasterPasswordUpdate(session().content.metadata.currentDeviceIndex, defaultPassword, DateTime::now());
    std::string encryptedBackup = encryptedBackupOf(defaultPassword, _getLastPasswordBackupKey());
    co_await queueAndWritePasswordChange(std::move(update), defaultPassword, std::move(encryptedBackup));
    co_await attempt(setupAuthenticationWithoutBiometrics(), kRemoveContext);
    // The password is already gone here: a backup that cannot be renewed now is renewed by the
    // synchronisations that follow, the change stays.
    auto renewing = renewContactDataBackups(session().trustedContacts, _allVaultEvents());
    const Attempt<> renewal = co_await attempt(std::move(renewing), kRemoveContext);
    if (renewal.failed()) co_await leaveBackupsToNextSynchronisation(kRemoveContext);
    co_return co_await synchronisePasswordChange(guard, PasswordChangeInForce{}, renewal.failure());
}

}  // namespace tessaly

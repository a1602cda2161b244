// AuthMethods: defining, changing and removing the master password of an unlocked vault.
#include <algorithm>
#include <string>
#include <utility>

#include "core/base64.h"
#include "model/events/device_events.h"
#include "model/exceptions/sharing_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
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

}  // namespace

bool PersoVaultOrchestrator::checkPassword(const std::string& password) const
{
    return session().masterPassword.text() == password;
}

QCoro::Task<PasswordChangeInForce> PersoVaultOrchestrator::registerPassword(std::string password)
{
    const auto alive = keepAlive();
    session();
    // No synchronisation may carry the change away before it is complete.
    auto change = [this, secret = std::make_shared<SecretText>(std::move(password))](
                      SyncLockGuard& guard) -> QCoro::Task<PasswordChangeInForce> {
        co_return co_await changeMasterPassword(secret->text(), &guard);
    };
    co_return co_await synchronizedOnSyncLock(nullptr, change);
}

QCoro::Task<PasswordChangeInForce> PersoVaultOrchestrator::changeMasterPassword(std::string password,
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
    const Attempt<> renewal = co_await attempt(std::move(renewing), "PersoVaultOrchestrator.registerPassword");
    if (renewal.failed()) {
        // Those renewed before the failure hold a backup that only the unused password opens.
        co_await renewContactDataBackupsBack(std::move(renewed));
        throw PasswordChangeAbortedForBackupError();
    }

    co_await queueAndWritePasswordChange(std::move(update), newPassword.text(), std::move(encryptedBackup));
    co_await _updateMasterPasswordInKeychain();
    co_return co_await synchronisePasswordChange(guard);
}

QCoro::Task<PasswordChangeInForce> PersoVaultOrchestrator::synchronisePasswordChange(const SyncLockGuard* guard)
{
    // The file opens with the new password only: a failure here must not read as a change that
    // did not happen. The event stays queued in the file and goes with the next synchronisation,
    // which drops it instead when the server already took it.
    const Attempt<> synchronised = co_await attempt(launchDeviceSynchro(guard));
    co_return PasswordChangeInForce{synchronised.failure()};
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

QCoro::Task<PasswordChangeInForce> PersoVaultOrchestrator::removePassword()
{
    const auto alive = keepAlive();
    session();
    auto removal = [this](SyncLockGuard& guard) -> QCoro::Task<PasswordChangeInForce> {
        co_return co_await dropMasterPassword(&guard);
    };
    co_return co_await synchronizedOnSyncLock(nullptr, removal);
}

QCoro::Task<PasswordChangeInForce> PersoVaultOrchestrator::dropMasterPassword(const SyncLockGuard* guard)
{
    const auto alive = keepAlive();
    const std::string defaultPassword = defaultMasterPassword();
    TessalyEvent update =
        MasterPasswordUpdate(session().content.metadata.currentDeviceIndex, defaultPassword, DateTime::now());
    std::string encryptedBackup = encryptedBackupOf(defaultPassword, _getLastPasswordBackupKey());
    co_await queueAndWritePasswordChange(std::move(update), defaultPassword, std::move(encryptedBackup));
    co_await attempt(setupAuthenticationWithoutBiometrics(), "PersoVaultOrchestrator.removePassword");
    // The password is already gone here: a failed renewal is passed on, the change stays.
    co_await renewContactDataBackups(session().trustedContacts, _allVaultEvents());
    co_return co_await synchronisePasswordChange(guard);
}

}  // namespace tessaly

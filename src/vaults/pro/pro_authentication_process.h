#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <qcorotask.h>

#include "model/perso/check_password_result.h"
#include "model/server/password_challenge.h"
#include "state/vaults/biometry_auth_result.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/pro/pro_vault_orchestration.h"

namespace tessaly {

// One unlock attempt of a professional vault, whose orchestrator must be in the vault list: the
// server's challenges (or the first content of an empty vault), the password kept by biometry,
// then the password prompt; when the server fails, the configuration refresh and one retry, then
// the offline copy. Always held by a std::shared_ptr: the prompt's check keeps it alive.
class ProAuthenticationProcess : public std::enable_shared_from_this<ProAuthenticationProcess> {
public:
    explicit ProAuthenticationProcess(ProUnlockRequest request);

    // True when the vault was unlocked or created; false otherwise. Never raises for a server's
    // refusal or a failure to reach it: those end in the error callback, a toast or the offline
    // copy. The global loader is hidden at the end.
    QCoro::Task<bool> createOrUnlockProVault(bool isRetrying = false);

    QCoro::Task<AuthenticationChallenges> _getProVaultChallenges(std::int64_t vaultIndex, bool emailUpdated = false);
    // Stores the new (lower-cased) e-mail in the vault list file and replaces the orchestrator by
    // a new, locked one with that e-mail.
    QCoro::Task<> _updateEmail(std::int64_t vaultIndex, std::string newEmail);
    QCoro::Task<bool> _tryAllAuthMethods(DeviceAndPasswordChallenge challenge);
    QCoro::Task<BiometryAuthResult> _getMasterPasswordWithBiometrics();
    QCoro::Task<bool> _attemptUnlockingProVaultWithPassword(DeviceAndPasswordChallenge challenge);
    QCoro::Task<CheckPasswordResult> _checkMasterPasswordCandidate(std::string password);
    QCoro::Task<std::vector<std::exception_ptr>> _unlockProVaultWithPassword(std::int64_t vaultIndex,
                                                                            SecretText password);
    QCoro::Task<bool> _unlockProVaultOffline(bool reportConnectionIssue);
    QCoro::Task<bool> _unlockProVaultOfflineWithPassword();
    QCoro::Task<CheckPasswordResult> _checkMasterPasswordCandidateOffline(std::string password);
    QCoro::Task<std::pair<bool, std::vector<std::exception_ptr>>> _unlockProVaultWithPasswordOffline(
        std::int64_t vaultIndex, SecretText password);

private:
    QCoro::Task<bool> unlockAttempt(bool isRetrying);
    std::shared_ptr<ProVaultOrchestratorInterface> orchestrator() const;
    PasswordPromptRequest promptRequest(bool online, bool hasPasswordBackup);
    // The client keeps a password only while its vault is unlocked: a candidate that did not
    // unlock it, or an attempt that ended otherwise, leaves nothing behind.
    void forgetCandidate() noexcept;

    ProUnlockRequest m_request;
    // Set when the password kept by biometry turned out outdated: the next password unlock
    // stores the new one for biometry.
    bool m_biometryResetup = false;
};

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "model/perso/check_password_result.h"
#include "model/shamir/shamir_recovery.h"
#include "vaults/shamir/shamir_approvals.h"

// The recovery of a forgotten professional master password through the Shamir holders: the
// status poll and the stories of the locked vault's page. Every call but the finish uses the
// device-only authentication.

namespace tessaly {

class ProVaultOrchestratorInterface;

inline constexpr std::chrono::seconds kShamirRecoveryPollInterval{300};

// One status fetch; a failure leaves no status and the error flag set.
QCoro::Task<> recomputeShamirRecoveryStatus(std::shared_ptr<ProVaultOrchestratorInterface> vault);
// Fetches now, then polls every five minutes while there is no status or shares are missing.
QCoro::Task<> restartShamirRecoveryStatusPeriodicFetch(std::shared_ptr<ProVaultOrchestratorInterface> vault);
bool shouldStartShamirRecoveryPeriodicFetch(const std::optional<ShamirRecoveryStatus>& status);

struct StartShamirRecoveryRequest {
    ShamirErrorCallback onError;
    std::function<void()> onSuccess;
    // The new master password, or nothing when the user gives up.
    std::function<QCoro::Task<std::optional<std::string>>()> askNewPassword;
    std::int64_t vaultIndex = 0;
};
QCoro::Task<> storyStartShamirRecoveryProcess(StartShamirRecoveryRequest request);

QCoro::Task<> storyRefreshShamirRecoveryStatus(std::int64_t vaultIndex, bool showGlobalLoader);

struct AbortShamirRecoveryRequest {
    ShamirErrorCallback onError;
    std::function<void()> onSuccess;
    ShamirConfirmation confirm;
    std::int64_t vaultIndex = 0;
};
QCoro::Task<> storyAbortShamirRecoveryProcess(AbortShamirRecoveryRequest request);

using ShamirPasswordCheck = std::function<QCoro::Task<CheckPasswordResult>(std::string password)>;

struct FinishShamirRecoveryRequest {
    ShamirErrorCallback onError;
    std::function<void()> onSuccess;
    std::function<void()> openVault;
    RecoveryReady status;
    // Shows the password dialog with the check; the typed password, or nothing.
    std::function<QCoro::Task<std::optional<std::string>>(ShamirPasswordCheck check)> askPassword;
    std::int64_t vaultIndex = 0;
};
// Rebuilds the old master password from the opened shares and replaces it by the typed new one;
// only then is the request closed on the server. A failure before the change leaves the request
// ready for another try.
QCoro::Task<> storyFinishShamirRecoveryProcess(FinishShamirRecoveryRequest request);

}  // namespace tessaly

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "model/shamir/shamir_change_to_approve.h"
#include "model/shamir/shamir_recovery.h"
#include "state/engine/value_notifier.h"

class QTimer;

namespace tessaly {

class ProVaultOrchestratorInterface;

// What one professional vault keeps of Shamir for the whole run: the backup's throttle and
// flags, the lists a holder answers, and the status of the user's own recovery. Not reset when
// the vault locks.
struct ShamirVaultState {
    ShamirVaultState();
    ~ShamirVaultState();

    // Start of the last configuration check.
    std::optional<DateTime> lastShamirConfigsCheck;
    ValueNotifier<bool> shamirChainIntegrityBrokenNotifier{false};
    ValueNotifier<bool> hasShamirBackupNotifier{false};

    ValueNotifier<std::vector<ShamirConfigChangeToApprove>> shamirConfigChangesToApproveNotifier{{}};
    ValueNotifier<std::vector<ShamirRecoveryToApprove>> shamirRecoveriesToApproveNotifier{{}};
    ValueNotifier<bool> isShamirTrustedPersonNotifier{false};

    // None when never fetched or when the last fetch failed.
    ValueNotifier<std::optional<ShamirRecoveryStatus>> shamirRecoveryStatusNotifier{std::nullopt};
    ValueNotifier<bool> shamirRecoveryStatusErrorNotifier{false};
    ValueNotifier<std::optional<DateTime>> shamirRecoveryStatusFetchedAtNotifier{std::nullopt};
    std::unique_ptr<QTimer> shamirRecoveryStatusTimer;
};

// The state of this vault's orchestrator, made at first use.
ShamirVaultState& shamirVaultState(const std::shared_ptr<ProVaultOrchestratorInterface>& vault);

}  // namespace tessaly

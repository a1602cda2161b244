#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "model/shamir/shamir_recovery.h"
#include "state/engine/subscriber.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

// A professional vault whose Shamir recovery waits for approvals or is ready.
struct PendingShamirStatus {
    ShamirRecoveryStatusCommonInfo statusInfo;
    // What the common part alone cannot tell: the trusted persons refused, or enough approved.
    bool isRefused = false;
    bool isReady = false;
    // When the vault's orchestrator last fetched the status.
    std::optional<DateTime> lastCheck;
    std::int64_t vaultIndex = 0;
    // The organisation's name and the vault's e-mail.
    std::array<std::string, 2> vaultLabel;

    friend bool operator==(const PendingShamirStatus&, const PendingShamirStatus&) = default;
};

// Raised by 1 by each professional orchestrator whenever its time of last Shamir recovery status
// fetch changes.
ValueNotifier<std::int64_t>& shamirRecoveryRequestsSummaryBuildCounterNotifier();

// One entry per professional vault of the published list, in list order, whose current recovery
// status is missing shares or ready; the screen follows the vault list and the counter. Every
// professional vault of the list must have its orchestrator.
std::vector<PendingShamirStatus> usePendingShamirRecoveryRequests(Subscriber& subscriber);

}  // namespace tessaly

#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <qcorotask.h>

#include "core/date_time.h"
#include "model/shamir/shamir_change_to_approve.h"
#include "model/shamir/shamir_recovery.h"

// A Shamir holder's duties: approving or refusing configuration changes with the vault's signing
// key, and answering colleagues' recovery requests.

namespace tessaly {

class ProVaultOrchestrator;
class TessalyException;

// The app's own failure, or null for any other.
using ShamirErrorCallback = std::function<void(const TessalyException* error)>;
// Answers true to go on.
using ShamirConfirmation = std::function<QCoro::Task<bool>()>;

// A story's failure: the loader hidden, the report under `context`, then the callback.
void failShamirStory(const ShamirErrorCallback& onError, const std::exception_ptr& failure, const char* context);

// Refresh the holder's lists of the vault; never fail (a failure empties the list).
QCoro::Task<> refetchShamirConfigChangesToApprove(std::shared_ptr<ProVaultOrchestrator> vault);
QCoro::Task<> refetchShamirRecoveriesToApprove(std::shared_ptr<ProVaultOrchestrator> vault);
// The same for the current vault; nothing unless it is a professional one.
QCoro::Task<> refetchShamirConfigChangesToApprove();
QCoro::Task<> refetchShamirRecoveriesToApprove();

// The statement signed for the last configuration of the change's history at `signedAt`, with
// the signature, Base64.
struct SignedShamirApproval {
    std::string signedAt;
    std::string statement;
    std::string signature;
};
SignedShamirApproval signShamirConfigChange(const ProVaultOrchestrator& vault, const ShamirConfigChangeToApprove& change,
                                            bool approved, const DateTime& signedAt);

struct ShamirConfigChangeDecision {
    bool approved = false;
    ShamirConfigChangeToApprove change;
    ShamirErrorCallback onError;
    std::function<void()> onSuccess;
    ShamirConfirmation confirm;
};
// Signs and sends the decision on the current vault's behalf, then refreshes the list (also
// after a failure).
QCoro::Task<> storyApproveOrDenyShamirConfigChange(ShamirConfigChangeDecision request);

struct ShamirRecoveryAnswer {
    ShamirErrorCallback onError;
    std::function<void()> onSuccess;
    ShamirRecoveryToApprove recovery;
    ShamirConfirmation confirm;
};
QCoro::Task<> storyDenyShamirRequest(ShamirRecoveryAnswer request);
// Approves by handing this vault's shares, sealed again to the requester's recovery key.
QCoro::Task<> openRecoveryShares(ShamirRecoveryAnswer request);

}  // namespace tessaly

#pragma once

#include <memory>
#include <vector>

#include "model/shamir/shamir_change_to_approve.h"
#include "model/shamir/shamir_recovery.h"

// What the approval page and the vault settings read of the current professional vault's Shamir
// state; empty lists and false when the current vault is not a professional one.

namespace tessaly {

class ProVaultOrchestrator;
class Subscriber;

// Kept by a screen: the orchestrator its lists were last refreshed for, so that a list is
// fetched again when the screen is first built and when the current professional vault changes.
struct ShamirListRefresh {
    std::weak_ptr<ProVaultOrchestrator> refreshedFor;
    bool refreshed = false;
};

std::vector<ShamirConfigChangeToApprove> useShamirConfigChangesToApprove(Subscriber* subscriber,
                                                                         ShamirListRefresh& refresh);
std::vector<ShamirRecoveryToApprove> useShamirRecoveriesToApprove(Subscriber* subscriber, ShamirListRefresh& refresh);
// A holder, or someone asked to approve a change. Starts no refresh.
bool useIsShamirTrustedPerson(Subscriber* subscriber);
bool useShamirChainIntegrityBroken(Subscriber* subscriber);

}  // namespace tessaly

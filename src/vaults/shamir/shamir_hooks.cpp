/*
 * Connects the professional orchestration to the Shamir functions through its table of hooks, each
 * lambda handing the shared pointer and flags on and returning the task it gets.
 */
#include "vaults/shamir/shamir_hooks.h"

#include "vaults/pro/pro_shared_vault_orchestrator_interface.h"
#include "vaults/shamir/shamir_approvals.h"
#include "vaults/shamir/shamir_backup.h"

namespace tessaly {

void installShamirHooks()
{
    // The table is taken by reference, so the assignments below change the shared one; installing
    // twice just replaces each hook with its equal.
    ProVaultOrchestrationHooks& hooks = proVaultOrchestrationHooks();
    hooks.refetchShamirRecoveriesToApprove = [](std::shared_ptr<ProVaultOrchestrator> vault) {
        return refetchShamirRecoveriesToApprove(std::move(vault));
    };
    hooks.refetchShamirConfigChangesToApprove = [](std::shared_ptr<ProVaultOrchestrator> vault) {
        return refetchShamirConfigChangesToApprove(std::move(vault));
    };
    hooks.setupShamirBackupSilently = [](std::shared_ptr<ProVaultOrchestrator> vault, bool forceNewSplit,
                                         bool forceConfigCheck) {
        return setupShamirBackupSilently(std::move(vault), forceNewSplit, forceConfigCheck);
    };
}

}  // namespace tessaly

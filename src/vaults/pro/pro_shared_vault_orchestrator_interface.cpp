/*
 * Holds the one hook table all callers share.
 */
#include "vaults/pro/pro_shared_vault_orchestrator_interface.h"

namespace tessaly {

ProVaultOrchestrationHooks& proVaultOrchestrationHooks()
{
    // Built on first call, so static initialisation order does not matter.
    static ProVaultOrchestrationHooks hooks;
    return hooks;
}

}  // namespace tessaly

/*
 * Gives a professional vault's observable state its locked starting value, so state() is not null
 * after construction.
 */
#include "state/vaults/pro_vault_orchestrator_interface.h"

namespace tessaly {

ProVaultOrchestratorInterface::ProVaultOrchestratorInterface()
    : ValueNotifier<std::shared_ptr<const ProVaultState>>(std::make_shared<const ProVaultStateLocked>())
{
}

}  // namespace tessaly

/*
 * Starts a personal vault's observable state as locked and gives typed access to it once unlocked.
 */
#include "state/vaults/perso_vault_orchestrator_interface.h"

namespace tessaly {

PersoVaultOrchestratorInterface::PersoVaultOrchestratorInterface()
    : ValueNotifier<std::shared_ptr<const PersoVaultState>>(
          std::make_shared<const PersoVaultStateLocked>())
{
}

std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultOrchestratorInterface::unlockedState() const
{
    // The unchecked cast below relies on this test, which also turns away a null state.
    if (!isUnlocked()) return nullptr;
    return std::static_pointer_cast<const PersoVaultStateUnlocked>(value());
}

}  // namespace tessaly

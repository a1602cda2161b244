/*
 * Resolves the current vault to its personal orchestrator; both functions share one lookup and
 * differ only in how they treat a missing one, so callers choose between null and an exception.
 */
#include "stories/contacts/current_perso_vault.h"

#include "core/state_error.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

std::shared_ptr<PersoVaultOrchestrator> currentPersoVault()
{
    const auto current = currentVault().value();
    if (!current || current->isPro) return nullptr;
    return personalVault<PersoVaultOrchestrator>(current->index);
}

std::shared_ptr<PersoVaultOrchestrator> requireCurrentPersoVault()
{
    auto vault = currentPersoVault();
    if (!vault) throw StateError("No current personal vault");
    return vault;
}

}  // namespace tessaly

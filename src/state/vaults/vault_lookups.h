#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/perso/perso_vault_state.h"
#include "model/vault_list/vault_public_description.h"
#include "state/engine/subscriber.h"
#include "state/vaults/vault_list_orchestrator.h"

namespace tessaly {

// The only way the stories and screens reach a vault's orchestrator: the one registered under
// that index in the map of its kind, or null (also when it is not an `Orchestrator`). Callers
// keep the pointer while they wait: a removed vault's orchestrator stays alive for them.
template <class Orchestrator = PersoVaultOrchestratorInterface>
std::shared_ptr<Orchestrator> personalVault(std::int64_t index)
{
    return std::dynamic_pointer_cast<Orchestrator>(vaultListOrchestrator().persoVaults().find(index));
}

template <class Orchestrator = ProVaultOrchestratorInterface>
std::shared_ptr<Orchestrator> proVault(std::int64_t index)
{
    return std::dynamic_pointer_cast<Orchestrator>(vaultListOrchestrator().proVaults().find(index));
}

// The same for an orchestrator that must exist: a missing one raises StateError.
std::shared_ptr<PersoVaultOrchestratorInterface> requirePersonalVault(std::int64_t index);
std::shared_ptr<ProVaultOrchestratorInterface> requireProVault(std::int64_t index);

// The name shown for a vault: a personal vault's name; for a professional vault the
// organisation's name, " - " and the e-mail address.
std::string vaultDisplayName(const VaultPublicDescription& description);

// The first published description with that index.
std::optional<VaultPublicDescription> vaultDTOWithId(std::int64_t vaultId);
// The display name of that vault, "" when there is none.
std::string vaultNameWithId(std::int64_t vaultId);
// The same, the screen following the vault list.
std::string useVaultNameWithId(std::int64_t vaultId, Subscriber& subscriber);

// The e-mail of the first description with that index when it is professional; none for a
// personal vault, an unknown index or no index.
std::optional<std::string> vaultEmailByIndex(const std::vector<VaultPublicDescription>& descriptions,
                                             std::optional<std::int64_t> index);

// The state of the current personal vault (null when there is no current vault or it is
// professional); with a subscriber the screen follows the current vault and that orchestrator.
// The orchestrator must exist.
std::shared_ptr<const PersoVaultState> usePersoVaultState(Subscriber* subscriber);

}  // namespace tessaly

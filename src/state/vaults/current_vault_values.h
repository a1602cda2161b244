#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/vault_list/vault_public_description.h"
#include "state/engine/cascade_value_notifier.h"

namespace tessaly {

// Derived from currentVault and vaultListOrchestrator: among the published descriptions of the
// current vault's kind, the first with its index; none without current vault.
CascadeValueNotifier<std::optional<VaultPublicDescription>>& currentVaultDescriptionState();

// Derived from currentVaultDescriptionState and vaultListOrchestrator: the current vault's display
// name, "" without description.
CascadeValueNotifier<std::string>& currentVaultNameState();

// Derived from currentVault and vaultStateUpdateCounter: for a personal current vault, the names
// of its devices whose master password differs from this device's; empty otherwise.
CascadeValueNotifier<std::vector<std::string>>& devicesWithDifferentMasterPasswordState();

// Derived from currentVault and vaultStateUpdateCounter: the e-mail of a professional current
// vault whose orchestrator exists; none otherwise.
CascadeValueNotifier<std::optional<std::string>>& defaultEmailForSupportForm();

}  // namespace tessaly

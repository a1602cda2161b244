/*
 * Computes what the screens need to know about the current vault, each value from a function, the
 * cascade indices it depends on and a starting value. The name builds on the description, which is
 * searched for in the published vault list. The device names and the support e-mail come from the
 * vault's orchestrator instead, so they depend on the vault state counter to be computed again
 * when a vault changes.
 */
#include "state/vaults/current_vault_values.h"

#include <variant>

#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"

namespace tessaly {

CascadeValueNotifier<std::optional<VaultPublicDescription>>& currentVaultDescriptionState()
{
    static auto* value = new CascadeValueNotifier<std::optional<VaultPublicDescription>>(
        []() -> std::optional<VaultPublicDescription> {
            const auto& current = currentVault().value();
            if (!current) return std::nullopt;
            for (const auto& description : vaultListOrchestrator().value()) {
                const bool isPro = std::holds_alternative<ProVaultPublicDescription>(description);
                // With professional vault 2 current, a personal description with index 2 is passed
                // over and the search goes on.
                if (isPro == current->isPro && vaultIndex(description) == current->index) {
                    return description;
                }
            }
            return std::nullopt;
        },
        {currentVault().cascadeIdx(), vaultListOrchestrator().cascadeIdx()}, std::nullopt);
    return *value;
}

CascadeValueNotifier<std::string>& currentVaultNameState()
{
    // The dependency list is evaluated before the constructor runs, so the description value
    // exists by the time this one is built on it.
    static auto* value = new CascadeValueNotifier<std::string>(
        [] {
            const auto& description = currentVaultDescriptionState().value();
            return description ? vaultDisplayName(*description) : std::string();
        },
        {currentVaultDescriptionState().cascadeIdx(), vaultListOrchestrator().cascadeIdx()}, "");
    return *value;
}

CascadeValueNotifier<std::vector<std::string>>& devicesWithDifferentMasterPasswordState()
{
    static auto* value = new CascadeValueNotifier<std::vector<std::string>>(
        []() -> std::vector<std::string> {
            const auto& current = currentVault().value();
            if (!current || current->isPro) return {};
            const auto orchestrator = personalVault(current->index);
            // A current vault without a registered orchestrator gives an empty list here, not an
            // error as the require lookups do.
            return orchestrator ? orchestrator->devicesWithDifferentMasterPassword()
                                : std::vector<std::string>{};
        },
        {currentVault().cascadeIdx(), vaultStateUpdateCounter().cascadeIdx()}, {});
    return *value;
}

CascadeValueNotifier<std::optional<std::string>>& defaultEmailForSupportForm()
{
    static auto* value = new CascadeValueNotifier<std::optional<std::string>>(
        []() -> std::optional<std::string> {
            const auto& current = currentVault().value();
            if (!current || !current->isPro) return std::nullopt;
            const auto orchestrator = proVault(current->index);
            if (!orchestrator) return std::nullopt;
            // Read from the orchestrator and not from the published list, which is why the list is
            // absent from the dependencies below.
            return orchestrator->description().email();
        },
        {currentVault().cascadeIdx(), vaultStateUpdateCounter().cascadeIdx()}, std::nullopt);
    return *value;
}

}  // namespace tessaly

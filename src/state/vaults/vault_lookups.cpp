/*
 * Finds vaults by index, either as orchestrators or as published descriptions, and derives names
 * and e-mails from the latter. The require functions turn a missing orchestrator into a
 * StateError, while the description lookups answer with nothing or an empty name. Names follow the
 * last published list, so a change to the stored list shows only after it is published. The
 * functions that take a subscriber subscribe it and then read the value.
 */
#include "state/vaults/vault_lookups.h"

#include <string>
#include <variant>

#include "core/state_error.h"
#include "state/vaults/current_vault.h"

namespace tessaly {

std::shared_ptr<PersoVaultOrchestratorInterface> requirePersonalVault(std::int64_t index)
{
    auto orchestrator = personalVault(index);
    if (!orchestrator) throw StateError("No personal vault with index " + std::to_string(index));
    return orchestrator;
}

std::shared_ptr<ProVaultOrchestratorInterface> requireProVault(std::int64_t index)
{
    auto orchestrator = proVault(index);
    if (!orchestrator) throw StateError("No professional vault with index " + std::to_string(index));
    return orchestrator;
}

std::string vaultDisplayName(const VaultPublicDescription& description)
{
    if (const auto* perso = std::get_if<PersoVaultPublicDescription>(&description)) {
        return perso->name;
    }
    // std::get throws when the description is of another type, so a further kind of vault would
    // need its own branch before this line.
    const auto& pro = std::get<ProVaultPublicDescription>(description);
    return pro.config().bankName + " - " + pro.email();
}

std::optional<VaultPublicDescription> vaultDTOWithId(std::int64_t vaultId)
{
    for (const auto& description : vaultListOrchestrator().value()) {
        // The kind is not compared: the first match wins, and as personal vaults are published
        // first, a personal vault comes ahead of a professional one with the same index.
        if (vaultIndex(description) == vaultId) return description;
    }
    return std::nullopt;
}

std::string vaultNameWithId(std::int64_t vaultId)
{
    const auto description = vaultDTOWithId(vaultId);
    return description ? vaultDisplayName(*description) : std::string();
}

std::string useVaultNameWithId(std::int64_t vaultId, Subscriber& subscriber)
{
    subscriber.listen(vaultListOrchestrator());
    return vaultNameWithId(vaultId);
}

std::optional<std::string> vaultEmailByIndex(const std::vector<VaultPublicDescription>& descriptions,
                                             std::optional<std::int64_t> index)
{
    if (!index) return std::nullopt;
    for (const auto& description : descriptions) {
        if (vaultIndex(description) != *index) continue;
        if (const auto* pro = std::get_if<ProVaultPublicDescription>(&description)) {
            return pro->email();
        }
        // The first description with the index decides: a personal vault has no e-mail to give,
        // and the search does not go on to later entries.
        return std::nullopt;
    }
    return std::nullopt;
}

std::shared_ptr<const PersoVaultState> usePersoVaultState(Subscriber* subscriber)
{
    const auto current = useCurrentVault(subscriber);
    if (!current || current->isPro) return nullptr;
    // Throws when the current personal vault has no orchestrator, so a vault has to stop being
    // current before its orchestrator is removed.
    const auto orchestrator = requirePersonalVault(current->index);
    // The subscriber now follows both the choice of vault and this vault's own state, so a lock or
    // unlock reaches it without a change of current vault.
    listenIf(subscriber, *orchestrator);
    return orchestrator->state();
}

}  // namespace tessaly

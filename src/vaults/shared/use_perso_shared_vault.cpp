/*
 * Looks up, for the shared vault an element belongs to, the current personal vault's recipient
 * index and its shared vault data, answering none when either cannot be had. Both take the
 * caller's subscriber, so the lookup also registers what the screen follows.
 */
#include "vaults/shared/use_perso_shared_vault.h"

#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

std::optional<std::int64_t> useMyRecipientIndex(const std::string& elementId, Subscriber& subscriber)
{
    const std::optional<CurrentVault> current = useCurrentVault(&subscriber);
    if (!current || current->isPro) return std::nullopt;
    const auto vault = personalVault<PersoVaultOrchestrator>(current->index);
    if (!vault) return std::nullopt;
    // The index comes from the shared vault's log: a synchronisation may set it.
    subscriber.listen(*vault);
    // A locked vault and a state error both become none; other exceptions reach the caller.
    try {
        return vault->sharedVaultMyRecipientIndex(elementId);
    } catch (const StateError&) {
        return std::nullopt;
    } catch (const VaultLockedException&) {
        return std::nullopt;
    }
}

std::optional<SharedVaultDTO> usePersoSharedVault(const std::string& elementId, Subscriber& subscriber)
{
    const auto state = usePersoVaultState(&subscriber);
    if (!state || !state->isUnlocked()) return std::nullopt;
    // The cast relies on the isUnlocked() test just above.
    const auto& unlocked = static_cast<const PersoVaultStateUnlocked&>(*state);
    const SharedVaultDTO* sharedVault = unlocked.sharedVaults().find(ElementIDX::parentSharedVaultID(elementId));
    if (!sharedVault) return std::nullopt;
    // Copies the entry, since the pointer leads into a state this function holds only until it
    // returns.
    return *sharedVault;
}

}  // namespace tessaly

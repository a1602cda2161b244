#include "vaults/use_access_level.h"

#include <exception>
#include <optional>

#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

namespace {

template <class Orchestrator>
AccessLevel levelIn(const std::shared_ptr<Orchestrator>& vault, const std::string& elementId, Subscriber* subscriber)
{
    if (!vault) return AccessLevel::BlindAccess;
    // A synchronisation that changes the user's level in a shared vault publishes a new state.
    listenIf(subscriber, vault->stateListenable());
    try {
        return vault->accessLevel(elementId);
    } catch (const std::exception&) {
        // An identifier whose shared-vault part is no number: nothing the user may do with it.
        return AccessLevel::BlindAccess;
    }
}

}  // namespace

AccessLevel useAccessLevel(const std::string& elementId, Subscriber* subscriber)
{
    const std::optional<CurrentVault> current = useCurrentVault(subscriber);
    if (!current) return AccessLevel::BlindAccess;
    if (current->isPro) return levelIn(proVault<ProVaultOrchestrator>(current->index), elementId, subscriber);
    return levelIn(personalVault<PersoVaultOrchestrator>(current->index), elementId, subscriber);
}

}  // namespace tessaly

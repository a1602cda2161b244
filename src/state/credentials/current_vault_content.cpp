/*
 * Takes a snapshot of the current vault: picks the orchestrator by the vault's kind, asks it for
 * its state and keeps both only if that state is unlocked. The raw element pointers lead into the
 * state, so they are valid only while the shared pointer beside them holds it.
 */
#include "state/credentials/current_vault_content.h"

#include <exception>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/pro/pro_vault_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"

namespace tessaly {

std::optional<CurrentVaultContent> CurrentVaultContent::read()
{
    const auto& current = currentVault().value();
    if (!current) return std::nullopt;
    CurrentVaultContent content;
    if (current->isPro) {
        auto orchestrator = requireProVault(current->index);
        std::shared_ptr<const ProVaultState> state = orchestrator->state();
        if (!state || !state->isUnlocked()) return std::nullopt;
        // The cast relies on the isUnlocked check above, and the pointer has to be taken before
        // state is moved from.
        content.m_elements = static_cast<const ProVaultStateUnlocked*>(state.get());
        content.m_state = std::move(state);
        content.m_orchestrator = std::move(orchestrator);
    } else {
        auto orchestrator = requirePersonalVault(current->index);
        std::shared_ptr<const PersoVaultState> state = orchestrator->state();
        if (!state || !state->isUnlocked()) return std::nullopt;
        // Setting this pointer is also what makes isPro answer false.
        content.m_perso = static_cast<const PersoVaultStateUnlocked*>(state.get());
        content.m_elements = content.m_perso;
        content.m_state = std::move(state);
        content.m_orchestrator = std::move(orchestrator);
    }
    return content;
}

std::optional<CurrentVaultContent> CurrentVaultContent::readForDerivedValue(
    std::string_view valueName)
{
    try {
        // Other exceptions still reach the caller.
        return read();
    } catch (const StateError&) {
        errorReporter().reportException(std::current_exception(), valueName);
        return std::nullopt;
    }
}

const std::vector<TrustedContactDTO>& CurrentVaultContent::trustedContacts() const
{
    // Static because a reference to it is returned and must outlive the call.
    static const std::vector<TrustedContactDTO> none;
    return m_perso ? m_perso->trustedContacts() : none;
}

}  // namespace tessaly

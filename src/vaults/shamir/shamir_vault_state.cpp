/*
 * Keeps one Shamir state for each live orchestrator, created at the first lookup and removed by
 * the first lookup after its owner has died.
 */
#include "vaults/shamir/shamir_vault_state.h"

#include <map>

#include <QTimer>

#include "core/state_error.h"

namespace tessaly {

namespace {

struct ShamirStateEntry {
    std::weak_ptr<ProVaultOrchestratorInterface> owner;
    std::unique_ptr<ShamirVaultState> state;
};

}  // namespace

// Defined here, where QTimer is a complete type, as destroying the owned timer requires.
ShamirVaultState::ShamirVaultState() = default;
ShamirVaultState::~ShamirVaultState() = default;

ShamirVaultState& shamirVaultState(const std::shared_ptr<ProVaultOrchestratorInterface>& vault)
{
    if (!vault) throw StateError("No professional vault for the Shamir state");
    static std::map<const ProVaultOrchestratorInterface*, ShamirStateEntry> states;
    // An orchestrator that died leaves its address to a new one, which starts afresh.
    std::erase_if(states, [](const auto& entry) { return entry.second.owner.expired(); });
    ShamirStateEntry& entry = states[vault.get()];
    if (!entry.state) {
        entry.owner = vault;
        entry.state = std::make_unique<ShamirVaultState>();
    }
    // The state sits behind its own pointer, so the reference holds across other lookups while the
    // vault lives.
    return *entry.state;
}

}  // namespace tessaly

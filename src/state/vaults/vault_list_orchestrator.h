#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <qcorotask.h>

#include "model/vault_list/persistable_vault_list.h"
#include "model/vault_list/vault_public_description.h"
#include "state/engine/cascade_value_notifier.h"
#include "state/vaults/perso_vault_orchestrator_interface.h"
#include "state/vaults/pro_vault_orchestrator_interface.h"
#include "state/vaults/vault_orchestrator_map.h"

namespace tessaly {

// The single owner of the vault list: the stored list, one orchestrator per vault index for the
// whole run, and, as its observable value (a root cascade value), the descriptions the vault list
// screen shows: every personal vault, then every professional vault, each in stored order, as of
// the last recomputeState(). Writers keep one orchestrator under each stored description's index
// in the map of its kind.
class VaultListOrchestrator : public CascadeValueNotifier<std::vector<VaultPublicDescription>> {
public:
    explicit VaultListOrchestrator(CascadeStateNotifier& registry = cascadeStateNotifier());

    // Set by the start-up loading of the vault list file; every change replaces it as a whole,
    // read and replaced without waiting in between so that concurrent writers keep each other's
    // changes.
    const PersistableVaultList& rawVaultList() const noexcept { return m_rawVaultList; }
    void setRawVaultList(PersistableVaultList list);

    const VaultOrchestratorMap<PersoVaultOrchestratorInterface>& persoVaults() const noexcept
    {
        return m_persoVaults;
    }
    const VaultOrchestratorMap<ProVaultOrchestratorInterface>& proVaults() const noexcept
    {
        return m_proVaults;
    }
    // Under the orchestrator's vault index.
    void registerPersoVault(std::shared_ptr<PersoVaultOrchestratorInterface> orchestrator);
    void registerProVault(std::shared_ptr<ProVaultOrchestratorInterface> orchestrator);
    // The removed orchestrator, or null.
    std::shared_ptr<PersoVaultOrchestratorInterface> removePersoVault(std::int64_t index);
    std::shared_ptr<ProVaultOrchestratorInterface> removeProVault(std::int64_t index);

    // Publishes the personal descriptions of rawVaultList followed by the professional ones.
    void recomputeState();

    // Appends the orchestrator's description to the stored list (the next vault index becoming
    // its index + 1), writes the list file, then registers the orchestrator and publishes. When
    // the write fails the error reaches the caller: the stored list already holds the
    // description, but the orchestrator is not registered and nothing is published.
    QCoro::Task<> addPersoVault(std::shared_ptr<PersoVaultOrchestratorInterface> orchestrator);

    // Writes rawVaultList, as it is now, to the vault list file.
    QCoro::Task<> persist();

    // The stored next index, raised (in memory only) past every index for which the data folder
    // holds a file whose name begins with "vault" and the index's digits. The match is on the
    // name's beginning, so files of vault 10 also make 1 look taken: indices are only ever
    // skipped. An error of the folder listing reaches the caller.
    std::int64_t getNextVaultIndex();

    // A personal vault of the stored list has exactly this name; professional vaults are not
    // looked at.
    bool isVaultNameTaken(std::string_view name) const;

    // Logs "lockAll", then locks every unlocked personal vault (each under syncLock), then every
    // unlocked professional vault, one after the other. A failing lock stops there and its error
    // reaches the caller.
    QCoro::Task<> lockAll();

private:
    PersistableVaultList m_rawVaultList;
    VaultOrchestratorMap<PersoVaultOrchestratorInterface> m_persoVaults;
    VaultOrchestratorMap<ProVaultOrchestratorInterface> m_proVaults;
};

// The one instance.
VaultListOrchestrator& vaultListOrchestrator();

}  // namespace tessaly

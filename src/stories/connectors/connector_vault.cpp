/*
 * Gives the connector stories one interface over personal and professional vaults. A lookup by
 * index and kind wraps the orchestrator it finds in an adapter; a template forwards the calls both
 * kinds share, and two small subclasses supply the synchronisation calls that differ. An adapter
 * shares ownership of its orchestrator, which therefore stays alive at least as long as the
 * adapter.
 */
#include "stories/connectors/connector_vault.h"

#include <utility>

#include "core/state_error.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

namespace {

// The same operations under the same names on both orchestrators.
template <class Orchestrator>
class OrchestratorConnectorVault : public ConnectorVault {
public:
    explicit OrchestratorConnectorVault(std::shared_ptr<Orchestrator> vault) : m_vault(std::move(vault)) {}

    // Not a coroutine: the orchestrator's task goes straight back to the caller. Nothing here
    // extends the adapter's life, so the caller keeps it until the task has finished.
    QCoro::Task<> createConnectorAccount(std::vector<boost::json::object> accountData, std::string login,
                                         std::string name, std::string password, std::string url) override
    {
        return m_vault->createConnectorAccount(std::move(accountData), std::move(login), std::move(name),
                                               std::move(password), std::move(url));
    }
    void editConnectorAccountName(const std::string& id, std::string name) override
    {
        m_vault->editConnectorAccountName(id, std::move(name));
    }
    void editConnectorAccountNote(const std::string& id, std::optional<std::string> note) override
    {
        m_vault->editConnectorAccountNote(id, std::move(note));
    }
    void editConnectorAccountData(const std::string& id, std::vector<boost::json::object> accountData) override
    {
        m_vault->editConnectorAccountData(id, std::move(accountData));
    }

protected:
    std::shared_ptr<Orchestrator> m_vault;
};

class PersoConnectorVault final : public OrchestratorConnectorVault<PersoVaultOrchestrator> {
public:
    using OrchestratorConnectorVault::OrchestratorConnectorVault;
    // Awaited rather than returned, so any result of the orchestrator's synchronisation is
    // dropped; an exception still reaches the caller.
    QCoro::Task<> launchFullSynchro() override { co_await m_vault->launchFullSynchro(); }
    QCoro::Task<> synchroniseChange() override { return m_vault->launchFullSynchroAfterChange(); }
};

class ProConnectorVault final : public OrchestratorConnectorVault<ProVaultOrchestrator> {
public:
    using OrchestratorConnectorVault::OrchestratorConnectorVault;
    QCoro::Task<> launchFullSynchro() override { return m_vault->launchFullSynchro(false, false); }
    QCoro::Task<> synchroniseChange() override { return m_vault->launchFullSynchroAfterChange(); }
};

}  // namespace

std::shared_ptr<ConnectorVault> requireConnectorVault(std::int64_t index, bool isPro)
{
    // The kind decides the only lookup tried: index 2 with isPro true, when only a personal vault
    // has index 2, falls through to the StateError.
    if (isPro) {
        if (auto vault = proVault<ProVaultOrchestrator>(index)) return std::make_shared<ProConnectorVault>(vault);
    } else if (auto vault = personalVault<PersoVaultOrchestrator>(index)) {
        return std::make_shared<PersoConnectorVault>(vault);
    }
    throw StateError("No vault orchestrator for the connector account");
}

std::shared_ptr<ConnectorVault> requireCurrentConnectorVault()
{
    // Read once, so that the index and the kind come from the same vault.
    const auto current = currentVault().value();
    if (!current) throw StateError("No current vault");
    return requireConnectorVault(current->index, current->isPro);
}

}  // namespace tessaly

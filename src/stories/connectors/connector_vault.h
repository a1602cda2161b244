#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>
#include <boost/json/object.hpp>

namespace tessaly {

// What the connector stories ask of a vault, personal or professional.
class ConnectorVault {
public:
    virtual ~ConnectorVault() = default;

    // At the vault's root, synchronised; a locked vault raises VaultLockedException.
    virtual QCoro::Task<> createConnectorAccount(std::vector<boost::json::object> accountData, std::string login,
                                                 std::string name, std::string password, std::string url) = 0;
    // Queued only.
    virtual void editConnectorAccountName(const std::string& id, std::string name) = 0;
    virtual void editConnectorAccountNote(const std::string& id, std::optional<std::string> note) = 0;
    virtual void editConnectorAccountData(const std::string& id, std::vector<boost::json::object> accountData) = 0;
    // The vault and its shared vaults; a failing synchronisation of the vault itself is raised.
    virtual QCoro::Task<> launchFullSynchro() = 0;
    // The same after a change was queued; a professional vault whose change is kept in its offline
    // copy raises nothing when only the server was out of reach.
    virtual QCoro::Task<> synchroniseChange() = 0;
};

// The vault of that index and kind; StateError when it has no orchestrator.
std::shared_ptr<ConnectorVault> requireConnectorVault(std::int64_t index, bool isPro);
// The current vault's; StateError without current vault.
std::shared_ptr<ConnectorVault> requireCurrentConnectorVault();

}  // namespace tessaly

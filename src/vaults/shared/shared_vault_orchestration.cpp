#include "vaults/shared/shared_vault_orchestration.h"

#include <memory>

#include "vaults/perso/perso_shared_vault_orchestrator_interface.h"
#include "vaults/pro/pro_shared_vault_orchestrator_interface.h"
#include "vaults/shared/perso_shared_vault_orchestrator.h"
#include "vaults/shared/pro_shared_vault_methods.h"
#include "vaults/shared/pro_shared_vault_orchestrator.h"

namespace tessaly {

void installSharedVaultOrchestration()
{
    setPersoSharedVaultFactory(std::make_shared<PersoSharedVaultOrchestratorFactory>());
    proVaultOrchestrationHooks().createSharedVault = openProSharedVault;
    proVaultOrchestrationHooks().leaveSharedVault = [](std::shared_ptr<ProVaultOrchestrator> vault,
                                                       std::int64_t sharedVaultId) -> QCoro::Task<> {
        co_await leaveProSharedVault(std::move(vault), sharedVaultId);
    };
}

}  // namespace tessaly

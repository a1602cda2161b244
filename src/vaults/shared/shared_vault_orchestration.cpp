/*
 * Connects the vault orchestrators to the shared vault functions through a factory for personal
 * vaults and a set of hooks for professional ones. It has to run before a vault needs one of them.
 * The lambdas adapt signatures where a function takes more arguments than its hook passes; they
 * capture nothing, so their coroutines depend on no closure, and their parameters are held by
 * value in the coroutine frame.
 */
#include "vaults/shared/shared_vault_orchestration.h"

#include <memory>
#include <optional>
#include <string>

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
        // Called without a recipient identifier, which the recipient screen's own leave story does
        // pass.
        co_await leaveProSharedVault(std::move(vault), sharedVaultId);
    };
    // Sharing a folder copies it into a new shared vault at the root, then places it itself.
    proVaultOrchestrationHooks().createSharedFolder = [](std::shared_ptr<ProVaultOrchestrator> vault,
                                                         std::string name) -> QCoro::Task<std::int64_t> {
        std::optional<std::string> named = std::move(name);
        // Left empty: no parent folder means the root.
        std::optional<std::string> atRoot;
        co_return co_await createProSharedVault(std::move(vault), std::move(named), std::move(atRoot), false);
    };
    proVaultOrchestrationHooks().renameSharedVault = renameProSharedVault;
    proVaultOrchestrationHooks().deleteSharedVault = [](std::shared_ptr<ProVaultOrchestrator> vault,
                                                        std::int64_t sharedVaultId) -> QCoro::Task<> {
        co_await deleteProSharedVault(std::move(vault), sharedVaultId, false);
    };
}

}  // namespace tessaly

/*
 * Forwards professional vault calls to the free functions and objects that do the work, through
 * one replaceable instance. proVaultOrchestration() creates that instance on demand, and
 * setProVaultOrchestration() swaps the pointer that both reach through installed(). The class
 * itself keeps no state between calls.
 */
#include "vaults/pro/pro_vault_orchestration.h"

#include <utility>

#include "vaults/pro/pro_authentication_process.h"
#include "vaults/pro/pro_vault_config_refresh.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shamir/shamir_recovery_stories.h"

namespace tessaly {
namespace {

std::shared_ptr<ProVaultOrchestration>& installed()
{
    static std::shared_ptr<ProVaultOrchestration> orchestration;
    return orchestration;
}

}  // namespace

std::shared_ptr<ProVaultOrchestratorInterface> ProVaultOrchestration::createProVaultOrchestrator(
    ProVaultPublicDescription description)
{
    return std::make_shared<ProVaultOrchestrator>(std::move(description));
}

QCoro::Task<> ProVaultOrchestration::restartShamirRecoveryStatusPeriodicFetch(
    std::shared_ptr<ProVaultOrchestratorInterface> proVault)
{
    // The tessaly:: qualifier is required: the member of the same name hides the free function, so
    // an unqualified call would find the member itself.
    return tessaly::restartShamirRecoveryStatusPeriodicFetch(std::move(proVault));
}

QCoro::Task<> ProVaultOrchestration::subStoryUpdateProVaultConfig(std::shared_ptr<ProVaultOrchestratorInterface> proVault)
{
    return tessaly::subStoryUpdateProVaultConfig(std::move(proVault));
}

QCoro::Task<> ProVaultOrchestration::subStorySyncProVaultDeviceMetadata(
    std::shared_ptr<ProVaultOrchestratorInterface> proVault)
{
    return tessaly::subStorySyncProVaultDeviceMetadata(std::move(proVault));
}

QCoro::Task<bool> ProVaultOrchestration::createOrUnlockProVault(ProUnlockRequest request)
{
    // The coroutine frame owns the process, which therefore lives until the awaited unlock has
    // finished.
    auto process = std::make_shared<ProAuthenticationProcess>(std::move(request));
    co_return co_await process->createOrUnlockProVault();
}

void setProVaultOrchestration(std::shared_ptr<ProVaultOrchestration> orchestration)
{
    installed() = std::move(orchestration);
}

ProVaultOrchestration& proVaultOrchestration()
{
    // An empty pointer, at first use or after a null was installed, is filled here, so the
    // dereference below is valid.
    if (!installed()) installed() = std::make_shared<ProVaultOrchestration>();
    return *installed();
}

}  // namespace tessaly

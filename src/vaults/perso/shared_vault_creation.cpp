/*
 * Creates a shared vault through a replaceable function kept in one process-wide slot, or through
 * the orchestrator while that slot is empty.
 */
#include "vaults/perso/shared_vault_creation.h"

#include <optional>
#include <utility>

#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

namespace {

CreateSharedVault& installedSharedVaultCreation()
{
    // Built on the first call, so a setter running during static initialization still finds it.
    static CreateSharedVault creation;
    return creation;
}

}  // namespace

void setCreateSharedVault(CreateSharedVault creation)
{
    installedSharedVaultCreation() = std::move(creation);
}

QCoro::Task<std::string> createSharedVault(std::shared_ptr<PersoVaultOrchestrator> vault, std::string name,
                                           std::string myName)
{
    // Copied into the coroutine frame, so replacing the creation during the co_await can't destroy
    // the function still in use.
    const CreateSharedVault creation = installedSharedVaultCreation();
    if (!creation) {
        co_return co_await vault->createSharedVault(std::optional<std::string>(std::move(name)), std::move(myName),
                                                    std::nullopt, false);
    }
    co_return co_await creation(std::move(vault), std::move(name), std::move(myName));
}

}  // namespace tessaly

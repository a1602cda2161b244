#include "vaults/perso/shared_vault_creation.h"

#include <stdexcept>
#include <utility>

#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

namespace {

CreateSharedVault& installedSharedVaultCreation()
{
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
    const CreateSharedVault creation = installedSharedVaultCreation();
    if (!creation) throw std::runtime_error("Shared vaults cannot be created: no shared vault service installed");
    co_return co_await creation(std::move(vault), std::move(name), std::move(myName));
}

}  // namespace tessaly

#include "vaults/pro/pro_vault_orchestration.h"

#include <utility>

#include "core/state_error.h"

namespace tessaly {
namespace {

std::shared_ptr<ProVaultOrchestration>& installed()
{
    static std::shared_ptr<ProVaultOrchestration> orchestration;
    return orchestration;
}

}  // namespace

void setProVaultOrchestration(std::shared_ptr<ProVaultOrchestration> orchestration)
{
    installed() = std::move(orchestration);
}

ProVaultOrchestration& proVaultOrchestration()
{
    if (!installed()) throw StateError("Professional vaults are not available in this build");
    return *installed();
}

}  // namespace tessaly

#pragma once

#include <functional>
#include <memory>
#include <string>

#include <qcorotask.h>

namespace tessaly {

class PersoVaultOrchestrator;

// Creates a new personal shared vault of the vault, named `name` and showing the user as
// `myName` to its recipients: queues its "createSharedVault" in the vault's log, registers its
// orchestrator with the vault and synchronises it once, neither synchronising nor rebuilding the
// vault itself; answers its key. The vault's own createSharedVault unless another is installed.
using CreateSharedVault =
    std::function<QCoro::Task<std::string>(std::shared_ptr<PersoVaultOrchestrator> vault, std::string name,
                                           std::string myName)>;

void setCreateSharedVault(CreateSharedVault creation);
QCoro::Task<std::string> createSharedVault(std::shared_ptr<PersoVaultOrchestrator> vault, std::string name,
                                           std::string myName);

}  // namespace tessaly

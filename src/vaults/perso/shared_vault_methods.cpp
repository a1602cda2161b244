// SharedVaultMethods: what the synchronisation and the unlock do with the shared vaults.
#include "core/state_error.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

QCoro::Task<> PersoVaultOrchestrator::_refreshSharedVaultList()
{
    // The personal shared vault orchestrators come with the shared vault operations, which this
    // build does not have yet: no shared vault is loaded, and their files stay as they are.
    co_return;
}

QCoro::Task<> PersoVaultOrchestrator::cleanUpRemovedSharedVaults()
{
    // Without shared vault orchestrators there is nothing to acknowledge or delete; the files of
    // dropped shared vaults wait for them. Every synchronisation still publishes a new state here.
    _rebuildFullState();
    co_return;
}

}  // namespace tessaly

namespace tessaly {

QCoro::Task<> PersoVaultOrchestrator::_applySharedEvent(std::string sharedVaultKey, TessalyEvent event, bool synchronize)
{
    const auto alive = keepAlive();
    const auto sharedVault = session().sharedVaults.find(sharedVaultKey);
    if (!sharedVault) throw StateError("Unknown shared vault " + sharedVaultKey);
    sharedVault->addEvent(std::move(event));
    if (synchronize) co_await sharedVault->synchronizeSharedVault(nullptr);
}

}  // namespace tessaly

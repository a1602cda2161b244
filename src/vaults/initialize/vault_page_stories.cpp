#include "vaults/initialize/vault_page_stories.h"

#include <utility>

#include "core/error_reporter_interface.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/devices/pro_devices.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

namespace {

QCoro::Task<> synchroniseVault(CurrentVault current)
{
    syncLoaderStart();
    if (current.isPro) {
        if (const auto orchestrator = proVault(current.index)) {
            co_await orchestrator->launchFullSynchro(false, true);
            co_await fetchProDevices();
        }
    } else if (const auto orchestrator = personalVault<PersoVaultOrchestrator>(current.index)) {
        // Its non-fatal exceptions are not shown here.
        co_await orchestrator->launchFullSynchro();
    }
    syncLoaderSuccess();
}

QCoro::Task<> lockVault(CurrentVault current, std::function<void()> beforeLock)
{
    beforeLock();
    if (current.isPro) {
        if (const auto orchestrator = proVault(current.index)) {
            showLoader();
            co_await orchestrator->lock(nullptr);
            hideLoader();
        }
    } else if (const auto orchestrator = personalVault(current.index)) {
        co_await orchestrator->lock(nullptr);
    }
}

}  // namespace

QCoro::Task<> storyForceSync(std::function<void(const TessalyException*)> onError)
{
    errorReporter().addLog("storyForceSync");
    const auto current = currentVault().value();
    if (synchronizationState().value() == SyncState::syncing || !current) co_return;
    const Attempt<> synchronised = co_await attempt(synchroniseVault(*current));
    if (synchronised.succeeded()) co_return;
    syncLoaderFailure();
    onError(synchronised.failureAs<TessalyException>());
    errorReporter().reportException(synchronised.failure(), "storyForceSync");
}

QCoro::Task<> storyLogout(std::function<void()> beforeLock)
{
    errorReporter().addLog("storyLogout");
    const auto current = currentVault().value();
    if (synchronizationState().value() == SyncState::syncing || !current) co_return;
    const Attempt<> locked = co_await attempt(lockVault(*current, std::move(beforeLock)));
    if (locked.succeeded()) co_return;
    hideLoader();
    errorReporter().reportException(locked.failure(), "storyLogout");
}

}  // namespace tessaly

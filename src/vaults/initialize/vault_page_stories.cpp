#include "vaults/initialize/vault_page_stories.h"

#include <exception>

#include "core/error_reporter_interface.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/devices/pro_devices.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_orchestration.h"

namespace tessaly {

QCoro::Task<> storyForceSync(std::function<void(const TessalyException*)> onError)
{
    errorReporter().addLog("storyForceSync");
    const auto current = currentVault().value();
    if (synchronizationState().value() == SyncState::syncing || !current) co_return;
    std::exception_ptr failure;
    try {
        syncLoaderStart();
        if (current->isPro) {
            if (const auto orchestrator = proVault(current->index)) {
                co_await orchestrator->launchFullSynchro(false, true);
                co_await fetchProDevices();
            }
        } else if (const auto orchestrator = personalVault<PersoVaultOrchestrator>(current->index)) {
            // Its non-fatal exceptions are not shown here.
            co_await orchestrator->launchFullSynchro();
        }
        syncLoaderSuccess();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    syncLoaderFailure();
    try {
        std::rethrow_exception(failure);
    } catch (const TessalyException& exception) {
        onError(&exception);
    } catch (...) {
        onError(nullptr);
    }
    errorReporter().reportException(failure, "storyForceSync");
}

QCoro::Task<> storyLogout(std::function<void()> beforeLock)
{
    errorReporter().addLog("storyLogout");
    const auto current = currentVault().value();
    if (synchronizationState().value() == SyncState::syncing || !current) co_return;
    std::exception_ptr failure;
    try {
        beforeLock();
        if (current->isPro) {
            if (const auto orchestrator = proVault(current->index)) {
                showLoader();
                co_await orchestrator->lock(nullptr);
                hideLoader();
            }
        } else if (const auto orchestrator = personalVault(current->index)) {
            co_await orchestrator->lock(nullptr);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    hideLoader();
    errorReporter().reportException(failure, "storyLogout");
}

}  // namespace tessaly

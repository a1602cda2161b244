/*
 * Carries out what the user asks of the open vaults: synchronise, lock, quit, and hear about
 * changes already lost. The forced synchronisation and the logout work on a copy of the current
 * vault, run their steps inside attempt and put the indicator or loader right on failure. Logout
 * and quit share one attempt to send unsent changes, and ask the user only when some would still
 * be lost.
 */
#include "vaults/initialize/vault_page_stories.h"

#include <utility>

#include "core/error_reporter_interface.h"
#include "platform/async/attempt.h"
#include "platform/settings/unsent_changes_lost_persistor.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/devices/pro_devices.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

namespace {

QCoro::Task<> synchroniseVault(CurrentVault current)
{
    syncLoaderStart();
    if (current.isPro) {
        if (const auto orchestrator = proVault(current.index)) {
            co_await orchestrator->launchFullSynchro(false, true);
            // Only after the synchronisation has ended; if that throws, the devices are not
            // fetched and the success below is not reached.
            co_await fetchProDevices();
        }
    } else if (const auto orchestrator = personalVault<PersoVaultOrchestrator>(current.index)) {
        // Its non-fatal exceptions are not shown here.
        co_await orchestrator->launchFullSynchro();
    }
    syncLoaderSuccess();
}

// Tries to send what `vault` would lose at a lock; true when it still would.
QCoro::Task<bool> tryKeepingUnsentChanges(std::shared_ptr<ProVaultOrchestrator> vault)
{
    // A null vault, which is what a failed cast gives, counts as having nothing to lose.
    if (!vault || !vault->unsentEventsLostAtLock()) co_return false;
    showLoader();
    const bool losing = co_await vault->trySendingUnsentEvents();
    hideLoader();
    co_return losing;
}

QCoro::Task<> lockVault(CurrentVault current, std::function<void()> beforeLock,
                        ConfirmLosingUnsentChanges confirmLosingUnsentChanges)
{
    if (current.isPro) {
        const auto orchestrator = proVault(current.index);
        // The interface pointer does the locking and the concrete one handles unsent changes; when
        // the cast gives null, the vault is still locked, without the question.
        const auto vault = std::dynamic_pointer_cast<ProVaultOrchestrator>(orchestrator);
        auto keeping = tryKeepingUnsentChanges(vault);
        if (co_await std::move(keeping)) {
            auto confirming = confirmLosingUnsentChanges();
            // A refusal returns before beforeLock() and the lock, and storyLogout sees it as a
            // success, not a failure.
            if (!co_await std::move(confirming)) co_return;
            // vault is not null here: the attempt to send answers true only for an existing vault.
            vault->acceptUnsentEventsLoss();
        }
        beforeLock();
        if (orchestrator) {
            showLoader();
            co_await orchestrator->lock(nullptr);
            hideLoader();
        }
        co_return;
    }
    beforeLock();
    if (const auto orchestrator = personalVault(current.index)) co_await orchestrator->lock(nullptr);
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

QCoro::Task<> storyLogout(std::function<void()> beforeLock, ConfirmLosingUnsentChanges confirmLosingUnsentChanges)
{
    errorReporter().addLog("storyLogout");
    const auto current = currentVault().value();
    if (synchronizationState().value() == SyncState::syncing || !current) co_return;
    const Attempt<> locked =
        co_await attempt(lockVault(*current, std::move(beforeLock), std::move(confirmLosingUnsentChanges)));
    if (locked.succeeded()) co_return;
    // An exception while sending or locking skips the hideLoader() paired with its showLoader(),
    // so the loader is taken down here.
    hideLoader();
    errorReporter().reportException(locked.failure(), "storyLogout");
}

QCoro::Task<bool> storyConfirmQuit(ConfirmLosingUnsentChanges confirmLosingUnsentChanges)
{
    errorReporter().addLog("storyConfirmQuit");
    bool losing = false;
    for (const auto& orchestrator : vaultListOrchestrator().proVaults().values()) {
        auto vault = std::dynamic_pointer_cast<ProVaultOrchestrator>(orchestrator);
        // What the offline copy keeps is in it before the app ends.
        if (vault) co_await vault->unsentEventsWritten();
        auto keeping = tryKeepingUnsentChanges(std::move(vault));
        // The loop goes on after a loss: with three vaults and the second still losing, the third
        // is tried too, and the user gets one question for them all.
        if (co_await std::move(keeping)) losing = true;
    }
    if (!losing) co_return true;
    co_return co_await confirmLosingUnsentChanges();
}

QCoro::Task<> storyTellLostUnsentChanges(std::function<QCoro::Task<>(ProVaultPublicDescription vault)> tell)
{
    // A copy: the list may change while the user reads.
    const std::vector<ProVaultPublicDescription> vaults = vaultListOrchestrator().rawVaultList().proVaultList;
    for (const ProVaultPublicDescription& vault : vaults) {
        const std::int64_t index = vault.index();
        auto reading = UnsentChangesLostPersistor::lost(index);
        if (!co_await std::move(reading)) continue;
        co_await tell(vault);
        // Cleared only once tell has finished: if it throws or the app ends first, the mark stays
        // and the user is told at a later start.
        co_await UnsentChangesLostPersistor::setLost(index, false);
    }
}

}  // namespace tessaly

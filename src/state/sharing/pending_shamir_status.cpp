/*
 * Rebuilds the summary from scratch at each call, by walking the vault list and reading the status
 * held by each professional orchestrator. The screen listens to the list and the counter but not
 * to the orchestrators' own notifiers, so a new status reaches it through the counter.
 */
#include "state/sharing/pending_shamir_status.h"

#include <variant>

#include "state/vaults/vault_lookups.h"

namespace tessaly {

ValueNotifier<std::int64_t>& shamirRecoveryRequestsSummaryBuildCounterNotifier()
{
    static ValueNotifier<std::int64_t> notifier(0);
    return notifier;
}

std::vector<PendingShamirStatus> usePendingShamirRecoveryRequests(Subscriber& subscriber)
{
    subscriber.listen(vaultListOrchestrator());
    subscriber.listen(shamirRecoveryRequestsSummaryBuildCounterNotifier());

    std::vector<PendingShamirStatus> pending;
    for (const auto& description : vaultListOrchestrator().value()) {
        const auto* pro = std::get_if<ProVaultPublicDescription>(&description);
        if (!pro) continue;
        const auto orchestrator = requireProVault(pro->index());
        const auto& status = orchestrator->shamirRecoveryStatusNotifier.value();
        if (!status) continue;
        // Both pointers test the same variant, so at most one is set. With any other status info
        // stays null and the vault is skipped.
        const ShamirRecoveryStatusCommonInfo* info = nullptr;
        const auto* ready = std::get_if<RecoveryReady>(&*status);
        const auto* missing = std::get_if<MissingShares>(&*status);
        if (ready) info = ready;
        if (missing) info = missing;
        if (!info) continue;
        // A ready recovery gives isRefused false, since missing is then null.
        pending.push_back(PendingShamirStatus{
            *info,
            missing && missing->isRefused,
            ready != nullptr,
            orchestrator->lastShamirRecoveryStatusCheckNotifier.value(),
            pro->index(),
            {pro->config().bankName, pro->email()},
        });
    }
    return pending;
}

}  // namespace tessaly

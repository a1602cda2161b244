/*
 * Lets screens read the Shamir state of the current professional vault and be notified when it
 * changes. The hooks find the vault through watchedProVault, which also subscribes to the current
 * vault, then listen to the notifiers they read. The two list hooks also start a fetch when the
 * screen's record names another vault, and return the list held so far.
 */
#include "vaults/shamir/shamir_screen_hooks.h"

#include "state/engine/subscriber.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shamir/shamir_approvals.h"
#include "vaults/shamir/shamir_vault_state.h"

namespace tessaly {

namespace {

std::shared_ptr<ProVaultOrchestrator> watchedProVault(Subscriber* subscriber)
{
    const std::optional<CurrentVault> current = useCurrentVault(subscriber);
    if (!current || !current->isPro) return nullptr;
    return proVault<ProVaultOrchestrator>(current->index);
}

// Whether `vault` differs from the one the screen last refreshed for; records it.
bool needsShamirListRefresh(ShamirListRefresh& refresh, const std::shared_ptr<ProVaultOrchestrator>& vault)
{
    // Compares ownership, not addresses, so a new orchestrator created where a dead one stood
    // still counts as different.
    const bool same = refresh.refreshed && !refresh.refreshedFor.owner_before(vault) &&
                      !vault.owner_before(refresh.refreshedFor) && !refresh.refreshedFor.expired();
    // Recorded before the fetch has finished, so rebuilds of the screen in the meantime do not
    // start another.
    refresh.refreshedFor = vault;
    refresh.refreshed = true;
    return !same;
}

}  // namespace

std::vector<ShamirConfigChangeToApprove> useShamirConfigChangesToApprove(Subscriber* subscriber,
                                                                         ShamirListRefresh& refresh)
{
    const auto vault = watchedProVault(subscriber);
    if (!vault) return {};
    // Started, not awaited: the list notifies when it arrives.
    if (needsShamirListRefresh(refresh, vault)) refetchShamirConfigChangesToApprove(vault);
    auto& list = shamirVaultState(vault).shamirConfigChangesToApproveNotifier;
    listenIf(subscriber, list);
    return list.value();
}

// Needs a refresh record of its own: with one shared between both lists, the first hook called
// would mark the vault as refreshed and the second would skip its fetch.
std::vector<ShamirRecoveryToApprove> useShamirRecoveriesToApprove(Subscriber* subscriber, ShamirListRefresh& refresh)
{
    const auto vault = watchedProVault(subscriber);
    if (!vault) return {};
    if (needsShamirListRefresh(refresh, vault)) refetchShamirRecoveriesToApprove(vault);
    auto& list = shamirVaultState(vault).shamirRecoveriesToApproveNotifier;
    listenIf(subscriber, list);
    return list.value();
}

bool useIsShamirTrustedPerson(Subscriber* subscriber)
{
    const auto vault = watchedProVault(subscriber);
    if (!vault) return false;
    ShamirVaultState& state = shamirVaultState(vault);
    // Both are listened to before either is read; inside the || below, a true first value would
    // leave the second without a subscription.
    listenIf(subscriber, state.isShamirTrustedPersonNotifier);
    listenIf(subscriber, state.shamirConfigChangesToApproveNotifier);
    return state.isShamirTrustedPersonNotifier.value() || !state.shamirConfigChangesToApproveNotifier.value().empty();
}

bool useShamirChainIntegrityBroken(Subscriber* subscriber)
{
    const auto vault = watchedProVault(subscriber);
    if (!vault) return false;
    auto& broken = shamirVaultState(vault).shamirChainIntegrityBrokenNotifier;
    listenIf(subscriber, broken);
    return broken.value();
}

}  // namespace tessaly

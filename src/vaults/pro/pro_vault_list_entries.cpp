/*
 * Changes and removes professional entries of the shared vault list. Replacing an entry touches
 * the list in memory only, while deletion also clears local data, writes the file and locks the
 * orchestrator. Leaving a vault tries the revocation first, since it needs the orchestrator and
 * its API client, which the deletion then removes.
 */
#include "vaults/pro/pro_vault_list_entries.h"

#include <algorithm>
#include <vector>

#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/async/attempt.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/perso/clear_local_vault_data.h"

namespace tessaly {

void replaceStoredProDescription(
    std::int64_t index, const std::function<ProVaultPublicDescription(const ProVaultPublicDescription&)>& change)
{
    VaultListOrchestrator& vaultList = vaultListOrchestrator();
    std::vector<ProVaultPublicDescription> proVaults;
    for (const ProVaultPublicDescription& description : vaultList.rawVaultList().proVaultList) {
        proVaults.push_back(description.index() == index ? change(description) : description);
    }
    vaultList.setRawVaultList(vaultList.rawVaultList().copyWith(std::nullopt, std::nullopt, std::move(proVaults)));
}

QCoro::Task<> subStoryDeleteProVaultFromVaultListAndLocalData(std::int64_t index)
{
    VaultListOrchestrator& vaultList = vaultListOrchestrator();
    // This also makes a repeated call harmless once the orchestrator has been removed.
    if (!vaultList.proVaults().find(index)) co_return;
    co_await subStoryClearAllLocalVaultData(index);
    // The list is read after the wait above, so entries changed during the clearing are kept. If
    // the clearing raises, the entry is still there and the deletion can be started again.
    std::vector<ProVaultPublicDescription> proVaults = vaultList.rawVaultList().proVaultList;
    std::erase_if(proVaults, [index](const ProVaultPublicDescription& description) { return description.index() == index; });
    vaultList.setRawVaultList(vaultList.rawVaultList().copyWith(std::nullopt, std::nullopt, std::move(proVaults)));
    co_await vaultList.persist();
    unsetCurrentVault(index, true);
    const auto removed = vaultList.removeProVault(index);
    // `removed` keeps the orchestrator alive while it locks, although the list no longer holds it.
    if (removed) co_await removed->lock(nullptr);
    vaultList.recomputeState();
}

namespace {

QCoro::Task<> revokeThisDevice(std::shared_ptr<ProVaultOrchestratorInterface> vault, bool isLocked)
{
    const std::string deviceId = vault->description().deviceId();
    // The caller's `isLocked` decides the kind of proof; the vault itself is not asked.
    if (isLocked) co_await vault->proApi()->selfRevokeDeviceWhithoutFullAuthentication(deviceId);
    else co_await vault->proApi()->revokeAnyDeviceWhithFullAuthentication(deviceId);
}

}  // namespace

QCoro::Task<> subStoryRevokeAndDeleteProVault(std::int64_t index, bool isLocked)
{
    const auto vault = vaultListOrchestrator().proVaults().find(index);
    if (!vault) co_return;
    co_await attempt(revokeThisDevice(vault, isLocked), "subStoryRevokeAndDeleteProVault");
    co_await subStoryDeleteProVaultFromVaultListAndLocalData(index);
}

}  // namespace tessaly

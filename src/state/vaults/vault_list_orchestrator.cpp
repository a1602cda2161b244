/*
 * Keeps the stored vault list, the orchestrators by index and the published descriptions, which
 * change separately. Replacing the stored list or registering an orchestrator publishes nothing by
 * itself; recomputeState() does, and belongs after both. addPersoVault shows the full order:
 * append, write, register, publish. lockAll works from the registered orchestrators and not from
 * the stored list.
 */
#include "state/vaults/vault_list_orchestrator.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/error_reporter_interface.h"
#include "platform/async/frame_linkage.h"
#include "platform/files/raw_vault_list_persistor.h"
#include "platform/files/tessaly_files.h"
#include "state/app/sync_lock.h"

namespace tessaly {

VaultListOrchestrator::VaultListOrchestrator(CascadeStateNotifier& registry)
    : CascadeValueNotifier<std::vector<VaultPublicDescription>>({}, registry),
      m_rawVaultList(PersistableVaultList::defaultList())
{
}

void VaultListOrchestrator::setRawVaultList(PersistableVaultList list)
{
    m_rawVaultList = std::move(list);
}

void VaultListOrchestrator::registerPersoVault(
    std::shared_ptr<PersoVaultOrchestratorInterface> orchestrator)
{
    // Read before the move: the order in which arguments are evaluated is not fixed, so calling
    // vaultIndex() inside insert() could meet an emptied pointer.
    const std::int64_t index = orchestrator->vaultIndex();
    m_persoVaults.insert(index, std::move(orchestrator));
}

void VaultListOrchestrator::registerProVault(std::shared_ptr<ProVaultOrchestratorInterface> orchestrator)
{
    const std::int64_t index = orchestrator->vaultIndex();
    m_proVaults.insert(index, std::move(orchestrator));
}

std::shared_ptr<PersoVaultOrchestratorInterface> VaultListOrchestrator::removePersoVault(
    std::int64_t index)
{
    return m_persoVaults.erase(index);
}

std::shared_ptr<ProVaultOrchestratorInterface> VaultListOrchestrator::removeProVault(
    std::int64_t index)
{
    return m_proVaults.erase(index);
}

void VaultListOrchestrator::recomputeState()
{
    std::vector<VaultPublicDescription> descriptions;
    descriptions.reserve(m_rawVaultList.persoVaultList.size() + m_rawVaultList.proVaultList.size());
    for (const auto& description : m_rawVaultList.persoVaultList) descriptions.emplace_back(description);
    for (const auto& description : m_rawVaultList.proVaultList) descriptions.emplace_back(description);
    setValue(std::move(descriptions));
}

QCoro::Task<> VaultListOrchestrator::addPersoVault(
    std::shared_ptr<PersoVaultOrchestratorInterface> orchestrator)
{
    // This one copy serves the whole sequence, so the index registered after the write is the one
    // stored before it.
    const PersoVaultPublicDescription description = orchestrator->description();
    auto persoVaultList = m_rawVaultList.persoVaultList;
    persoVaultList.push_back(description);
    // Adding a vault with index 4 makes 5 the next index, in the same replacement as the longer
    // list.
    m_rawVaultList = m_rawVaultList.copyWith(description.index + 1, std::move(persoVaultList));
    co_await persist();
    m_persoVaults.insert(description.index, std::move(orchestrator));
    recomputeState();
}

QCoro::Task<> VaultListOrchestrator::persist()
{
    co_await RawVaultListPersistor::persist(m_rawVaultList);
}

std::int64_t VaultListOrchestrator::getNextVaultIndex()
{
    std::int64_t index = m_rawVaultList.nextVaultIndex;
    // With a stored next index of 3 and files beginning with "vault3" and "vault4", the loop ends
    // at 5.
    while (TessalyFiles::hasFileStartingWith("vault" + std::to_string(index))) {
        ++index;
        m_rawVaultList = m_rawVaultList.copyWith(index);
    }
    // The index is not reserved: another call gives the same number until a vault is added with it
    // or a matching file appears.
    return index;
}

bool VaultListOrchestrator::isVaultNameTaken(std::string_view name) const
{
    const auto& list = m_rawVaultList.persoVaultList;
    // The comparison is exact, so "Home" and "home" count as different names.
    return std::any_of(list.begin(), list.end(),
                       [name](const PersoVaultPublicDescription& d) { return d.name == name; });
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> VaultListOrchestrator::lockAll()
{
    errorReporter().addLog("lockAll");
    // Copies: a vault may be added or removed while a lock waits.
    const auto persoVaults = m_persoVaults.values();
    for (const auto& orchestrator : persoVaults) {
        // Checked when the vault's turn comes, so one that was locked during an earlier wait is
        // skipped.
        if (!orchestrator->isUnlocked()) continue;
        // A coroutine lambda reads its captures from the closure object, not from its own frame.
        // Naming the closure keeps it, and the orchestrator it holds, alive across the wait below.
        auto lockUnderSyncLock = [orchestrator](SyncLockGuard& guard) -> QCoro::Task<> {
            co_await orchestrator->lock(&guard);
        };
        // The sync lock is taken afresh for each vault and not held over the whole loop, so other
        // work waiting for it can run between two vaults.
        co_await syncLock().synchronized(lockUnderSyncLock);
    }
    const auto proVaults = m_proVaults.values();
    for (const auto& orchestrator : proVaults) {
        if (!orchestrator->isUnlocked()) continue;
        // No sync lock is held in this loop, hence the null guard.
        co_await orchestrator->lock(nullptr);
    }
}
TESSALY_IGNORE_FRAME_LINKAGE_END

VaultListOrchestrator& vaultListOrchestrator()
{
    static auto* instance = new VaultListOrchestrator;  // lives until the process ends
    return *instance;
}

}  // namespace tessaly

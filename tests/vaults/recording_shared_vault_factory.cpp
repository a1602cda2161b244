/*
 * Passes each request on to the real shared vault code and records it on the way. The list shares
 * ownership of the orchestrators, so a test can still inspect one after the personal vault has let
 * go of it.
 */
#include "recording_shared_vault_factory.h"

namespace tessaly::testing {

std::shared_ptr<PersoSharedVaultOrchestratorInterface> RecordingSharedVaultFactory::open(
    PersoSharedVaultRegistration registration)
{
    auto sharedVault = std::make_shared<PersoSharedVaultOrchestrator>(std::move(registration));
    all.push_back(sharedVault);
    return sharedVault;
}

std::shared_ptr<PersoSharedVaultOrchestratorInterface> RecordingSharedVaultFactory::create(
    PersoSharedVaultRegistration registration, std::optional<std::string> name, std::string myName)
{
    auto sharedVault = PersoSharedVaultOrchestrator::create(std::move(registration), std::move(name), std::move(myName));
    all.push_back(sharedVault);
    return sharedVault;
}

QCoro::Task<> RecordingSharedVaultFactory::cleanUpRemovedSharedVault(PersoSharedVaultRegistration registration)
{
    // Recorded before the call below moves the registration away, and so noted even if the real
    // clean-up throws.
    cleanedUp.push_back(std::to_string(registration.vaultIndex) + ":" + registration.elId);
    co_await m_real.cleanUpRemovedSharedVault(std::move(registration));
}

std::shared_ptr<PersoSharedVaultOrchestrator> RecordingSharedVaultFactory::made(std::int64_t vaultIndex,
                                                                               const std::string& key) const
{
    // Searched from the end, because opening a vault again leaves its earlier orchestrator in the
    // list with the same index and key.
    for (auto made = all.rbegin(); made != all.rend(); ++made) {
        if ((*made)->registration().vaultIndex == vaultIndex && (*made)->registration().elId == key) return *made;
    }
    return nullptr;
}

}  // namespace tessaly::testing

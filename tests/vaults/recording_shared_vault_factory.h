#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vaults/shared/perso_shared_vault_orchestrator.h"

namespace tessaly::testing {

// The real personal shared vault orchestrators, keeping every one it made and every clean-up the
// personal vault asked, for the tests to look at.
class RecordingSharedVaultFactory final : public PersoSharedVaultFactory {
public:
    std::shared_ptr<PersoSharedVaultOrchestratorInterface> open(PersoSharedVaultRegistration registration) override;
    std::shared_ptr<PersoSharedVaultOrchestratorInterface> create(PersoSharedVaultRegistration registration,
                                                                  std::optional<std::string> name,
                                                                  std::string myName) override;
    QCoro::Task<> cleanUpRemovedSharedVault(PersoSharedVaultRegistration registration) override;

    // The last one made for that vault index and key.
    std::shared_ptr<PersoSharedVaultOrchestrator> made(std::int64_t vaultIndex, const std::string& key) const;

    std::vector<std::shared_ptr<PersoSharedVaultOrchestrator>> all;
    // "<vault index>:<key>" for each clean-up asked.
    std::vector<std::string> cleanedUp;

private:
    PersoSharedVaultOrchestratorFactory m_real;
};

}  // namespace tessaly::testing

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/vault_list/pro_vault_config.h"
#include "support/data_folder_fixture.h"
#include "support/pro_vault_without_access.h"
#include "support/recording_error_reporter.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly::testing {

// A professional vault that is never unlocked: its description only.
class DescribedProVault final : public ProVaultWithoutAccess {
public:
    explicit DescribedProVault(ProVaultPublicDescription description) : m_description(std::move(description)) {}
    ProVaultPublicDescription description() const override { return m_description; }

private:
    ProVaultPublicDescription m_description;
};

// A fresh data folder (created), a recording reporter, an empty vault list without current
// vault, the app version 3.1.5 and a recorded restart, for each test.
class AppStoriesTest : public DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An unlocked personal vault with that server identifier (none: never synchronised),
    // registered in the vault list.
    std::shared_ptr<PersoVaultOrchestrator> addUnlockedPersoVault(std::int64_t index,
                                                                  std::optional<std::string> syncID);
    std::shared_ptr<PersoVaultOrchestrator> addLockedPersoVault(std::int64_t index);
    std::shared_ptr<DescribedProVault> addProVault(std::int64_t index, ProVaultConfig config,
                                                   std::string serverUrl = "https://vault.example.org");

    std::vector<std::string> reportContexts();
    RecordingErrorReporter& recorder() { return **m_reporter; }

    int restarts = 0;

private:
    std::optional<ScopedRecordingReporter> m_reporter;
    VaultAppHooks m_savedHooks;
};

}  // namespace tessaly::testing

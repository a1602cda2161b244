/*
 * Prepares the environment for story tests that work with real personal vault orchestrators and
 * described professional ones. Setup fixes the app version, empties the vault state and replaces
 * the app restart with a counter; teardown puts these back. The helpers build a vault and register
 * it with the process-wide list, without editing the raw vault list themselves.
 */
#include "app_stories_fixture.h"

#include <utility>

#include "model/perso/raw_perso_vault_content.h"
#include "platform/app_version/app_version.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/vaults_fixture.h"

namespace tessaly::testing {

void AppStoriesTest::SetUp()
{
    DataFolderTest::SetUp();
    createFolder();
    m_reporter.emplace();
    setAppVersionCacheForTesting("3.1.5");
    resetVaultState();
    // The hooks are process-wide, so they are saved whole before one is replaced. The replacement
    // captures this fixture and must not stay installed after the test.
    m_savedHooks = vaultAppHooks();
    vaultAppHooks().restartApp = [this]() -> QCoro::Task<bool> {
        ++restarts;
        co_return true;
    };
}

void AppStoriesTest::TearDown()
{
    // Done while the reporter and the data folder still exist, since both are taken down after it.
    resetVaultState();
    vaultAppHooks() = m_savedHooks;
    setAppVersionCacheForTesting(std::nullopt);
    m_reporter.reset();
    DataFolderTest::TearDown();
}

std::shared_ptr<PersoVaultOrchestrator> AppStoriesTest::addUnlockedPersoVault(std::int64_t index,
                                                                              std::optional<std::string> syncID)
{
    RawPersoVaultContent content;
    content.metadata.syncID = std::move(syncID);
    // The name follows the index, so index 3 gives "Vault 3".
    auto vault = PersoVaultOrchestrator::withNewContent({index, "Vault " + std::to_string(index)}, std::move(content),
                                                        "a master password", "");
    vaultListOrchestrator().registerPersoVault(vault);
    return vault;
}

std::shared_ptr<PersoVaultOrchestrator> AppStoriesTest::addLockedPersoVault(std::int64_t index)
{
    // Built from a description alone, with no content or password, which leaves it locked.
    auto vault = std::make_shared<PersoVaultOrchestrator>(PersoVaultPublicDescription{index, "Locked"});
    vaultListOrchestrator().registerPersoVault(vault);
    return vault;
}

std::shared_ptr<DescribedProVault> AppStoriesTest::addProVault(std::int64_t index, ProVaultConfig config,
                                                               std::string serverUrl)
{
    auto vault = std::make_shared<DescribedProVault>(
        ProVaultPublicDescription(index, "device-" + std::to_string(index), "user@example.org", std::move(config),
                                  std::move(serverUrl), ProVaultDeviceMetadata{}));
    vaultListOrchestrator().registerProVault(vault);
    return vault;
}

std::vector<std::string> AppStoriesTest::reportContexts()
{
    // The reporter exists only between SetUp and TearDown, so this must be called from within a
    // test.
    std::vector<std::string> contexts;
    for (const auto& report : (*m_reporter)->reports) contexts.push_back(report.context);
    return contexts;
}

}  // namespace tessaly::testing

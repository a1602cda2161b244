#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <gtest/gtest.h>

#include "model/perso/check_password_result.h"
#include "model/pro/pro_shared_vault_state.h"
#include "model/pro/raw_pro_vault_content.h"
#include "platform/api/personal/tessaly_api.h"
#include "state/vaults/pro_vault_orchestrator_interface.h"
#include "support/data_folder_fixture.h"
#include "support/local_organisation_server.h"
#include "support/local_personal_server.h"
#include "support/recording_error_reporter.h"
#include "vaults/pro/pro_shared_vault_orchestrator_interface.h"
#include "vaults/pro/pro_vault_orchestration.h"
#include "vaults/unlock/unlock_callbacks.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {
class ProVaultOrchestrator;
}

namespace tessaly::testing {

// A professional vault as the orchestrator does it, reduced to what the access stories drive: a
// real organisation-server client, the first content, the download with the offline copy, the
// offline opening, and a synchronisation that downloads again. Biometry answers what the test
// sets.
class TestProVault final : public ProVaultOrchestratorInterface {
public:
    explicit TestProVault(ProVaultPublicDescription description);

    ProVaultPublicDescription description() const override { return m_description; }
    void setDescription(ProVaultPublicDescription description) override { m_description = std::move(description); }
    std::shared_ptr<TessalyProApi> proApi() const override { return m_api; }
    QCoro::Task<> setupVirginData(DeviceChallenge challenge, std::string masterPassword) override;
    QCoro::Task<std::vector<std::exception_ptr>> initVaultData(bool broadcastToBrowserExtensions) override;
    QCoro::Task<std::vector<std::exception_ptr>> initVaultDataOffline(RawProVaultOfflineCacheContent cache) override;
    QCoro::Task<BiometryAuthResult> proAuthenticateWithBiometry(bool forceMasterPassword) override;
    QCoro::Task<> launchFullSynchro(bool onlyIfNeededAfterOfflineChanges, bool withShamirRefresh) override;
    QCoro::Task<> lock(const SyncLockGuard* syncLockHolder) override;
    QCoro::Task<bool> isBiometrySetup() override { co_return biometrySetUp; }
    QCoro::Task<> setupAuthenticationWithBiometrics() override;
    QCoro::Task<> setupAuthenticationWithoutBiometrics() override;
    std::int64_t getPasswordOccurencesCount(const std::string&) const override { return 0; }
    QCoro::Task<std::vector<ProAuthorizedDevice>> getAuthorizedDevices() override;
    QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> getRecipientsForSharedVaults(std::int64_t) override
    {
        co_return {};
    }
    QCoro::Task<std::vector<std::string>> getMatchingEmailAddressesForSharing(std::string) override { co_return {}; }
    QCoro::Task<std::vector<DeviceWithBackup>> getDevicesWithStandardBackup() override { co_return {}; }
    QCoro::Task<std::vector<WebsiteConfig>> getUrlList() override { co_return {}; }

    // The decrypted content while unlocked.
    std::optional<RawProVaultContent> content;
    bool biometrySetUp = false;
    BiometryAuthResult biometryAnswer = BiometryAuthCancelled{};
    // The password setupAuthenticationWithBiometrics stored.
    std::optional<std::string> biometryPassword;
    // "virgin", "online", "offline", "sync <onlyIfNeeded>", "lock", in order.
    std::vector<std::string> calls;
    // Thrown by the next launchFullSynchro.
    std::exception_ptr syncFailure;

private:
    void publishUnlocked(RawProVaultContent opened);

    ProVaultPublicDescription m_description;
    std::shared_ptr<TessalyProApi> m_api;
};

// Creates TestProVault orchestrators; the stories are the real ones.
class TestProOrchestration final : public ProVaultOrchestration {
public:
    std::shared_ptr<ProVaultOrchestratorInterface> createProVaultOrchestrator(
        ProVaultPublicDescription description) override
    {
        return std::make_shared<TestProVault>(std::move(description));
    }
    QCoro::Task<> restartShamirRecoveryStatusPeriodicFetch(std::shared_ptr<ProVaultOrchestratorInterface>) override
    {
        co_return;
    }
};

// What an unlock showed to the user.
struct UnlockScreens {
    std::vector<UiStoryOnSelectVaultForUnlockErrors> errors;
    std::vector<std::int64_t> emailConfirmations;
    std::vector<PasswordPromptRequest> prompts;
    // The result of each password tried in a prompt.
    std::vector<CheckPasswordResult> checks;
    // Whether the vault's client kept a password once each check ended.
    std::vector<bool> passwordKeptAfterCheck;
    int newPasswordRequests = 0;
};

// A fresh data folder, the plug-in's native path, a recording reporter, an empty vault list, the
// real professional orchestration (with a strength estimator that rates nothing), recorded toasts, and the local organisation and personal servers (one of
// each per suite; every test uses its own e-mail addresses).
class ProAccessTest : public DataFolderTest {
protected:
    static constexpr const char* kPassword = "Correct horse 1!";
    // For a run of server round trips and password hashings, on a machine that may be busy.
    static constexpr std::chrono::seconds kServerDeadline{60};

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A new address at the test's own name.
    static std::string newEmail(const std::string& name);
    // Enrols this device (the mailed code confirmed) for `email` on `serverUrl` (the first
    // organisation by default); the new vault's index.
    std::int64_t enrol(const std::string& email, std::optional<std::string> serverUrl = std::nullopt);
    // Enrols another device (its own device identifier and keys, the mailed code confirmed) in
    // the vault of `email`, which has its first content already; the new vault index.
    std::int64_t enrolAnotherDevice(const std::string& email);
    // Enrols and creates the first content with kPassword, then locks the vault.
    std::int64_t enrolWithContent(const std::string& email);
    // Enrols and creates the first content with kPassword; the vault stays unlocked.
    std::int64_t enrolUnlocked(const std::string& email);
    // One unlock: each prompt tries `passwords` in turn (its own list per prompt) and is
    // cancelled when they run out; the new-password request answers `newPassword`.
    bool unlock(std::int64_t index, std::vector<std::vector<std::string>> passwords,
                std::optional<std::string> newPassword = std::nullopt);
    // The callbacks of such an unlock, recording into `screens`.
    ProUnlockRequest unlockRequest(std::int64_t index, std::vector<std::vector<std::string>> passwords,
                                   std::optional<std::string> newPassword = std::nullopt);

    static std::shared_ptr<ProVaultOrchestratorInterface> vault(std::int64_t index);
    // The app's own orchestrator of that vault (null for a test double).
    static std::shared_ptr<ProVaultOrchestrator> realVault(std::int64_t index);
    // The app ends without locking (a crash, a kill, a power cut) and starts again: a new
    // orchestrator of the vault, unlocked as the user does.
    std::shared_ptr<ProVaultOrchestrator> startAgain(std::int64_t index, const std::string& password = kPassword);
    // The vault content the organisation server holds for that vault (whose password is
    // `password`), read by a client of its own.
    RawProVaultContent contentOnServer(const ProVaultPublicDescription& description,
                                       const std::string& password = kPassword) const;
    // The organisation server's view of a user (see its README).
    boost::json::value user(const std::string& email) const;
    void addOrganisationFault(boost::json::object fault) const;
    void clearOrganisationFaults() const;
    // How many requests the faults added so far matched.
    std::int64_t organisationFaultMatches() const;
    std::vector<std::string> reportContexts();
    std::filesystem::path offlineCacheFile(std::int64_t index) const
    {
        return stored("vault" + std::to_string(index) + ".OFFLINE_CACHE.json");
    }

    static inline std::unique_ptr<LocalOrganisationServer> organisation;
    static inline std::unique_ptr<LocalPersonalServer> personal;

    UnlockScreens screens;
    std::vector<std::string> toasts;
    std::optional<ScopedRecordingReporter> reporter;

private:
    std::optional<PluginNativePath> m_nativePath;
    VaultAppHooks m_savedHooks;
    ProVaultOrchestrationHooks m_savedOrchestrationHooks;
};

// The stored vault list file's professional entries.
std::vector<ProVaultPublicDescription> storedProVaults();

}  // namespace tessaly::testing

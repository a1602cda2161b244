#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/async/shared_completion.h"
#include "state/vaults/perso_vault_orchestrator_interface.h"
#include "state/vaults/pro_vault_orchestrator_interface.h"
#include "support/pro_vault_without_access.h"
#include "support/recording_error_reporter.h"

namespace tessaly::testing {

// What the fakes did, in order ("lock 3", ...), shared by every fake of a test.
using EventLog = std::shared_ptr<std::vector<std::string>>;

// A gate an operation of a fake waits at when set, until the test opens it.
using Gate = std::optional<SharedCompletion<>>;

// What the fakes' server and key store operations share: each first waits at the gate when one
// is set, then throws the failure when one is set (both are used once).
class FakeOperations {
public:
    bool biometrySetup = false;
    std::exception_ptr failure;
    Gate gate;

protected:
    QCoro::Task<> pass();
    // Locks `vault` under syncLock: logs "lock <index>", publishes `locked` and clears the
    // current vault when it is this one. Nothing when it is locked.
    template <class Vault, class LockedState>
    static QCoro::Task<> lockUnderSyncLock(Vault* vault, const SyncLockGuard* holder,
                                           EventLog log);
};

class FakePersoOrchestrator : public PersoVaultOrchestratorInterface, public FakeOperations {
public:
    FakePersoOrchestrator(std::int64_t index, std::string name, EventLog log);

    void unlock(std::vector<DeviceDTO> devices = {}, InsertionOrderedMap<SharedVaultDTO> sharedVaults = {});
    void unlockWith(PersoVaultStateUnlocked::Fields fields);

    PersoVaultPublicDescription description() const override { return m_description; }
    bool hasPassword() const override { return withPassword; }
    bool isCurrentDevice(std::int64_t deviceIndex) const override
    {
        return isUnlocked() && deviceIndex == currentDeviceIndex;
    }
    std::vector<std::string> devicesWithDifferentMasterPassword() const override
    {
        return differentPasswordDevices;
    }
    QCoro::Task<std::vector<DeviceStatus>> getDeviceSyncStatuses() override;
    QCoro::Task<PhysicalDataTransferDTO> generateDevicePairingCode() override;
    QCoro::Task<> lock(const SyncLockGuard* syncLockHolder) override;
    QCoro::Task<bool> isBiometrySetup() override;
    QCoro::Task<> setupAuthenticationWithBiometrics() override;
    QCoro::Task<> setupAuthenticationWithoutBiometrics() override;
    // Counted over the state's internet accounts.
    std::int64_t getPasswordOccurencesCount(const std::string& password) const override;

    bool withPassword = false;
    std::int64_t currentDeviceIndex = 1;
    std::vector<std::string> differentPasswordDevices;
    std::vector<DeviceStatus> deviceStatuses;

private:
    PersoVaultPublicDescription m_description;
    EventLog m_log;
};

class FakeProOrchestrator : public ProVaultWithoutAccess, public FakeOperations {
public:
    FakeProOrchestrator(std::int64_t index, std::string organisation, std::string email,
                        EventLog log, std::string deviceId = "device-1");

    void unlock(ProVaultStateUnlocked::Fields fields = {});

    ProVaultPublicDescription description() const override { return m_description; }
    QCoro::Task<std::vector<ProAuthorizedDevice>> getAuthorizedDevices() override;
    QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> getRecipientsForSharedVaults(
        std::int64_t sharedVaultId) override;
    QCoro::Task<std::vector<std::string>> getMatchingEmailAddressesForSharing(
        std::string searchText) override;
    QCoro::Task<std::vector<DeviceWithBackup>> getDevicesWithStandardBackup() override;
    QCoro::Task<std::vector<WebsiteConfig>> getUrlList() override;
    QCoro::Task<> lock(const SyncLockGuard* syncLockHolder) override;
    QCoro::Task<bool> isBiometrySetup() override;
    QCoro::Task<> setupAuthenticationWithBiometrics() override;
    QCoro::Task<> setupAuthenticationWithoutBiometrics() override;
    std::int64_t getPasswordOccurencesCount(const std::string& password) const override;

    std::vector<ProAuthorizedDevice> authorizedDevices;
    std::vector<WebsiteConfig> urlList;
    std::vector<ProSharedVaultRecipientWithEmail> recipients;
    std::vector<std::string> matchingEmails;
    std::vector<DeviceWithBackup> devicesWithBackup;
    // Arguments of the server calls, in order.
    std::vector<std::string> calls;

private:
    ProVaultPublicDescription m_description;
    EventLog m_log;
};

// Starts from an empty business state: no vault, no current vault, empty maps and lists, the
// data folder in a fresh temporary folder, a recording reporter. Everything is emptied again
// after the test.
class BusinessStateTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<FakePersoOrchestrator> addPerso(std::int64_t index, std::string name);
    std::shared_ptr<FakeProOrchestrator> addPro(std::int64_t index, std::string organisation,
                                                std::string email);
    // The app data folder (created).
    std::string dataFolder() const;

    EventLog log = std::make_shared<std::vector<std::string>>();
    ScopedRecordingReporter reporter;

private:
    QTemporaryDir m_folder;
};

void resetBusinessState();
ProVaultPublicDescription proDescription(std::int64_t index, std::string organisation,
                                         std::string email, std::string deviceId = "device-1");
std::vector<std::string> reportContexts(const RecordingErrorReporter& reporter);
// How many of the accounts use the password.
std::int64_t countPasswordOccurrences(
    const std::vector<std::shared_ptr<const InternetAccountState>>& accounts,
    const std::string& password);

}  // namespace tessaly::testing

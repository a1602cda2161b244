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
#include "support/recording_error_reporter.h"

namespace tessaly::testing {

// What the fakes did, in order ("lock 3", ...), shared by every fake of a test.
using EventLog = std::shared_ptr<std::vector<std::string>>;

// A gate an operation of a fake waits at when set, until the test opens it.
using Gate = std::optional<SharedCompletion<>>;

class FakePersoOrchestrator : public PersoVaultOrchestratorInterface {
public:
    FakePersoOrchestrator(std::int64_t index, std::string name, EventLog log);

    void unlock(std::vector<DeviceDTO> devices = {}, InsertionOrderedMap<SharedVaultDTO> sharedVaults = {});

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

    bool withPassword = false;
    std::int64_t currentDeviceIndex = 1;
    std::vector<std::string> differentPasswordDevices;
    std::vector<DeviceStatus> deviceStatuses;
    std::string pairingCode = "sync1-abcdefgh-ijklmnop";
    bool biometrySetup = false;
    // Thrown by the next server or key store operation, when set.
    std::exception_ptr failure;
    // Waited at by the next server or key store operation, when set.
    Gate gate;

private:
    QCoro::Task<> pass();

    PersoVaultPublicDescription m_description;
    EventLog m_log;
};

class FakeProOrchestrator : public ProVaultOrchestratorInterface {
public:
    FakeProOrchestrator(std::int64_t index, std::string organisation, std::string email,
                        EventLog log, std::string deviceId = "device-1");

    void unlock();

    ProVaultPublicDescription description() const override { return m_description; }
    QCoro::Task<std::vector<ProAuthorizedDevice>> getAuthorizedDevices() override;
    QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> getRecipientsForSharedVaults(
        std::int64_t sharedVaultId) override;
    QCoro::Task<std::vector<std::string>> getMatchingEmailAddressesForSharing(
        std::string searchText) override;
    QCoro::Task<std::vector<DeviceWithBackup>> getDevicesWithStandardBackup() override;
    QCoro::Task<> lock(const SyncLockGuard* syncLockHolder) override;
    QCoro::Task<bool> isBiometrySetup() override;
    QCoro::Task<> setupAuthenticationWithBiometrics() override;
    QCoro::Task<> setupAuthenticationWithoutBiometrics() override;

    std::vector<ProAuthorizedDevice> authorizedDevices;
    std::vector<ProSharedVaultRecipientWithEmail> recipients;
    std::vector<std::string> matchingEmails;
    std::vector<DeviceWithBackup> devicesWithBackup;
    bool biometrySetup = false;
    std::exception_ptr failure;
    Gate gate;
    // Arguments of the server calls, in order.
    std::vector<std::string> calls;

private:
    QCoro::Task<> pass();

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

}  // namespace tessaly::testing

#pragma once

#include <stdexcept>

#include "state/vaults/pro_vault_orchestrator_interface.h"

namespace tessaly::testing {

// A professional orchestrator double for tests that never unlock, move or synchronise the vault:
// the access operations fail loudly if a test reaches them after all. The queries answer empty
// lists, the lock and the biometric set-up do nothing; a double overrides what its test watches.
class ProVaultWithoutAccess : public ProVaultOrchestratorInterface {
public:
    void setDescription(ProVaultPublicDescription) override { unused(); }
    std::shared_ptr<TessalyProApi> proApi() const override { unused(); }
    QCoro::Task<> setupVirginData(DeviceChallenge, std::string) override { unused(); }
    QCoro::Task<std::vector<std::exception_ptr>> initVaultData(bool) override { unused(); }
    QCoro::Task<std::vector<std::exception_ptr>> initVaultDataOffline(RawProVaultOfflineCacheContent) override
    {
        unused();
    }
    QCoro::Task<BiometryAuthResult> proAuthenticateWithBiometry(bool) override { unused(); }
    QCoro::Task<> launchFullSynchro(bool, bool) override { unused(); }

    QCoro::Task<std::vector<ProAuthorizedDevice>> getAuthorizedDevices() override { co_return {}; }
    QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> getRecipientsForSharedVaults(std::int64_t) override
    {
        co_return {};
    }
    QCoro::Task<std::vector<std::string>> getMatchingEmailAddressesForSharing(std::string) override { co_return {}; }
    QCoro::Task<std::vector<DeviceWithBackup>> getDevicesWithStandardBackup() override { co_return {}; }
    QCoro::Task<std::vector<WebsiteConfig>> getUrlList() override { co_return {}; }
    std::int64_t getPasswordOccurencesCount(const std::string&) const override { return 0; }
    QCoro::Task<> lock(const SyncLockGuard*) override { co_return; }
    QCoro::Task<bool> isBiometrySetup() override { co_return false; }
    QCoro::Task<> setupAuthenticationWithBiometrics() override { co_return; }
    QCoro::Task<> setupAuthenticationWithoutBiometrics() override { co_return; }

private:
    [[noreturn]] static void unused() { throw std::logic_error("not used by this test's vault"); }
};

}  // namespace tessaly::testing

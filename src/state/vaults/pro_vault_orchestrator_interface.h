#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "core/date_time.h"
#include "model/connectors/website_config.h"
#include "model/pro/pro_shared_vault_remote_data.h"
#include "model/pro/pro_vault_state.h"
#include "model/pro/raw_pro_vault_offline_cache_content.h"
#include "model/server/password_challenge.h"
#include "model/server/pro_authorized_device.h"
#include "model/shamir/shamir_recovery.h"
#include "model/vault_list/vault_public_description.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "state/engine/value_notifier.h"
#include "state/vaults/biometry_auth_result.h"
#include "state/vaults/vault_orchestrator_interface.h"

namespace tessaly {

// The orchestrator of one professional vault as the business state sees it: an observable value
// of the vault's state (a new ProVaultStateLocked to start with), the observables the state and
// the screens read, and the server operations they call. The professional vault orchestrator
// implements it and keeps the observables up to date.
class ProVaultOrchestratorInterface : public ValueNotifier<std::shared_ptr<const ProVaultState>>,
                                      public VaultOrchestratorInterface {
public:
    const std::shared_ptr<const ProVaultState>& state() const noexcept { return value(); }

    std::int64_t vaultIndex() const override { return description().index(); }
    bool isPro() const override { return true; }
    bool isUnlocked() const override { return value() && value()->isUnlocked(); }
    Listenable& stateListenable() override { return *this; }

    virtual ProVaultPublicDescription description() const = 0;
    // Replaces the description after a configuration refresh or a server move; the server
    // client is pointed at a new URL separately.
    virtual void setDescription(ProVaultPublicDescription description) = 0;
    // The vault's organisation-server client, the same object for the orchestrator's lifetime.
    virtual std::shared_ptr<TessalyProApi> proApi() const = 0;
    // Whether the organisation lets the unlocked vault keep an offline copy, where the changes
    // not sent yet are kept; a new state is published when it changes. False while locked.
    virtual bool allowedOffline() const { return false; }

    // The unlock's steps. The first content of a vault the server holds no data for, encrypted
    // with the new master password; unlocks. Failures propagate.
    virtual QCoro::Task<> setupVirginData(DeviceChallenge challenge, std::string masterPassword) = 0;
    // Fetches the vault data, decrypts it with the client's kept password (else
    // WrongMasterPasswordException), rewrites the offline copy and unlocks; answers the
    // non-fatal failures met.
    virtual QCoro::Task<std::vector<std::exception_ptr>> initVaultData(
        bool broadcastToBrowserExtensions) = 0;
    // Unlocks from the offline copy with the client's kept password, without any request.
    virtual QCoro::Task<std::vector<std::exception_ptr>> initVaultDataOffline(
        RawProVaultOfflineCacheContent offlineCache) = 0;
    // The master password kept by biometry; cancelled when forced or not set up.
    virtual QCoro::Task<BiometryAuthResult> proAuthenticateWithBiometry(bool forceMasterPassword) = 0;
    // The vault's synchronisation with its organisation server, then its shared vaults'; with
    // onlyIfNeededAfterOfflineChanges the vault's own upload runs only when events are queued.
    // Failures propagate.
    virtual QCoro::Task<> launchFullSynchro(bool onlyIfNeededAfterOfflineChanges,
                                            bool withShamirRefresh) = 0;

    // From the organisation server.
    virtual QCoro::Task<std::vector<ProAuthorizedDevice>> getAuthorizedDevices() = 0;
    virtual QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> getRecipientsForSharedVaults(
        std::int64_t sharedVaultId) = 0;
    virtual QCoro::Task<std::vector<std::string>> getMatchingEmailAddressesForSharing(
        std::string searchText) = 0;
    // The user's devices that hold a standard password backup.
    virtual QCoro::Task<std::vector<DeviceWithBackup>> getDevicesWithStandardBackup() = 0;
    // The websites the organisation proposes when an account is created ("url-list").
    virtual QCoro::Task<std::vector<WebsiteConfig>> getUrlList() = 0;

    // Recipient count by professional shared vault identifier.
    ValueNotifier<std::map<std::int64_t, std::int64_t>> nbRecipientsNotifier{{}};
    // Devices with a standard backup: none until fetched or after a failed fetch.
    ValueNotifier<std::optional<std::vector<DeviceWithBackup>>> devicesWithBackupNotifier{
        std::nullopt};
    ValueNotifier<bool> devicesWithBackupErrorNotifier{false};
    // None until fetched.
    ValueNotifier<std::optional<ShamirRecoveryStatus>> shamirRecoveryStatusNotifier{std::nullopt};
    // When the Shamir recovery status was last fetched.
    ValueNotifier<std::optional<DateTime>> lastShamirRecoveryStatusCheckNotifier{std::nullopt};
    // Set once a Shamir backup upload succeeded.
    ValueNotifier<bool> hasShamirBackupNotifier{false};

protected:
    ProVaultOrchestratorInterface();
};

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "model/perso/perso_vault_state.h"
#include "model/server/device_status.h"
#include "model/server/physical_data_transfer.h"
#include "model/vault_list/vault_public_description.h"
#include "state/engine/value_notifier.h"
#include "state/vaults/vault_orchestrator_interface.h"

namespace tessaly {

// The orchestrator of one personal vault as the business state sees it: an observable value of
// the vault's state (a new PersoVaultStateLocked to start with) with the operations the state
// reads. The personal vault orchestrator implements it.
class PersoVaultOrchestratorInterface : public ValueNotifier<std::shared_ptr<const PersoVaultState>>,
                                        public VaultOrchestratorInterface {
public:
    const std::shared_ptr<const PersoVaultState>& state() const noexcept { return value(); }
    // The state when it is unlocked, else null.
    std::shared_ptr<const PersoVaultStateUnlocked> unlockedState() const;

    std::int64_t vaultIndex() const override { return description().index; }
    bool isPro() const override { return false; }
    bool isUnlocked() const override { return value() && value()->isUnlocked(); }
    Listenable& stateListenable() override { return *this; }

    virtual PersoVaultPublicDescription description() const = 0;
    // A master password other than the default one.
    virtual bool hasPassword() const = 0;
    // The vault is unlocked and the index is this device's.
    virtual bool isCurrentDevice(std::int64_t deviceIndex) const = 0;
    // Names of the vault's devices whose master password differs from this device's, in the
    // vault's device order.
    virtual std::vector<std::string> devicesWithDifferentMasterPassword() const = 0;
    // The devices' synchronisation statuses, from the server.
    virtual QCoro::Task<std::vector<DeviceStatus>> getDeviceSyncStatuses() = 0;
    // Publishes the vault for a new device and gives the code to type there.
    virtual QCoro::Task<PhysicalDataTransferDTO> generateDevicePairingCode() = 0;

protected:
    PersoVaultOrchestratorInterface();
};

}  // namespace tessaly

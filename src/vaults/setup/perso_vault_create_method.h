#pragma once

#include <memory>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "model/perso/data_backup.h"
#include "model/perso/device_pairing_data_to_transfer.h"
#include "model/vault_list/vault_public_description.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

// The three ways this device gets the content of a new personal vault. Each first clears what an
// earlier vault left under the index, and returns an unlocked orchestrator whose data file is
// written; the caller adds it to the vault list and makes it current.
class PersoVaultCreateMethod {
public:
    PersoVaultCreateMethod() = delete;

    // A brand-new vault without master password, device 1. Registering it on the server may fail
    // (reported with the context "PersoVaultCreateMethod.createVirginVault"): its first
    // synchronisation registers it then. Its two first events wait in the queue.
    static QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> createViriginVault(
        PersoVaultPublicDescription description);
    // This device joins the vault of the pairing data as its next device; without a password the
    // vault has the default master password. A password of its own is recorded for this device
    // ("updateMasterPassword" after its "addDevice"). A log without password backup key fails.
    static QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> createPersoVaultFromPairingData(
        PersoVaultPublicDescription description, DevicePairingDataToTransfer pairingData,
        std::optional<std::string> password);
    // What pairing runs: the pairing data completed with the log the server holds now (a code may
    // be older than another device's arrival), createPersoVaultFromPairingData, then
    // claimDeviceIndex.
    static QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> joinPersoVault(
        PersoVaultPublicDescription description, DevicePairingDataToTransfer pairingData,
        std::optional<std::string> password);
    // Sends the arrival queued by a joining device at once, then reads the log again: of two
    // devices that took one index, the one whose arrival the server numbered first keeps it. The
    // other gets DeviceIndexTakenException and its new vault's local data is cleared.
    static QCoro::Task<> claimDeviceIndex(std::shared_ptr<PersoVaultOrchestrator> vault);
    // This device rebuilds the vault `dataBackup.contactSyncID` from the server with the keys of a
    // data backup, under a new master password, then runs a full synchronisation. Events that do
    // not open with the sync key are skipped. A password other than the default one is recorded
    // for this device as with pairing, and its index is claimed as with pairing.
    static QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> restorePersoVault(
        PersoVaultPublicDescription description, std::string syncKey, std::string syncAuthCode,
        DataBackupToRestore dataBackup, std::string newPassword);
};

}  // namespace tessaly

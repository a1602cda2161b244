#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <qcorotask.h>

#include "model/server/pro_authorized_device.h"
#include "model/shamir/shamir_recovery.h"
#include "state/engine/subscriber.h"
#include "state/engine/value_notifier.h"
#include "state/vaults/pro_vault_orchestrator_interface.h"

namespace tessaly {

// The current professional vault's authorised devices (initially empty), whether they are
// loading (initially true) and whether the last fetch failed (initially false).
ValueNotifier<std::vector<ProAuthorizedDevice>>& proDevicesNotifier();
ValueNotifier<bool>& isLoadingProDevicesNotifier();
ValueNotifier<bool>& proDevicesErrorNotifier();

// Empty list, loading, no error. Called when a professional vault is locked.
void resetProDevices();

// Loads the current professional vault's authorised devices (an empty list for a personal
// vault, without touching the loading flag; nothing without current vault). Any error sets the
// error flag, clears the loading flag and is reported with the context "fetchProDevices"; the
// caller gets none.
QCoro::Task<> fetchProDevices();

struct ProDevicesLoading {};
struct ProDevicesError {};
struct ProDevicesList {
    std::vector<ProAuthorizedDevice> devices;
};
using ProDevicesResult = std::variant<ProDevicesLoading, ProDevicesError, ProDevicesList>;

// Loading while loading, else the error while it is set, else the list; the screen follows the
// three values.
ProDevicesResult useProDevices(Subscriber& subscriber);

// Whether the identifier is the device identifier of the current professional vault's
// description; false otherwise. With a subscriber the screen follows the current vault.
bool useProIsCurrentDevice(const std::string& deviceId, Subscriber* subscriber);

// Whether the screens should urge the user to add a second device: for a personal vault whose
// device list is not empty, fewer than 2 devices; else, for a loaded professional device list
// while the vault's Shamir backup is not in place, fewer than 2 devices; false otherwise.
bool useNeedsMoreDevices(Subscriber& subscriber);

// Asks the organisation server of that vault (nothing without orchestrator) for the devices that
// hold a standard password backup and publishes them in the orchestrator, clearing its error
// flag. An exception is reported with the context "fetchProDevicesWithBackup" and clears the
// list and sets the error flag; a programming fault passes through.
QCoro::Task<> fetchProDevicesWithBackup(std::int64_t vaultIndex);

// A screen's view of one professional vault's devices with a backup: use() starts a fetch the
// first time and whenever the vault's orchestrator object changes, and returns the
// orchestrator's list and error flag (the screen follows them), or none and false without
// orchestrator.
class ProDevicesWithBackup {
public:
    struct Result {
        std::optional<std::vector<DeviceWithBackup>> devices;
        bool error = false;
    };

    Result use(std::int64_t vaultIndex, Subscriber& subscriber);

private:
    bool m_used = false;
    const ProVaultOrchestratorInterface* m_seen = nullptr;
    std::weak_ptr<ProVaultOrchestratorInterface> m_seenAlive;
};

}  // namespace tessaly

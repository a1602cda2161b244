#pragma once

#include <functional>
#include <string>

#include <qcorotask.h>

#include "model/exceptions/auth_exceptions.h"
#include "model/server/pro_authorized_device.h"
#include "model/views/perso_device_state.h"
#include "model/vault_list/vault_public_description.h"

namespace tessaly {

// Asked before a device is revoked; anything but true ends the story silently.
using ConfirmDeviceRevocation = std::function<QCoro::Task<bool>()>;

// Revokes a device of the current professional vault. Revoking this very device calls
// onThisDeviceRevoked and deletes the vault from this device (which restarts the app); another
// device reloads the device list. A failure is reported ("storyRevokeProDevice") and given to
// onError with the device's name.
QCoro::Task<> storyRevokeProDevice(ProAuthorizedDevice device, std::function<void(const std::string& deviceName)> onError,
                                   std::function<void()> onThisDeviceRevoked, std::function<void()> onSuccess,
                                   ConfirmDeviceRevocation confirm);

// Renames a device of the current professional vault, then reloads the device list. A failure
// sets the synchronisation indicator to failure, is reported ("storyEditProDeviceName") and
// calls onError.
QCoro::Task<> storyEditProDeviceName(ProAuthorizedDevice device, std::string newName, std::function<void()> onError,
                                     std::function<void()> onSuccess);

// Removes a device from the current personal vault and revokes it on the product's server. A
// failure is reported ("storyRevokePersoDevice") and given to onError with the device's name.
QCoro::Task<> storyRevokePersoDevice(PersoDeviceState device, std::function<void(const std::string& deviceName)> onError,
                                     std::function<void()> onSuccess, ConfirmDeviceRevocation confirm);

// At start: for each professional vault whose device an administrator deactivated while changes
// waited, closed by a run of the app that ended before the user was told, `tell` what the
// synchronisation would have raised, once. A failure is reported
// ("storyTellChangesLostAtDeactivation") and the others are still told.
QCoro::Task<> storyTellChangesLostAtDeactivation(
    std::function<QCoro::Task<>(ProVaultPublicDescription vault, RevokedByAdminException deactivated)> tell);

}  // namespace tessaly

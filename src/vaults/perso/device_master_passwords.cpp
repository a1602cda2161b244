/*
 * Replays a vault's log to learn which master password each device recorded last, then reduces
 * that list to its distinct values. The reduction takes its devices from a state built out of the
 * same events, so passwords and devices come from one log.
 */
#include "vaults/perso/device_master_passwords.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "model/events/device_events.h"
#include "model/perso/perso_vault_state.h"
#include "vaults/perso/default_master_password.h"

namespace tessaly {

std::vector<std::string> deviceMasterPasswords(const std::vector<TessalyEvent>& events,
                                               const std::vector<DeviceDTO>& devices)
{
    std::map<std::int64_t, std::string> lastRecorded;
    for (const TessalyEvent& event : events) {
        if (const auto* update = event.getIf<MasterPasswordUpdate>()) {
            // A later record replaces an earlier one, so the events must come in log order: device
            // 2 recording "a" then "b" counts with "b".
            lastRecorded.insert_or_assign(update->deviceIndex(), update->masterPwd());
        }
    }
    const std::string defaultPassword = defaultMasterPassword();
    std::vector<std::string> passwords;
    passwords.reserve(devices.size());
    for (const DeviceDTO& device : devices) {
        const auto recorded = lastRecorded.find(device.index);
        passwords.push_back(recorded == lastRecorded.end() ? defaultPassword : recorded->second);
    }
    return passwords;
}

std::vector<std::string> distinctDeviceMasterPasswords(const std::vector<TessalyEvent>& events)
{
    const auto state = PersoVaultStateUnlocked::initWithEvents(events);
    std::vector<std::string> distinct;
    // Passwords a, b, a give a, b.
    for (std::string& password : deviceMasterPasswords(events, state->devices())) {
        if (std::find(distinct.begin(), distinct.end(), password) == distinct.end()) distinct.push_back(std::move(password));
    }
    return distinct;
}

}  // namespace tessaly

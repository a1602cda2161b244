// The device list, the master password of each device and password reuse.
#include <utility>

#include "core/state_error.h"
#include "core/unimplemented_error.h"
#include "model/events/device_events.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

bool PersoVaultOrchestrator::hasPassword() const
{
    // Locked, there is no password to compare: it counts as one of its own.
    return !m_session || m_session->masterPassword.text() != defaultMasterPassword();
}

bool PersoVaultOrchestrator::isCurrentDevice(std::int64_t deviceIndex) const
{
    return isUnlocked() && m_session && m_session->content.metadata.currentDeviceIndex == deviceIndex;
}

std::vector<std::string> PersoVaultOrchestrator::devicesWithDifferentMasterPassword() const
{
    const auto state = unlockedState();
    if (!state || !m_session) return {};
    // The last recorded master password of each device; the default one without a record.
    std::map<std::int64_t, std::string> lastPasswords;
    for (const TessalyEvent& event : _allVaultEvents()) {
        if (const auto* update = event.getIf<MasterPasswordUpdate>()) {
            lastPasswords.insert_or_assign(update->deviceIndex(), update->masterPwd());
        }
    }
    const std::string defaultPassword = defaultMasterPassword();
    std::vector<std::string> names;
    for (const DeviceDTO& device : state->devices()) {
        const auto recorded = lastPasswords.find(device.index);
        const std::string& password = recorded == lastPasswords.end() ? defaultPassword : recorded->second;
        if (password != m_session->masterPassword.text()) names.push_back(device.name);
    }
    return names;
}

QCoro::Task<std::vector<DeviceStatus>> PersoVaultOrchestrator::getDeviceSyncStatuses()
{
    const auto alive = keepAlive();
    const PersoVaultMetadata metadata = content().metadata;
    const std::vector<DeviceSyncStatusResponse> rows = co_await tessalyApi()->listDeviceSyncStatuses(
        metadata.syncID.value_or(""), metadata.syncAuthCode, metadata.currentDeviceIndex);
    // "Behind" is measured against the highest index of the reply, which needs a device.
    if (rows.empty()) throw StateError("No element");
    co_return DeviceStatus::fromResponses(rows);
}

QCoro::Task<PhysicalDataTransferDTO> PersoVaultOrchestrator::generateDevicePairingCode()
{
    throw UnimplementedError("Device pairing is not available in this build");
    co_return PhysicalDataTransferDTO("", "", "", DateTime());
}

void PersoVaultOrchestrator::recomputePasswordOccurenceMap()
{
    const auto state = unlockedState();
    if (!state || !m_session) return;
    auto& occurrences = m_session->passwordOccurenceMap;
    occurrences.clear();
    occurrences.reserve(state->internetAccounts().size());
    for (const auto& account : state->internetAccounts()) {
        if (account->hasPassword()) ++occurrences[account->password()];
    }
}

std::int64_t PersoVaultOrchestrator::getPasswordOccurencesCount(const std::string& password) const
{
    if (!m_session) return 0;
    const auto found = m_session->passwordOccurenceMap.find(password);
    return found == m_session->passwordOccurenceMap.end() ? 0 : found->second;
}

}  // namespace tessaly

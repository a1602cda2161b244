// The device list, the master password of each device and password reuse.
#include <utility>

#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "model/events/device_events.h"
#include "model/events/event_markers.h"
#include "vaults/perso/element_routing.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/perso/device_master_passwords.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

// Answers questions about the vault's devices and password reuse from the session's event log and
// the last published state. The coroutines read the session through content(), which throws
// VaultLockedException while locked, and then talk to the server. Password counts are taken by
// recomputePasswordOccurenceMap, a listener run at each published state, and only looked up by
// getPasswordOccurencesCount.
bool PersoVaultOrchestrator::hasPassword() const
{
    // Locked, there is no password to compare: it counts as one of its own.
    return !m_session || m_session->masterPassword.text() != defaultMasterPassword();
}

bool PersoVaultOrchestrator::isCurrentDevice(std::int64_t deviceIndex) const
{
    // Both are checked because lockHeld drops the session before it publishes the locked state.
    return isUnlocked() && m_session && m_session->content.metadata.currentDeviceIndex == deviceIndex;
}

std::vector<std::string> PersoVaultOrchestrator::devicesWithDifferentMasterPassword() const
{
    const auto state = unlockedState();
    if (!state || !m_session) return {};
    const std::vector<std::string> passwords = deviceMasterPasswords(_allVaultEvents(), state->devices());
    std::vector<std::string> names;
    for (std::size_t position = 0; position < passwords.size(); ++position) {
        // Relies on passwords and devices sharing one order: with recorded passwords A, B, A and A
        // in the session, only the second device is named.
        if (passwords[position] != m_session->masterPassword.text()) names.push_back(state->devices()[position].name);
    }
    return names;
}

QCoro::Task<std::vector<DeviceStatus>> PersoVaultOrchestrator::getDeviceSyncStatuses()
{
    const auto alive = keepAlive();
    // A copy, since a lock during the wait below destroys the session that owns the original.
    const PersoVaultMetadata metadata = content().metadata;
    const std::vector<DeviceSyncStatusResponse> rows = co_await tessalyApi()->listDeviceSyncStatuses(
        metadata.syncID.value_or(""), metadata.syncAuthCode, metadata.currentDeviceIndex);
    // "Behind" is measured against the highest index of the reply, which needs a device.
    if (rows.empty()) throw StateError("No element");
    co_return DeviceStatus::fromResponses(rows);
}

void PersoVaultOrchestrator::recomputePasswordOccurenceMap()
{
    const auto state = unlockedState();
    if (!state || !m_session) return;
    auto& occurrences = m_session->passwordOccurenceMap;
    // Cleared before the previous state is released on the next line, because the keys are views
    // into that state's passwords.
    occurrences.clear();
    m_session->passwordOccurenceState = state;
    occurrences.reserve(state->internetAccounts().size());
    for (const auto& account : state->internetAccounts()) {
        if (account->hasPassword()) ++occurrences[std::string_view(account->password())];
    }
}

// An exact match that includes the account itself, so reuse starts at 2. Edits merely queued do
// not count until a state is published.
std::int64_t PersoVaultOrchestrator::getPasswordOccurencesCount(const std::string& password) const
{
    if (!m_session) return 0;
    const auto found = m_session->passwordOccurenceMap.find(std::string_view(password));
    return found == m_session->passwordOccurenceMap.end() ? 0 : found->second;
}

std::vector<PasswordHistoryEntry> PersoVaultOrchestrator::getPasswordEditionHistory(const std::string& id) const
{
    // While locked, a personal identifier gives an empty history but a shared one throws
    // StateError.
    const std::vector<TessalyEvent> events = ElementIDX::isShared(id)
                                                 ? _allSharedVaultEvents(ElementIDX::parentSharedVaultID(id))
                                                 : _allVaultEvents();
    const std::string elId = idInLog(id);
    std::vector<PasswordHistoryEntry> history;
    for (const TessalyEvent& event : events) {
        const auto* entry = event.getIf<InternetAccountHistoryEvent>();
        if (entry && entry->elId() == elId && !entry->pwd().empty()) {
            history.push_back(PasswordHistoryEntry::fromEvent(*entry));
        }
    }
    return history;
}

QCoro::Task<> PersoVaultOrchestrator::revokeDevice(std::int64_t deviceIndex)
{
    const auto alive = keepAlive();
    // If the synchronisation below throws, the server is never asked to revoke, yet this event has
    // already been queued.
    addEvent(DeviceRemovalEvent(deviceIndex));
    // The other devices learn of it through the log before the server forgets the device.
    co_await launchDeviceSynchro();
    // Read only after the synchronisation, so the call uses the metadata as it left them; throws
    // if the vault was locked meanwhile.
    const PersoVaultMetadata metadata = content().metadata;
    co_await tessalyApi()->revokeDevice(metadata.currentDeviceIndex, deviceIndex, metadata.syncAuthCode,
                                        metadata.syncID.value_or(""));
}

QCoro::Task<> PersoVaultOrchestrator::revokeThisDevice()
{
    co_await revokeDevice(content().metadata.currentDeviceIndex);
}

}  // namespace tessaly

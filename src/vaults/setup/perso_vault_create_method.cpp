/*
 * Builds this device's local copy of a personal vault: from nothing, from pairing data, or from
 * the server's log opened with the keys of a data backup. Each path clears the index, then fills a
 * content whose event list is the log known so far and whose queue holds what this device still
 * has to send; fill turns it into an orchestrator and writes the data file. A joining or restoring
 * device takes the next index of the log and queues its arrival. It then synchronises and reads
 * the log again, because another device may have taken the same index meanwhile.
 */
#include "vaults/setup/perso_vault_create_method.h"

#include <algorithm>
#include <utility>

#include "core/base64.h"
#include "core/state_error.h"
#include "model/events/device_events.h"
#include "model/events/tessaly_event_list.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/async/attempt.h"
#include "platform/crypto/guarded_bytes.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/native/device_metadata_service.h"
#include "vaults/perso/clear_local_vault_data.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/perso/remote_events.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/setup/secure_random_string.h"

namespace tessaly {

namespace {

constexpr std::size_t kSyncAuthCodeLength = 22;

// Throws rather than record an arrival without a version, so the version cache must be filled
// before a vault is created, joined or restored.
std::string appVersion()
{
    const std::optional<std::string> version = appVersionCache();
    if (!version) throw StateError("The app version is not known yet");
    return *version;
}

// The caller picks the index and must store the same one as currentDeviceIndex. Build the event
// once and copy it: it carries the current time, and confirmArrival recognises the arrival by
// equality, which a rebuilt event could fail.
QCoro::Task<TessalyEvent> thisDeviceAddition(std::int64_t deviceIndex)
{
    const DeviceMetadata device = co_await getDeviceMetadataWithCache();
    co_return TessalyEvent(DeviceAdditionEvent(deviceIndex, device.deviceName, appVersion(), DateTime::now()));
}

// The key of the last "generatePasswordBackupKey" event by index.
std::string lastPasswordBackupKey(const EventList& events)
{
    // Goes from the end so that the latest key wins: with generations at indexes 0 and 7, the key
    // of 7 is returned.
    for (auto stored = events.rbegin(); stored != events.rend(); ++stored) {
        if (const auto* generation = stored->second.getIf<PasswordBackupKeyGenerationEvent>()) {
            return generation->passwordBackupKey();
        }
    }
    // Without this key fill could not encrypt the password backup. The callers get here after the
    // index was cleared but before any new content is written.
    throw std::runtime_error("Password backup key should have been set.");
}

std::string encryptMasterPasswordBackup(const std::string& masterPassword, const std::string& backupKeyBase64)
{
    Bytes key = base64Decode(backupKeyBase64);
    std::string encrypted = TessalyCryptographyV2::encryptWithSecretKey(masterPassword, key);
    // Only the decoded bytes are erased here; fill wipes its base64 text once this returns.
    sodiumWipe(key);
    return encrypted;
}

// A joining device records the password it opens the vault with, as a password change would:
// without the record it counts as using the default one, and the data backups held by contacts
// would get a copy that opens with the default password. The default one needs no record.
void recordJoiningDevicePassword(RawPersoVaultContent& content, std::int64_t deviceIndex, const std::string& password)
{
    if (password == defaultMasterPassword()) return;
    // Call this after the arrival was queued, so that the record follows the DeviceAdditionEvent
    // that introduces its device index.
    content.eventQueue.push_back(MasterPasswordUpdate(deviceIndex, password, DateTime::now()));
}

// The vault's whole log as the server holds it, each event opened with the sync key; one that
// does not open is left out. Reading it registers no device.
QCoro::Task<EventList> readServerLog(std::string syncID, std::string syncAuthCode, std::string syncKey)
{
    // The strings are parameters by value because the coroutine outlives the call expression while
    // the request is pending.
    const std::vector<ServerEventResponse> remoteEvents =
        co_await tessalyApi()->getAllPersoVaultEvents(std::move(syncID), std::move(syncAuthCode));
    const GuardedBytes key = guardedSecretKey(syncKey);
    // The guarded key is all the loop needs, so the text form is erased before any event is
    // opened.
    sodiumWipe(syncKey);
    std::vector<EventList::value_type> entries;
    entries.reserve(remoteEvents.size());
    for (const ServerEventResponse& remote : remoteEvents) {
        // Events keep their server index when one is dropped: if 1 of 0, 1, 2 does not open, the
        // list holds 0 and 2.
        std::optional<TessalyEvent> event = readRemoteEvent(remote.encryptedData, key);
        if (event) entries.emplace_back(remote.eventIndex, std::move(*event));
    }
    EventList eventList;
    eventList.insertOrAssignAll(std::move(entries));
    co_return eventList;
}

// Reads the log once the arrival is numbered. The first arrival with an index owns it; a device
// whose own one came later leaves.
QCoro::Task<> confirmArrival(std::shared_ptr<PersoVaultOrchestrator> vault, TessalyEvent arrival)
{
    co_await vault->launchDeviceSynchro();
    const std::int64_t deviceIndex = arrival.as<DeviceAdditionEvent>().deviceIndex();
    for (const TessalyEvent& event : vault->_allVaultEvents()) {
        const auto* addition = event.getIf<DeviceAdditionEvent>();
        // Only the first arrival with this index decides. If two devices both took 3 and the
        // server numbered their arrivals 10 and 11, the first device meets its own event and
        // returns; the second meets the other's event, breaks and gives up its vault.
        if (!addition || addition->deviceIndex() != deviceIndex) continue;
        if (event == arrival) co_return;
        break;
    }
    // Also reached when no arrival with the index is found. The clearing comes before the throw,
    // so the caller has no local data left to remove.
    co_await subStoryClearAllLocalVaultData(vault->description().index);
    throw DeviceIndexTakenException();
}

// The vault's synchronisation identifier from the personal server.
QCoro::Task<std::string> registerVault(std::string syncAuthCode)
{
    co_return co_await tessalyApi()->getVaultSyncID(std::move(syncAuthCode));
}

// The content, passwords and published state of a new vault, then its data file.
QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> fill(PersoVaultPublicDescription description,
                                                          RawPersoVaultContent content, std::string masterPassword,
                                                          std::string backupKeyBase64)
{
    // Must come before the orchestrator is built, which takes the password by move.
    std::string backup = encryptMasterPasswordBackup(masterPassword, backupKeyBase64);
    sodiumWipe(backupKeyBase64);
    auto orchestrator = PersoVaultOrchestrator::withNewContent(std::move(description), std::move(content),
                                                               std::move(masterPassword), std::move(backup));
    // Awaited before returning, so the synchronisations that join and restore run next start only
    // after this write has finished.
    co_await orchestrator->_persist();
    co_return orchestrator;
}

}  // namespace

QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> PersoVaultCreateMethod::createViriginVault(
    PersoVaultPublicDescription description)
{
    // Has to stay ahead of fill, which stores the new vault under the same index.
    co_await subStoryClearAllLocalVaultData(description.index);

    PersoVaultMetadata metadata;
    metadata.syncAuthCode = generateSecureRandomString(kSyncAuthCodeLength);
    Bytes backupKey = TessalyCryptographyV2::generateSecretKeyForEncryption();
    Bytes syncKey = TessalyCryptographyV2::generateSecretKeyForEncryption();
    std::string backupKeyBase64 = base64Encode(backupKey);
    metadata.syncKey = base64Encode(syncKey);
    // The base64 copies made just above are the ones still needed: one goes into the first event
    // and to fill, the other into the metadata.
    sodiumWipe(backupKey);
    sodiumWipe(syncKey);

    // attempt turns a failed request into a value, so a vault can be created while the server is
    // out of reach.
    const Attempt<std::string> registration =
        co_await attempt(registerVault(metadata.syncAuthCode), "PersoVaultCreateMethod.createVirginVault");
    // Without one, the first synchronisation that reaches the server registers the vault.
    metadata.syncID = registration.succeeded() ? std::optional(registration.value()) : std::nullopt;

    RawPersoVaultContent content = RawPersoVaultContent::virgin();
    // Joining and restoring devices depend on this event: lastPasswordBackupKey throws on a log
    // that has none.
    content.eventQueue.push_back(PasswordBackupKeyGenerationEvent(backupKeyBase64));
    TessalyEvent addition = co_await thisDeviceAddition(1);
    content.eventQueue.push_back(std::move(addition));
    metadata.currentDeviceIndex = 1;
    metadata.lastElementIndex = -1;
    content.metadata = std::move(metadata);
    co_return co_await fill(std::move(description), std::move(content), defaultMasterPassword(),
                            std::move(backupKeyBase64));
}

// Works from the pairing data alone, without asking the server for newer events or claiming the
// index; joinPersoVault adds both around it.
QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> PersoVaultCreateMethod::createPersoVaultFromPairingData(
    PersoVaultPublicDescription description, DevicePairingDataToTransfer pairingData,
    std::optional<std::string> password)
{
    co_await subStoryClearAllLocalVaultData(description.index);
    // The index and the backup key are read now because the event list is moved into the content
    // just below.
    const std::int64_t deviceIndex = nextDeviceIndex(pairingData.eventList);
    std::string backupKeyBase64 = lastPasswordBackupKey(pairingData.eventList);

    RawPersoVaultContent content = RawPersoVaultContent::virgin();
    content.eventList = std::move(pairingData.eventList);
    TessalyEvent addition = co_await thisDeviceAddition(deviceIndex);
    content.eventQueue.push_back(std::move(addition));
    content.metadata.currentDeviceIndex = deviceIndex;
    content.metadata.syncID = std::move(pairingData.syncID);
    content.metadata.syncAuthCode = std::move(pairingData.syncAuthCode);
    content.metadata.syncKey = std::move(pairingData.syncKey);
    content.metadata.lastElementIndex = -1;
    // Only an absent password is replaced by the default one; a given string is used as it is,
    // even an empty one.
    std::string masterPassword = password ? std::move(*password) : defaultMasterPassword();
    // Sits between the queued arrival, which it must follow, and the call to fill, which moves the
    // password away.
    recordJoiningDevicePassword(content, deviceIndex, masterPassword);
    co_return co_await fill(std::move(description), std::move(content), std::move(masterPassword),
                            std::move(backupKeyBase64));
}

QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> PersoVaultCreateMethod::joinPersoVault(
    PersoVaultPublicDescription description, DevicePairingDataToTransfer pairingData,
    std::optional<std::string> password)
{
    // Passes copies, since the pairing data still has to supply these values to the new vault's
    // metadata. A request that fails here leaves the local data under the index untouched, as the
    // clearing comes later.
    EventList current = co_await readServerLog(pairingData.syncID, pairingData.syncAuthCode, pairingData.syncKey);
    std::vector<EventList::value_type> newer;
    for (const auto& entry : current) {
        // Only missing indexes are added, and the pairing data's own copy wins for the others.
        // With 0 to 4 in the pairing data and 0 to 6 on the server, 5 and 6 are added; if 5 is
        // another device's arrival, nextDeviceIndex now takes it into account.
        if (!pairingData.eventList.contains(entry.first)) newer.push_back(entry);
    }
    pairingData.eventList.insertOrAssignAll(std::move(newer));
    auto vault = co_await createPersoVaultFromPairingData(std::move(description), std::move(pairingData),
                                                          std::move(password));
    co_await claimDeviceIndex(vault);
    co_return vault;
}

QCoro::Task<> PersoVaultCreateMethod::claimDeviceIndex(std::shared_ptr<PersoVaultOrchestrator> vault)
{
    // Not sent yet, the joining device's own arrival is the last of the log.
    const std::vector<TessalyEvent> events = vault->_allVaultEvents();
    // Searches backwards for an arrival rather than taking the last event, because a password
    // record may be queued behind it.
    const auto arrival = std::find_if(events.rbegin(), events.rend(), [](const TessalyEvent& event) {
        return event.getIf<DeviceAdditionEvent>() != nullptr;
    });
    if (arrival == events.rend()) throw StateError("The joining device's arrival is not queued");
    TessalyEvent ownArrival = *arrival;
    // This first synchronisation sends the arrival; confirmArrival runs another to see the order
    // the server gave.
    co_await vault->launchDeviceSynchro();
    co_await confirmArrival(std::move(vault), std::move(ownArrival));
}

QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> PersoVaultCreateMethod::restorePersoVault(
    PersoVaultPublicDescription description, std::string syncKey, std::string syncAuthCode,
    DataBackupToRestore dataBackup, std::string newPassword)
{
    co_await subStoryClearAllLocalVaultData(description.index);
    // The keys are copied because they go into the metadata later. The index is already cleared
    // here, so a failed request leaves it empty.
    EventList eventList = co_await readServerLog(dataBackup.contactSyncID, syncAuthCode, syncKey);

    const std::int64_t deviceIndex = nextDeviceIndex(eventList);
    std::string backupKeyBase64 = lastPasswordBackupKey(eventList);
    RawPersoVaultContent content = RawPersoVaultContent::virgin();
    content.eventList = std::move(eventList);
    TessalyEvent addition = co_await thisDeviceAddition(deviceIndex);
    // Kept for confirmArrival, since the event itself is moved into the queue.
    const TessalyEvent arrival = addition;
    content.eventQueue.push_back(std::move(addition));
    content.metadata.currentDeviceIndex = deviceIndex;
    content.metadata.syncID = std::move(dataBackup.contactSyncID);
    content.metadata.syncAuthCode = std::move(syncAuthCode);
    content.metadata.syncKey = std::move(syncKey);
    content.metadata.lastElementIndex = -1;
    recordJoiningDevicePassword(content, deviceIndex, newPassword);
    auto orchestrator = co_await fill(std::move(description), std::move(content), std::move(newPassword),
                                      std::move(backupKeyBase64));
    // Sends the queued arrival, which is why confirmArrival follows directly and claimDeviceIndex
    // is not needed.
    co_await orchestrator->launchFullSynchro();
    co_await confirmArrival(orchestrator, arrival);
    co_return orchestrator;
}

}  // namespace tessaly

#include "vaults/pro/pro_vault_merge.h"

#include <algorithm>
#include <set>

#include "model/events/event_markers.h"

namespace tessaly {

bool localHoldsWhatServerLacks(const RawProVaultContent& server, const RawProVaultContent& local)
{
    return (!server.signingKeyPair && local.signingKeyPair) ||
           (!server.shamirTrustedConfigFootprint && local.shamirTrustedConfigFootprint);
}

void keepKeys(RawProVaultContent& server, RawProVaultContent& local)
{
    if (!server.signingKeyPair) server.signingKeyPair = local.signingKeyPair;
    if (!server.shamirTrustedConfigFootprint) {
        server.shamirTrustedConfigFootprint = local.shamirTrustedConfigFootprint;
    }
    local.signingKeyPair = server.signingKeyPair;
    local.shamirTrustedConfigFootprint = server.shamirTrustedConfigFootprint;
}

RemappedIds replayQueueRenumbered(RawProVaultContent& server, const std::vector<TessalyEvent>& queue)
{
    const std::int64_t base = server.lastElementIndex;
    std::int64_t created = 0;
    RemappedIds remapped;
    for (const TessalyEvent& event : queue) {
        if (const CreationEvent* creation = event.getIf<CreationEvent>()) {
            ++created;
            remapped[creation->elId()] = std::to_string(base + created);
        }
        server.applyEvent(event, remapped);
    }
    server.lastElementIndex = base + created;
    return remapped;
}

void keepLocalBackupKeys(RawProVaultContent& server, const RawProVaultContent& local,
                         const std::vector<ProPasswordBackup>& passwordBackups)
{
    if (passwordBackups.empty()) return;
    std::set<std::string> devices;
    for (const ProPasswordBackup& backup : passwordBackups) devices.insert(backup.deviceId);
    std::vector<DevicePasswordBackupPublicKey> keys;
    for (const auto& key : server.devicePasswordBackupPublicKeyList) {
        if (!devices.contains(key.deviceId)) keys.push_back(key);
    }
    for (const auto& key : local.devicePasswordBackupPublicKeyList) {
        if (devices.contains(key.deviceId)) keys.push_back(key);
    }
    server.devicePasswordBackupPublicKeyList = std::move(keys);
}

}  // namespace tessaly

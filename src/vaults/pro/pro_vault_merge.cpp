/*
 * Settles which keys survive when a local vault content meets the server's copy. It works in
 * memory on the contents passed in.
 */
#include "vaults/pro/pro_vault_merge.h"

#include <algorithm>
#include <set>

namespace tessaly {

bool localHoldsWhatServerLacks(const RawProVaultContent& server, const RawProVaultContent& local)
{
    return (!server.signingKeyPair && local.signingKeyPair) ||
           (!server.shamirTrustedConfigFootprint && local.shamirTrustedConfigFootprint);
}

void keepKeys(RawProVaultContent& server, RawProVaultContent& local)
{
    // The server's gaps are filled first, then the result is copied back, so both sides end up
    // equal. Where both hold a key, the server's wins.
    if (!server.signingKeyPair) server.signingKeyPair = local.signingKeyPair;
    if (!server.shamirTrustedConfigFootprint) {
        server.shamirTrustedConfigFootprint = local.shamirTrustedConfigFootprint;
    }
    local.signingKeyPair = server.signingKeyPair;
    local.shamirTrustedConfigFootprint = server.shamirTrustedConfigFootprint;
}

void keepLocalBackupKeys(RawProVaultContent& server, const RawProVaultContent& local,
                         const std::vector<ProPasswordBackup>& passwordBackups)
{
    if (passwordBackups.empty()) return;
    std::set<std::string> devices;
    for (const ProPasswordBackup& backup : passwordBackups) devices.insert(backup.deviceId);
    std::vector<DevicePasswordBackupPublicKey> keys;
    // With server keys A1 and B1, local keys A2 and C2, and a backup for device A only, the result
    // is B1, A2.
    for (const auto& key : server.devicePasswordBackupPublicKeyList) {
        if (!devices.contains(key.deviceId)) keys.push_back(key);
    }
    for (const auto& key : local.devicePasswordBackupPublicKeyList) {
        if (devices.contains(key.deviceId)) keys.push_back(key);
    }
    server.devicePasswordBackupPublicKeyList = std::move(keys);
}

}  // namespace tessaly

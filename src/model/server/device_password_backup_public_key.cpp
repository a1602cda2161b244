/*
 * Converts a device's identifier and public key to and from JSON; both directions use the same two
 * key names and must change together, or stored objects would no longer read back.
 */
#include "model/server/device_password_backup_public_key.h"

#include "core/json_read.h"

namespace tessaly {

DevicePasswordBackupPublicKey DevicePasswordBackupPublicKey::fromJson(
    const boost::json::object& object)
{
    return {json::read<json::Text>(object, "deviceId"),
            json::read<json::Text>(object, "publicKey")};
}

boost::json::object DevicePasswordBackupPublicKey::toJson() const
{
    return {{"deviceId", deviceId}, {"publicKey", publicKey}};
}

std::string DevicePasswordBackupPublicKey::toString() const
{
    return "DevicePasswordBackupPublicKey(deviceId: " + deviceId + ", publicKey: " + publicKey +
           ")";
}

}  // namespace tessaly

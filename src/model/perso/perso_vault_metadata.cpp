/*
 * Converts a personal vault's sync data to and from a JSON object. toJson writes the same five
 * keys that fromJson reads, so a key changed in one must change in the other.
 */
#include "model/perso/perso_vault_metadata.h"

#include "core/json_read.h"
#include "core/json_write.h"

namespace tessaly {

PersoVaultMetadata PersoVaultMetadata::fromJson(const boost::json::object& object)
{
    // Values fill the fields by position and must follow their declaration order. An index of 7.9
    // is read as 7.
    return {
        json::read<json::TruncatedInteger>(object, "currentDeviceIndex"),
        json::readOptional<json::Text>(object, "syncID"),
        json::read<json::Text>(object, "syncAuthCode"),
        json::read<json::Text>(object, "syncKey"),
        json::read<json::TruncatedInteger>(object, "lastElementIndex"),
    };
}

boost::json::object PersoVaultMetadata::toJson() const
{
    boost::json::object out;
    out["currentDeviceIndex"] = json::toValue(currentDeviceIndex);
    out["syncID"] = json::toValue(syncID);
    out["syncAuthCode"] = json::toValue(syncAuthCode);
    out["syncKey"] = json::toValue(syncKey);
    out["lastElementIndex"] = json::toValue(lastElementIndex);
    return out;
}

std::string PersoVaultMetadata::toString() const
{
    // An absent syncID shows as null, while an empty one shows nothing between the colon and the
    // comma.
    return "PersoVaultMetadata(currentDeviceIndex: " + std::to_string(currentDeviceIndex) +
           ", syncID: " + (syncID ? *syncID : std::string("null")) +
           ", lastElementIndex: " + std::to_string(lastElementIndex) + ")";
}

}  // namespace tessaly

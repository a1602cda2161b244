/*
 * Converts the two layers of a data backup to and from JSON objects, under the same key names in
 * both directions.
 */
#include "model/perso/data_backup.h"

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"

namespace tessaly {

DataBackupToEncrypt DataBackupToEncrypt::fromJson(const boost::json::object& object)
{
    // Braced values are evaluated left to right, so "syncKey" is read before "authCode", and the
    // order must match the order of the fields.
    return {json::read<json::Text>(object, "syncKey"), json::read<json::Text>(object, "authCode")};
}

boost::json::object DataBackupToEncrypt::toJson() const
{
    boost::json::object out;
    out["syncKey"] = json::toValue(syncKey);
    out["authCode"] = json::toValue(authCode);
    return out;
}

std::size_t DataBackupToEncrypt::hashCode() const noexcept
{
    // Covers the same two fields as the equality operator, so equal values hash alike; the type
    // name is mixed in with them.
    return hashValues(std::string_view("DataBackupToEncrypt"), syncKey, authCode);
}

DataBackupToRestore DataBackupToRestore::fromJson(const boost::json::object& object)
{
    // The backup is taken as plain text: the JSON array inside it is neither parsed nor checked
    // here.
    return {json::read<json::Text>(object, "contactSyncID"),
            json::read<json::Text>(object, "encryptedDataBackup")};
}

boost::json::object DataBackupToRestore::toJson() const
{
    boost::json::object out;
    out["contactSyncID"] = json::toValue(contactSyncID);
    out["encryptedDataBackup"] = json::toValue(encryptedDataBackup);
    return out;
}

std::string DataBackupToRestore::toString() const
{
    return "DataBackupToRestore(contactSyncID: " + contactSyncID +
           ", encryptedDataBackup: " + encryptedDataBackup + ")";
}

}  // namespace tessaly

#pragma once

#include <cstddef>
#include <string>

#include <boost/json/object.hpp>

namespace tessaly {

// The inner layer of a data backup: what the backed-up vault needs to fetch its events again.
// Both fields are secrets.
struct DataBackupToEncrypt {
    // The vault's sync key.
    std::string syncKey;
    // The vault's sync auth code.
    std::string authCode;

    static DataBackupToEncrypt fromJson(const boost::json::object& object);
    // {"syncKey", "authCode"}.
    boost::json::object toJson() const;

    // Shows neither field.
    std::string toString() const { return "DataBackupToEncrypt()"; }
    std::size_t hashCode() const noexcept;

    friend bool operator==(const DataBackupToEncrypt&, const DataBackupToEncrypt&) = default;
};

// The outer layer, handed to the user who recovers a vault.
struct DataBackupToRestore {
    // The server vault identifier of the contact whose vault is being restored.
    std::string contactSyncID;
    // A JSON array of texts, each a DataBackupToEncrypt text in the password-encrypted format.
    std::string encryptedDataBackup;

    static DataBackupToRestore fromJson(const boost::json::object& object);
    // {"contactSyncID", "encryptedDataBackup"}.
    boost::json::object toJson() const;

    std::string toString() const;

    friend bool operator==(const DataBackupToRestore&, const DataBackupToRestore&) = default;
};

}  // namespace tessaly

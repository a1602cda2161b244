#pragma once

#include <string>

#include <boost/json/object.hpp>

namespace tessaly {

// The master password sealed to one device's password-backup public key.
struct ProPasswordBackup {
    // Base64.
    std::string encryptedPassword;
    std::string deviceId;

    // {"encryptedPassword", "deviceId"}.
    boost::json::object toJson() const;

    friend bool operator==(const ProPasswordBackup&, const ProPasswordBackup&) = default;
};

}  // namespace tessaly

#pragma once

#include <string>

#include <boost/json/object.hpp>

namespace tessaly {

// A device that backs up the master password of a professional vault.
struct DevicePasswordBackupPublicKey {
    std::string deviceId;
    // Base64 box public key.
    std::string publicKey;

    static DevicePasswordBackupPublicKey fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    std::string toString() const;

    friend bool operator==(const DevicePasswordBackupPublicKey&,
                           const DevicePasswordBackupPublicKey&) = default;
};

}  // namespace tessaly

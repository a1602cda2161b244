#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <boost/json/object.hpp>

#include "core/password_encrypted_data_format.h"

namespace tessaly {

// The parameters with which the device proves the master password to an organisation server.
struct PasswordChallenge {
    std::string passwordChallenge;
    std::string passwordDerivationSalt;
    PasswordEncryptedDataFormat dataFormat = PasswordEncryptedDataFormat::deprecatedP002;
    std::string derivationAlgorithm;
    std::int64_t cpuCost = 0;
    std::int64_t memoryCost = 0;

    // An absent "dataFormat" is the older format; a text that names neither format raises
    // UnimplementedError, as the format reader of the cryptography service does.
    static PasswordChallenge fromMap(const boost::json::object& object);

    friend bool operator==(const PasswordChallenge&, const PasswordChallenge&) = default;
};

// The challenge the device signs with its authentication key.
struct DeviceChallenge {
    std::string deviceChallenge;

    friend bool operator==(const DeviceChallenge&, const DeviceChallenge&) = default;
};

struct DeviceAndPasswordChallenge {
    std::string deviceChallenge;
    PasswordChallenge passwordChallenge;
    bool hasPasswordBackup = false;

    friend bool operator==(const DeviceAndPasswordChallenge&,
                           const DeviceAndPasswordChallenge&) = default;
};

using AuthenticationChallenges = std::variant<DeviceChallenge, DeviceAndPasswordChallenge>;

// The challenges of a reply to the authentication challenges request: "error" "empty_data" gives a
// DeviceChallenge; no "error" with "deviceChallenge", "passwordChallenge" and
// "passwordDerivationSalt" gives a DeviceAndPasswordChallenge. Nullopt for any other reply, a
// refusal or an unexpected answer that the server client names.
std::optional<AuthenticationChallenges> authenticationChallengesFromReply(
    const boost::json::object& reply);

}  // namespace tessaly

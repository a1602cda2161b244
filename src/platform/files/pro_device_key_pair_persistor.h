#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <qcorotask.h>

#include "core/base64_key_pair.h"

namespace tessaly {

// A device key-pair file of professional vaults, "vault<index>.<kind>.txt": the key-pair JSON
// object {"public", "private"}, sealed with the desktop keyring (UserProtection), in a file
// readable by the user only. A plain file of an earlier version is read, then sealed. One lock
// per kind.
class ProDeviceKeyPairPersistor {
public:
    explicit constexpr ProDeviceKeyPairPersistor(std::string_view kind) : m_kind(kind) {}

    // Nothing when the file does not exist; a file that is not the JSON object raises the
    // decoding error (FormatException, JsonReadError); a sealed file that does not open raises
    // UserProtectionException.
    QCoro::Task<std::optional<Base64KeyPair>> get(std::int64_t index) const;
    // Atomic replacement. A non-empty file that does not hold a key pair is set aside and
    // reported rather than overwritten; a sealed file that does not open raises
    // UserProtectionException and stays as it is.
    QCoro::Task<> set(std::int64_t index, Base64KeyPair keyPair) const;

private:
    std::string_view m_kind;
};

// The device authentication key pair: "vault<index>.deviceAuthenticationKeyPair.txt".
class ProDeviceAuthenticationKeyPairPersistor {
public:
    static QCoro::Task<std::optional<Base64KeyPair>> get(std::int64_t index);
    static QCoro::Task<> set(std::int64_t index, Base64KeyPair keyPair);
};

// The password backup key pair: "vault<index>.devicePasswordBackupKeyPair.txt".
class ProDevicePasswordBackupKeyPairPersistor {
public:
    static QCoro::Task<std::optional<Base64KeyPair>> get(std::int64_t index);
    static QCoro::Task<> set(std::int64_t index, Base64KeyPair keyPair);
};

}  // namespace tessaly

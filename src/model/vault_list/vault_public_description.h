/*
 * Describes the vaults of a device as values that can be compared, hashed and stored as JSON. A
 * personal vault is a plain struct, while a professional one is a class because its e-mail address
 * has to pass through the constructor. VaultPublicDescription holds either kind, and vaultIndex
 * gives its index without the caller testing which.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <boost/json/object.hpp>

#include "model/vault_list/pro_vault_config.h"
#include "model/vault_list/pro_vault_device_metadata.h"

namespace tessaly {

// A personal vault of this device.
struct PersoVaultPublicDescription {
    std::int64_t index = 0;
    std::string name;

    static PersoVaultPublicDescription fromJson(const boost::json::object& object);
    boost::json::object toMap() const;

    friend bool operator==(const PersoVaultPublicDescription&,
                           const PersoVaultPublicDescription&) = default;
};

// A professional vault of this device. The e-mail address is always lower-cased.
class ProVaultPublicDescription {
public:
    ProVaultPublicDescription(std::int64_t index, std::string deviceId, std::string email,
                              ProVaultConfig config, std::string serverUrl,
                              ProVaultDeviceMetadata deviceMetadata);

    static ProVaultPublicDescription fromJson(const boost::json::object& object);
    boost::json::object toMap() const;

    // Keeps the index and the device identifier.
    ProVaultPublicDescription copyWith(
        std::optional<ProVaultConfig> config = std::nullopt,
        std::optional<ProVaultDeviceMetadata> deviceMetadata = std::nullopt,
        std::optional<std::string> email = std::nullopt,
        std::optional<std::string> serverUrl = std::nullopt) const;

    std::int64_t index() const noexcept { return m_index; }
    // This and the other reference accessors point into the object, so a reference must not
    // outlive it, nor be expected to keep its value once the object is assigned to.
    const std::string& deviceId() const noexcept { return m_deviceId; }
    const std::string& email() const noexcept { return m_email; }
    const ProVaultConfig& config() const noexcept { return m_config; }
    const std::string& serverUrl() const noexcept { return m_serverUrl; }
    const ProVaultDeviceMetadata& deviceMetadata() const noexcept { return m_deviceMetadata; }

    // Compares member by member with each member's own operator==, so two descriptions whose
    // configs list the same SSO entries in a different order are equal.
    friend bool operator==(const ProVaultPublicDescription&,
                           const ProVaultPublicDescription&) = default;

private:
    std::int64_t m_index;
    std::string m_deviceId;
    // Set through the constructor only, already lower-cased; a new member function that writes it
    // directly would break that rule.
    std::string m_email;
    ProVaultConfig m_config;
    std::string m_serverUrl;
    ProVaultDeviceMetadata m_deviceMetadata;
};

// A vault of either kind, as the registry and the orchestrators hold it.
using VaultPublicDescription = std::variant<PersoVaultPublicDescription, ProVaultPublicDescription>;

// The result does not tell the kind: a personal and a professional vault that both have index 1
// give 1, though the variants holding them compare unequal.
std::int64_t vaultIndex(const VaultPublicDescription& description);

}  // namespace tessaly

template <>
struct std::hash<tessaly::PersoVaultPublicDescription> {
    std::size_t operator()(const tessaly::PersoVaultPublicDescription& value) const noexcept;
};

template <>
struct std::hash<tessaly::ProVaultPublicDescription> {
    std::size_t operator()(const tessaly::ProVaultPublicDescription& value) const noexcept;
};

/*
 * Converts the descriptions of personal and professional vaults to and from JSON, copies
 * professional ones with changes, and hashes both kinds. Professional descriptions made by
 * fromJson and copyWith go through the one public constructor, which lower-cases the e-mail
 * address, so neither has to do it. vaultIndex reads the index from whichever kind a variant
 * holds.
 */
#include "model/vault_list/vault_public_description.h"

#include <utility>

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/unicode_lower_case.h"

namespace tessaly {


PersoVaultPublicDescription PersoVaultPublicDescription::fromJson(const boost::json::object& object)
{
    return {json::read<json::Integer>(object, "index"), json::read<json::Text>(object, "name")};
}

boost::json::object PersoVaultPublicDescription::toMap() const
{
    return {{"index", index}, {"name", name}};
}

ProVaultPublicDescription::ProVaultPublicDescription(std::int64_t index, std::string deviceId,
                                                     std::string email, ProVaultConfig config,
                                                     std::string serverUrl,
                                                     ProVaultDeviceMetadata deviceMetadata)
    : m_index(index),
      m_deviceId(std::move(deviceId)),
      m_email(unicodeLowerCase(email)),
      m_config(std::move(config)),
      m_serverUrl(std::move(serverUrl)),
      m_deviceMetadata(std::move(deviceMetadata))
{
}

ProVaultPublicDescription ProVaultPublicDescription::fromJson(const boost::json::object& object)
{
    return ProVaultPublicDescription(
        json::read<json::TruncatedInteger>(object, "index"),
        json::read<json::Text>(object, "deviceId"), json::read<json::Text>(object, "email"),
        json::read<json::Record<ProVaultConfig>>(object, "config"),
        json::read<json::Text>(object, "serverUrl"),
        json::read<json::Record<ProVaultDeviceMetadata>>(object, "deviceMetadata"));
}

boost::json::object ProVaultPublicDescription::toMap() const
{
    return {
        {"index", m_index},
        {"deviceId", m_deviceId},
        {"email", m_email},
        {"config", m_config.toMap()},
        {"serverUrl", m_serverUrl},
        {"deviceMetadata", m_deviceMetadata.toMap()},
    };
}

ProVaultPublicDescription ProVaultPublicDescription::copyWith(
    std::optional<ProVaultConfig> config, std::optional<ProVaultDeviceMetadata> deviceMetadata,
    std::optional<std::string> email, std::optional<std::string> serverUrl) const
{
    // Each argument replaces its whole value and nothing is merged: a config given without
    // ssoConfigs drops the current list. An argument left out keeps the current value. A new
    // address is lower-cased by the constructor.
    return ProVaultPublicDescription(m_index, m_deviceId, email.value_or(m_email),
                                     config.value_or(m_config), serverUrl.value_or(m_serverUrl),
                                     deviceMetadata.value_or(m_deviceMetadata));
}

std::int64_t vaultIndex(const VaultPublicDescription& description)
{
    // With two alternatives, failing the first test leaves only the professional one. A third
    // alternative added to the variant would compile here but make std::get throw
    // std::bad_variant_access.
    if (const auto* perso = std::get_if<PersoVaultPublicDescription>(&description)) {
        return perso->index;
    }
    return std::get<ProVaultPublicDescription>(description).index();
}

}  // namespace tessaly

std::size_t std::hash<tessaly::PersoVaultPublicDescription>::operator()(
    const tessaly::PersoVaultPublicDescription& value) const noexcept
{
    return tessaly::hashValues(value.index, value.name);
}

std::size_t std::hash<tessaly::ProVaultPublicDescription>::operator()(
    const tessaly::ProVaultPublicDescription& value) const noexcept
{
    // The config hash ignores the order of the SSO list, as its equality does, so descriptions
    // that differ only in that order hash alike.
    return tessaly::hashValues(value.index(), value.deviceId(), value.email(), value.config(),
                               value.serverUrl(), value.deviceMetadata());
}

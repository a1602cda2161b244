/*
 * Converts an SSO configuration to and from JSON under the same two snake-case keys, so fromJson
 * can read what toMap wrote, and hashes it.
 */
#include "model/vault_list/sso_config.h"

#include "core/hash_combine.h"
#include "core/json_read.h"

namespace tessaly {

SSOConfig SSOConfig::fromJson(const boost::json::object& object)
{
    return {json::read<json::Text>(object, "openid_configuration_url"),
            json::read<json::Text>(object, "client_id")};
}

boost::json::object SSOConfig::toMap() const
{
    return {{"openid_configuration_url", openidConfigurationUrl}, {"client_id", clientId}};
}

}  // namespace tessaly

std::size_t std::hash<tessaly::SSOConfig>::operator()(const tessaly::SSOConfig& value) const noexcept
{
    // Equal values must hash alike, so only fields that operator== compares belong here.
    return tessaly::hashValues(value.openidConfigurationUrl, value.clientId);
}

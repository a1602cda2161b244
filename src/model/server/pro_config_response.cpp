/*
 * Reads an organisation server's configuration reply, where only the bank name is required, and
 * passes all but the new address on as the vault's configuration; newUrl has to be taken from the
 * reply itself.
 */
#include "model/server/pro_config_response.h"

#include "core/json_read.h"

namespace tessaly {

ProConfigResponse ProConfigResponse::fromJson(const boost::json::object& object)
{
    return {
        json::readOptional<json::Text>(object, "newUrl"),
        json::read<json::Text>(object, "bankName"),
        json::readOr<json::Boolean>(object, "preventUpdatePopup", false),
        json::readOr<json::ListOf<json::Record<SSOConfig>>>(object, "ssoConfigs", {}),
    };
}

ProVaultConfig ProConfigResponse::toProVaultConfig() const
{
    return {bankName, preventUpdatePopup, ssoConfigs};
}

}  // namespace tessaly

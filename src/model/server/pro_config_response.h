#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "model/vault_list/pro_vault_config.h"
#include "model/vault_list/sso_config.h"

namespace tessaly {

// The organisation server's reply to the configuration request.
struct ProConfigResponse {
    // A new address of the organisation server.
    std::optional<std::string> newUrl;
    std::string bankName;
    bool preventUpdatePopup = false;
    std::vector<SSOConfig> ssoConfigs;

    static ProConfigResponse fromJson(const boost::json::object& object);

    ProVaultConfig toProVaultConfig() const;

    friend bool operator==(const ProConfigResponse&, const ProConfigResponse&) = default;
};

}  // namespace tessaly

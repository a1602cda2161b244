#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "model/vault_list/sso_config.h"

namespace tessaly {

struct ProConfigResponse;

// An organisation's configuration as stored for a professional vault.
struct ProVaultConfig {
    std::string bankName;
    // Absent counts as false where it is read.
    std::optional<bool> preventUpdatePopup;
    std::optional<std::vector<SSOConfig>> ssoConfigs;

    static ProVaultConfig fromJson(const boost::json::object& object);
    // Absent values are written as null.
    boost::json::object toMap() const;

    // Whether the server's reply says the same: an absent preventUpdatePopup differs from false,
    // and the SSO lists are compared regardless of order.
    bool isEqual(const ProConfigResponse& response) const;

    // SSO lists compare regardless of order.
    friend bool operator==(const ProVaultConfig& a, const ProVaultConfig& b);
};

// Same elements, each as many times, in any order.
bool sameSSOConfigsInAnyOrder(const std::vector<SSOConfig>& a, const std::vector<SSOConfig>& b);

}  // namespace tessaly

template <>
struct std::hash<tessaly::ProVaultConfig> {
    std::size_t operator()(const tessaly::ProVaultConfig& value) const noexcept;
};

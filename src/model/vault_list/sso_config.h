/*
 * Pairs a configuration address with a client identifier. The field-by-field equality and the
 * matching hash are what ProVaultConfig builds on to compare and hash its SSO lists regardless of
 * order.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <boost/json/object.hpp>

namespace tessaly {

// One single sign-on configuration of an organisation.
struct SSOConfig {
    std::string openidConfigurationUrl;
    std::string clientId;

    static SSOConfig fromJson(const boost::json::object& object);
    boost::json::object toMap() const;

    friend bool operator==(const SSOConfig&, const SSOConfig&) = default;
};

}  // namespace tessaly

template <>
struct std::hash<tessaly::SSOConfig> {
    std::size_t operator()(const tessaly::SSOConfig& value) const noexcept;
};

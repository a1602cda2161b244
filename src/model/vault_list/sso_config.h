#pragma once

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

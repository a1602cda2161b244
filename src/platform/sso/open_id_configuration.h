#pragma once

#include <string>

#include <boost/json/object.hpp>

namespace tessaly {

// What the app reads of an identity provider's discovery document.
struct OpenIdConfiguration {
    std::string authorizationEndpoint;
    std::string tokenEndpoint;

    // "authorization_endpoint" and "token_endpoint", both required texts (else JsonReadError).
    static OpenIdConfiguration fromJson(const boost::json::object& object);

    friend bool operator==(const OpenIdConfiguration&, const OpenIdConfiguration&) = default;
};

}  // namespace tessaly

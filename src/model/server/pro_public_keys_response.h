#pragma once

#include <boost/json/object.hpp>

namespace tessaly {

// Whether the organisation server's copies of the user's public keys match the vault's.
struct ProPublicKeysResponse {
    bool matchesSharingPublicKey = false;
    bool matchesSigningPublicKey = false;

    // Null reads as false.
    static ProPublicKeysResponse fromMap(const boost::json::object& object);

    friend bool operator==(const ProPublicKeysResponse&, const ProPublicKeysResponse&) = default;
};

}  // namespace tessaly

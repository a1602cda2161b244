#pragma once

#include <string>

#include <boost/json/object.hpp>

namespace tessaly {

// A key pair as two Base64 texts: a signing pair (32-byte public, 64-byte secret) or a box pair
// (32 and 32). Kept in device key-pair files and inside vault contents.
struct Base64KeyPair {
    std::string publicKey;   // JSON "public"
    std::string privateKey;  // JSON "private"

    // {"public", "private"}, in that order.
    boost::json::object toJson() const;
    // Both keys must be present and be texts, else JsonReadError.
    static Base64KeyPair fromJson(const boost::json::object& object);

    friend bool operator==(const Base64KeyPair&, const Base64KeyPair&) = default;
};

}  // namespace tessaly

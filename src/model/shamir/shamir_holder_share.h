#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

namespace tessaly {

// The shares this device uploads for one holder.
struct ShamirHolderShare {
    std::int64_t holderId = 0;
    // Each sealed to the holder's sharing public key and Base64-encoded, in production order.
    std::vector<std::string> closedShares;

    boost::json::object toJson() const;

    friend bool operator==(const ShamirHolderShare&, const ShamirHolderShare&) = default;
};

}  // namespace tessaly

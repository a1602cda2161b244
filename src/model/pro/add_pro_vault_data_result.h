#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

namespace tessaly {

// The organisation server's reply to the first upload of a new professional vault's data.
struct AddProVaultDataResult {
    std::string lastUpdatedAt;
    bool allowedOffline = false;
    std::optional<std::int64_t> defaultAutolockDelay;
    std::optional<std::int64_t> maxAutolockDelay;

    // From the reply keys of the same names; the delays may be absent or null. A missing or
    // mistyped value raises JsonReadError.
    static AddProVaultDataResult fromMap(const boost::json::object& object);

    friend bool operator==(const AddProVaultDataResult&, const AddProVaultDataResult&) = default;
};

}  // namespace tessaly

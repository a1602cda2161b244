#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

namespace tessaly {

// The synchronisation data of a personal vault on this device. The sync auth code and the sync
// key are secrets: the debug text leaves them out.
struct PersoVaultMetadata {
    // The index of this device's "addDevice" event.
    std::int64_t currentDeviceIndex = -1;
    // The vault on the personal server; absent until it is registered there. A new content holds
    // the empty text, not an absent one.
    std::optional<std::string> syncID = std::string();
    std::string syncAuthCode;
    // Base64 text of the key that encrypts the events for the server.
    std::string syncKey;
    // The last counter used for a new element identifier of this device.
    std::int64_t lastElementIndex = -1;

    // Index -1 twice and the empty text for the three texts.
    static PersoVaultMetadata defaults() { return {}; }

    // Both indices are any JSON number, truncated toward zero; a missing, null or mistyped
    // required key raises JsonReadError.
    static PersoVaultMetadata fromJson(const boost::json::object& object);
    // "currentDeviceIndex", "syncID" (null when absent), "syncAuthCode", "syncKey",
    // "lastElementIndex".
    boost::json::object toJson() const;

    // "PersoVaultMetadata(currentDeviceIndex: 2, syncID: abc, lastElementIndex: 7)".
    std::string toString() const;

    friend bool operator==(const PersoVaultMetadata&, const PersoVaultMetadata&) = default;
};

}  // namespace tessaly

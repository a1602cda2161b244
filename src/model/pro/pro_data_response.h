#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "model/pro/pro_shared_vault_remote_data.h"

namespace tessaly {

// The organisation server's reply with a professional vault's data.
struct ProDataResponse {
    // The vault document encrypted with the master password.
    std::string encryptedData;
    // The server's version stamp, sent back unchanged with the next upload.
    std::string lastUpdatedAt;
    std::vector<ProSharedVaultRemoteData> sharedVaults;
    bool allowedToExport = false;
    bool allowedOffline = false;
    std::optional<std::int64_t> defaultAutolockDelay;
    std::optional<std::int64_t> maxAutolockDelay;
    bool needsPasswordBackup = false;

    // A missing or mistyped required key, or a delay that is present and not an integer, raises
    // JsonReadError.
    static ProDataResponse fromMap(const boost::json::object& object);
    // The same, the encrypted data written into `buffer`, which then becomes the reply's: given
    // the text the object was read from, the vault's text takes no block of its own. `buffer` is
    // left as it was when reading fails.
    static ProDataResponse fromMap(const boost::json::object& object, std::string& buffer);

    friend bool operator==(const ProDataResponse&, const ProDataResponse&) = default;
};

}  // namespace tessaly

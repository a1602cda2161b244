#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "model/pro/pro_shared_vault_remote_data.h"

namespace tessaly {

// The offline copy of a professional vault: its last server state, still encrypted. The vault
// text never holds its password challenge (the writer masks it before it gets here).
struct RawProVaultOfflineCacheContent {
    std::string encryptedDataWithoutChallenge;
    std::vector<ProSharedVaultRemoteData> sharedVaults;
    std::string lastUpdatedAt;
    bool allowedToExport = false;
    // Events this device made that the server has not received yet, as a JSON list encrypted with
    // the master password; absent when there are none.
    std::optional<std::string> encryptedUnsentEvents;
    // The same for the vault's shared vaults, kept in the same write: a JSON list of
    // {"sharedVaultId", "events"}, encrypted with the master password; absent when there are none.
    std::optional<std::string> encryptedSharedVaultsUnsentEvents;

    // Every key but the unsent events is required with its type: a missing or mistyped one raises JsonReadError, a
    // text that is not JSON FormatException.
    static RawProVaultOfflineCacheContent fromJson(const boost::json::object& object);
    static RawProVaultOfflineCacheContent fromJsonString(std::string_view text);
    // {"encryptedDataWithoutChallenge", "sharedVaults", "lastUpdatedAt", "allowedToExport"}, then
    // "encryptedUnsentEvents" and "encryptedSharedVaultsUnsentEvents" when there are some.
    boost::json::object toJson() const;
    std::string toJsonString() const;

    friend bool operator==(const RawProVaultOfflineCacheContent&,
                           const RawProVaultOfflineCacheContent&) = default;
};

}  // namespace tessaly

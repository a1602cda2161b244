#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qcorotask.h>

#include "model/pro/pro_shared_vault_remote_data.h"
#include "model/pro/raw_pro_vault_offline_cache_content.h"

namespace tessaly {

// The encrypted offline copy of a professional vault ("vault<index>.OFFLINE_CACHE.json"): the
// vault text as the server sent it with its password challenge and tag masked, the shared
// vaults, the version stamp and the export permission. The copy never holds the challenge: every
// write masks the vault text and checks the mask before anything reaches the disk (temporary
// file included). The update operations delete the copy when offline use is not allowed. The
// writes of one vault's copy take turns, each partial update reading and writing back as one.
class ProVaultOfflineCache {
public:
    ProVaultOfflineCache() = delete;

    // Nothing when there is no file or it is empty; an unreadable copy raises the reading error.
    static QCoro::Task<std::optional<RawProVaultOfflineCacheContent>> readOfflineCache(std::int64_t vaultIndex);
    // A complete new copy, holding `encryptedUnsentEvents` and the shared vaults'
    // `encryptedSharedVaultsUnsentEvents` (none: no unsent events).
    static QCoro::Task<> updateFullOfflineCache(bool allowedOffline, bool allowedToExport,
                                                std::string lastUpdatedAt, std::string encryptedData,
                                                std::vector<ProSharedVaultRemoteData> sharedVaults,
                                                std::int64_t vaultIndex,
                                                std::optional<std::string> encryptedUnsentEvents = std::nullopt,
                                                std::optional<std::string> encryptedSharedVaultsUnsentEvents = std::nullopt);
    // The vault part of an existing copy, and the unsent events in the same write (none removes
    // them); never creates one. Whether a copy was written.
    static QCoro::Task<bool> updateProVaultOfflineCache(bool allowedOffline, std::string lastUpdatedAt,
                                                        std::string encryptedData, std::int64_t vaultIndex,
                                                        std::optional<std::string> encryptedUnsentEvents = std::nullopt,
                                                        std::optional<std::string> encryptedSharedVaultsUnsentEvents = std::nullopt);
    // Replaces the shared vault of the same id in place, or appends it; never creates a copy.
    static QCoro::Task<> updateProSharedVaultOfflineCache(bool allowedOffline, ProSharedVaultRemoteData sharedVault,
                                                          std::int64_t vaultIndex);
    // Removes the first shared vault with that id and writes the copy back.
    static QCoro::Task<> removeProSharedVaultOfflineCache(bool allowedOffline, std::int64_t sharedVaultId,
                                                          std::int64_t vaultIndex);
    static void removeOfflineCache(std::int64_t vaultIndex);
    // Replaces the unsent events of an existing copy, the vault's and its shared vaults' (none
    // removes them); never creates a copy. Whether a copy was written.
    static QCoro::Task<bool> updateUnsentEvents(bool allowedOffline, std::optional<std::string> encryptedUnsentEvents,
                                                std::int64_t vaultIndex,
                                                std::optional<std::string> encryptedSharedVaultsUnsentEvents = std::nullopt);

    // The formatP003 text with every character of its password challenge (field 5) and its tag
    // (field 6) replaced by "*"; it still decrypts with the master password. A text of fewer than
    // seven "-" fields raises std::invalid_argument.
    static std::string _hideChallenges(std::string encryptedData);
    // Whether both fields are masked.
    static bool hasHiddenChallenges(std::string_view encryptedData);
};

// True when the vault has an offline copy, even an empty file.
QCoro::Task<bool> hasOfflineCache(std::int64_t vaultIndex);

// Synchronises every unlocked professional vault, one after the other, while the window is
// visible; never raises (a failure stops there, marks the synchronisation failed and is
// reported).
QCoro::Task<> onConnectivityRestored();
// Registers onConnectivityRestored on the connectivity state, once.
void listenToConnectivityRestoredForProVaults();

}  // namespace tessaly

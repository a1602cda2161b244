/*
 * Checks how a vault's local content and the server's are brought together: keepKeys fills in the
 * keys that the server lacks and leaves both sides with the same signing pair, while
 * keepLocalBackupKeys swaps in the local public key of each device a backup was made for.
 */
#include <gtest/gtest.h>

#include "vaults/pro/pro_vault_merge.h"

namespace tessaly {
namespace {

TEST(ProVaultMerge, KeysTheServerLacksAreKeptFromTheLocalContent)
{
    const Base64KeyPair local{"pub-local", "priv-local"};
    const Base64KeyPair remote{"pub-server", "priv-server"};
    struct Case {
        std::optional<Base64KeyPair> serverSigning;
        std::optional<std::string> serverFootprint;
        bool lacks;
        std::string signingAfter;
    };
    const std::vector<Case> cases{
        {std::nullopt, "f-server", true, "pub-local"},
        {remote, std::nullopt, true, "pub-server"},
        {remote, "f-server", false, "pub-server"},
    };
    for (const Case& c : cases) {
        RawProVaultContent server;
        server.signingKeyPair = c.serverSigning;
        server.shamirTrustedConfigFootprint = c.serverFootprint;
        RawProVaultContent mine;
        mine.signingKeyPair = local;
        mine.shamirTrustedConfigFootprint = "f-local";
        EXPECT_EQ(localHoldsWhatServerLacks(server, mine), c.lacks);
        // Both arguments change: the server's copy takes the local values it lacks, and the local
        // copy takes the server's signing pair when there is one.
        keepKeys(server, mine);
        EXPECT_EQ(server.signingKeyPair->publicKey, c.signingAfter);
        EXPECT_EQ(mine.signingKeyPair->publicKey, c.signingAfter);
        EXPECT_EQ(server.shamirTrustedConfigFootprint, c.serverFootprint.value_or("f-local"));
    }
}

TEST(ProVaultMerge, BackupKeysOfTheUploadedBackupsAreTheLocalOnes)
{
    RawProVaultContent server;
    server.devicePasswordBackupPublicKeyList = {{"a", "server-a"}, {"b", "server-b"}, {"c", "server-c"}};
    RawProVaultContent local;
    local.devicePasswordBackupPublicKeyList = {{"b", "local-b"}, {"d", "local-d"}};
    // Without backups no device is named, so the three server entries stay.
    keepLocalBackupKeys(server, local, {});
    EXPECT_EQ(server.devicePasswordBackupPublicKeyList.size(), 3u);
    // Only "b" has a backup: server-b goes and local-b is appended, while local "d" stays out.
    keepLocalBackupKeys(server, local, {{"sealed", "b"}});
    const std::vector<DevicePasswordBackupPublicKey> expected{{"a", "server-a"}, {"c", "server-c"}, {"b", "local-b"}};
    EXPECT_EQ(server.devicePasswordBackupPublicKeyList, expected);
}

}  // namespace
}  // namespace tessaly

#include <gtest/gtest.h>

#include "model/events/all_events.h"
#include "vaults/pro/pro_vault_merge.h"

namespace tessaly {
namespace {

RawProVaultContent contentAt(std::int64_t lastElementIndex)
{
    RawProVaultContent content;
    content.lastElementIndex = lastElementIndex;
    return content;
}

const FolderDTO* folderNamed(const RawProVaultContent& content, const std::string& name)
{
    for (const FolderDTO& folder : content.folderList) {
        if (folder.name == name) return &folder;
    }
    return nullptr;
}

TEST(ProVaultMerge, QueuedCreationsFollowTheServerCounterAndLaterEditsFollowThem)
{
    // Made locally while the server's counter was 10; another device took it to 15 meanwhile.
    RawProVaultContent server = contentAt(15);
    const std::vector<TessalyEvent> queue{
        FolderCreationEvent("11", "Bank", "0_0"),
        SecureCodeCreationEvent("12", "Door", "1234", "11", std::nullopt),
        FolderEditionEvent("11", "Banks", DateTime::now()),
    };
    const RemappedIds remapped = replayQueueRenumbered(server, queue);

    EXPECT_EQ(remapped.at("11"), "16");
    EXPECT_EQ(remapped.at("12"), "17");
    EXPECT_EQ(server.lastElementIndex, 17);
    ASSERT_NE(folderNamed(server, "Banks"), nullptr);
    EXPECT_EQ(folderNamed(server, "Banks")->id, "16");
    EXPECT_EQ(folderNamed(server, "Bank"), nullptr);
    ASSERT_EQ(server.secureCodeList.size(), 1u);
    EXPECT_EQ(server.secureCodeList[0].id, "17");
    EXPECT_EQ(server.secureCodeList[0].parentID, "16");
}

TEST(ProVaultMerge, AQueueWithoutCreationsKeepsTheCounter)
{
    RawProVaultContent server = contentAt(4);
    replayQueueRenumbered(server, {FolderCreationEvent("3", "Kept", "0_0")});
    replayQueueRenumbered(server, {FolderEditionEvent("5", "Renamed", DateTime::now())});
    EXPECT_EQ(server.lastElementIndex, 5);
    ASSERT_NE(folderNamed(server, "Renamed"), nullptr);
}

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
    keepLocalBackupKeys(server, local, {});
    EXPECT_EQ(server.devicePasswordBackupPublicKeyList.size(), 3u);
    keepLocalBackupKeys(server, local, {{"sealed", "b"}});
    const std::vector<DevicePasswordBackupPublicKey> expected{{"a", "server-a"}, {"c", "server-c"}, {"b", "local-b"}};
    EXPECT_EQ(server.devicePasswordBackupPublicKeyList, expected);
}

}  // namespace
}  // namespace tessaly

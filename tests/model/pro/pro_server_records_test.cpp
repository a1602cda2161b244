/*
 * Checks how the records exchanged with the server are read from JSON and written back. Reading is
 * strict about required keys and value types and reports a breach with JsonReadError, while an
 * access level that can't be recognised becomes blind instead of failing the record. Writing is
 * compared as serialized text, so the order of the keys is part of what is checked. Most tests
 * stand alone and build their input from JSON literals.
 */
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include <gtest/gtest.h>

#include "core/json_read.h"
#include "core/json_write.h"
#include "model/pro/access_level.h"
#include "model/pro/add_pro_vault_data_result.h"
#include "model/pro/pro_data_response.h"
#include "model/pro/pro_password_backup.h"
#include "model/pro/pro_shared_vault_remote_data.h"
#include "model/pro/shared_vault_content_details.h"

namespace tessaly {
namespace {

TEST(AccessLevel, FromNameIsExactAndFallsBackToBlind)
{
    EXPECT_EQ(AccessLevel::fromName("owner"), AccessLevel::OwnerAccess);
    EXPECT_EQ(AccessLevel::fromName("editor"), AccessLevel::EditorAccess);
    EXPECT_EQ(AccessLevel::fromName("reader"), AccessLevel::ReaderAccess);
    // Matching is case-sensitive and has no partial success: "Owner", an unknown word, an empty
    // text and no text at all end up at the level with the fewest rights.
    for (const std::optional<std::string_view> other :
         {std::optional<std::string_view>("blind"), std::optional<std::string_view>("Owner"),
          std::optional<std::string_view>("OWNER"), std::optional<std::string_view>("admin"),
          std::optional<std::string_view>(""), std::optional<std::string_view>()}) {
        EXPECT_EQ(AccessLevel::fromName(other), AccessLevel::BlindAccess);
    }
}

TEST(AccessLevel, TextRoundTripEqualityAndHash)
{
    for (const AccessLevel level :
         {AccessLevel(AccessLevel::OwnerAccess), AccessLevel(AccessLevel::EditorAccess),
          AccessLevel(AccessLevel::ReaderAccess), AccessLevel(AccessLevel::BlindAccess)}) {
        // A level whose text fromName didn't know would come back as blind, so this catches a name
        // changed on one side only.
        EXPECT_EQ(AccessLevel::fromName(level.toString()), level);
    }
    EXPECT_EQ(AccessLevel(AccessLevel::OwnerAccess).toString(), "owner");
    EXPECT_EQ(AccessLevel(AccessLevel::BlindAccess).toString(), "blind");
    const AccessLevel a = AccessLevel::fromName("owner");
    const AccessLevel b = AccessLevel::OwnerAccess;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<AccessLevel>{}(a), std::hash<AccessLevel>{}(b));
    // The hash is that of the level's name, which ties it to the text and not to the position of
    // the enumerator.
    EXPECT_EQ(a.hashCode(), std::hash<std::string_view>{}("owner"));
    EXPECT_NE(a, AccessLevel(AccessLevel::EditorAccess));
}

TEST(AccessLevel, Capabilities)
{
    const AccessLevel owner = AccessLevel::OwnerAccess;
    const AccessLevel editor = AccessLevel::EditorAccess;
    const AccessLevel reader = AccessLevel::ReaderAccess;
    const AccessLevel blind = AccessLevel::BlindAccess;
    // The rights are nested: seeing secrets takes reader or above, updating them editor or above,
    // and only the owner is an owner. Levels sharing one expectation fail together, so a failure
    // doesn't tell which of them broke it.
    EXPECT_TRUE(owner.canSeeSecrets() && editor.canSeeSecrets() && reader.canSeeSecrets());
    EXPECT_FALSE(blind.canSeeSecrets());
    EXPECT_TRUE(owner.canUpdateSecrets() && editor.canUpdateSecrets());
    EXPECT_FALSE(reader.canUpdateSecrets() || blind.canUpdateSecrets());
    EXPECT_TRUE(owner.isOwner());
    EXPECT_FALSE(editor.isOwner() || reader.isOwner() || blind.isOwner());
}

TEST(ProSharedVaultRemoteData, ReadsAndWritesBack)
{
    // The keys come in another order than the one written, with an unknown "extra". The output
    // below has the fixed order and no "extra", and the date text returns character for character,
    // with its short fraction and offset.
    const auto data = ProSharedVaultRemoteData::fromJson(json::parseObject(
        R"({"lastUpdatedAt":"2024-01-02 03:04:05.6+00","encryptedKey":"k","encryptedData":"d",)"
        R"("accessLevel":"editor","name":"Team","id":12,"extra":1})"));
    EXPECT_EQ(data.id, 12);
    EXPECT_EQ(data.accessLevel, AccessLevel::EditorAccess);
    EXPECT_EQ(json::serialize(data.toJson()),
              R"({"id":12,"name":"Team","accessLevel":"editor","encryptedData":"d",)"
              R"("encryptedKey":"k","lastUpdatedAt":"2024-01-02 03:04:05.6+00"})");
    EXPECT_EQ(ProSharedVaultRemoteData::fromJson(data.toJson()), data);
}

TEST(ProSharedVaultRemoteData, LevelNeverFailsTheRecord)
{
    // Each entry is a JSON fragment that carries its own trailing comma, or is empty, so the text
    // stays valid when it is spliced in before "encryptedData". They stand for a missing key, a
    // null, a name in the wrong case and a value of the wrong type.
    for (const char* level :
         {"", R"("accessLevel":null,)", R"("accessLevel":"Owner",)", R"("accessLevel":3,)"}) {
        const auto data = ProSharedVaultRemoteData::fromJson(
            json::parseObject(std::string(R"({"id":1,"name":"-",)") + level +
                              R"("encryptedData":"d","encryptedKey":"k","lastUpdatedAt":"v"})"));
        EXPECT_EQ(data.accessLevel, AccessLevel::BlindAccess) << level;
        // The fallback is written out as a real level, even where the input had no such key.
        EXPECT_EQ(data.toJson().at("accessLevel"), "blind");
    }
}

TEST(ProSharedVaultRemoteData, RequiredKeysAreChecked)
{
    // "accessLevel" is left out on purpose: it isn't required, so each failure below comes from
    // the one key that was removed or nulled.
    const std::string full =
        R"({"id":1,"name":"n","encryptedData":"d","encryptedKey":"k","lastUpdatedAt":"v"})";
    for (const char* key : {"id", "name", "encryptedData", "encryptedKey", "lastUpdatedAt"}) {
        boost::json::object missing = json::parseObject(full);
        missing.erase(key);
        EXPECT_THROW(ProSharedVaultRemoteData::fromJson(missing), JsonReadError) << key;
        boost::json::object nulled = json::parseObject(full);
        nulled[key] = nullptr;
        EXPECT_THROW(ProSharedVaultRemoteData::fromJson(nulled), JsonReadError) << key;
    }
    // A number given as text is refused, not converted.
    EXPECT_THROW(ProSharedVaultRemoteData::fromJson(json::parseObject(
                     R"({"id":"1","name":"n","encryptedData":"d","encryptedKey":"k",)"
                     R"("lastUpdatedAt":"v"})")),
                 JsonReadError);
}

TEST(ProSharedVaultRecipients, Read)
{
    const auto recipient = ProSharedVaultRecipientWithEmail::fromMap(
        json::parseObject(R"({"id":7,"email":"a@b.c","accessLevel":"reader"})"));
    EXPECT_EQ(recipient, (ProSharedVaultRecipientWithEmail{7, "a@b.c", AccessLevel::ReaderAccess}));
    // As in the shared vault record, a missing level means blind, but an identifier given as text
    // still fails the read.
    EXPECT_EQ(
        ProSharedVaultRecipientWithEmail::fromMap(json::parseObject(R"({"id":7,"email":"a@b.c"})"))
            .accessLevel,
        AccessLevel::BlindAccess);
    EXPECT_THROW(ProSharedVaultRecipientWithEmail::fromMap(
                     json::parseObject(R"({"id":"7","email":"a@b.c"})")),
                 JsonReadError);

    EXPECT_EQ(ProSharedVaultRecipientWithPublicKey::fromMap(
                  json::parseObject(R"({"id":3,"publicKey":"cGs="})")),
              (ProSharedVaultRecipientWithPublicKey{3, "cGs="}));
    EXPECT_THROW(ProSharedVaultRecipientWithPublicKey::fromMap(json::parseObject(R"({"id":3})")),
                 JsonReadError);
}

TEST(SharedVaultContentDetails, WritesTheSummary)
{
    // Account "4" is put before "2" to show that the lists keep the given order and aren't sorted.
    // A missing login is written as null, so the key is present for each account.
    const SharedVaultContentDetails details{
        {{"4", {"https://partner.example"}, "Partner", std::nullopt},
         {"2", {"https://a.example", "http://b.example"}, "Mail", "me"}},
        {{"3", "Door"}}};
    EXPECT_EQ(json::serialize(details.toMap()),
              R"({"accounts":[{"id":"4","urls":["https://partner.example"],"name":"Partner",)"
              R"("login":null},{"id":"2","urls":["https://a.example","http://b.example"],)"
              R"("name":"Mail","login":"me"}],"codes":[{"id":"3","name":"Door"}]})");
    // Empty lists are written as [] and not left out.
    EXPECT_EQ(json::serialize(SharedVaultContentDetails{}.toMap()),
              R"({"accounts":[],"codes":[]})");
}

TEST(ProDataResponse, Reads)
{
    // Neither the outer braces nor "allowedOffline" are included, so each case below adds its own
    // ending, and leaving that ending out tests the missing key.
    const std::string base =
        R"("encryptedData":"e","lastUpdatedAt":"v","sharedVaults":[{"id":1,"name":"n",)"
        R"("encryptedData":"d","encryptedKey":"k","lastUpdatedAt":"w","accessLevel":"owner"}],)"
        R"("allowedToExport":true,"needsPasswordBackup":false)";
    const auto response = ProDataResponse::fromMap(json::parseObject(
        "{" + base +
        R"(,"allowedOffline":true,"defaultAutolockDelay":null,"maxAutolockDelay":30})"));
    EXPECT_EQ(response.encryptedData, "e");
    ASSERT_EQ(response.sharedVaults.size(), 1u);
    EXPECT_EQ(response.sharedVaults[0].accessLevel, AccessLevel::OwnerAccess);
    EXPECT_TRUE(response.allowedToExport);
    EXPECT_TRUE(response.allowedOffline);
    EXPECT_EQ(response.defaultAutolockDelay, std::nullopt);
    EXPECT_EQ(response.maxAutolockDelay, 30);
    EXPECT_FALSE(response.needsPasswordBackup);

    // A delay that is absent reads the same as one that is null.
    EXPECT_EQ(
        ProDataResponse::fromMap(json::parseObject("{" + base + R"(,"allowedOffline":false})"))
            .defaultAutolockDelay,
        std::nullopt);
    EXPECT_THROW(ProDataResponse::fromMap(json::parseObject("{" + base + "}")), JsonReadError);
    // Optional covers absence and null only: a delay of the wrong type, the text "30" or the
    // fraction 1.5, fails the read and isn't taken as no delay.
    EXPECT_THROW(ProDataResponse::fromMap(json::parseObject(
                     "{" + base + R"(,"allowedOffline":true,"maxAutolockDelay":"30"})")),
                 JsonReadError);
    EXPECT_THROW(ProDataResponse::fromMap(json::parseObject(
                     "{" + base + R"(,"allowedOffline":true,"maxAutolockDelay":1.5})")),
                 JsonReadError);
}

TEST(AddProVaultDataResult, Reads)
{
    // The default delay is absent and reads as nullopt, while the maximum keeps its 10.
    // "allowedOffline" is required here too, as the next check shows.
    EXPECT_EQ(AddProVaultDataResult::fromMap(json::parseObject(
                  R"({"lastUpdatedAt":"v","allowedOffline":false,"maxAutolockDelay":10})")),
              (AddProVaultDataResult{"v", false, std::nullopt, 10}));
    EXPECT_THROW(AddProVaultDataResult::fromMap(json::parseObject(R"({"lastUpdatedAt":"v"})")),
                 JsonReadError);
}

TEST(ProPasswordBackup, Writes)
{
    EXPECT_EQ(json::serialize(ProPasswordBackup{"c2VhbGVk", "device-1"}.toJson()),
              R"({"encryptedPassword":"c2VhbGVk","deviceId":"device-1"})");
}

}  // namespace
}  // namespace tessaly

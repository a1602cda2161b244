/*
 * Checks the records of a shared recovery setup: the configuration, the change that shareholders
 * sign, the pending recovery and the devices with a backup. A configuration arrives with its
 * change as JSON text inside a string; the reader keeps that text untouched and also parses it,
 * and isSelfMatching compares the parsed change with the fields around it. Most tests therefore
 * start from one consistent configuration and alter a single part of it. Others pin the strength
 * levels, the date format of the writers and which faulty inputs throw and which read as empty.
 */
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/shamir/shamir_change_to_approve.h"
#include "model/shamir/shamir_config_for_end_user.h"
#include "model/shamir/shamir_holder_share.h"
#include "model/shamir/shamir_recovery.h"

namespace tessaly {
namespace {

// The change text as a server sends it, with its own spacing and key order.
const std::string kRawChange =
    "{ \"thisShamirConfig\" : {\"shareholders\":[{\"vaultId\":11,\"vaultBankPublicId\":\"bank\","
    "\"vaultSigningPubKey\":\"sig-11\",\"nbShares\":2},{\"vaultId\":12,\"vaultBankPublicId\":"
    "\"bank\",\"vaultSigningPubKey\":\"sig-12\",\"nbShares\":1}],\"configId\":7,"
    "\"configName\":\"Main\",\"bankPublicId\":\"bank\",\"createdAt\":\"2024-02-01T10:00:00.000Z\","
    "\"minShares\":2,\"supportEmail\":\"help@corp.example\",\"creatorEmail\":\"admin@corp.example\""
    "},\n \"previousShamirConfig\": null, \"note\": \"caf\\u00e9\" }";

// A configuration that agrees with kRawChange in each field they share, which makes it the
// matching base case. It has no changeSignatures; tests that need other contents edit the returned
// object.
boost::json::object configObject()
{
    boost::json::object config{
        {"id", 7},
        {"name", "Main"},
        {"minShares", 2},
        {"supportEmail", "help@corp.example"},
        {"bankPublicId", "bank"},
        {"createdAt", "2024-02-01T10:00:00.000Z"},
        {"change", kRawChange},
        {"needsUpdate", true},
    };
    // Identifiers, signing keys and share counts repeat those of the shareholders in kRawChange.
    // The sharing keys appear only here, as the change text has none.
    config["holders"] = json::parse(
        R"([{"id":11,"sharingPublicKey":"box-11","signingPublicKey":"sig-11","nbShares":2},)"
        R"({"id":12,"sharingPublicKey":"box-12","signingPublicKey":"sig-12","nbShares":1}])");
    return config;
}

ShamirConfigForEndUser readConfig(const boost::json::object& object)
{
    return ShamirConfigForEndUser::fromJson(object);
}

TEST(ShamirRecords, ConfigurationKeepsItsChangeTextByteForByte)
{
    const ShamirConfigForEndUser config = readConfig(configObject());
    // The change text has odd spacing, a line break and an escaped é, so writing the parsed change
    // out again would not give the same bytes. Only keeping the received string passes.
    EXPECT_EQ(config.rawChange, kRawChange);
    EXPECT_EQ(config.change.thisShamirConfig.configId, 7);
    EXPECT_EQ(config.change.previousShamirConfig, std::nullopt);
    EXPECT_EQ(config.change.thisShamirConfig.shareholders.size(), 2u);
    EXPECT_TRUE(config.needsUpdate);

    const boost::json::object written = config.toMap();
    // What is written differs in shape from what was read: the string received as "change" goes
    // out as "rawChange", and "change" now holds the parsed object.
    EXPECT_EQ(written.at("rawChange").as_string(), kRawChange);
    EXPECT_TRUE(written.at("change").is_object());
    std::vector<std::string> keys;
    // A boost::json object iterates in insertion order, so this also pins the order in which toMap
    // adds its keys. changeSignatures is among them although the input had none.
    for (const auto& entry : written) {
        keys.emplace_back(entry.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "minShares", "supportEmail",
                                              "bankPublicId", "createdAt", "rawChange", "change",
                                              "changeSignatures", "holders", "needsUpdate"}));
}

TEST(ShamirRecords, AbsentSignaturesAndHoldersReadAsEmptyLists)
{
    boost::json::object object = configObject();
    object.erase("holders");
    // One list is missing and the other is null; both must read as empty and not throw.
    object["changeSignatures"] = nullptr;
    const ShamirConfigForEndUser config = readConfig(object);
    EXPECT_TRUE(config.holders.empty());
    EXPECT_TRUE(config.changeSignatures.empty());
}

TEST(ShamirRecords, ChangeMustBeTheTextOfAnObject)
{
    // An array, a text that is no JSON, and an object whose required configuration is null. They
    // fail at different stages, so the test asks only that something is thrown.
    for (const char* change : {"[1,2]", "not json", "{\"thisShamirConfig\":null}"}) {
        boost::json::object object = configObject();
        object["change"] = change;
        EXPECT_ANY_THROW(readConfig(object)) << change;
    }
    boost::json::object object = configObject();
    // The same change as an already parsed object is refused too: the member must be a string, as
    // the exact received text could not be recovered from a parsed value.
    object["change"] = json::parse(kRawChange);
    EXPECT_THROW(readConfig(object), JsonReadError);
}

TEST(ShamirRecords, SelfMatching)
{
    // Each edit touches only the fields around the change text and leaves the text alone, so a
    // mismatch is always between the two.
    struct Case {
        const char* description;
        void (*edit)(boost::json::object& config);
        bool matching;
    };
    // The holders may be a subset of the shareholders, but each one present must agree with its
    // shareholder in identifier, signing key and share count. That is why removing a holder still
    // matches, while changing one value of a holder does not.
    const Case cases[] = {
        {"as received", [](boost::json::object&) {}, true},
        {"fewer holders than shareholders",
         [](boost::json::object& c) { c["holders"].as_array().pop_back(); }, true},
        {"holder signing key differs",
         [](boost::json::object& c) {
             c["holders"].as_array()[1].as_object()["signingPublicKey"] = "forged";
         },
         false},
        {"holder share count differs",
         [](boost::json::object& c) { c["holders"].as_array()[0].as_object()["nbShares"] = 1; },
         false},
        {"holder not among the shareholders",
         [](boost::json::object& c) { c["holders"].as_array()[0].as_object()["id"] = 99; }, false},
        {"more holders than shareholders",
         [](boost::json::object& c) {
             // Repeats a valid holder, so each entry on its own agrees with a shareholder; what
             // breaks the match is having three holders for two shareholders.
             c["holders"].as_array().push_back(c["holders"].as_array()[0]);
         },
         false},
        {"other name", [](boost::json::object& c) { c["name"] = "Other"; }, false},
        {"other identifier", [](boost::json::object& c) { c["id"] = 8; }, false},
        {"other minimum", [](boost::json::object& c) { c["minShares"] = 3; }, false},
        {"other support address",
         [](boost::json::object& c) { c["supportEmail"] = "x@corp.example"; }, false},
        {"other organisation", [](boost::json::object& c) { c["bankPublicId"] = "other"; }, false},
        {"other creation date",
         [](boost::json::object& c) { c["createdAt"] = "2024-02-01T10:00:01.000Z"; }, false},
    };
    for (const Case& c : cases) {
        boost::json::object object = configObject();
        c.edit(object);
        EXPECT_EQ(readConfig(object).isSelfMatching(), c.matching) << c.description;
    }
}

TEST(ShamirRecords, SecurityAndResilienceLevels)
{
    struct Case {
        std::int64_t minShares;
        std::size_t shareholders;
        ShamirConfigSecurity security;
        ShamirConfigResilience resilience;
    };
    // Security follows minShares: 1 none, 2 low, 3 good, 4 very good, 5 extreme. Resilience
    // follows the margin, the shareholders beyond the minimum: 0 none, 1 low, 2 good, 4 very good.
    // So 3 of 5 has margin 2 and is good in both, while 5 of 5 is extreme in security but has no
    // resilience.
    const Case cases[] = {
        {1, 3, ShamirConfigSecurity::none, ShamirConfigResilience::good},
        {2, 3, ShamirConfigSecurity::low, ShamirConfigResilience::low},
        {3, 5, ShamirConfigSecurity::good, ShamirConfigResilience::good},
        {4, 4, ShamirConfigSecurity::verygood, ShamirConfigResilience::none},
        {5, 5, ShamirConfigSecurity::extreme, ShamirConfigResilience::none},
        {5, 9, ShamirConfigSecurity::extreme, ShamirConfigResilience::verygood},
        // Configurations that cannot work are never shown as strong.
        {0, 3, ShamirConfigSecurity::none, ShamirConfigResilience::none},
        {-2, 3, ShamirConfigSecurity::none, ShamirConfigResilience::none},
        {6, 5, ShamirConfigSecurity::none, ShamirConfigResilience::none},
    };
    for (const Case& c : cases) {
        // The levels need only the minimum and the number of shareholders, so the entries
        // themselves stay at their defaults.
        ShamirConfigFootprint footprint;
        footprint.minShares = c.minShares;
        footprint.shareholders.resize(c.shareholders);
        EXPECT_EQ(footprint.security(), c.security) << c.minShares << "/" << c.shareholders;
        EXPECT_EQ(footprint.resilience(), c.resilience) << c.minShares << "/" << c.shareholders;
        // The size is unsigned, so it is converted before subtracting: 5 shareholders with a
        // minimum of 6 must give -1, not a huge number. The margin stays a plain difference even
        // for unworkable setups: 0 of 3 gives 3, though its resilience is none.
        EXPECT_EQ(footprint.margin(), static_cast<std::int64_t>(c.shareholders) - c.minShares);
    }
    EXPECT_EQ(toString(ShamirConfigSecurity::verygood), "ShamirConfigSecurity.verygood");
}

TEST(ShamirRecords, WritersGiveDatesAsMillisecondsRoundedDown)
{
    // -1500 microseconds is -1.5 milliseconds. Rounding down gives -2, where plain integer
    // division would cut to -1; only a time before 1970 shows the difference.
    ShamirChangeSignature signature{12, DateTime::fromMicrosecondsSinceEpoch(-1500, true), true,
                                    "sig"};
    EXPECT_EQ(json::serialize(signature.toMap()),
              R"({"holderVaultId":12,"signedAt":-2,"approved":true,"signature":"sig"})");

    const ShamirConfigForEndUser config = readConfig(configObject());
    // Only the first 75 characters are compared: enough to see that previousShamirConfig is
    // written first, and as null, whatever the order in the received text.
    EXPECT_EQ(json::serialize(config.change.toMap()).substr(0, 75),
              R"({"previousShamirConfig":null,"thisShamirConfig":{"configId":7,"configName":)");
    // 2024-02-01T10:00:00Z as milliseconds since 1970: the date is read as text but written as a
    // number.
    EXPECT_EQ(config.toMap().at("createdAt").as_int64(), 1706781600000);
    EXPECT_EQ(json::serialize(ShamirHolderShare{11, {"a", "b"}}.toJson()),
              R"({"holderId":11,"closedShares":["a","b"]})");
}

TEST(ShamirRecords, RecoveryStatuses)
{
    const auto read = [](const char* text) {
        return shamirRecoveryStatusFromJson(json::parseObject(text));
    };
    EXPECT_TRUE(std::holds_alternative<RecoveryNotAvailable>(*read(R"({"status":"not_setup"})")));
    EXPECT_TRUE(std::holds_alternative<RecoveryNotStarted>(
        *read(R"({"status":"no_pending_recovery_request"})")));
    // An unknown status and a missing one both give an empty optional, so callers must test the
    // result before using it.
    EXPECT_EQ(read(R"({"status":"cancelled"})"), std::nullopt);
    EXPECT_EQ(read(R"({"state":"ready"})"), std::nullopt);

    // "refused" and "pending" share one type and differ in isRefused. std::get throws if the
    // variant holds another one, so this line checks the type as well.
    const auto refused = std::get<MissingShares>(
        *read(R"({"status":"refused","supportEmail":"help@x","createdAt":"2024-01-01T00:00:00Z",)"
              R"("expiryDate":"2024-01-02T00:00:00Z"})"));
    EXPECT_TRUE(refused.isRefused);
    EXPECT_EQ(refused.supportEmail, "help@x");
    EXPECT_TRUE(refused.isExpired(DateTime::utc(2024, 1, 3)));
    EXPECT_FALSE(refused.isExpired(DateTime::utc(2024, 1, 1, 12)));

    // An expiry date that cannot be parsed reads as absent, and without one the request does not
    // expire, not even when asked about the year 2100.
    const auto pending =
        std::get<MissingShares>(*read(R"({"status":"pending","expiryDate":"soon"})"));
    EXPECT_FALSE(pending.isRefused);
    EXPECT_EQ(pending.expiryDate, std::nullopt);
    EXPECT_FALSE(pending.isExpired(DateTime::utc(2100)));

    const auto ready = std::get<RecoveryReady>(*read(R"({"status":"ready","openShares":["s1"]})"));
    EXPECT_EQ(ready.openShares, std::vector<std::string>{"s1"});
    EXPECT_FALSE(ready.isRefused());

    // Leniency has limits: a ready recovery must bring its openShares, and a date given as a
    // number throws, unlike the unreadable date text above.
    EXPECT_THROW(read(R"({"status":"ready"})"), JsonReadError);
    EXPECT_THROW(read(R"({"status":"pending","createdAt":12})"), JsonReadError);
}

TEST(ShamirRecords, ChangesToApproveShareTheOrganisationNames)
{
    boost::json::object approverConfig{
        {"id", 7},
        {"creatorEmail", "admin@corp.example"},
        {"createdAt", "2024-02-01T10:00:00.000Z"},
        {"change", kRawChange},
        {"name", "Main"},
        {"minShares", 2},
        {"supportEmail", "help@corp.example"},
        {"changeSignatures", boost::json::array()},
    };
    // JSON keys are texts, so the vault identifier is given as "12" and becomes the integer 12
    // when read.
    approverConfig["shareholderEmails"] = boost::json::object{{"12", "bob@corp.example"}};
    boost::json::object reply;
    reply["allBanksMap"] = boost::json::object{{"bank", "Corp"}};
    // The second change has an empty history, which must still produce an entry in the result.
    reply["changesToBeSigned"] = boost::json::array{
        boost::json::object{{"bankName", "Corp"},
                            {"bankPublicId", "bank"},
                            {"shamirConfigHistory", boost::json::array{approverConfig}}},
        boost::json::object{{"bankName", "Corp"},
                            {"bankPublicId", "bank"},
                            {"shamirConfigHistory", boost::json::array()}}};

    const auto changes = ShamirConfigChangeToApprove::listFromReply(reply);
    ASSERT_EQ(changes.size(), 2u);
    // The names stand once in the reply, beside the list of changes, yet both changes read from it
    // give access to them.
    EXPECT_EQ(changes[0].allBanksMap, changes[1].allBanksMap);
    EXPECT_EQ(changes[0].allBanksMap->at("bank"), "Corp");
    const ShamirConfigForChangeApprovers& config = changes[0].shamirConfigHistory.at(0);
    EXPECT_EQ(config.shareholderEmails.at(12), "bob@corp.example");
    // In this record change is the received text and parsedChange the parsed form, whereas
    // ShamirConfigForEndUser calls them rawChange and change.
    EXPECT_EQ(config.change, kRawChange);
    EXPECT_EQ(config.parsedChange.thisShamirConfig.configName, "Main");

    // The whole key has to be a number: no digits, digits followed by a letter, and an empty key
    // are all refused.
    for (const char* badKey : {"bob", "12a", ""}) {
        boost::json::object bad = approverConfig;
        bad["shareholderEmails"] = boost::json::object{{badKey, "bob@corp.example"}};
        EXPECT_THROW(ShamirConfigForChangeApprovers::fromMap(bad), JsonReadError) << badKey;
    }
    boost::json::object unsigned_ = approverConfig;
    // A signature with only its holder is incomplete and makes the whole configuration fail; the
    // list may be empty, but its entries may not be partial.
    unsigned_["changeSignatures"] = boost::json::array{boost::json::object{{"holderVaultId", 1}}};
    EXPECT_THROW(ShamirConfigForChangeApprovers::fromMap(unsigned_), JsonReadError);
}

TEST(ShamirRecords, DeviceWithBackupDefaultsToEmptyTexts)
{
    EXPECT_EQ(DeviceWithBackup::fromMap({}), (DeviceWithBackup{"", "", ""}));
    // The identifier is accepted but not kept: the record consists of the three other texts.
    EXPECT_EQ(DeviceWithBackup::fromMap(json::parseObject(
                  R"({"id":"x","name":"PC","type":"desktop","osFamily":"windows"})")),
              (DeviceWithBackup{"PC", "desktop", "windows"}));
    // Although the id is dropped, its type is still checked, so a number in its place throws.
    EXPECT_THROW(DeviceWithBackup::fromMap(json::parseObject(R"({"id":3})")), JsonReadError);
}

}  // namespace
}  // namespace tessaly

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/pro/raw_pro_shared_vault_content.h"

namespace tessaly {
namespace {

std::string join(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i ? "," : "") + items[i];
    }
    return out + "]";
}

// Every required key; `more` adds keys it does not hold yet.
boost::json::object sharedDocument(const std::vector<std::string>& accounts = {},
                                   const std::vector<std::string>& history = {},
                                   const std::vector<std::string>& codes = {},
                                   const std::string& more = "")
{
    return json::parseObject(R"({"lastElementID":5,"folderList":[],"internetAccountList":)" +
                             join(accounts) + R"(,"connectorAccountList":[],"secureCodeList":)" +
                             join(codes) + R"(,"passwordHistory":)" + join(history) + more + "}");
}

std::string accountJson(const std::string& id, const std::string& password)
{
    return R"({"id":")" + id + R"(","parentID":"0_0","name":"N)" + id +
           R"(","urls":["https://u.example/p?q=1"],"login":"l","password":")" + password + R"("})";
}

std::string history(const std::string& id, const std::string& password)
{
    return R"({"elementID":")" + id + R"(","password":")" + password +
           R"(","date":"2024-01-01T00:00:00.000Z"})";
}

std::string codeJson(const std::string& id, const std::string& name)
{
    return R"({"id":")" + id + R"(","parentID":"0_0","name":")" + name + R"(","code":"c"})";
}

TEST(RawProSharedVaultContent, TrashKeysMayBeMissingButNotNull)
{
    const auto content = RawProSharedVaultContent::fromJson(sharedDocument());
    EXPECT_TRUE(content.trashedFolderList.empty());
    EXPECT_EQ(content.isOneElementVault, std::nullopt);
    EXPECT_EQ(content.deletedAt, std::nullopt);

    boost::json::object nulled = sharedDocument();
    nulled["trashedFolderList"] = nullptr;
    EXPECT_THROW(RawProSharedVaultContent::fromJson(nulled), JsonReadError);
    boost::json::object missing = sharedDocument();
    missing.erase("connectorAccountList");
    EXPECT_THROW(RawProSharedVaultContent::fromJson(missing), JsonReadError);
    boost::json::object badDate = sharedDocument();
    badDate["deletedAt"] = "yesterday";
    EXPECT_THROW(RawProSharedVaultContent::fromJson(badDate), FormatException);
}

TEST(RawProSharedVaultContent, MissingHistoryEntriesGoInFrontInReverseOrder)
{
    const auto content = RawProSharedVaultContent::fromJson(sharedDocument(
        {accountJson("1", "a"), accountJson("2", "b"), accountJson("3", "c")}, {history("2", "b")}));
    const DateTime repairDate = DateTime::local(2023, 7, 12);
    ASSERT_EQ(content.passwordHistory.size(), 3u);
    EXPECT_EQ(content.passwordHistory[0], (PasswordHistoryEntry{"3", "c", repairDate}));
    EXPECT_EQ(content.passwordHistory[1], (PasswordHistoryEntry{"1", "a", repairDate}));
    EXPECT_EQ(content.passwordHistory[2].elementID, "2");
    EXPECT_EQ(json::serialize(content.toJson().at("passwordHistory").as_array()[0]),
              R"({"elementID":"3","password":"c","date":"2023-07-12T00:00:00.000"})");
}

TEST(RawProSharedVaultContent, DuplicateIdentifiersGetFreshOnesAfterTheHistoryRepair)
{
    auto same = RawProSharedVaultContent::fromJson(
        sharedDocument({}, {}, {codeJson("3", "a"), codeJson("3", "a")}));
    EXPECT_EQ(same.secureCodeList.size(), 1u);
    EXPECT_EQ(same.lastElementID, 5);

    const auto different = RawProSharedVaultContent::fromJson(sharedDocument(
        {accountJson("2", "x"), accountJson("2", "y")}, {}, {codeJson("3", "a"), codeJson("3", "b")}));
    EXPECT_EQ(different.secureCodeList[1].id, "6");
    EXPECT_EQ(different.internetAccountList[1].id, "7");
    EXPECT_EQ(different.lastElementID, 7);
    // The repair entries stay under the identifier the accounts had when read.
    ASSERT_EQ(different.passwordHistory.size(), 2u);
    EXPECT_EQ(different.passwordHistory[0],
              (PasswordHistoryEntry{"2", "y", DateTime::local(2023, 7, 12)}));
    EXPECT_EQ(different.passwordHistory[1].elementID, "2");
}

TEST(RawProSharedVaultContent, WritesOverTheLastReadObject)
{
    const auto content = RawProSharedVaultContent::fromJson(
        sharedDocument({}, {}, {}, R"(,"future":[1],"isOneElementVault":null)"));
    EXPECT_EQ(json::serialize(content.toJson()),
              R"({"lastElementID":5,"folderList":[],"internetAccountList":[],)"
              R"("connectorAccountList":[],"secureCodeList":[],"passwordHistory":[],)"
              R"("future":[1],"isOneElementVault":null,"trashedInternetAccountList":[],)"
              R"("trashedSecureCodeList":[],"trashedFolderList":[],"deletedAt":null})");
}

TEST(RawProSharedVaultContent, EmptyWritesElevenKeys)
{
    for (const bool oneElement : {true, false}) {
        RawProSharedVaultContent content = RawProSharedVaultContent::empty(oneElement);
        EXPECT_EQ(content.nextElementID(), "1");
        EXPECT_EQ(content.nextElementID(), "2");
        EXPECT_EQ(json::serialize(content.toJson()),
                  std::string(R"({"lastElementID":2,"folderList":[],"internetAccountList":[],)"
                              R"("connectorAccountList":[],"secureCodeList":[],)"
                              R"("passwordHistory":[],"isOneElementVault":)") +
                      (oneElement ? "true" : "false") +
                      R"(,"trashedInternetAccountList":[],"trashedSecureCodeList":[],)"
                      R"("trashedFolderList":[],"deletedAt":null})");
    }
}

TEST(RawProSharedVaultContent, WrittenContentReadsBackEqual)
{
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
    content.internetAccountList.push_back(
        {"1", "0_0", "Mail", {}, "me", "pw", std::nullopt, std::nullopt});
    content.passwordHistory.push_back({"1", "pw", DateTime::local(2024, 2, 3, 4, 5, 6, 7, 8)});
    content.deletedAt = DateTime::local(2024, 3, 4);
    content.lastElementID = 1;
    auto again = RawProSharedVaultContent::fromJson(content.toJson());
    again.lastReadJson = {};
    EXPECT_EQ(again, content);
}

TEST(RawProSharedVaultContent, ServerViewShowsNoSecret)
{
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
    content.folderList.push_back({"1", "Folder", "0_0", false});
    content.internetAccountList.push_back(
        {"2",
         "1",
         "Mail",
         {"https://user:pass@mail.example:8443/inbox?x=1", "other.example/a"},
         "me",
         "secret-pw",
         "a note",
         TotpUrlDescriptor::fromSecret("JBSWY3DP")});
    content.connectorAccountList.push_back(
        {"3",
         "0_0",
         "Partner",
         "https://partner.example/connect",
         "uid",
         "partner-pw",
         "n",
         {json::parseObject(R"({"type":"email","key":"k","value":"v"})")}});
    content.secureCodeList.push_back({"4", "0_0", "Door", "0000", "n"});
    content.trashedSecureCodeList.push_back(
        {"5", "0_0", "Old", "1111", std::nullopt, DateTime(), false});

    const std::string text = json::serialize(content.getContentDetailsForServerView().toMap());
    EXPECT_EQ(text,
              R"({"accounts":[{"id":"3","urls":["https://partner.example"],"name":"Partner",)"
              R"("login":null},{"id":"2","urls":["https://mail.example","https://other.example"],)"
              R"("name":"Mail","login":"me"}],"codes":[{"id":"4","name":"Door"}]})");
    for (const char* secret : {"secret-pw", "partner-pw", "0000", "pass", "JBSWY3DP", "note"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
}  // namespace tessaly

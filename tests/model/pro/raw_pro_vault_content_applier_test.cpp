#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json_write.h"
#include "model/pro/raw_pro_vault_content.h"
#include "support/recording_error_reporter.h"
#include "tests/model/pro/pro_test_support.h"

namespace tessaly {
namespace {

using testing::createAccount;
using testing::createCode;
using testing::createFolder;
using testing::event;
using testing::fixtureEvent;
using testing::passwordEdit;
using testing::refusal;

RawProVaultContent emptyContent()
{
    return RawProVaultContent::empty("device-1", "bpk", {"sp", "ss"}, {"gp", "gs"});
}

// A content holding one element of every kind, some trash and a history.
RawProVaultContent populatedVault()
{
    RawProVaultContent content = emptyContent();
    for (const TessalyEvent& e :
         {createFolder("1"), createAccount("2", "1"), createCode("3", "1"),
          fixtureEvent("createConnectorAccount"), fixtureEvent("createIban"),
          fixtureEvent("createCreditCard"), createCode("4"),
          testing::simpleEvent("deleteSecureCode", "4",
                               R"(,"deletedAt":"2024-01-01T00:00:00.000")")}) {
        content.applyEvent(e);
    }
    content.lastElementIndex = 4;
    return content;
}

struct Refusal {
    const char* tag;
    const char* message;
};

TEST(ProVaultApplier, RefusedKindsRaiseTheirMessageAndChangeNothing)
{
    const std::vector<Refusal> refusals = {
        {"createSharedVault", "No shared vault event on a pro vault"},
        {"sharedVaultEditName", "No shared vault event on a pro vault"},
        {"sharedVaultAddRecipient", "No shared vault event on a pro vault"},
        {"sharedVaultRemoveRecipient", "No shared vault event on a pro vault"},
        {"dropSharedVault", "No shared vault event on a pro vault"},
        {"putSharedVaultInTrash", "No shared vault event on a pro vault"},
        {"restoreSharedVaultFromTrash", "No shared vault event on a pro vault"},
        {"giveSharedVaultOwnership", "No PERSO shared vault event on a PRO shared vault"},
        {"removeSharedVaultOwnership", "No PERSO shared vault event on a PRO shared vault"},
        {"addTrustedContact", "No trusted contact on a pro vault"},
        {"editTrustedContactName", "No trusted contact on a pro vault"},
        {"confirmTrustedContact", "No trusted contact on a pro vault"},
        {"dropTrustedContact", "No trusted contact on a pro vault"},
        {"myDataBackup", "No trusted contact on a pro vault"},
        {"cancelMyDataBackup", "No trusted contact on a pro vault"},
        {"contactDataBackup", "No trusted contact on a pro vault"},
        {"cancelContactDataBackup", "No trusted contact on a pro vault"},
        {"myPasswordBackup", "No trusted contact on a pro vault"},
        {"cancelMyPasswordBackup", "No trusted contact on a pro vault"},
        {"contactPasswordBackup", "No trusted contact on a pro vault"},
        {"cancelContactPasswordBackup", "No trusted contact on a pro vault"},
        {"addDevice", "Cannot add a device on a pro vault"},
        {"removeDevice", "Cannot remove a device on a pro vault"},
        {"updateMasterPassword", "Cannot update master password on a pro vault"},
        {"generatePasswordBackupKey", "Cannot generate password backup key on a pro vault"},
    };
    const RawProVaultContent before = populatedVault();
    for (const Refusal& r : refusals) {
        RawProVaultContent content = before;
        const TessalyEvent refused = fixtureEvent(r.tag);
        EXPECT_EQ(refusal([&] { content.applyEvent(refused); }), r.message) << r.tag;
        EXPECT_EQ(content, before) << r.tag;
    }
}

TEST(ProVaultApplier, UnknownAndMarkerEventsChangeNothing)
{
    testing::ScopedRecordingReporter reporter;
    const RawProVaultContent before = populatedVault();
    reporter->logs.clear();
    RawProVaultContent content = before;
    content.applyEvent(fixtureEvent("unknownEvent"));
    content.applyEvent(fixtureEvent("sharedVaultSetUniqueElement"));
    EXPECT_EQ(content, before);
    EXPECT_EQ(reporter->logs,
              std::vector<std::string>{"RawProVaultContent.applyEvent: unknownEvent encountered"});
}

TEST(ProVaultApplier, CreationOfALiveIdentifierIsSkipped)
{
    testing::ScopedRecordingReporter reporter;
    RawProVaultContent content = emptyContent();
    content.applyEvent(createAccount("2", "0_0", "first"));
    content.applyEvent(createCode("3"));
    const RawProVaultContent before = content;
    content.applyEvent(createAccount("2", "0_0", "second"));
    content.applyEvent(createCode("3"));
    content.applyEvent(createFolder("9"));
    content.applyEvent(createFolder("9"));
    EXPECT_EQ(content.internetAccountList, before.internetAccountList);
    EXPECT_EQ(content.passwordHistory, before.passwordHistory);
    EXPECT_EQ(content.secureCodeList, before.secureCodeList);
    EXPECT_EQ(content.folderList.size(), 1u);
    EXPECT_EQ(reporter->logs,
              (std::vector<std::string>{
                  "RawProVaultContent.applyEvent: createInternetAccount applied with id 2",
                  "RawProVaultContent.applyEvent: createInternetAccount skipped because element "
                  "with id 2 already exists",
                  "RawProVaultContent.applyEvent: createSecureCode skipped because element with "
                  "id 3 already exists"}));
    // Neither the password nor the name reaches a log line.
    for (const std::string& line : reporter->logs) {
        EXPECT_EQ(line.find("first"), std::string::npos);
        EXPECT_EQ(line.find("second"), std::string::npos);
        EXPECT_EQ(line.find("C3"), std::string::npos);
    }
}

TEST(ProVaultApplier, CreationOfATrashedIdentifierIsApplied)
{
    RawProVaultContent content = populatedVault();
    content.applyEvent(createCode("4"));
    ASSERT_EQ(content.trashedSecureCodeList.size(), 1u);
    EXPECT_EQ(content.trashedSecureCodeList[0].id, "4");
    EXPECT_EQ(content.secureCodeList.back().id, "4");
}

TEST(ProVaultApplier, ACreationRaisesTheCounterToItsIdentifier)
{
    struct Case {
        const char* name;
        std::int64_t counter;
        TessalyEvent event;
        RemappedIds remap;
        std::int64_t after;
    };
    const std::vector<Case> cases{
        {"above the counter", 3, createFolder("7"), {}, 7},
        {"below the counter", 9, createCode("7"), {}, 9},
        {"its remapped identifier", 3, createAccount("4"), {{"4", "12"}}, 12},
        {"skipped, already live", 0, createFolder("1"), {}, 1},
        {"no creation", 3, passwordEdit("8", "pw", testing::kEventDate), {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawProVaultContent content = emptyContent();
        content.folderList.push_back({"1", "Stored", "0_0", false});
        content.lastElementIndex = c.counter;
        content.applyEvent(c.event, c.remap);
        EXPECT_EQ(content.lastElementIndex, c.after);
        // The next identifier handed out is never one the content holds.
        EXPECT_EQ(content.nextElementID(), std::to_string(c.after + 1));
    }
}

TEST(ProVaultApplier, PasswordHistory)
{
    RawProVaultContent content = emptyContent();
    content.applyEvent(createAccount("2", "0_0", "pw0"));
    content.applyEvent(passwordEdit("2", "pw1", testing::kEventDate));
    content.applyEvent(passwordEdit("2", "pw1", testing::kEventDate));
    // Same instant written in UTC is another date.
    content.applyEvent(passwordEdit("2", "pw1", "2024-03-05T14:07:09.123456Z"));
    content.applyEvent(passwordEdit("2", "pw1", "2024-03-06T00:00:00.000"));
    content.applyEvent(passwordEdit("77", "pw7", testing::kEventDate));
    EXPECT_EQ(content.internetAccountList.size(), 1u);
    EXPECT_EQ(content.internetAccountList[0].password, "pw1");
    const DateTime date = DateTime::parse(testing::kEventDate);
    EXPECT_EQ(content.passwordHistory,
              (std::vector<PasswordHistoryEntry>{
                  {"2", "pw0", date},
                  {"2", "pw1", date},
                  {"2", "pw1", DateTime::parse("2024-03-05T14:07:09.123456Z")},
                  {"2", "pw1", DateTime::parse("2024-03-06T00:00:00.000")},
                  {"77", "pw7", date}}));

    content.applyEvent(testing::simpleEvent("deleteInternetAccount", "2",
                                            R"(,"deletedAt":"2024-04-01T00:00:00.000")"));
    EXPECT_EQ(content.passwordHistory.size(), 5u);
    content.applyEvent(testing::simpleEvent("permanentlyDeleteInternetAccountFromTrash", "2"));
    EXPECT_TRUE(content.trashedInternetAccountList.empty());
    EXPECT_EQ(content.passwordHistory, (std::vector<PasswordHistoryEntry>{{"77", "pw7", date}}));
}

TEST(ProVaultApplier, DeletionMovesTheElementAloneToTheTrash)
{
    RawProVaultContent content = populatedVault();
    const DateTime deletedAt = DateTime::parse("2024-04-01T10:00:00.000");
    content.applyEvent(
        testing::simpleEvent("deleteFolder", "1", R"(,"deletedAt":"2024-04-01T10:00:00.000")"));
    EXPECT_TRUE(content.folderList.empty());
    ASSERT_EQ(content.trashedFolderList.size(), 1u);
    EXPECT_EQ(content.trashedFolderList[0], (TrashedFolderDTO{"1", "F1", "0_0", deletedAt, false}));
    ASSERT_EQ(content.internetAccountList.size(), 1u);
    EXPECT_EQ(content.internetAccountList[0].parentID, "1");

    const RawProVaultContent once = content;
    content.applyEvent(
        testing::simpleEvent("deleteFolder", "1", R"(,"deletedAt":"2024-05-01T10:00:00.000")"));
    EXPECT_EQ(content, once);

    content.applyEvent(testing::simpleEvent("deleteInternetAccount", "2",
                                            R"(,"deletedAt":"2024-04-01T10:00:00.000")"));
    ASSERT_EQ(content.trashedInternetAccountList.size(), 1u);
    const TrashedInternetAccountDTO& account = content.trashedInternetAccountList[0];
    EXPECT_EQ(account, (TrashedInternetAccountDTO{"2",
                                                  "1",
                                                  "A2",
                                                  {"https://a.example"},
                                                  "me",
                                                  "pw",
                                                  std::nullopt,
                                                  std::nullopt,
                                                  deletedAt,
                                                  false}));
}

TEST(ProVaultApplier, PaymentsAndConnectorAccountsLeaveNoTrace)
{
    RawProVaultContent content = populatedVault();
    const RawProVaultContent before = content;
    content.applyEvent(fixtureEvent("deleteIban"));
    content.applyEvent(fixtureEvent("deleteCreditCard"));
    content.applyEvent(fixtureEvent("deleteConnectorAccount"));
    EXPECT_TRUE(content.ibanList.empty());
    EXPECT_TRUE(content.creditCardList.empty());
    EXPECT_TRUE(content.connectorAccountList.empty());
    EXPECT_EQ(content.trashedFolderList, before.trashedFolderList);
    EXPECT_EQ(content.trashedInternetAccountList, before.trashedInternetAccountList);
    EXPECT_EQ(content.trashedSecureCodeList, before.trashedSecureCodeList);
}

TEST(ProVaultApplier, Restore)
{
    RawProVaultContent content = populatedVault();
    const RawProVaultContent before = content;
    content.applyEvent(
        testing::simpleEvent("restoreSecureCodeFromTrash", "3", R"(,"newParentID":"0_0")"));
    EXPECT_EQ(content, before);

    content.applyEvent(
        testing::simpleEvent("restoreSecureCodeFromTrash", "4", R"(,"newParentID":"1")"));
    EXPECT_TRUE(content.trashedSecureCodeList.empty());
    EXPECT_EQ(content.secureCodeList.back(), (SecureCodeDTO{"4", "1", "C4", "0000", std::nullopt}));

    // A restore does not look at the live list: two live codes then share the identifier.
    content.applyEvent(
        testing::simpleEvent("deleteSecureCode", "3", R"(,"deletedAt":"2024-01-01T00:00:00.000")"));
    content.applyEvent(createCode("3"));
    content.applyEvent(
        testing::simpleEvent("restoreSecureCodeFromTrash", "3", R"(,"newParentID":"0_0")"));
    EXPECT_EQ(std::count_if(content.secureCodeList.begin(), content.secureCodeList.end(),
                            [](const SecureCodeDTO& code) { return code.id == "3"; }),
              2);
}

TEST(ProVaultApplier, EditsChangeOneFieldInPlace)
{
    RawProVaultContent content = populatedVault();
    RawProVaultContent expected = content;
    for (const char* tag : {"editSecureCodeName",
                            "editSecureCodeCode",
                            "editSecureCodeNote",
                            "moveSecureCode",
                            "editInternetAccountName",
                            "editInternetAccountLogin",
                            "editInternetAccountUrls",
                            "editInternetAccountNote",
                            "editInternetAccountTotp",
                            "moveInternetAccount",
                            "editConnectorAccountName",
                            "editConnectorAccountNote",
                            "editConnectorAccountData",
                            "moveConnectorAccount",
                            "editFolder",
                            "moveFolder",
                            "editIbanTitle",
                            "editIbanNumber",
                            "editIbanBic",
                            "editIbanHolderName",
                            "editCreditCardTitle",
                            "editCreditCardNumber",
                            "editCreditCardNameOnCard",
                            "editCreditCardExpiryDate",
                            "editCreditCardCvv",
                            "editCreditCardPostalCode"}) {
        // The fixtures name the elements "1_1" to "1_7": point them at this content's.
        boost::json::object object = fixtureEvent(tag).toJson();
        const std::string fixtureId(object.at("elId").as_string());
        static const std::map<std::string, std::string> ids = {{"1_1", "1"},   {"1_2", "3"},
                                                               {"1_3", "2"},   {"1_4", "1_4"},
                                                               {"1_6", "1_6"}, {"1_7", "1_7"}};
        object["elId"] = ids.at(fixtureId);
        if (object.contains("parentID")) {
            object["parentID"] = "9";
        }
        content.applyEvent(TessalyEvent::fromJson(object));
    }
    const DateTime expiry = DateTime::parse("2028-06-01T00:00:00.000");
    expected.secureCodeList[0] = {"3", "9", "Gate", "S3CRET-code2", "by the door"};
    expected.internetAccountList[0] = {"2",
                                       "9",
                                       "My bank",
                                       {},
                                       "me2@example.com",
                                       "pw",
                                       std::nullopt,
                                       TotpUrlDescriptor::fromSecret("S3CRETTOTP2")};
    expected.connectorAccountList[0].name = "Shop 2";
    expected.connectorAccountList[0].note = "loyalty";
    expected.connectorAccountList[0].accountData = {};
    expected.connectorAccountList[0].parentID = "9";
    expected.folderList[0] = {"1", "Office", "9", false};
    expected.ibanList[0] = {"1_6", "Savings", "DE89370400440532013000", "COBADEFFXXX", "A. Smith"};
    expected.creditCardList[0] = {"1_7",  "Old visa", "S3CRET-5500", "A SMITH",
                                  expiry, "69002",    std::nullopt};
    EXPECT_EQ(content, expected);

    // An edit of an identifier the content lacks changes nothing.
    const RawProVaultContent edited = content;
    content.applyEvent(testing::simpleEvent("editFolder", "404",
                                            R"(,"name":"X","date":"2024-01-01T00:00:00.000")"));
    content.applyEvent(testing::simpleEvent("moveSecureCode", "404",
                                            R"(,"parentID":"1","date":"2024-01-01T00:00:00.000")"));
    EXPECT_EQ(content, edited);
}

TEST(ProVaultApplier, RemappedIdentifiers)
{
    const RemappedIds remap = {{"5", "9"}, {"6", "10"}};
    RawProVaultContent content = emptyContent();
    content.folderList.push_back({"5", "Stored five", "0_0", false});
    content.applyEvent(createFolder("5"), remap);
    content.applyEvent(createAccount("6", "5"), remap);
    content.applyEvent(
        event(R"({"elId":"5","name":"Renamed","date":"2024-01-01T00:00:00.000","T":"editFolder"})"),
        remap);
    content.applyEvent(passwordEdit("6", "new", testing::kEventDate), remap);
    // Identifiers the map does not hold pass unchanged.
    content.applyEvent(createCode("7", "5"), remap);

    ASSERT_EQ(content.folderList.size(), 2u);
    EXPECT_EQ(content.folderList[0], (FolderDTO{"5", "Stored five", "0_0", false}));
    EXPECT_EQ(content.folderList[1], (FolderDTO{"9", "Renamed", "0_0", false}));
    ASSERT_EQ(content.internetAccountList.size(), 1u);
    EXPECT_EQ(content.internetAccountList[0].id, "10");
    EXPECT_EQ(content.internetAccountList[0].parentID, "9");
    EXPECT_EQ(content.internetAccountList[0].password, "new");
    ASSERT_EQ(content.passwordHistory.size(), 2u);
    EXPECT_EQ(content.passwordHistory[0].elementID, "10");
    EXPECT_EQ(content.passwordHistory[1].elementID, "10");
    EXPECT_EQ(content.secureCodeList[0].id, "7");
    EXPECT_EQ(content.secureCodeList[0].parentID, "9");

    content.applyEvent(
        testing::simpleEvent("deleteFolder", "5", R"(,"deletedAt":"2024-01-01T00:00:00.000")"),
        remap);
    EXPECT_EQ(content.trashedFolderList[0].id, "9");
    content.applyEvent(testing::simpleEvent("restoreFolderFromTrash", "5", R"(,"newParentID":"5")"),
                       remap);
    EXPECT_EQ(content.folderList.back(), (FolderDTO{"9", "Renamed", "9", false}));
}

TEST(ProVaultApplier, SharedVaultPlacement)
{
    RawProVaultContent content = emptyContent();
    content.sharedVaultParentMap.reset();
    content.applyEvent(
        event(R"({"sharedVaultId":"12","elId":"3","T":"moveSharedVaultIntoFolder"})"));
    EXPECT_EQ(content.sharedVaultParentMap, (OrderedTextMap{{"12", "3"}}));
    content.applyEvent(
        event(R"({"sharedVaultId":"13","elId":"0_0","T":"moveSharedVaultIntoFolder"})"));
    content.applyEvent(
        event(R"({"sharedVaultId":"12","elId":"4","T":"moveSharedVaultIntoFolder"})"));
    EXPECT_EQ(content.sharedVaultParentMap, (OrderedTextMap{{"12", "4"}, {"13", "0_0"}}));
}

TEST(ProVaultApplier, ReplayedPlacementFollowsItsRemappedFolder)
{
    // Queued on this device: create folder "5", place shared vault 12 in it. Replayed over a
    // newer content where "5" became "9", the shared vault must land in the folder that was
    // created, not in whatever folder "5" is on the other device.
    const RemappedIds remap = {{"5", "9"}};
    RawProVaultContent content = emptyContent();
    content.folderList.push_back({"5", "Someone else's", "0_0", false});
    content.applyEvent(createFolder("5"), remap);
    content.applyEvent(
        event(R"({"sharedVaultId":"12","elId":"5","T":"moveSharedVaultIntoFolder"})"), remap);
    EXPECT_EQ(content.sharedVaultParentMap, (OrderedTextMap{{"12", "9"}}));
}

// An import queues as many creations as rows: with room made for them first, the lists are
// filled without moving, where growing by doubling held the old and the new list at once.
TEST(RawProVaultContentApplier, RoomMadeForTheCreationsOfARunIsAllTheyTake)
{
    testing::ScopedRecordingReporter reporter;
    RawProVaultContent content = populatedVault();
    std::vector<TessalyEvent> events;
    for (int i = 100; i < 3100; ++i) {
        events.push_back(createAccount(std::to_string(i)));
        if (i % 3 == 0) events.push_back(createCode(std::to_string(i + 100'000)));
        if (i % 100 == 0) events.push_back(createFolder(std::to_string(i + 200'000)));
    }
    const std::size_t accounts = content.internetAccountList.size() + 3000;
    const std::size_t history = content.passwordHistory.size() + 3000;
    const std::size_t codes = content.secureCodeList.size() + 1000;
    const std::size_t folders = content.folderList.size() + 30;
    content.reserveForCreations(events);
    {
        RawProVaultContent::EventRun run(content);
        for (const TessalyEvent& e : events) run.apply(e);
    }
    EXPECT_EQ(content.internetAccountList.size(), accounts);
    EXPECT_EQ(content.internetAccountList.capacity(), accounts);
    EXPECT_EQ(content.passwordHistory.capacity(), history);
    EXPECT_EQ(content.secureCodeList.capacity(), codes);
    EXPECT_EQ(content.folderList.capacity(), folders);

    // One creation after another still grows the list as push_back does, not by one each time.
    const std::size_t before = content.internetAccountList.capacity();
    const TessalyEvent one[] = {createAccount("9999999")};
    content.reserveForCreations(one);
    EXPECT_EQ(content.internetAccountList.capacity(), 2 * before);
}

}  // namespace
}  // namespace tessaly

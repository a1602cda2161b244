#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/pro/raw_pro_shared_vault_content.h"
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

RawProSharedVaultContent populatedSharedVault()
{
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
    for (const TessalyEvent& e : {createFolder("1"), createAccount("2", "1"), createCode("3", "1"),
                                  fixtureEvent("createConnectorAccount")}) {
        content.applyEvent(e);
    }
    content.lastElementID = 3;
    return content;
}

TEST(ProSharedVaultApplier, RefusedKindsRaiseTheirMessageAndChangeNothing)
{
    const std::vector<std::pair<std::vector<const char*>, const char*>> refusals = {
        {{"createCreditCard", "deleteCreditCard", "editCreditCardTitle", "editCreditCardNumber",
          "editCreditCardNameOnCard", "editCreditCardExpiryDate", "editCreditCardCvv",
          "editCreditCardPostalCode"},
         "No credit card on a shared vault"},
        {{"createIban", "deleteIban", "editIbanTitle", "editIbanNumber", "editIbanBic",
          "editIbanHolderName"},
         "No iban on a shared vault"},
        {{"addTrustedContact", "editTrustedContactName", "confirmTrustedContact",
          "dropTrustedContact", "myDataBackup", "cancelMyDataBackup", "contactDataBackup",
          "cancelContactDataBackup", "myPasswordBackup", "cancelMyPasswordBackup",
          "contactPasswordBackup", "cancelContactPasswordBackup"},
         "No trusted contact on a shared vault"},
        {{"addDevice"}, "Cannot add a device on a shared vault"},
        {{"removeDevice"}, "Cannot remove a device on a shared vault"},
        {{"updateMasterPassword"}, "Cannot update master password on a shared vault"},
        {{"generatePasswordBackupKey"}, "Cannot generate password backup key on a shared vault"},
        {{"createSharedVault", "sharedVaultEditName", "sharedVaultAddRecipient",
          "sharedVaultRemoveRecipient", "dropSharedVault"},
         "No shared vault event on a shared vault"},
        {{"giveSharedVaultOwnership", "removeSharedVaultOwnership"},
         "No PERSO shared vault event on a PRO shared vault"},
        {{"moveSharedVaultIntoFolder"}, "Cannot move a shared vault inside a shared vault"},
    };
    const RawProSharedVaultContent before = populatedSharedVault();
    for (const auto& [tags, message] : refusals) {
        for (const char* tag : tags) {
            RawProSharedVaultContent content = before;
            const TessalyEvent refused = fixtureEvent(tag);
            EXPECT_EQ(refusal([&] { content.applyEvent(refused); }), message) << tag;
            EXPECT_EQ(content, before) << tag;
        }
    }
}

TEST(ProSharedVaultApplier, NeutralKinds)
{
    const RawProSharedVaultContent before = populatedSharedVault();
    RawProSharedVaultContent content = before;
    content.applyEvent(fixtureEvent("sharedVaultSetUniqueElement"));
    content.applyEvent(fixtureEvent("unknownEvent"));
    EXPECT_EQ(content, before);
}

TEST(ProSharedVaultApplier, WholeVaultTrash)
{
    RawProSharedVaultContent content = populatedSharedVault();
    content.applyEvent(event(
        R"({"elId":"12","deletedAt":"2024-02-03T04:05:06.000","T":"putSharedVaultInTrash"})"));
    EXPECT_EQ(content.deletedAt, DateTime::parse("2024-02-03T04:05:06.000"));
    EXPECT_EQ(content.folderList, populatedSharedVault().folderList);
    content.applyEvent(
        event(R"({"elId":"99","newParentID":"4","T":"restoreSharedVaultFromTrash"})"));
    EXPECT_EQ(content, populatedSharedVault());
}

TEST(ProSharedVaultApplier, CreationsAndHistory)
{
    RawProSharedVaultContent content = populatedSharedVault();
    content.applyEvent(createFolder("1"));
    content.applyEvent(createAccount("2", "0_0", "other"));
    EXPECT_EQ(content.folderList.size(), 1u);
    EXPECT_EQ(content.internetAccountList.size(), 1u);
    EXPECT_EQ(content.passwordHistory.size(), 1u);

    // Applied twice with the same password and date: two equal entries.
    content.applyEvent(passwordEdit("2", "new"));
    content.applyEvent(passwordEdit("2", "new"));
    content.applyEvent(passwordEdit("404", "lost"));
    EXPECT_EQ(content.internetAccountList[0].password, "new");
    const DateTime date = DateTime::parse(testing::kEventDate);
    EXPECT_EQ(
        content.passwordHistory,
        (std::vector<PasswordHistoryEntry>{
            {"2", "pw", date}, {"2", "new", date}, {"2", "new", date}, {"404", "lost", date}}));
    // The applier never moves the counter.
    content.applyEvent(createCode("50"));
    EXPECT_EQ(content.lastElementID, 3);
}

TEST(ProSharedVaultApplier, TrashRestoreAndPermanentDeletion)
{
    RawProSharedVaultContent content = populatedSharedVault();
    const DateTime deletedAt = DateTime::parse("2024-04-01T00:00:00.000");
    content.applyEvent(
        testing::simpleEvent("deleteFolder", "1", R"(,"deletedAt":"2024-04-01T00:00:00.000")"));
    EXPECT_EQ(content.trashedFolderList,
              (std::vector<TrashedFolderDTO>{{"1", "F1", "0_0", deletedAt, false}}));
    EXPECT_EQ(content.internetAccountList[0].parentID, "1");
    content.applyEvent(
        testing::simpleEvent("restoreFolderFromTrash", "1", R"(,"newParentID":"7")"));
    EXPECT_EQ(content.folderList, (std::vector<FolderDTO>{{"1", "F1", "7", false}}));

    content.applyEvent(
        testing::simpleEvent("deleteSecureCode", "3", R"(,"deletedAt":"2024-04-01T00:00:00.000")"));
    const RawProSharedVaultContent once = content;
    content.applyEvent(
        testing::simpleEvent("deleteSecureCode", "3", R"(,"deletedAt":"2024-05-01T00:00:00.000")"));
    EXPECT_EQ(content, once);
    content.applyEvent(createCode("3"));
    content.applyEvent(
        testing::simpleEvent("restoreSecureCodeFromTrash", "3", R"(,"newParentID":"0_0")"));
    EXPECT_EQ(std::count_if(content.secureCodeList.begin(), content.secureCodeList.end(),
                            [](const SecureCodeDTO& code) { return code.id == "3"; }),
              2);

    // A permanent deletion also removes a live account of that identifier, and its history.
    content.applyEvent(testing::simpleEvent("permanentlyDeleteInternetAccountFromTrash", "2"));
    EXPECT_TRUE(content.internetAccountList.empty());
    EXPECT_TRUE(content.passwordHistory.empty());
    content.applyEvent(testing::simpleEvent("permanentlyDeleteSecureCodeFromTrash", "3"));
    EXPECT_TRUE(content.secureCodeList.empty());

    content.applyEvent(fixtureEvent("deleteConnectorAccount"));
    EXPECT_TRUE(content.connectorAccountList.empty());
    EXPECT_TRUE(content.trashedInternetAccountList.empty());
}

TEST(ProSharedVaultApplier, PrefixedAndRemappedIdentifiers)
{
    RawProSharedVaultContent content = populatedSharedVault();
    content.secureCodeList.push_back({"7", "0_0", "Seven", "7", std::nullopt});
    content.secureCodeList.push_back({"15", "0_0", "Fifteen", "15", std::nullopt});
    content.applyEvent(event(R"({"elId":"sv12/7","name":"Renamed",)"
                             R"("date":"2024-01-01T00:00:00.000","T":"editSecureCodeName"})"));
    EXPECT_EQ(content.secureCodeList[1].name, "Renamed");
    content.applyEvent(event(R"({"elId":"sv12/7","name":"Mapped",)"
                             R"("date":"2024-01-01T00:00:00.000","T":"editSecureCodeName"})"),
                       {{"7", "15"}});
    EXPECT_EQ(content.secureCodeList[1].name, "Renamed");
    EXPECT_EQ(content.secureCodeList[2].name, "Mapped");

    content.applyEvent(createFolder("sv12/20", "sv12/1"), {{"20", "21"}});
    EXPECT_EQ(content.folderList.back(), (FolderDTO{"21", "Fsv12/20", "1", false}));
}

}  // namespace
}  // namespace tessaly

// Trusted-contact messages, invitations, data backups, pairing data and password checks.
#include <gtest/gtest.h>

#include <string>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/exceptions/app_exceptions.h"
#include "model/perso/check_password_result.h"
#include "model/perso/data_backup.h"
#include "model/perso/device_pairing_data_to_transfer.h"
#include "model/perso/shared_vault_dto.h"
#include "model/perso/trusted_contact_data.h"
#include "model/perso/trusted_contact_message.h"
#include "support/recording_error_reporter.h"

namespace tessaly {
namespace {

// Both malformed fields and unknown tags surface as exceptions from here, which the failure tests
// below rely on.
TrustedContactMessage message(std::string_view text)
{
    return TrustedContactMessage::fromJson(json::parseObject(text));
}

TEST(TrustedContactMessages, ReadWriteAndVisit)
{
    // One message in four forms: the JSON read, the JSON written back, what the visitor receives,
    // and the printable text. The visitor gets the secret values, while the text must leave them
    // out.
    struct Case {
        const char* input;
        const char* written;
        const char* visited;
        const char* text;
    };
    // The written form can differ from the input: unknown keys such as "extra" are dropped, and
    // the tag T goes last even where the input has it first.
    const Case cases[] = {
        {R"({"serverSharedVaultID":"sv-9","sharedVaultSecret":"S3CRET","T":"sharedVault"})",
         R"({"serverSharedVaultID":"sv-9","sharedVaultSecret":"S3CRET","T":"sharedVault"})",
         "sharedVault sv-9 S3CRET", "TrustedContactMessage.sharedVault(serverSharedVaultID: sv-9)"},
        {R"({"T":"dataBackup","extra":1})", R"({"T":"dataBackup"})", "dataBackup",
         "TrustedContactMessage.dataBackup()"},
        {R"({"T":"dropDataBackup"})", R"({"T":"dropDataBackup"})", "dropDataBackup",
         "TrustedContactMessage.dropDataBackup()"},
        {R"({"T":"masterPasswordBackup","passwordBackupKey":"S3CRET"})",
         R"({"passwordBackupKey":"S3CRET","T":"masterPasswordBackup"})",
         "masterPasswordBackup S3CRET", "TrustedContactMessage.masterPasswordBackup()"},
        {R"({"T":"dropMasterPasswordBackup"})", R"({"T":"dropMasterPasswordBackup"})",
         "dropMasterPasswordBackup", "TrustedContactMessage.dropMasterPasswordBackup()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const TrustedContactMessage read = message(c.input);
        EXPECT_EQ(json::serialize(read.toJson()), c.written);
        EXPECT_EQ(read.toString(), c.text);
        // One handler per kind, told apart by position. The first three have the same signature,
        // so swapping them would still compile; the distinct strings they return are what catches
        // it.
        const std::string visited = read.when(
            [] { return std::string("dataBackup"); }, [] { return std::string("dropDataBackup"); },
            [] { return std::string("dropMasterPasswordBackup"); },
            [](const std::string& key) { return "masterPasswordBackup " + key; },
            [](const std::string& id, const std::string& secret) {
                return "sharedVault " + id + " " + secret;
            });
        EXPECT_EQ(visited, c.visited);
        // Reading the written form again must give an equal message with an equal hash, so nothing
        // that counts for equality is lost in the normalising.
        EXPECT_EQ(message(c.written), read);
        EXPECT_EQ(message(c.written).hashCode(), read.hashCode());
    }
}

TEST(TrustedContactMessages, EqualityIgnoresTheTagAndComparesData)
{
    EXPECT_EQ(TrustedContactMessage(DataBackupMessage{}), TrustedContactMessage(DataBackupMessage{}));
    // Neither of these two carries any data, so the kind alone has to make them unequal.
    EXPECT_NE(TrustedContactMessage(DataBackupMessage{}),
              TrustedContactMessage(DropDataBackupMessage{}));
    // One side is built directly and the other read from JSON with a T key; both must compare
    // equal.
    EXPECT_EQ(TrustedContactMessage(MasterPasswordBackupMessage{"k"}),
              message(R"({"passwordBackupKey":"k","T":"masterPasswordBackup"})"));
    EXPECT_NE(TrustedContactMessage(MasterPasswordBackupMessage{"k"}),
              TrustedContactMessage(MasterPasswordBackupMessage{"l"}));
}

TEST(TrustedContactMessages, UnknownOrMissingTag)
{
    // Each input with its exact error text. A missing tag and a null one read the same, and a
    // number is quoted as text instead of failing as a wrong type.
    const std::pair<const char*, const char*> cases[] = {
        {"{}", R"(Invalid union type "null"!)"},
        {R"({"T":null})", R"(Invalid union type "null"!)"},
        {R"({"T":"share"})", R"(Invalid union type "share"!)"},
        {R"({"T":3})", R"(Invalid union type "3"!)"},
    };
    for (const auto& [input, text] : cases) {
        // Caught by hand because the text, key and class name are checked as well. ADD_FAILURE
        // records a failure without throwing, so a read that wrongly succeeds is still reported.
        try {
            message(input);
            ADD_FAILURE() << input;
        } catch (const JsonReadError& error) {
            EXPECT_STREQ(error.what(), text);
            EXPECT_EQ(error.key(), "T");
            EXPECT_EQ(error.className(), "TrustedContactMessage");
        }
    }
    // A known tag is not enough: the fields of its kind must be there with the right type. The
    // number 4 is not turned into a string id, and a missing key is not defaulted.
    EXPECT_THROW(message(R"({"serverSharedVaultID":4,"sharedVaultSecret":"s","T":"sharedVault"})"),
                 JsonReadError);
    EXPECT_THROW(message(R"({"T":"masterPasswordBackup"})"), JsonReadError);
}

TEST(TrustedContactRecords, InvitationData)
{
    const TrustedContactData data = TrustedContactData::fromJson(json::parseObject(
        R"({"secretKey":"S3CRET","name":"Bob","contactRelationshipID":"rel-1","serverVaultID":"v-2"})"));
    EXPECT_EQ(data.serverVaultID, std::optional<std::string>("v-2"));
    EXPECT_EQ(json::serialize(data.toJson()),
              R"({"secretKey":"S3CRET","name":"Bob","contactRelationshipID":"rel-1","serverVaultId":"v-2"})");
    // Written with a small d, read with a capital D: it does not come back.
    EXPECT_FALSE(TrustedContactData::fromJson(data.toJson()).serverVaultID);
    // The secret goes into the JSON but must stay out of the text.
    EXPECT_EQ(data.toString().find("S3CRET"), std::string::npos);
    // The relationship id is required, whereas the server vault id may be absent, as the read just
    // above shows.
    EXPECT_THROW(TrustedContactData::fromJson(json::parseObject(R"({"secretKey":"k","name":"n"})")),
                 JsonReadError);

    const auto response = TrustedContactInvitationResponse::fromMap(
        json::parseObject(R"({"invitationId":"inv","expirationDate":"2024-05-06T07:08:09.000Z"})"));
    EXPECT_EQ(response.expirationDate, DateTime::utc(2024, 5, 6, 7, 8, 9));
    // The two failures differ in type: a missing date is a JsonReadError, but a string that is no
    // date gives a FormatException. Code that handles only the first would let the second through.
    EXPECT_THROW(TrustedContactInvitationResponse::fromMap(json::parseObject(R"({"invitationId":"inv"})")),
                 JsonReadError);
    EXPECT_THROW(TrustedContactInvitationResponse::fromMap(
                     json::parseObject(R"({"invitationId":"inv","expirationDate":"tomorrow"})")),
                 FormatException);
}

TEST(TrustedContactRecords, DataBackups)
{
    const DataBackupToEncrypt inner = DataBackupToEncrypt::fromJson(
        json::parseObject(R"({"syncKey":"S3CRET-key","authCode":"S3CRET-code"})"));
    EXPECT_EQ(json::serialize(inner.toJson()), R"({"syncKey":"S3CRET-key","authCode":"S3CRET-code"})");
    // Both fields hold S3CRET in their values, so this one search covers the two of them.
    EXPECT_EQ(inner.toString().find("S3CRET"), std::string::npos);
    EXPECT_EQ(inner, (DataBackupToEncrypt{"S3CRET-key", "S3CRET-code"}));
    EXPECT_EQ(inner.hashCode(), (DataBackupToEncrypt{"S3CRET-key", "S3CRET-code"}).hashCode());
    EXPECT_THROW(DataBackupToEncrypt::fromJson(json::parseObject(R"({"syncKey":"k"})")), JsonReadError);

    // The backup is a string that happens to contain JSON. It is carried as is and not parsed, so
    // its quotes are escaped again on writing and appear bare in the text.
    const DataBackupToRestore outer = DataBackupToRestore::fromJson(
        json::parseObject(R"({"contactSyncID":"v-1","encryptedDataBackup":"[\"a\"]"})"));
    EXPECT_EQ(json::serialize(outer.toJson()),
              R"({"contactSyncID":"v-1","encryptedDataBackup":"[\"a\"]"})");
    EXPECT_EQ(outer.toString(), R"(DataBackupToRestore(contactSyncID: v-1, encryptedDataBackup: ["a"]))");
}

TEST(TrustedContactRecords, PairingDataTakesTheSyncDataAndTheNumberedEvents)
{
    testing::ScopedRecordingReporter reporter;
    const std::string metadata =
        R"("metadata":{"currentDeviceIndex":1,"syncID":"sync-1","syncAuthCode":"auth","syncKey":"key","lastElementIndex":3})";
    // The events are keyed by number in a JSON object, with 2 deliberately written before 1. The
    // queue entry is there to show that it is not taken over: the list ends up with two events,
    // not three.
    const DevicePairingDataToTransfer data = DevicePairingDataToTransfer::fromContentJson(
        R"({"eventList":{"2":{"elId":"1_1","T":"deleteIban"},"1":{"T":"nothing"}},)"
        R"("eventQueue":[{"elId":"1_2","T":"deleteIban"}],)" +
        metadata + "}");
    EXPECT_EQ(data.syncID, "sync-1");
    EXPECT_EQ(data.syncAuthCode, "auth");
    EXPECT_EQ(data.syncKey, "key");
    ASSERT_EQ(data.eventList.size(), 2u);
    // The map is ordered by key, so the first entry is number 1, whose type "nothing" is kept as
    // an unknown event instead of failing the whole read.
    EXPECT_EQ(data.eventList.begin()->second.kind(), EventKind::unknownEvent);

    // An unknown event type is tolerated, but a broken structure is not. In turn: a key that is
    // not a number, an event that is not an object, no event list at all, and a null sync id.
    for (const std::string& bad :
         {R"({"eventList":{"x":{}},)" + metadata + "}", R"({"eventList":{"1":5},)" + metadata + "}",
          R"({)" + metadata + "}",
          std::string(R"({"eventList":{},"metadata":{"currentDeviceIndex":1,"syncID":null,)"
                      R"("syncAuthCode":"a","syncKey":"k","lastElementIndex":3}})")}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(DevicePairingDataToTransfer::fromContentJson(bad), JsonReadError);
    }
}

TEST(TrustedContactRecords, PasswordCheckErrorKeepsOnlyTheAppsExceptions)
{
    // The error is handed over as an exception_ptr and exposed as a plain pointer. The cast below
    // shows that the concrete type survives, so callers can still tell a locked vault apart.
    const CheckPasswordError own(std::make_exception_ptr(LockedVaultException(4)));
    ASSERT_NE(own.exception(), nullptr);
    EXPECT_NE(dynamic_cast<const LockedVaultException*>(own.exception()), nullptr);
    const CheckPasswordError copy = own;
    // A copy points to the very same exception object, not to a clone.
    EXPECT_EQ(copy.exception(), own.exception());
    // A foreign exception is dropped and reads as null, just like a default-built error, so
    // callers must check for null before using the pointer.
    EXPECT_EQ(CheckPasswordError(std::make_exception_ptr(std::runtime_error("x"))).exception(),
              nullptr);
    EXPECT_EQ(CheckPasswordError().exception(), nullptr);
}

TEST(SharedVaultRecords, CopyAndText)
{
    const SharedVaultDTO vault{"Family", {{1, "Ann", "v-1"}}, DateTime::utc(2024, 1, 2)};
    // For the name and recipients, nullopt means "keep". The date can itself be empty, so it is
    // passed as a function: leaving it out keeps the old date, and one returning nullopt clears
    // it.
    EXPECT_FALSE(vault.copyWith(std::nullopt, std::nullopt, [] { return std::nullopt; }).deletedAt);
    const SharedVaultDTO renamed = vault.copyWith("Friends");
    EXPECT_EQ(renamed.name, "Friends");
    EXPECT_EQ(renamed.deletedAt, vault.deletedAt);
    EXPECT_EQ(renamed.recipients.size(), 1u);
    // Recipients print only as a type name, so the contact's name and ids do not reach the text.
    EXPECT_EQ(vault.toString(),
              "SharedVaultDTO(name: Family, recipients: [Instance of 'PersoSharedVaultRecipient'], "
              "deletedAt: 2024-01-02 00:00:00.000Z)");
}

}  // namespace
}  // namespace tessaly

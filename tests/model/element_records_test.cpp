/*
 * Checks the stored records both as JSON and as values. Text is parsed, turned into a record by
 * fromJson and written back through toJson, and the result is compared as exact text, so key
 * order, explicit nulls and date spelling are all part of the contract. Further tests feed in
 * values that must be refused, compare records by equality and hash, and move live records into
 * their trashed form and back. Two small templates do the parsing, and the tests share no mutable
 * state.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/connector_account_dto.h"
#include "model/elements/credit_card_dto.h"
#include "model/elements/folder_dto.h"
#include "model/elements/iban_dto.h"
#include "model/elements/internet_account_dto.h"
#include "model/elements/password_history_entry.h"
#include "model/elements/secure_code_dto.h"
#include "model/elements/trashed_folder_dto.h"
#include "model/elements/trashed_internet_account_dto.h"
#include "model/elements/trashed_secure_code_dto.h"

namespace tessaly {
namespace {

// Chains parse, fromJson, toJson and serialize, so an exception from one of these steps reaches
// the caller; the refusal tests rely on that. Because the result is text, a changed key order
// shows up even where two records would compare equal.
template <class Record>
std::string roundTrip(std::string_view text)
{
    return json::serialize(Record::fromJson(json::parseObject(text)).toJson());
}

// Stops at the record, for tests that compare values instead of text. Record cannot be deduced
// from the argument, so callers have to name it.
template <class Record>
Record read(std::string_view text)
{
    return Record::fromJson(json::parseObject(text));
}

using RoundTrip = std::function<std::string(std::string_view)>;

// Template instances for different records are held in the same std::function type, which lets a
// single table mix record classes.
struct RoundTripCase {
    // Only labels the failure trace; the record class is chosen by roundTrip, so the two have to
    // be kept in step by hand.
    const char* record;
    RoundTrip roundTrip;
    std::string input;
    // Exact text expected, including the nulls and defaults added for keys that the input left
    // out.
    std::string written;
};

TEST(ElementRecords, WriteEveryKeyInOrderWithNullsForAbsentValues)
{
    // Unknown keys vanish, as "extra" does for the folder, while keys inside an accountData object
    // keep their input order. An absent or null flag is written as false, an absent optional as
    // null. Dates are normalised: a space becomes "T", "03:04:05Z" gains ".000", and non-zero
    // microseconds stay. An offset is converted to UTC, so 03:04:05 at +02:00 is written as
    // 01:04:05.000Z.
    const RoundTripCase cases[] = {
        {"folder", roundTrip<FolderDTO>, R"({"parentID":"0_0","name":"Work","id":"f1"})",
         R"({"id":"f1","name":"Work","parentID":"0_0","isSharedVault":false})"},
        {"folder", roundTrip<FolderDTO>,
         R"({"id":"f1","name":"Work","parentID":"0_0","isSharedVault":null})",
         R"({"id":"f1","name":"Work","parentID":"0_0","isSharedVault":false})"},
        {"folder", roundTrip<FolderDTO>,
         R"({"id":"f1","name":"Work","parentID":"0_0","isSharedVault":true,"extra":[1]})",
         R"({"id":"f1","name":"Work","parentID":"0_0","isSharedVault":true})"},
        {"account", roundTrip<InternetAccountDTO>,
         R"({"id":"a","parentID":"0_0","name":"N","urls":[],"login":"l","password":"p"})",
         R"({"id":"a","parentID":"0_0","name":"N","urls":[],"login":"l","password":"p",)"
         R"("note":null,"totpV2":null})"},
        {"account", roundTrip<InternetAccountDTO>,
         R"({"totpV2":{"s":"K","d":8},"note":"n","password":"p","login":"l",)"
         R"("urls":["https://a.com","b.org"],"name":"N","parentID":"f","id":"a"})",
         R"({"id":"a","parentID":"f","name":"N","urls":["https://a.com","b.org"],"login":"l",)"
         R"("password":"p","note":"n","totpV2":{"s":"K","d":8}})"},
        {"secure code", roundTrip<SecureCodeDTO>,
         R"({"id":"c","parentID":"0_0","name":"Door","code":"1234","note":null})",
         R"({"id":"c","parentID":"0_0","name":"Door","code":"1234","note":null})"},
        {"connector account", roundTrip<ConnectorAccountDTO>,
         R"({"id":"k","parentID":"0_0","name":"Shop","url":"https://shop.example",)"
         R"("login":"u-1","password":"p","accountData":[{"type":"email","key":"mail",)"
         R"("value":{"address":"a@b.c"}},{"value":null,"key":"nl","type":"newsletterConsent"}]})",
         R"({"id":"k","parentID":"0_0","name":"Shop","url":"https://shop.example",)"
         R"("login":"u-1","password":"p","note":null,"accountData":[{"type":"email","key":"mail",)"
         R"("value":{"address":"a@b.c"}},{"value":null,"key":"nl","type":"newsletterConsent"}]})"},
        {"credit card", roundTrip<CreditCardDTO>,
         R"({"id":"cc","cardTitle":"Visa","cardNumber":"4970 1012-3456 7890",)"
         R"("nameOnCard":"J DOE","expiryDate":"2027-09-01T00:00:00.000","postalCode":"75001"})",
         R"({"id":"cc","cardTitle":"Visa","cardNumber":"4970 1012-3456 7890",)"
         R"("nameOnCard":"J DOE","expiryDate":"2027-09-01T00:00:00.000","postalCode":"75001",)"
         R"("cvv":null})"},
        {"credit card", roundTrip<CreditCardDTO>,
         R"({"id":"cc","cardTitle":"Visa","cardNumber":"4970","nameOnCard":"J",)"
         R"("expiryDate":"2027-09-01 10:20:30.123456Z","postalCode":"","cvv":"123"})",
         R"({"id":"cc","cardTitle":"Visa","cardNumber":"4970","nameOnCard":"J",)"
         R"("expiryDate":"2027-09-01T10:20:30.123456Z","postalCode":"","cvv":"123"})"},
        {"iban", roundTrip<IbanDTO>,
         R"({"holderName":"J","bic":"BNPAFRPP","ibanNumber":"FR76 3000","ibanTitle":"T","id":"i"})",
         R"({"id":"i","ibanTitle":"T","ibanNumber":"FR76 3000","bic":"BNPAFRPP",)"
         R"("holderName":"J"})"},
        {"password history", roundTrip<PasswordHistoryEntry>,
         R"({"date":"2024-03-05T14:07:09.123","password":"old","elementID":"a"})",
         R"({"elementID":"a","password":"old","date":"2024-03-05T14:07:09.123"})"},
        {"trashed folder", roundTrip<TrashedFolderDTO>,
         R"({"id":"f","name":"F","parentID":"0_0","deletedAt":"2024-01-02T03:04:05.006"})",
         R"({"id":"f","name":"F","parentID":"0_0","deletedAt":"2024-01-02T03:04:05.006",)"
         R"("isSharedVault":false})"},
        {"trashed code", roundTrip<TrashedSecureCodeDTO>,
         R"({"id":"c","parentID":"f","name":"N","code":"9","deletedAt":"2024-01-02T03:04:05Z",)"
         R"("isOneElementSharedVault":null})",
         R"({"id":"c","parentID":"f","name":"N","code":"9","note":null,)"
         R"("deletedAt":"2024-01-02T03:04:05.000Z","isOneElementSharedVault":false})"},
        {"trashed account", roundTrip<TrashedInternetAccountDTO>,
         R"({"id":"a","parentID":"f","name":"N","urls":["x"],"login":"l","password":"p",)"
         R"("totpV2":null,"deletedAt":"2024-01-02T03:04:05.000001"})",
         R"({"id":"a","parentID":"f","name":"N","urls":["x"],"login":"l","password":"p",)"
         R"("note":null,"totpV2":null,"deletedAt":"2024-01-02T03:04:05.000001",)"
         R"("isOneElementSharedVault":false})"},
        {"trashed account", roundTrip<TrashedInternetAccountDTO>,
         R"({"id":"a","parentID":"f","name":"N","urls":[],"login":"l","password":"p",)"
         R"("note":"n","totpV2":{"s":"K","a":"SHA256","p":60},)"
         R"("deletedAt":"2024-01-02T03:04:05.000+02:00","isOneElementSharedVault":true})",
         R"({"id":"a","parentID":"f","name":"N","urls":[],"login":"l","password":"p",)"
         R"("note":"n","totpV2":{"s":"K","a":"SHA256","p":60},)"
         R"("deletedAt":"2024-01-02T01:04:05.000Z","isOneElementSharedVault":true})"},
    };
    for (const auto& c : cases) {
        // The assertions are shared by all rows, so the trace is what tells which record and input
        // failed.
        SCOPED_TRACE(std::string(c.record) + " " + c.input);
        const std::string written = c.roundTrip(c.input);
        EXPECT_EQ(written, c.written);
        // What was written reads back to the same text.
        EXPECT_EQ(c.roundTrip(written), c.written);
    }
}

// Refusal has two kinds. A missing, null or wrongly typed value raises JsonReadError, while a
// string that cannot be read as a date raises FormatException. The number 1700000000000 for
// expiryDate belongs to the first kind, since its type is already wrong.
TEST(ElementRecords, RefuseMissingNullAndMistypedValues)
{
    struct Case {
        RoundTrip roundTrip;
        std::string input;
    };
    // Defaults do not stretch to wrong types: a folder may leave out isSharedVault, yet "yes" is
    // refused, and so is 0 for isOneElementSharedVault. Lists are checked element by element, so
    // the 2 in urls or the bare "text" in accountData refuses the whole record. A totpV2 has to be
    // an object with its "s" key; neither a URL string nor {"d":6} will do.
    const Case cases[] = {
        {roundTrip<FolderDTO>, R"({"id":"f","name":"n"})"},
        {roundTrip<FolderDTO>, R"({"id":"f","name":null,"parentID":"0_0"})"},
        {roundTrip<FolderDTO>, R"({"id":1,"name":"n","parentID":"0_0"})"},
        {roundTrip<FolderDTO>, R"({"id":"f","name":"n","parentID":"0_0","isSharedVault":"yes"})"},
        {roundTrip<InternetAccountDTO>,
         R"({"id":"a","parentID":"0","name":"N","urls":["a",2],"login":"l","password":"p"})"},
        {roundTrip<InternetAccountDTO>,
         R"({"id":"a","parentID":"0","name":"N","urls":null,"login":"l","password":"p"})"},
        {roundTrip<InternetAccountDTO>,
         R"({"id":"a","parentID":"0","name":"N","urls":[],"login":"l","password":"p","note":5})"},
        {roundTrip<InternetAccountDTO>,
         R"({"id":"a","parentID":"0","name":"N","urls":[],"login":"l","password":"p",)"
         R"("totpV2":"otpauth://totp/?secret=K"})"},
        {roundTrip<InternetAccountDTO>,
         R"({"id":"a","parentID":"0","name":"N","urls":[],"login":"l","password":"p",)"
         R"("totpV2":{"d":6}})"},
        {roundTrip<SecureCodeDTO>, R"({"id":"c","parentID":"0_0","name":"Door"})"},
        {roundTrip<ConnectorAccountDTO>,
         R"({"id":"k","parentID":"0","name":"S","url":"u","login":"l","password":"p"})"},
        {roundTrip<ConnectorAccountDTO>,
         R"({"id":"k","parentID":"0","name":"S","url":"u","login":"l","password":"p",)"
         R"("accountData":[{"type":"email"},"text"]})"},
        {roundTrip<CreditCardDTO>,
         R"({"id":"cc","cardTitle":"V","cardNumber":"4","nameOnCard":"J","postalCode":"1"})"},
        {roundTrip<CreditCardDTO>,
         R"({"id":"cc","cardTitle":"V","cardNumber":"4","nameOnCard":"J","postalCode":"1",)"
         R"("expiryDate":1700000000000})"},
        {roundTrip<IbanDTO>, R"({"id":"i","ibanTitle":"T","ibanNumber":"FR","bic":"B"})"},
        {roundTrip<PasswordHistoryEntry>, R"({"elementID":"a","password":"p","date":null})"},
        {roundTrip<TrashedFolderDTO>, R"({"id":"f","name":"F","parentID":"0_0"})"},
        {roundTrip<TrashedSecureCodeDTO>,
         R"({"id":"c","parentID":"f","name":"N","code":"9","deletedAt":"2024-01-02",)"
         R"("isOneElementSharedVault":0})"},
    };
    for (const auto& c : cases) {
        // Several rows share a record class and none has a label, so the input itself is added to
        // the failure message.
        EXPECT_THROW(c.roundTrip(c.input), JsonReadError) << c.input;
    }
    // A date text that is not ISO 8601 is a format error.
    EXPECT_THROW(roundTrip<PasswordHistoryEntry>(
                     R"({"elementID":"a","password":"p","date":"05/03/2024"})"),
                 FormatException);
    // "yesterday" has the right JSON type, so a type check alone would let it through; the refusal
    // has to come from reading the date.
    EXPECT_THROW(roundTrip<TrashedFolderDTO>(
                     R"({"id":"f","name":"F","parentID":"0_0","deletedAt":"yesterday"})"),
                 FormatException);
}

// Equality of dates looks at the UTC flag as well as the instant, and records inherit that. Code
// that compares records therefore has to keep the kind of date it was given.
TEST(ElementRecords, LocalAndUtcDatesOfTheSameInstantDiffer)
{
    // Only the expiry varies between the cards, so an inequality can come from nothing else. The
    // text is spliced in without escaping, which works for plain date characters.
    const auto card = [](std::string_view expiry) {
        return read<CreditCardDTO>(
            R"({"id":"cc","cardTitle":"V","cardNumber":"4","nameOnCard":"J","postalCode":"1",)"
            R"("expiryDate":")" + std::string(expiry) + R"("})");
    };
    const CreditCardDTO local = card("2027-09-01T00:00:00.000");
    // A date text without a zone suffix is read as local; a trailing "Z" gives a UTC date.
    EXPECT_FALSE(local.expiryDate.isUtc());
    EXPECT_EQ(local, card("2027-09-01T00:00:00.000"));
    // Writing has to keep the local kind too. If toJson added a "Z", the card read back would be
    // UTC and no longer equal.
    EXPECT_EQ(local, read<CreditCardDTO>(json::serialize(local.toJson())));

    // Tests run with TZ=UTC, so both denote the same instant.
    const CreditCardDTO utc = card("2027-09-01T00:00:00.000Z");
    // An ASSERT, because the inequality that follows proves the point only if both dates name the
    // same moment. In another time zone the instants themselves could differ.
    ASSERT_TRUE(utc.expiryDate.isAtSameMomentAs(local.expiryDate));
    EXPECT_NE(local, utc);

    // Parts below the second are set, so a writer that dropped them would break the equality of
    // the account read back.
    const DateTime deletedLocal = DateTime::local(2024, 1, 2, 3, 4, 5, 6, 7);
    // Holds the same date in another record class. Its deletedAt is later compared with the one
    // read back, which tests the dates apart from the rest of the record.
    const TrashedFolderDTO folder{.id = "f", .name = "F", .parentID = "0_0",
                                  .deletedAt = deletedLocal};
    const TrashedInternetAccountDTO account{.id = "a", .parentID = "f", .name = "N",
                                            .deletedAt = deletedLocal};
    const auto reread = read<TrashedInternetAccountDTO>(json::serialize(account.toJson()));
    EXPECT_EQ(reread, account);
    EXPECT_EQ(reread.deletedAt, folder.deletedAt);
    EXPECT_NE(reread.deletedAt, deletedLocal.toUtc());
    TrashedInternetAccountDTO later = account;
    // A difference of one microsecond must still count, so equality cannot round dates to the
    // three digits of a millisecond.
    later.deletedAt = deletedLocal.add(std::chrono::microseconds(1));
    EXPECT_NE(reread, later);
}

// Two rules side by side: urls is an ordered list, so swapping two entries makes a different
// account, while the JSON objects in accountData are equal by their members, whatever the key
// order.
TEST(ElementRecords, CompareListsInOrderAndJsonObjectsByContent)
{
    const InternetAccountDTO account{.id = "a", .parentID = "0_0", .name = "N",
                                     .urls = {"https://a.com", "https://b.com"}};
    InternetAccountDTO swapped = account;
    swapped.urls = {"https://b.com", "https://a.com"};
    EXPECT_NE(account, swapped);

    // The argument is spliced in unquoted, so it has to be valid JSON text for the whole list.
    const auto connector = [](std::string_view data) {
        return read<ConnectorAccountDTO>(
            R"({"id":"k","parentID":"0","name":"S","url":"u","login":"l","password":"p",)"
            R"("accountData":)" + std::string(data) + "}");
    };
    const auto a = connector(R"([{"type":"email","key":"m","value":{"address":"x","n":1}}])");
    const auto b = connector(R"([{"value":{"n":1,"address":"x"},"key":"m","type":"email"}])");
    EXPECT_EQ(a, b);
    // Equal records must hash alike, so the hash cannot depend on key order even though the
    // objects remember it. Hashing the serialised text would give a and b different values.
    EXPECT_EQ(std::hash<ConnectorAccountDTO>{}(a), std::hash<ConnectorAccountDTO>{}(b));
    // Content still counts below the top level: "y" in place of "x" inside the nested value makes
    // the records differ.
    EXPECT_NE(a, connector(R"([{"type":"email","key":"m","value":{"address":"y","n":1}}])"));
    // Written back exactly as it was read.
    EXPECT_EQ(json::serialize(b.toJson().at("accountData")),
              R"([{"value":{"n":1,"address":"x"},"key":"m","type":"email"}])");
}

TEST(ElementRecords, EqualRecordsHashAlikeAndAbsentDiffersFromEmpty)
{
    const SecureCodeDTO code{.id = "c", .parentID = "0_0", .name = "N", .code = "1"};
    SecureCodeDTO withEmptyNote = code;
    withEmptyNote.note = "";
    // An empty note is a value and an absent one is not. Merging them would also blur the written
    // form, where one is "" and the other null.
    EXPECT_NE(code, withEmptyNote);
    // Hashes a separate copy, so a hash taken from addresses instead of contents would fail here.
    EXPECT_EQ(std::hash<SecureCodeDTO>{}(code), std::hash<SecureCodeDTO>{}(SecureCodeDTO(code)));

    const InternetAccountDTO account{.id = "a", .totpV2 = TotpUrlDescriptor::fromSecret("K")};
    EXPECT_EQ(std::hash<InternetAccountDTO>{}(account),
              std::hash<InternetAccountDTO>{}(InternetAccountDTO(account)));
    // The descriptor is the only difference between these two accounts, so it has to take part in
    // equality.
    EXPECT_NE(account, InternetAccountDTO{.id = "a"});
}

// Going to the trash and back must lose nothing, since toLive is compared with the whole original.
// The note and the descriptor hold values and the folder's flag is true; a field that fromLive or
// toLive forgot would come back as its default and break the equality.
TEST(TrashedRecords, KeepEveryContentFieldOfTheLiveRecord)
{
    const DateTime deletedAt = DateTime::local(2024, 6, 7, 8, 9, 10, 11, 12);
    const InternetAccountDTO account{.id = "a", .parentID = "f", .name = "N", .urls = {"u"},
                                     .login = "l", .password = "p", .note = "n",
                                     .totpV2 = TotpUrlDescriptor::fromSecret("K")};
    // The flag is passed as true here and left out for the secure code further down, where the
    // result must be false.
    const auto trashedAccount = TrashedInternetAccountDTO::fromLive(account, deletedAt, true);
    EXPECT_EQ(trashedAccount.toLive(), account);
    EXPECT_EQ(trashedAccount.deletedAt, deletedAt);
    EXPECT_TRUE(trashedAccount.isOneElementSharedVault);

    const SecureCodeDTO code{.id = "c", .parentID = "f", .name = "N", .code = "1", .note = "n"};
    const auto trashedCode = TrashedSecureCodeDTO::fromLive(code, deletedAt);
    EXPECT_EQ(trashedCode.toLive(), code);
    EXPECT_FALSE(trashedCode.isOneElementSharedVault);

    const FolderDTO folder{.id = "sv4", .name = "S", .parentID = "0_0", .isSharedVault = true};
    // No extra flag is passed for a folder: isSharedVault belongs to the live record and has to
    // survive the trip with the other fields.
    const auto trashedFolder = TrashedFolderDTO::fromLive(folder, deletedAt);
    EXPECT_EQ(trashedFolder.toLive(), folder);
    EXPECT_EQ(trashedFolder.deletedAt, trashedAccount.deletedAt);
}

TEST(InternetAccountDTO, HasAPasswordWhenItIsNotEmpty)
{
    EXPECT_FALSE(InternetAccountDTO{}.hasPassword());
    // A single space counts as a password, so the text is not trimmed before the check.
    EXPECT_TRUE(InternetAccountDTO{.password = " "}.hasPassword());
}

TEST(PasswordHistoryEntry, TakesTheAccountPasswordAndDateOfAnEvent)
{
    // A local type without a base class is enough for fromEvent, which shows that it relies on the
    // accessors elId(), pwd() and date() and not on a fixed event class.
    struct PasswordEdit {
        std::string id;
        std::string password;
        DateTime when;
        const std::string& elId() const { return id; }
        const std::string& pwd() const { return password; }
        const DateTime& date() const { return when; }
    };
    const DateTime date = DateTime::local(2024, 5, 6, 7, 8, 9);
    // Different texts for the two string fields, "a" and "p", would expose a swap of identifier
    // and password.
    EXPECT_EQ(PasswordHistoryEntry::fromEvent(PasswordEdit{"a", "p", date}),
              (PasswordHistoryEntry{.elementID = "a", .password = "p", .date = date}));
}

}  // namespace
}  // namespace tessaly

// The union's rules: safe reading and writing, integers, the deletion date fallback, equality,
// text forms, building events and the next device index.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "core/error_reporter_interface.h"
#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/password_history_entry.h"
#include "model/events/all_events.h"
#include "model/events/tessaly_event_list.h"
#include "support/recording_error_reporter.h"

namespace tessaly {
namespace {

// Strict reading: a failed conversion throws. Tests of the fallback call fromJsonSafe instead.
TessalyEvent read(std::string_view text) { return TessalyEvent::fromJson(json::parseObject(text)); }

// Uses the form in which an unread event is written as its bare content, without the unknownEvent
// wrapper.
std::string written(const TessalyEvent& event) { return json::serialize(event.toJsonSafe()); }

TEST(TessalyEventSafeReading, UnreadableObjectIsKeptAndWrittenBackByteForByte)
{
    struct Case {
        std::string_view text;
        // A piece of the reported message: the tag complaint, or the key or path of the value that
        // could not be read.
        std::string_view inMessage;
    };
    // Each text is also the expected output, so it must be spelled as the writer spells it, down
    // to 60.0 for a real number. After the tag failures come missing keys, wrong types, nested
    // paths such as urls[1], a key in other letter case and an unparsable date. A numeric
    // deletedAt is refused for deleteFolder although an absent one has a fallback, whereas
    // putSharedVaultInTrash requires the key. An unknownEvent whose content is not an object is
    // itself unreadable and keeps its outer object.
    const Case cases[] = {
        {R"({"T":"fromTheFuture","n":1.5,"big":60.0,"s":"é\n\u0001","list":[true,null]})",
         R"(Invalid union type "fromTheFuture"!)"},
        {R"({"elId":"1_1","name":"Work","parentID":"0_0"})", R"(Invalid union type "null"!)"},
        {R"({"T":null,"elId":"1_1"})", R"(Invalid union type "null"!)"},
        {R"({"T":5,"elId":"1_1"})", R"(Invalid union type "5"!)"},
        {R"({"elId":"1","name":"n","urls":[],"login":"l","note":null,"totp":null,"parentID":"0_0","date":"2024-01-01T00:00:00.000","T":"createInternetAccount"})",
         R"("pwd")"},
        {R"({"elId":"1","name":"n","urls":[],"login":"l","pwd":42,"note":null,"totp":null,"parentID":"0_0","date":"2024-01-01T00:00:00.000","T":"createInternetAccount"})",
         R"("pwd")"},
        {R"({"elId":"1","name":"n","urls":["a",3],"login":"l","pwd":"S3CRET","note":null,"totp":null,"parentID":"0_0","date":"2024-01-01T00:00:00.000","T":"createInternetAccount"})",
         R"(urls[1])"},
        {R"({"elId":"1","name":"n","urls":[],"login":"l","pwd":"S3CRET","note":null,"totp":{"a":"SHA1"},"parentID":"0_0","date":"2024-01-01T00:00:00.000","T":"createInternetAccount"})",
         R"(totp.s)"},
        {R"({"elId":"1","totp":{"s":"S3CRET","d":6.0},"date":"2024-01-01T00:00:00.000","T":"editInternetAccountTotp"})",
         R"(totp.d)"},
        {R"({"elId":"1","totp":{"s":"S3CRET","p":"30"},"date":"2024-01-01T00:00:00.000","T":"editInternetAccountTotp"})",
         R"(totp.p)"},
        {R"({"elId":"1","urls":null,"date":"2024-01-01T00:00:00.000","T":"editInternetAccountUrls"})",
         R"("urls")"},
        {R"({"elId":"1","deletedAt":1700000000,"T":"deleteFolder"})", R"("deletedAt")"},
        {R"({"elId":"1","name":"n","date":"yesterday","T":"editFolder"})", "Invalid date format"},
        {R"({"elId":"1","ibanTitle":"t","date":1700000000,"T":"editIbanTitle"})", R"("date")"},
        {R"({"elId":"1","T":"putSharedVaultInTrash"})", R"("deletedAt")"},
        {R"({"idx":"3","serverId":"v","name":"n","T":"sharedVaultAddRecipient"})", R"("idx")"},
        {R"({"index":1,"name":"n","appVersion":"1","date":"2024-01-01T00:00:00.000","T":"addDevice"})",
         R"("deviceIndex")"},
        {R"({"index":"2","T":"removeDevice"})", R"("index")"},
        {R"({"contactRelationshipId":"rel-1","T":"myDataBackup"})", R"("contactRelationshipID")"},
        {R"({"contactRelationshipID":"rel-1","T":"contactPasswordBackup"})", R"("passwordBackupKey")"},
        {R"({"content":"text","T":"unknownEvent"})", R"("content")"},
        {R"({"T":"unknownEvent"})", R"("content")"},
        {R"({"elId":"1","name":"n","url":"u","login":"l","pwd":"S3CRET","note":null,"parentID":"0_0","date":"2024-01-01T00:00:00.000","accountData":["text"],"T":"createConnectorAccount"})",
         R"(accountData[0])"},
        {R"({"elId":"1","date":"2024-01-01T00:00:00.000","T":"editConnectorAccountData"})",
         R"("accountData")"},
        {R"({"elId":"1","cardTitle":"t","cardNumber":4111,"nameOnCard":"n","expiryDate":"2027-05-01T00:00:00.000","postalCode":"p","cvv":null,"T":"createCreditCard"})",
         R"("cardNumber")"},
        {R"({"elId":"1","date":"2024-01-01T00:00:00.000","cvv":123,"T":"editCreditCardCvv"})",
         R"("cvv")"},
        {R"({"T":"deleteCreditCard"})", R"("elId")"},
        {R"({"elId":"1","note":5,"date":"2024-01-01T00:00:00.000","T":"editSecureCodeNote"})",
         R"("note")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new recorder per case, so the count of one report below belongs to this object alone.
        testing::ScopedRecordingReporter reporter;
        const boost::json::object object = json::parseObject(c.text);

        const TessalyEvent event = TessalyEvent::fromJsonSafe(object);

        ASSERT_EQ(event.kind(), EventKind::unknownEvent);
        EXPECT_EQ(event.as<UnknownEvent>().content(), object);
        EXPECT_EQ(written(event), c.text);
        ASSERT_EQ(reporter->reports.size(), 1u);
        EXPECT_EQ(reporter->reports[0].context, "TessalyEvent.fromJsonSafe");
        EXPECT_NE(reporter->reports[0].message.find(c.inMessage), std::string::npos)
            << reporter->reports[0].message;
        // Neither the report nor the text form may show the values of an unread object: several
        // cases carry the marker in pwd or totp while another field fails.
        EXPECT_EQ(reporter->reports[0].message.find("S3CRET"), std::string::npos);
        EXPECT_EQ(event.toString().find("S3CRET"), std::string::npos) << event;
    }
}

TEST(TessalyEventSafeReading, UnknownEventTagUnwrapsItsContent)
{
    testing::ScopedRecordingReporter reporter;
    // A well-formed unknownEvent wrapper counts as a successful read, so nothing is reported and
    // the event holds the inner object.
    const TessalyEvent event = TessalyEvent::fromJsonSafe(
        json::parseObject(R"({"content":{"b":1,"T":"later"},"T":"unknownEvent"})"));

    ASSERT_EQ(event.kind(), EventKind::unknownEvent);
    // The two writers differ here: toJsonSafe gives the inner object alone, while toJson puts it
    // back in content with the unknownEvent tag.
    EXPECT_EQ(written(event), R"({"b":1,"T":"later"})");
    EXPECT_EQ(json::serialize(event.toJson()), R"({"content":{"b":1,"T":"later"},"T":"unknownEvent"})");
    EXPECT_TRUE(reporter->reports.empty());

    // Read again from what was written, the inner object is itself unreadable and kept whole.
    const TessalyEvent again = TessalyEvent::fromJsonSafe(event.toJsonSafe());
    EXPECT_EQ(written(again), R"({"b":1,"T":"later"})");
    // The second read meets the tag "later" at the top level, which is no known kind, so this is
    // the first and only report.
    EXPECT_EQ(reporter->reports.size(), 1u);
}

TEST(TessalyEventSafeReading, KnownKindsAreWrittenSafelyAsByToJson)
{
    const TessalyEvent event = read(R"({"elId":"1_1","name":"Work","parentID":"0_0","T":"createFolder"})");
    EXPECT_EQ(event.toJsonSafe(), event.toJson());
}

class ThrowingReporter final : public ErrorReporterInterface {
public:
    void addLog(std::string_view) override { throw std::runtime_error("log down"); }
    void reportException(std::exception_ptr, std::string_view, const boost::json::object&,
                         ReportLevel) override
    {
        throw std::runtime_error("reporting down");
    }
};

TEST(TessalyEventSafeReading, FailingReportDoesNotCostTheEvent)
{
    setErrorReporter(std::make_shared<ThrowingReporter>());
    const TessalyEvent event = TessalyEvent::fromJsonSafe(json::parseObject(R"({"T":"nope"})"));
    // Takes the throwing reporter out of the shared setting before the check, so that later tests
    // do not meet it.
    setErrorReporter(nullptr);
    EXPECT_EQ(written(event), R"({"T":"nope"})");
}

TEST(TessalyEventStrictReading, RaisesTheFailedConversion)
{
    // A try block, not EXPECT_THROW, because the error's message, key and class name are checked;
    // FAIL() covers the case that nothing is thrown.
    try {
        read(R"({"T":"nope"})");
        FAIL() << "no error";
    } catch (const JsonReadError& error) {
        EXPECT_STREQ(error.what(), R"(Invalid union type "nope"!)");
        EXPECT_EQ(error.key(), "T");
        EXPECT_EQ(error.className(), "TessalyEvent");
    }
    try {
        read(R"({"elId":"1_1","parentID":"0_0","T":"createFolder"})");
        FAIL() << "no error";
    } catch (const JsonReadError& error) {
        // The tag is known here, so the error names the field that is missing rather than T.
        EXPECT_EQ(error.key(), "name");
    }
    // A valid day followed by other text is refused as a whole, and it raises a FormatException
    // where a missing or mistyped field raises a JsonReadError.
    EXPECT_THROW(read(R"({"elId":"1","name":"n","date":"2024-03-05 at noon","T":"editFolder"})"),
                 FormatException);
    // A kind's own reader checks the tag field's type; absent, it stands for the kind's tag.
    EXPECT_THROW(FolderCreationEvent::fromJson(
                     json::parseObject(R"({"elId":"1","name":"n","parentID":"0_0","T":5})")),
                 JsonReadError);
    // The kind's own reader accepts a missing tag, since it already knows the kind; the union's
    // reader has nothing to choose by and refuses it. Writing puts the tag back.
    EXPECT_EQ(json::serialize(FolderCreationEvent::fromJson(
                                  json::parseObject(R"({"elId":"1","name":"n","parentID":"0_0"})"))
                                  .toJson()),
              R"({"elId":"1","name":"n","parentID":"0_0","T":"createFolder"})");
}

// Indexes take any number and truncate it; one-time-password parameters take integers only.
TEST(TessalyEventIntegers, IndexesTruncateNumbersAndRefuseTexts)
{
    struct Case {
        std::string_view text;
        std::string_view writtenBack;  // empty: the object stays unread
    };
    // Truncation goes towards zero: 2.7 becomes 2 and -2.7 becomes -2, where rounding down would
    // give -3. Texts, booleans and null are refused, not converted. For totp even 6.0 is refused
    // though its value is whole, because the number's JSON type counts there.
    const Case cases[] = {
        {R"({"idx":3.0,"serverId":"v","name":"n","T":"sharedVaultAddRecipient"})",
         R"({"idx":3,"serverId":"v","name":"n","T":"sharedVaultAddRecipient"})"},
        {R"({"index":2.0,"T":"removeDevice"})", R"({"index":2,"T":"removeDevice"})"},
        {R"({"deviceIndex":2.7,"masterPwd":"m","date":"2024-01-01T00:00:00.000","T":"updateMasterPassword"})",
         R"({"deviceIndex":2,"masterPwd":"m","date":"2024-01-01T00:00:00.000","T":"updateMasterPassword"})"},
        {R"({"idx":-2.7,"T":"giveSharedVaultOwnership"})", R"({"idx":-2,"T":"giveSharedVaultOwnership"})"},
        {R"({"idx":"3","T":"removeSharedVaultOwnership"})", ""},
        {R"({"index":"2","T":"removeDevice"})", ""},
        {R"({"index":true,"T":"removeDevice"})", ""},
        {R"({"index":null,"T":"removeDevice"})", ""},
        {R"({"elId":"1","totp":{"s":"A","d":6},"date":"2024-01-01T00:00:00.000","T":"editInternetAccountTotp"})",
         R"({"elId":"1","totp":{"s":"A","d":6},"date":"2024-01-01T00:00:00.000","T":"editInternetAccountTotp"})"},
        {R"({"elId":"1","totp":{"s":"A","d":6.0},"date":"2024-01-01T00:00:00.000","T":"editInternetAccountTotp"})",
         ""},
        {R"({"elId":"1","totp":{"s":"A","p":"30"},"date":"2024-01-01T00:00:00.000","T":"editInternetAccountTotp"})",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TessalyEvent event = TessalyEvent::fromJsonSafe(json::parseObject(c.text));
        if (c.writtenBack.empty()) {
            EXPECT_EQ(event.kind(), EventKind::unknownEvent);
            EXPECT_EQ(written(event), c.text);
        } else {
            // The text alone would not prove a read: for the descriptor with "d":6 the expected
            // output equals the input, which is also what an unread object would give.
            EXPECT_NE(event.kind(), EventKind::unknownEvent);
            EXPECT_EQ(written(event), c.writtenBack);
        }
    }
    EXPECT_EQ(read(R"({"idx":3.9,"T":"sharedVaultRemoveRecipient"})")
                  .as<SharedVaultRecipientRemovalEvent>()
                  .idx(),
              3);
}

TEST(TessalyEventDates, ElementDeletionsWithoutDateFallBackToAugust2026Utc)
{
    for (std::string_view tag : {"deleteFolder", "deleteInternetAccount", "deleteSecureCode"}) {
        // The empty text leaves the key out and the other one sets it to null; both have to take
        // the fallback.
        for (std::string_view date : {"", R"("deletedAt":null,)"}) {
            const std::string text =
                R"({"elId":"1_2",)" + std::string(date) + R"("T":")" + std::string(tag) + R"("})";
            SCOPED_TRACE(text);
            const TessalyEvent event = read(text);
            // The fallback is written out as a real date, so once written the event no longer
            // lacks one.
            EXPECT_EQ(written(event), R"({"elId":"1_2","deletedAt":"2026-08-01T00:00:00.000Z","T":")" +
                                          std::string(tag) + R"("})");
            const boost::json::object object = event.toJson();
            EXPECT_EQ(json::Date::read(object.at("deletedAt")), DateTime::utc(2026, 8, 1));
        }
    }
    EXPECT_EQ(read(R"({"elId":"1_2","T":"deleteFolder"})").as<FolderDeletionEvent>().deletedAt(),
              DateTime::utc(2026, 8, 1));
}

TEST(TessalyEventDates, DateTimesKeepTheirZoneAndPrecision)
{
    // No zone in the text means a local time, and its six fraction digits are microseconds.
    const TessalyEvent local = read(R"({"elId":"1","name":"n","date":"2024-03-05T14:07:09.123456","T":"editFolder"})");
    EXPECT_FALSE(local.as<FolderEditionEvent>().date().isUtc());
    const TessalyEvent offset = read(R"({"elId":"1","name":"n","date":"2024-03-05T14:07:09+02:00","T":"editFolder"})");
    // An offset is applied and then dropped: 14:07:09 at +02:00 becomes 12:07:09 UTC, written with
    // Z and three fraction digits.
    EXPECT_EQ(written(offset),
              R"({"elId":"1","name":"n","date":"2024-03-05T12:07:09.000Z","T":"editFolder"})");
    const TessalyEvent dateOnly = read(R"({"elId":"1","name":"n","date":"2024-03-05","T":"editFolder"})");
    // A bare day is read as its midnight in local time, so it is written with a time but without
    // Z.
    EXPECT_EQ(written(dateOnly),
              R"({"elId":"1","name":"n","date":"2024-03-05T00:00:00.000","T":"editFolder"})");
}

TEST(TessalyEventEquality, FollowsTheValueRules)
{
    const DateTime utc = DateTime::utc(2024, 3, 5, 12);
    const auto objects = [](std::string_view text) {
        std::vector<boost::json::object> list;
        // The parsed value needs a name of its own, because as_array() refers into it and it has
        // to live as long as the loop.
        const boost::json::value parsed = json::parse(text);
        for (const auto& item : parsed.as_array()) {
            list.push_back(item.as_object());
        }
        return list;
    };
    const auto totp = [](std::optional<std::int64_t> digits) {
        return TotpUrlDescriptor{"A", std::nullopt, digits, std::nullopt};
    };
    // Everything but the urls and the descriptor is constant, so a difference between two accounts
    // comes from those two.
    const auto account = [](std::vector<std::string> urls, std::optional<TotpUrlDescriptor> otp) {
        return InternetAccountCreationEvent("1", "n", std::move(urls), "l", "p", std::nullopt,
                                            std::move(otp), "0_0", DateTime::utc(2024, 1, 1));
    };
    struct Case {
        const char* name;
        TessalyEvent a;
        TessalyEvent b;
        bool equal;
    };
    // Equal times need the same instant and the same kind of zone: 14:00 at +02:00 equals 12:00
    // UTC, but the local form of that instant does not. Key order inside JSON objects does not
    // count, while the order of lists does. Events of different kinds differ even when their
    // fields match, as with an edit and a move holding the same three values. One microsecond is
    // enough to differ, and an absent note is not an empty one.
    const Case cases[] = {
        {"same instant, local and UTC", FolderMoveEvent("1", "0_0", utc),
         FolderMoveEvent("1", "0_0", utc.toLocal()), false},
        {"same instant, both UTC", FolderMoveEvent("1", "0_0", utc),
         FolderMoveEvent("1", "0_0", DateTime::parse("2024-03-05T14:00:00+02:00")), true},
        {"JSON objects in another key order",
         ConnectorAccountDataEditionEvent("1", objects(R"([{"type":"email","key":"k","value":{"a":1,"b":[2]}}])"), utc),
         ConnectorAccountDataEditionEvent("1", objects(R"([{"value":{"b":[2],"a":1},"key":"k","type":"email"}])"), utc),
         true},
        {"JSON objects in another list order",
         ConnectorAccountDataEditionEvent("1", objects(R"([{"key":"a"},{"key":"b"}])"), utc),
         ConnectorAccountDataEditionEvent("1", objects(R"([{"key":"b"},{"key":"a"}])"), utc), false},
        {"unknown contents in another key order",
         UnknownEvent(json::parseObject(R"({"T":"x","a":{"b":1,"c":2}})")),
         UnknownEvent(json::parseObject(R"({"a":{"c":2,"b":1},"T":"x"})")), true},
        {"texts in another order", account({"a", "b"}, std::nullopt), account({"b", "a"}, std::nullopt),
         false},
        {"descriptors", account({}, totp(6)), account({}, totp(6)), true},
        {"descriptors with other digits", account({}, totp(6)), account({}, totp(8)), false},
        {"descriptor and none", account({}, totp(std::nullopt)), account({}, std::nullopt), false},
        {"edit and move of the same element", FolderEditionEvent("1", "0_0", utc),
         FolderMoveEvent("1", "0_0", utc), false},
        {"backups of both directions", MyDataBackup("rel-1"), ContactDataBackup("rel-1"), false},
        {"one-element markers", SharedVaultUniqueElementSet(), SharedVaultUniqueElementSet(), true},
        {"titles on other dates", IbanTitleEditionEvent("1", "t", utc),
         IbanTitleEditionEvent("1", "t", utc + std::chrono::microseconds(1)), false},
        {"absent and empty note", SecureCodeNoteEditionEvent("1", std::nullopt, utc),
         SecureCodeNoteEditionEvent("1", "", utc), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Only equal events must agree in their hashes; unequal ones may collide, so nothing is
        // asked of them.
        if (c.equal) {
            EXPECT_EQ(c.a.hashCode(), c.b.hashCode());
            // std::hash must follow the same rule, or equal events could land in different buckets
            // of an unordered container.
            EXPECT_EQ(std::hash<TessalyEvent>{}(c.a), std::hash<TessalyEvent>{}(c.b));
        }
    }
}

TEST(TessalyEventText, ShowsTagAndFieldsButNoSecret)
{
    const DateTime date = DateTime::local(2024, 3, 5, 14, 7, 9, 123, 456);
    struct Case {
        TessalyEvent event;
        std::string_view text;
    };
    // Secret fields are left out together with their names, not masked: createSecureCode shows no
    // code, and createInternetAccount shows neither pwd nor totp. An absent note appears as null,
    // a present one in full. For an unread object only the key names appear, since any of its
    // values may be a secret.
    const Case cases[] = {
        {TrustedContactDropEvent("rel-1"), "TessalyEvent.dropTrustedContact(contactRelationshipID: rel-1)"},
        {DeviceRemovalEvent(2), "TessalyEvent.removeDevice(index: 2)"},
        {IbanDeletionEvent("1_6"), "TessalyEvent.deleteIban(elId: 1_6)"},
        {SharedVaultUniqueElementSet(), "TessalyEvent.sharedVaultSetUniqueElement()"},
        {SecureCodeCreationEvent("1_2", "Door", "S3CRET", "0_0", std::nullopt),
         "TessalyEvent.createSecureCode(elId: 1_2, name: Door, parentID: 0_0, note: null)"},
        {CreditCardCvvEditionEvent("1_7", date, "S3CRET"),
         "TessalyEvent.editCreditCardCvv(elId: 1_7, date: 2024-03-05 14:07:09.123456)"},
        {InternetAccountCreationEvent("1_3", "Bank", {"https://bank.example", "b.example"}, "me",
                                      "S3CRET", "main", TotpUrlDescriptor::fromSecret("S3CRET"),
                                      "0_0", date),
         "TessalyEvent.createInternetAccount(elId: 1_3, name: Bank, urls: [https://bank.example, "
         "b.example], login: me, note: main, parentID: 0_0, date: 2024-03-05 14:07:09.123456)"},
        {MasterPasswordUpdate(1, "S3CRET", date),
         "TessalyEvent.updateMasterPassword(deviceIndex: 1, date: 2024-03-05 14:07:09.123456)"},
        {ContactPasswordBackup("rel-1", "S3CRET"),
         "TessalyEvent.contactPasswordBackup(contactRelationshipID: rel-1)"},
        {UnknownEvent(json::parseObject(R"({"elId":"1","pwd":"S3CRET","T":"x"})")),
         "TessalyEvent.unknownEvent(content: {elId, pwd, T})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.event.toString(), c.text);
        std::ostringstream out;
        out << c.event;
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST(TessalyEventBuilding, BuiltEventEqualsTheOneRead)
{
    // Local, because the text read below has no zone; a UTC date would make the two events
    // unequal.
    const DateTime date = DateTime::local(2024, 3, 5, 14, 7, 9, 123, 456);
    const TessalyEvent built = InternetAccountCreationEvent(
        "1_3", "Bank", {"https://bank.example"}, "me", "pw", std::nullopt,
        TotpUrlDescriptor{"ABC", "SHA1", 6, 30}, "0_0", date);
    const TessalyEvent readBack = read(
        R"({"elId":"1_3","name":"Bank","urls":["https://bank.example"],"login":"me","pwd":"pw","note":null,"totp":{"s":"ABC","a":"SHA1","d":6,"p":30},"parentID":"0_0","date":"2024-03-05T14:07:09.123456","T":"createInternetAccount"})");
    EXPECT_EQ(built, readBack);
    EXPECT_EQ(written(built), written(readBack));

    const auto& account = readBack.as<InternetAccountCreationEvent>();
    EXPECT_EQ(account.urls(), std::vector<std::string>{"https://bank.example"});
    EXPECT_EQ(account.totp()->digits, 6);
    // getIf() answers a wrong type with a null pointer, as() with std::logic_error, and the latter
    // holds for marker types such as ContactPasswordBackupEvent too.
    EXPECT_EQ(readBack.getIf<FolderCreationEvent>(), nullptr);
    EXPECT_THROW(readBack.as<FolderCreationEvent>(), std::logic_error);
    EXPECT_THROW(readBack.as<ContactPasswordBackupEvent>(), std::logic_error);
    // The history entry is built through the marker type alone and takes the element id, password
    // and date from it.
    EXPECT_EQ(PasswordHistoryEntry::fromEvent(readBack.as<InternetAccountHistoryEvent>()),
              (PasswordHistoryEntry{"1_3", "pw", date}));
}

TEST(TessalyEventList, NextDeviceIndexFollowsTheLargestAddition)
{
    const DateTime date = DateTime::utc(2024, 1, 1);
    const auto added = [&](std::int64_t index) {
        return TessalyEvent(DeviceAdditionEvent(index, "d", "1", date));
    };
    EXPECT_EQ(nextDeviceIndex(std::vector<TessalyEvent>{}), 1);
    // The largest index counts, not the last one: the list ends with 2, yet the answer is 3 + 1 =
    // 4.
    EXPECT_EQ(nextDeviceIndex(std::vector<TessalyEvent>{added(1), added(3), added(2)}), 4);
    // Removing device 3 does not free its index, so the next device still gets 4 and does not
    // reuse 3.
    EXPECT_EQ(nextDeviceIndex(std::vector<TessalyEvent>{added(1), added(3), DeviceRemovalEvent(3)}),
              4);
    EXPECT_EQ(nextDeviceIndex(std::vector<TessalyEvent>{added(0), added(-4)}), 1);
    // The 7 belongs to a removal, not an addition, so it has no influence and the result is the
    // starting value 1.
    EXPECT_EQ(nextDeviceIndex(std::vector<TessalyEvent>{DeviceRemovalEvent(7), MyDataBackup("r")}),
              1);

    // An addition that could not be read does not count.
    const std::map<std::int64_t, TessalyEvent> log = {
        {1, added(1)},
        {2, TessalyEvent::fromJsonSafe(json::parseObject(
                R"({"index":5,"name":"n","appVersion":"1","date":"2024-01-01T00:00:00.000","T":"addDevice"})"))},
        {3, added(2)},
    };
    // The unread addition has index where deviceIndex is needed, so its 5 is ignored: 2 + 1 = 3,
    // not 6. The map's keys play no part either; counting them would give 4.
    EXPECT_EQ(nextDeviceIndex(log), 3);
}

}  // namespace
}  // namespace tessaly

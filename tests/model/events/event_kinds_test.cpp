// Every kind, from the fixture objects: reading, writing, visiting, markers and texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "core/json_read.h"
#include "core/json_write.h"
#include "event_fixtures.h"
#include "model/events/all_events.h"
#include "support/recording_error_reporter.h"

namespace tessaly {
namespace {

using testing::eventFixtures;

std::string tagOf(const boost::json::object& object)
{
    return std::string(object.at("T").as_string());
}

TEST(EventKinds, FixturesCoverEveryKindInDeclarationOrder)
{
    // Stops here on a mismatch, because the loop indexes the fixtures by kind number and would
    // otherwise read past the end of a shorter list.
    ASSERT_EQ(eventFixtures().size(), kEventKindCount);
    for (std::size_t i = 0; i < kEventKindCount; ++i) {
        // Fixture i must carry the tag of the enumerator whose value is i, so a new kind needs its
        // fixture at the same position as its enumerator.
        EXPECT_EQ(tagOf(json::parseObject(eventFixtures()[i])),
                  eventTag(static_cast<EventKind>(i)));
    }
}

TEST(EventKinds, ReadAndWriteBackEveryKind)
{
    testing::ScopedRecordingReporter reporter;
    for (std::string_view fixture : eventFixtures()) {
        SCOPED_TRACE(fixture);
        const boost::json::object object = json::parseObject(fixture);
        // A failed read does not throw here but gives an unknownEvent, so the tag check below and
        // the empty report list after the loop are what reveal it.
        const TessalyEvent event = TessalyEvent::fromJsonSafe(object);
        EXPECT_EQ(event.tag(), tagOf(object));
        EXPECT_EQ(eventKindFromTag(event.tag()), event.kind());
        // Compared as text, so key order and number form count too; a fixture has to be spelled
        // exactly as the writer spells it.
        EXPECT_EQ(json::serialize(event.toJson()), fixture);
        EXPECT_EQ(json::serialize(TessalyEvent::fromJson(object).toJson()), fixture);
        EXPECT_EQ(event.toString().rfind("TessalyEvent." + tagOf(object) + "(", 0), 0u);
    }
    EXPECT_TRUE(reporter->reports.empty());
}

// Readers look keys up by name: the order they arrive in and keys they do not know change
// nothing in what is written back.
TEST(EventKinds, ReadKeysInAnyOrderAndDropUnknownKeys)
{
    for (std::string_view fixture : eventFixtures()) {
        SCOPED_TRACE(fixture);
        const boost::json::object object = json::parseObject(fixture);
        boost::json::object shuffled;
        // The unknown key goes in first and the rest follow from last to first, so elId, name,
        // parentID, T arrives as zzExtra, T, parentID, name, elId.
        shuffled["zzExtra"] = 1;
        for (auto entry = object.end(); entry != object.begin();) {
            --entry;
            shuffled[entry->key()] = entry->value();
        }
        EXPECT_EQ(json::serialize(TessalyEvent::fromJson(shuffled).toJson()), fixture);
    }
}

TEST(EventKinds, AbsentOptionalKeyReadsLikeNullAndIsWrittenAsNull)
{
    int optionalKeys = 0;
    for (std::string_view fixture : eventFixtures()) {
        const boost::json::object object = json::parseObject(fixture);
        for (const auto& entry : object) {
            // A null value is how a fixture shows that a key is optional; an optional key that
            // holds a value in the fixture is not tried.
            if (!entry.value().is_null()) {
                continue;
            }
            SCOPED_TRACE(std::string(fixture) + " without " + std::string(entry.key()));
            ++optionalKeys;
            boost::json::object without = object;
            // Erases from a copy, so the loop over the object stays valid. Boost.JSON's erase
            // moves the last key into the gap, which does no harm because readers do not depend on
            // key order.
            without.erase(entry.key());
            EXPECT_EQ(json::serialize(TessalyEvent::fromJson(without).toJson()), fixture);
        }
    }
    // Without this the test would pass without checking anything if no fixture held a null.
    EXPECT_GT(optionalKeys, 0);
}

// Hands every handler's arguments back as JSON, to compare with the fixture's values.
class RecordingVisitor final : public TessalyEventVisitor {
public:
    std::vector<std::string> handlers;
    boost::json::array arguments;

// The leading comma lets the fields follow the tag in record's call: for createFolder it becomes
// record("createFolder", elId, name, parentID). A kind without fields leaves record with the tag
// alone.
#define RECORDING_ARGUMENT(rule, key) , key
// The parameters have to be named after the keys, since the body passes each key on as a variable.
// The markers argument is not used.
#define RECORDING_HANDLER(Class, tag, markers)                                                 \
    void tag(TESSALY_EVENT_DROP_FIRST(TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_HANDLER_PARAMETER))) \
        override                                                                               \
    {                                                                                          \
        record(#tag TESSALY_EVENT_FIELDS_##tag(RECORDING_ARGUMENT));                           \
    }
    TESSALY_ALL_EVENTS(RECORDING_HANDLER)
#undef RECORDING_HANDLER
#undef RECORDING_ARGUMENT

private:
    // This non-template overload wins over the template below for an optional descriptor; an
    // absent one becomes JSON null, matching a null totp in a fixture.
    static boost::json::value toJson(const std::optional<TotpUrlDescriptor>& totp)
    {
        return totp ? boost::json::value(TotpDescriptorConverter::toJson(*totp)) : nullptr;
    }
    template <class T>
    static boost::json::value toJson(const T& value)
    {
        return json::toValue(value);
    }

    template <class... Args>
    void record(const char* handler, const Args&... args)
    {
        handlers.emplace_back(handler);
        // The fold over the comma operator runs left to right, so the array keeps the handler's
        // parameter order. Clearing first keeps the values of an earlier call out.
        arguments.clear();
        (arguments.push_back(toJson(args)), ...);
    }
};

TEST(EventKinds, WhenCallsTheKindsHandlerWithItsFieldsInKeyOrder)
{
    for (std::string_view fixture : eventFixtures()) {
        SCOPED_TRACE(fixture);
        const boost::json::object object = json::parseObject(fixture);
        boost::json::array expected;
        for (const auto& entry : object) {
            // The tag is left out because handlers get only fields; what remains, in the fixture's
            // key order, is the argument list expected.
            if (entry.key() != "T") {
                expected.push_back(entry.value());
            }
        }
        RecordingVisitor visitor;
        TessalyEvent::fromJson(object).when(visitor);
        // Comparing with a one-element list catches a missing call, a second call and a wrong
        // handler alike.
        EXPECT_EQ(visitor.handlers, std::vector<std::string>{tagOf(object)});
        EXPECT_EQ(visitor.arguments, expected);
    }
}

TEST(EventKinds, MarkersGroupTheirKinds)
{
    const std::set<std::string> creations = {"createSecureCode",      "createInternetAccount",
                                             "createConnectorAccount", "createFolder",
                                             "createIban",             "createCreditCard"};
    // editInternetAccountPassword and editConnectorAccountData are absent from this set, so
    // despite their names the loop requires that they give no EditionEvent.
    const std::set<std::string> editions = {
        "editInternetAccountName",  "editInternetAccountLogin", "editInternetAccountUrls",
        "editInternetAccountNote",  "editInternetAccountTotp",  "moveInternetAccount",
        "editSecureCodeName",       "editSecureCodeCode",       "editSecureCodeNote",
        "moveSecureCode",           "editConnectorAccountName", "editConnectorAccountNote",
        "moveConnectorAccount",     "editFolder",               "moveFolder",
        "editIbanTitle",            "editIbanNumber",           "editIbanBic",
        "editIbanHolderName",       "editCreditCardTitle",      "editCreditCardNumber",
        "editCreditCardNameOnCard", "editCreditCardExpiryDate", "editCreditCardCvv",
        "editCreditCardPostalCode"};
    // Groups may overlap: createInternetAccount is also in creations, so its event must answer to
    // both marker types.
    const std::set<std::string> histories = {"createInternetAccount",
                                             "editInternetAccountPassword"};

    for (std::string_view fixture : eventFixtures()) {
        SCOPED_TRACE(fixture);
        const boost::json::object object = json::parseObject(fixture);
        const std::string tag = tagOf(object);
        const TessalyEvent event = TessalyEvent::fromJson(object);

        const auto* creation = event.getIf<CreationEvent>();
        // Comparing two booleans checks both directions: a listed kind must have the marker and
        // any other kind must not.
        ASSERT_EQ(creation != nullptr, creations.contains(tag));
        if (creation != nullptr) {
            EXPECT_EQ(creation->elId(), object.at("elId").as_string());
        }
        const auto* edition = event.getIf<EditionEvent>();
        ASSERT_EQ(edition != nullptr, editions.contains(tag));
        if (edition != nullptr) {
            EXPECT_EQ(edition->elId(), object.at("elId").as_string());
            EXPECT_EQ(edition->date().toIso8601String(), object.at("date").as_string());
        }
        const auto* history = event.getIf<InternetAccountHistoryEvent>();
        ASSERT_EQ(history != nullptr, histories.contains(tag));
        if (history != nullptr) {
            EXPECT_EQ(history->elId(), object.at("elId").as_string());
            EXPECT_EQ(history->pwd(), object.at("pwd").as_string());
            EXPECT_EQ(history->date().toIso8601String(), object.at("date").as_string());
        }
        const auto* backup = event.getIf<ContactPasswordBackupEvent>();
        ASSERT_EQ(backup != nullptr, tag == "contactPasswordBackup");
        if (backup != nullptr) {
            EXPECT_EQ(backup->contactRelationshipID(), "rel-1");
        }
    }
    EXPECT_EQ(editions.size(), 25u);
}

TEST(EventKinds, TextFormsHoldNoSecret)
{
    for (std::string_view fixture : eventFixtures()) {
        const std::string text = TessalyEvent::fromJson(json::parseObject(fixture)).toString();
        // Covers only values that contain this marker text, so a new secret field is checked only
        // if its fixture value includes it.
        EXPECT_EQ(text.find("S3CRET"), std::string::npos) << text;
    }
}

TEST(EventKinds, EachKindEqualsItselfReadAgainAndNoOtherFixture)
{
    std::vector<TessalyEvent> events;
    for (std::string_view fixture : eventFixtures()) {
        events.push_back(TessalyEvent::fromJson(json::parseObject(fixture)));
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const TessalyEvent again = TessalyEvent::fromJson(json::parseObject(eventFixtures()[i]));
        EXPECT_EQ(events[i], again) << events[i];
        EXPECT_EQ(events[i].hashCode(), again.hashCode()) << events[i];
        for (std::size_t j = 0; j < events.size(); ++j) {
            if (i != j) {
                // Each pair is compared in both orders; hashes are left out here because unequal
                // events may share one.
                EXPECT_NE(events[i], events[j]) << events[i] << " / " << events[j];
            }
        }
    }
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// The text written straight from the fields, without a tree.
std::string writtenDirectly(const TessalyEvent& event, std::size_t startSize)
{
    json::TextWriter out(startSize);
    event.writeJsonSafe(out);
    return std::move(out).take();
}

// Every kind, texts that need escapes, real numbers and unread objects: the direct writer gives
// the bytes of the tree's serialisation, from an empty buffer (it grows) or a roomy one.
TEST(EventKinds, WritingWithoutATreeGivesTheTreesBytes)
{
    // The object tagged notAKind below makes fromJsonSafe report; the recorder receives that
    // report, and the test does not check it.
    testing::ScopedRecordingReporter reporter;
    std::vector<std::string> objects(eventFixtures().begin(), eventFixtures().end());
    const std::vector<std::string> unusual = {
        R"({"elId":"1_\"q\"","name":"tab\there\nline \\ back\u0001\u001f","parentID":"0_0","T":"createFolder"})",
        R"({"elId":"1_9","name":"caf\u00e9 \u65e5\u672c \ud83d\ude00 /slash","date":"2024-03-05T14:07:09.123456Z","T":"editFolder"})",
        R"({"elId":"1_4","name":"","url":"","login":"","pwd":"\"","note":"","parentID":"0_0","date":"1970-01-01T00:00:00.000Z","accountData":[{"n":1.5,"e":1e-9,"big":1e+30,"u":18446744073709551615,"neg":-7,"t":true,"f":false,"z":null,"a":[[],{}]}],"T":"createConnectorAccount"})",
        R"({"deviceIndex":-9223372036854775808,"name":"x","appVersion":"y","date":"2024-03-05T14:07:09.123456","T":"addDevice"})",
        R"({"T":"notAKind","deep":{"x":[1,"\u0000",{"y":2.25}]}})",
        R"({"elId":"1_3","name":"n","urls":["a\"b","c\\d",""],"login":"l","pwd":"p","note":null,"totp":null,"parentID":"0_0","date":"2024-03-05T14:07:09.123456","T":"createInternetAccount"})",
    };
    objects.insert(objects.end(), unusual.begin(), unusual.end());
    for (const std::string& text : objects) {
        SCOPED_TRACE(text);
        const TessalyEvent event = TessalyEvent::fromJsonSafe(json::parseObject(text));
        // The expected text comes from the tree and not from the input, because an input may spell
        // a value in another way than the writer does.
        const std::string expected = json::serialize(event.toJsonSafe());
        EXPECT_EQ(writtenDirectly(event, 0), expected);
        EXPECT_EQ(writtenDirectly(event, 4096), expected);
    }
}

}  // namespace
}  // namespace tessaly

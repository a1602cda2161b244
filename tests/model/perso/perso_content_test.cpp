// The personal vault content, its event list, the data file, the records exchanged with the
// personal server and the personal shared vault content.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "core/state_error.h"
#include "model/perso/encrypted_event.h"
#include "model/perso/event_list_serializer.h"
#include "model/perso/perso_data_file_content.h"
#include "model/perso/perso_vault_events_response.h"
#include "model/perso/raw_perso_shared_vault_content.h"
#include "model/perso/raw_perso_vault_content.h"
#include "support/recording_error_reporter.h"
#include "tests/model/events/event_fixtures.h"
#include "tests/model/perso/content_tree_text.h"

namespace tessaly {
namespace {

// Pins down the JSON and text forms that personal vault data takes between memory, the data file
// and the server. Most tests parse a literal, look at the events or metadata read from it, and
// compare the written text as a whole, so the order of keys counts as much as the values. Failures
// come at two levels: a container of the wrong shape throws, while a bad entry inside an event
// list is reported and skipped. A recording reporter has to be in place before the read whose
// reports a test looks at. The two literals below serve both the vault and the shared vault tests.
constexpr const char* kFolder = R"({"elId":"1_1","name":"Work","parentID":"0_0","T":"createFolder"})";
// Names a known kind but lacks name and parentID, so it is read as an unknown event. Its T stands
// before elId, unlike in kFolder, and extra holds a nested null, so the text comes back equal when
// the object is kept as it was read, not when it is rebuilt from known fields.
constexpr const char* kUnreadable = R"({"T":"createFolder","elId":"1_2","extra":[1,{"a":null}]})";

// Keeps the order in which the list iterates, so comparing with a vector checks the sorting as
// well as which indices are present.
std::vector<std::int64_t> indicesOf(const EventList& events)
{
    std::vector<std::int64_t> indices;
    for (const auto& [index, event] : events) {
        indices.push_back(index);
    }
    return indices;
}

TEST(PersoContent, VirginContentText)
{
    const std::string expected =
        R"({"eventList":{},"eventQueue":[],"metadata":{"currentDeviceIndex":-1,"syncID":"",)"
        R"("syncAuthCode":"","syncKey":"","lastElementIndex":-1}})";
    EXPECT_EQ(RawPersoVaultContent::virgin().toJsonString(), expected);
    // Absent top-level members take their virgin values. This differs from a member that is
    // present but null, which the next test expects to fail.
    EXPECT_EQ(RawPersoVaultContent::fromJsonString("{}").toJsonString(), expected);
}

TEST(PersoContent, MalformedContentFailsWhole)
{
    // Covers wrong types for all three members. The metadata case leaves out syncID and syncKey:
    // defaults stand in for a missing metadata object, not for gaps inside one that is present. A
    // queue element that is no object fails the whole read, whereas such an entry in the event
    // list is skipped.
    for (const char* text :
         {R"({"eventList":null})", R"({"eventList":[]})", R"({"eventQueue":null})",
          R"({"eventQueue":[5]})", R"({"eventQueue":{}})", R"({"metadata":null})",
          R"({"metadata":{"currentDeviceIndex":1,"syncAuthCode":"a","lastElementIndex":2}})",
          "[]"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(RawPersoVaultContent::fromJsonString(text), JsonReadError);
    }
    // Broken syntax is expected as FormatException, while well-formed JSON of the wrong shape is
    // expected as JsonReadError above.
    EXPECT_THROW(RawPersoVaultContent::fromJsonString("{"), FormatException);
}

TEST(PersoContent, EventListKeysSortNumerically)
{
    // The keys come as 10, 2, 1. Sorted as text they would give 1, 10, 2; sorted as numbers they
    // give 1, 2, 10.
    const std::string text = std::string(R"({"eventList":{"10":)") + kFolder + R"(,"2":)" + kFolder +
                             R"(,"1":)" + kFolder + "}}";
    const RawPersoVaultContent content = RawPersoVaultContent::fromJsonString(text);
    EXPECT_EQ(indicesOf(content.eventList), (std::vector<std::int64_t>{1, 2, 10}));
    const std::string written = content.toJsonString();
    // Cuts the text just before the eventQueue key, so what is compared ends with the brace that
    // closes the list and does not depend on the queue or metadata.
    EXPECT_EQ(written.substr(0, written.find(R"(,"eventQueue")")),
              std::string(R"({"eventList":{"1":)") + kFolder + R"(,"2":)" + kFolder + R"(,"10":)" +
                  kFolder + "}");
}

TEST(PersoContent, BadEventListEntryIsReportedAndSkipped)
{
    testing::ScopedRecordingReporter reporter;
    // Three entries are unusable: "a" and "-" are not numbers, and the value of 7 is not an
    // object. Entry 3 has a valid index and an object without T, so it stays in the list as an
    // unknown event.
    const std::string text = std::string(R"({"1":)") + kFolder +
                             R"(,"a":{"T":"createFolder"},"7":5,"-":{},"3":{"secret":"S3CRET"},"4":)" +
                             kFolder + "}";
    const EventList events = EventListSerializer::fromJson(json::parseObject(text));
    EXPECT_EQ(indicesOf(events), (std::vector<std::int64_t>{1, 3, 4}));
    EXPECT_EQ(events.at(3).kind(), EventKind::unknownEvent);

    std::vector<std::string> skipped;
    for (const auto& report : reporter->reports) {
        // Looks at the list reader's own reports, so the expected messages hold even if reading
        // entry 3 adds reports under another context.
        if (report.context == "EventListSerializer.fromJson") {
            skipped.push_back(report.message);
            EXPECT_TRUE(report.hints.empty());
        }
    }
    // The messages name the key and not the value, in the order of the text.
    EXPECT_EQ(skipped, (std::vector<std::string>{"Event parsing failed for a",
                                                 "Event parsing failed for 7",
                                                 "Event parsing failed for -"}));
    // Goes through the reports of all contexts this time: the content of an event must not reach a
    // message, whoever reports it.
    for (const auto& report : reporter->reports) {
        EXPECT_EQ(report.message.find("S3CRET"), std::string::npos);
    }
}

TEST(PersoContent, IndexKeys)
{
    // An index is an optional sign followed by decimal digits that take up the whole key; leading
    // zeros are accepted, so "007" is 7.
    EXPECT_EQ(EventListSerializer::readIndex("0"), 0);
    EXPECT_EQ(EventListSerializer::readIndex("007"), 7);
    EXPECT_EQ(EventListSerializer::readIndex("-3"), -3);
    EXPECT_EQ(EventListSerializer::readIndex("+3"), 3);
    // "+-3" catches a reader that strips one sign and passes the rest to a parser that takes a
    // sign of its own. The last key is larger than a 64-bit integer can hold and must be refused,
    // not wrapped or clamped.
    for (const char* key : {"", "+", "+-3", "3.0", " 3", "3 ", "0x10", "1e2", "99999999999999999999"}) {
        EXPECT_FALSE(EventListSerializer::readIndex(key)) << key;
    }
}

TEST(PersoContent, LaterEntryWithTheSameIndexWins)
{
    // "5" and "05" are different JSON keys but the same index, so the clash shows up when the list
    // is filled and not in the JSON object. The later entry, the deletion, replaces the folder.
    const EventList events = EventListSerializer::fromJson(json::parseObject(
        std::string(R"({"5":)") + kFolder + R"(,"05":{"elId":"1_9","T":"deleteIban"}})"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.at(5).kind(), EventKind::deleteIban);
}

TEST(PersoContent, UnreadableEventsAreWrittenBackUnchanged)
{
    testing::ScopedRecordingReporter reporter;
    const std::string text = std::string(R"({"eventList":{"4":)") + kUnreadable + R"(},"eventQueue":[)" +
                             kUnreadable + "," + kFolder +
                             R"(],"metadata":{"currentDeviceIndex":2,"syncID":"sync-1",)"
                             R"("syncAuthCode":"code","syncKey":"key","lastElementIndex":12}})";
    const RawPersoVaultContent content = RawPersoVaultContent::fromJsonString(text);
    // Equality with the input holds here because the literal already uses the key order of the
    // writer.
    EXPECT_EQ(content.toJsonString(), text);
    ASSERT_EQ(content.eventQueue.size(), 2u);
    EXPECT_EQ(content.eventQueue[0].kind(), EventKind::unknownEvent);
    const std::vector<TessalyEvent> log = content.eventsInLogOrder();
    ASSERT_EQ(log.size(), 3u);
    // The log runs through the numbered events first and then the queue: entry 4, the unreadable
    // queue item, then the folder at position 2.
    EXPECT_EQ(log[2].kind(), EventKind::createFolder);
}

TEST(PersoContent, HostileNumbersAndStringsOfOneEventNeverMakeTheFileUnwritable)
{
    testing::ScopedRecordingReporter reporter;
    // A peer's event with a number beyond a double, one unknown to this version (kept whole in
    // the queue) with another, and a lone surrogate escape in a name.
    const std::string text =
        std::string(R"({"eventList":{"4":{"elId":"1_1","name":"Work","parentID":"0_0",)") +
        R"("T":"createFolder","extra":1e999}},"eventQueue":[{"T":"fromANewerVersion","n":-1e999},)"
        R"({"elId":"1_2","name":"Bank\ud800","parentID":"0_0","T":"createFolder"}],)"
        R"("metadata":{"currentDeviceIndex":2,"syncID":"s","syncAuthCode":"c","syncKey":"k",)"
        R"("lastElementIndex":12}})";
    const RawPersoVaultContent content = RawPersoVaultContent::fromJsonString(text);
    ASSERT_EQ(content.eventQueue.size(), 2u);
    EXPECT_EQ(content.eventQueue[0].kind(), EventKind::unknownEvent);
    EXPECT_EQ(content.eventQueue[1].kind(), EventKind::createFolder);
    // The lone surrogate is replaced by U+FFFD, which is EF BF BD in UTF-8, so the event stays
    // readable and its name can be written again.
    EXPECT_NE(content.eventQueue[1].toString().find("Bank\xEF\xBF\xBD"), std::string::npos);

    const std::string written = content.toJsonString();
    // A double cannot hold -1e999 and JSON has no infinity, so the number is written as null while
    // the rest of the unknown event is kept.
    EXPECT_NE(written.find(R"({"T":"fromANewerVersion","n":null})"), std::string::npos) << written;
    for (const TessalyEvent& event : content.eventsInLogOrder()) {
        EXPECT_NO_THROW(event.toString());
    }
    // The first write may differ from the input, because of the replaced numbers and the
    // surrogate. Reading that result and writing it again must change nothing more, or the file
    // would drift with each save.
    EXPECT_EQ(RawPersoVaultContent::fromJsonString(written).toJsonString(), written);
    ASSERT_FALSE(reporter->reports.empty());
    // The first report comes from the JSON parse, ahead of anything reported while events are
    // read.
    EXPECT_EQ(reporter->reports[0].context, "json.parse");
}

// Written event by event, the content has the bytes of its tree, whether the text outgrows its
// first guess (long texts) or not; a snapshot writes the moment it was taken.
TEST(PersoContent, TextIsTheTreesTextAndASnapshotKeepsItsMoment)
{
    testing::ScopedRecordingReporter reporter;
    const std::string longName(5000, 'n');
    struct Case {
        const char* name;
        std::vector<std::string> events;
    };
    std::vector<std::string> everyKind(testing::eventFixtures().begin(), testing::eventFixtures().end());
    const std::vector<Case> cases = {
        {"empty", {}},
        {"every kind", everyKind},
        {"escapes and an unread object",
         {R"({"elId":"1_\"1\"","name":"a\tb\\c\u0002\u00e9\ud83d\ude00","parentID":"0_0","T":"createFolder"})", kUnreadable}},
        {"texts longer than the guess",
         {std::string(R"({"elId":"1_1","name":")") + longName + R"(","parentID":"0_0","T":"createFolder"})",
          std::string(R"({"elId":"1_2","name":")") + longName + R"(\"","parentID":"0_0","T":"createFolder"})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawPersoVaultContent content;
        // Indices run -2, 1, 4 and so on, which covers a negative key and gaps between entries.
        std::int64_t index = -2;
        for (const std::string& text : c.events) {
            const TessalyEvent event = TessalyEvent::fromJsonSafe(json::parseObject(text));
            content.eventList.insert_or_assign(index, event);
            index += 3;
            // Every event goes into both the list and the queue, so both writers meet the same
            // texts.
            content.eventQueue.push_back(event);
        }
        // A null syncID and a quote inside syncKey check that metadata is written with null and
        // escapes like the events are.
        content.metadata.syncID = std::nullopt;
        content.metadata.syncKey = "k\"ey";
        // Taken before the content changes below, so it can serve as the expected text of the
        // snapshot too.
        const std::string expected = testing::contentTreeText(content);
        EXPECT_EQ(content.toJsonString(), expected);

        // The list, the queue and the metadata are all changed after this point; a snapshot that
        // shared any of them with the content would show the change.
        const RawPersoVaultContentSnapshot snapshot(content);
        content.eventQueue.push_back(TessalyEvent::fromJsonSafe(json::parseObject(kFolder)));
        content.eventList.clear();
        content.metadata.lastElementIndex = 99;
        EXPECT_EQ(snapshot.toJsonString(), expected);
        // The content was already written once above, so this also fails if an earlier text were
        // kept and returned again.
        EXPECT_EQ(content.toJsonString(), testing::contentTreeText(content));
    }
}

TEST(PersoContent, Metadata)
{
    const PersoVaultMetadata metadata = PersoVaultMetadata::fromJson(json::parseObject(
        R"({"currentDeviceIndex":2.9,"syncID":null,"syncAuthCode":"S3CRET-auth",)"
        R"("syncKey":"S3CRET-key","lastElementIndex":-4.5})"));
    // Fractions are cut toward zero: 2.9 gives 2 and -4.5 gives -4, where rounding down would give
    // -5.
    EXPECT_EQ(metadata.currentDeviceIndex, 2);
    EXPECT_EQ(metadata.lastElementIndex, -4);
    EXPECT_FALSE(metadata.syncID);
    EXPECT_EQ(json::serialize(metadata.toJson()),
              R"({"currentDeviceIndex":2,"syncID":null,"syncAuthCode":"S3CRET-auth",)"
              R"("syncKey":"S3CRET-key","lastElementIndex":-4})");
    // The text form leaves out syncAuthCode and syncKey, so printing metadata does not reveal
    // them, while toJson above must keep both.
    EXPECT_EQ(metadata.toString(),
              "PersoVaultMetadata(currentDeviceIndex: 2, syncID: null, lastElementIndex: -4)");
    // The default is an empty string, which stays distinct from the null read above.
    EXPECT_EQ(PersoVaultMetadata::defaults().syncID, std::optional<std::string>(""));
}

TEST(PersoContent, DataFile)
{
    const PersoDataFileContent file{"formatP003-content", "backup"};
    EXPECT_EQ(file.toString(), "formatP003-content\nbackup");
    EXPECT_EQ(PersoDataFileContent::fromString(file.toString()), file);
    // The line feed alone separates the two parts; a carriage return before it stays in the first
    // part.
    EXPECT_EQ(PersoDataFileContent::fromString("a\r\nb"), (PersoDataFileContent{"a\r", "b"}));
    // Both parts may be empty as long as the separator is there.
    EXPECT_EQ(PersoDataFileContent::fromString("\n"), (PersoDataFileContent{"", ""}));
    for (const std::string_view text : {"a\r\nb", "\n", "formatP003-content\nbackup"}) {
        // linesOf and fromString must split alike. The lines point into the text they were given,
        // so that text has to outlive them.
        const PersoDataFileContent::Lines lines = PersoDataFileContent::linesOf(text);
        const PersoDataFileContent copied = PersoDataFileContent::fromString(text);
        EXPECT_EQ(lines.encryptedContent, copied.encryptedContent) << text;
        EXPECT_EQ(lines.encryptedMasterPasswordBackup, copied.encryptedMasterPasswordBackup) << text;
        // Views into the text itself.
        EXPECT_EQ(lines.encryptedContent.data(), text.data()) << text;
    }
    // Works on a copy that is then moved from, so file can still supply the expected text.
    EXPECT_EQ(std::move(PersoDataFileContent(file)).toString(), file.toString());
    // Exactly one line feed is required. The first and last texts have none; the middle two have
    // two, so a trailing line feed is an error and is not ignored.
    for (const char* text : {"one piece", "a\nb\n", "a\nb\nc", ""}) {
        SCOPED_TRACE(text);
        for (const bool splitting : {false, true}) {
            try {
                if (splitting) {
                    PersoDataFileContent::linesOf(text);
                } else {
                    PersoDataFileContent::fromString(text);
                }
                // Reached when the call did not throw, which would otherwise let the case pass
                // unnoticed.
                ADD_FAILURE();
            } catch (const StateError& error) {
                EXPECT_STREQ(error.what(), "Pattern matching error");
            }
        }
    }
}

TEST(PersoContent, EncryptedEventsToServer)
{
    EXPECT_EQ(json::serialize(EncryptedEvent{12, "enc"}.toJson()),
              R"({"eventIndex":12,"encryptedData":"enc"})");
    // A queued event goes out under tempId where a numbered one has eventIndex. Zero is an
    // ordinary tempId and must be written.
    EXPECT_EQ(json::serialize(EncryptedEventQueueItem{0, "enc"}.toJson()),
              R"({"tempId":0,"encryptedData":"enc"})");
}

TEST(PersoContent, EventsFromServer)
{
    // createdAt may have a time or be a plain date; both forms are accepted.
    const PersoVaultEventsResponse response = PersoVaultEventsResponse::fromJson(
        R"({"events":[{"eventIndex":3,"encryptedData":"e3","createdAt":"2024-01-02T03:04:05Z"},)"
        R"({"eventIndex":4,"encryptedData":"e4","createdAt":"2024-01-02"}],)"
        R"("otherDevicesMissingEventIds":[1,2]})");
    EXPECT_EQ(response.events,
              (std::vector<ServerEventResponse>{{3, "e3"}, {4, "e4"}}));
    // The JSON key says Ids while the field says Indices, so a rename on one side must leave the
    // other alone.
    EXPECT_EQ(response.otherDevicesMissingEventIndices, (std::vector<std::int64_t>{1, 2}));
    // Events print as a fixed phrase, which keeps their encrypted data out of the text.
    EXPECT_EQ(response.toString(),
              "PersoVaultEventsResponse(events: [Instance of 'ServerEventResponse', Instance of "
              "'ServerEventResponse'], otherDevicesMissingEventIndices: [1, 2])");
    // An empty array is fine, but the key itself is required, as the cases below show.
    EXPECT_TRUE(PersoVaultEventsResponse::fromJson(R"({"events":[],"otherDevicesMissingEventIds":[]})")
                    .otherDevicesMissingEventIndices.empty());

    // Indices are strict here: 3.0 and 1.5 are refused, although vault metadata cuts fractions
    // off. A missing createdAt fails as well.
    for (const char* text :
         {R"({"events":[{"eventIndex":3.0,"encryptedData":"e","createdAt":"2024-01-02"}],"otherDevicesMissingEventIds":[]})",
          R"({"events":[{"eventIndex":3,"encryptedData":"e"}],"otherDevicesMissingEventIds":[]})",
          R"({"events":[],"otherDevicesMissingEventIds":[1.5]})", R"({"events":[]})",
          R"({"events":[7],"otherDevicesMissingEventIds":[]})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(PersoVaultEventsResponse::fromJson(text), JsonReadError);
    }
    // A createdAt that is present but is no date raises FormatException, not the JsonReadError of
    // an absent one.
    EXPECT_THROW(PersoVaultEventsResponse::fromJson(
                     R"({"events":[{"eventIndex":3,"encryptedData":"e","createdAt":"soon"}],"otherDevicesMissingEventIds":[]})"),
                 FormatException);
}

TEST(PersoSharedVaultContent, ReadAndWrite)
{
    EXPECT_EQ(json::serialize(RawPersoSharedVaultContent::virgin().toJson()),
              R"({"eventList":{},"eventQueue":[],"lastElementIndex":-1})");
    EXPECT_EQ(json::serialize(RawPersoSharedVaultContent::fromJson({}).toJson()),
              R"({"eventList":{},"eventQueue":[],"lastElementIndex":-1})");

    // Index 2 stands before 10, the reverse of text order, so the equality below also checks the
    // numeric sorting.
    const std::string text = std::string(R"({"eventList":{"2":)") + kUnreadable + R"(,"10":)" + kFolder +
                             R"(},"eventQueue":[)" + kFolder + R"(],"lastElementIndex":4})";
    testing::ScopedRecordingReporter reporter;
    const RawPersoSharedVaultContent content =
        RawPersoSharedVaultContent::fromJson(json::parseObject(text));
    EXPECT_EQ(content.lastElementIndex, 4);
    EXPECT_EQ(json::serialize(content.toJson()), text);
    // Two numbered events and one from the queue.
    EXPECT_EQ(content.eventsInLogOrder().size(), 3u);

    // lastElementIndex may be absent but not null, and 4.0 is refused where the personal vault's
    // metadata would cut it to 4.
    for (const char* bad : {R"({"lastElementIndex":4.0})", R"({"lastElementIndex":null})",
                            R"({"eventList":null})", R"({"eventQueue":null})",
                            R"({"eventQueue":["x"]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(RawPersoSharedVaultContent::fromJson(json::parseObject(bad)), JsonReadError);
    }
}

TEST(PersoSharedVaultContent, UnreadableFileIsKeptAsideBeforeItIsReplaced)
{
    testing::ScopedRecordingReporter reporter;
    std::vector<std::string> steps;
    const RawPersoSharedVaultContent replacement =
        RawPersoSharedVaultContent::replaceUnreadableFile("3_4", [&] {
            steps.push_back("kept aside");
            // Runs inside the callback, so it proves that the report is made after the old file
            // has been kept aside.
            EXPECT_TRUE(reporter->reports.empty());
        });
    EXPECT_EQ(steps, std::vector<std::string>{"kept aside"});
    EXPECT_TRUE(replacement.eventList.empty());
    EXPECT_EQ(replacement.lastElementIndex, -1);
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].context, "RawPersoSharedVaultContent.replaceUnreadableFile");
    // The hint names the shared vault by its key and carries nothing of its content.
    EXPECT_EQ(json::serialize(reporter->reports[0].hints), R"({"sharedVault":"3_4"})");

    // A file that cannot be kept aside is not replaced: the caller gets the error.
    EXPECT_THROW(RawPersoSharedVaultContent::replaceUnreadableFile(
                     "3_4", [] { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
    // Still the one report from the first call: when the callback throws, nothing is reported and
    // no replacement is returned.
    EXPECT_EQ(reporter->reports.size(), 1u);
}

}  // namespace
}  // namespace tessaly

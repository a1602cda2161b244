// The one-pass reader of a personal vault's content against the reader over the whole tree: the
// same content, reports and errors for every text, and a fallback without any report for the
// texts the one-pass reader leaves to the other; and the content written event by event against
// the text of its whole tree.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "model/events/connector_account_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/unknown_event.h"
#include "core/json_write.h"
#include "model/perso/event_list_serializer.h"
#include "model/perso/perso_content_reader.h"
#include "model/perso/raw_perso_vault_content.h"
#include "support/freed_memory_watch.h"
#include "support/recording_error_reporter.h"

namespace tessaly {
namespace {

// Sample events that the cases below put together. Values that stand for secrets contain S3CRET,
// so a single search can show whether a report quotes one; a new sample with a secret needs the
// same mark.
const std::string kReaderFolder = R"({"elId":"1_1","name":"Work","parentID":"0_0","T":"createFolder"})";
// The null note and the microseconds of the date, 000042, have to come out the same from both
// readers.
const std::string kReaderAccount =
    R"({"elId":"1_2","name":"Bank","urls":["https://bank.example"],"login":"me","pwd":"S3CRET-1",)"
    R"("note":null,"totp":{"s":"S3CRET-2","d":6},"parentID":"1_1","date":"2024-03-05T14:07:09.000042Z",)"
    R"("T":"createInternetAccount"})";
const std::string kReaderConnector =
    R"({"elId":"1_3","name":"Power","url":"https://power.example","login":"me","pwd":"S3CRET-3","note":"n",)"
    R"("parentID":"0_0","date":"2024-03-05T14:07:09.000Z","accountData":[{"type":"email","value":{"address":"a@b.c"}}],)"
    R"("T":"createConnectorAccount"})";
const std::string kReaderMetadata =
    R"({"currentDeviceIndex":2,"syncID":"sync","syncAuthCode":"S3CRET-4","syncKey":"key","lastElementIndex":9})";

// What a read leaves behind, in a form that can be compared: the content as text, the error with
// its type, and the reports in the order they came. After a successful read the error is empty;
// after a failed one the content is.
struct ReadOutcome {
    std::string content;
    std::string error;
    std::vector<std::string> reports;
};

// Runs one reader and turns its result or its exception into a ReadOutcome, so that two readers
// can be held side by side even when they throw.
ReadOutcome readWith(const std::function<RawPersoVaultContent(std::string_view)>& read, const std::string& text)
{
    testing::ScopedRecordingReporter reporter;
    ReadOutcome outcome;
    try {
        outcome.content = read(text).toJsonString();
    } catch (const std::exception& error) {
        // typeid on a reference gives the class that was thrown, not std::exception, so two
        // readers that fail with the same message but different types don't count as equal. The
        // form of the name depends on the compiler, so it serves only for comparing within one
        // run.
        outcome.error = std::string(typeid(error).name()) + ": " + error.what();
    }
    for (const auto& report : reporter->reports) outcome.reports.push_back(report.context + ": " + report.message);
    return outcome;
}

struct ReaderCase {
    const char* name;
    std::string text;
    // Read in one pass, or left to the tree reader.
    bool inOnePass;
};

std::vector<ReaderCase> readerCases()
{
    // The rows read in one pass come first. The others are left to the tree reader for reasons
    // such as broken JSON, a member of the wrong kind or a repetition, where 5 and 05 are
    // different keys but the same index. The number rows sit near the limits: 18446744073709551615
    // still fits in 64 unsigned bits, while a 30-digit integer doesn't, and 1e400 is beyond the
    // largest double, about 1.8e308. The byte \xff needs an ordinary literal, because a raw string
    // would keep the backslash.
    return {
        {"empty", "{}", true},
        {"ordinary", R"({"eventList":{"1":)" + kReaderFolder + R"(,"2":)" + kReaderAccount + R"(,"3":)" + kReaderConnector +
                         R"(},"eventQueue":[)" + kReaderFolder + R"(],"metadata":)" + kReaderMetadata + "}",
         true},
        {"members in another order, unknown members skipped",
         R"({"other":{"a":[1,{"b":[]}],"c":null},"metadata":)" + kReaderMetadata + R"(,"eventQueue":[)" + kReaderAccount +
             R"(],"x":[[3]],"eventList":{"10":)" + kReaderFolder + R"(,"2":)" + kReaderFolder + R"(,"-1":)" + kReaderAccount + "}}",
         true},
        {"unreadable events kept and reported",
         R"({"eventList":{"1":{"T":"fromTheFuture","a":[1.5,{"b":true}]},"2":{"T":"createFolder","elId":5},)"
         R"("3":{"elId":"1_1","name":"n","parentID":"0_0","T":7},"4":{"T":"editFolder","elId":"1","name":"n",)"
         R"("date":"not a date"}},"eventQueue":[{"T":"deleteIban"},{"T":"unknownEvent","content":{"k":[]}}]})",
         true},
        {"bad entries reported and skipped",
         R"({"eventList":{"1":)" + kReaderFolder + R"(,"a":{"T":"createFolder"},"7":5,"-":{},"8":[1,[2]],"9":null,)"
         R"("10":"S3CRET-5","11":)" + kReaderFolder + "}}",
         true},
        {"escapes in keys and texts",
         R"({"eventList":{"\u0031":{"elId":"1_1","name":"caf\u00e9 \"\\x\" \ud83d\ude00","parentID":"0_0",)"
         R"("T":"create\u0046older"}},"even\u0074Queue":[]})",
         true},
        {"numbers that fit", R"({"eventList":{"1":{"deviceIndex":2.9,"name":"pc","appVersion":"1","date":)"
                             R"("2024-03-05T14:07:09.000Z","T":"addDevice","extra":[-0.5,1e-7,18446744073709551615]}},)"
                             R"("metadata":{"currentDeviceIndex":1.5,"syncID":null,"syncAuthCode":"","syncKey":"",)"
                             R"("lastElementIndex":-2}})",
         true},
        {"white space around", " \n{ \"eventList\" : { \"1\" : " + kReaderFolder + " } }\t ", true},
        {"entries out of order among bad ones",
         R"({"eventList":{"7":)" + kReaderFolder + R"(,"a":5,"3":)" + kReaderAccount + R"(,"9":)" + kReaderConnector +
             R"(,"8":[],"1":)" + kReaderFolder + "}}",
         true},

        {"not JSON", "{", false},
        {"trailing text", "{} x", false},
        {"comment", "/*x*/{}", false},
        {"invalid UTF-8", "{\"eventList\":{\"1\":{\"T\":\"\xff\"}}}", false},
        {"not an object", "[]", false},
        {"a number", "5", false},
        {"null list", R"({"eventList":null})", false},
        {"list as array", R"({"eventList":[]})", false},
        {"queue as object", R"({"eventQueue":{}})", false},
        {"queue item not an object", R"({"eventQueue":[)" + kReaderFolder + ",5]}", false},
        {"null queue", R"({"eventQueue":null})", false},
        {"null metadata", R"({"metadata":null})", false},
        {"metadata as array", R"({"metadata":[]})", false},
        {"incomplete metadata", R"({"eventList":{"1":{"T":"x"}},"metadata":{"currentDeviceIndex":1}})", false},
        {"one index twice", R"({"eventList":{"5":)" + kReaderFolder + R"(,"05":{"elId":"1_9","T":"deleteIban"}}})", false},
        {"one key twice", R"({"eventList":{"5":{"T":"x"},"5":)" + kReaderFolder + "}}", false},
        {"bad entry then its key again", R"({"eventList":{"a":5,"a":{"T":"x"}}})", false},
        {"entry then a bad one under its index", R"({"eventList":{"5":)" + kReaderFolder + R"(,"5":[]}})", false},
        {"out of order, then one index twice",
         R"({"eventList":{"5":)" + kReaderFolder + R"(,"2":)" + kReaderFolder + R"(,"6":{"T":"x"},"05":{"T":"y"}}})", false},
        {"out of order, then a bad entry under a read index",
         R"({"eventList":{"5":)" + kReaderFolder + R"(,"2":)" + kReaderFolder + R"(,"+5":[]}})", false},
        {"list twice", R"({"eventList":{"1":)" + kReaderFolder + R"(},"eventList":{}})", false},
        {"queue twice", R"({"eventQueue":[],"eventQueue":[)" + kReaderFolder + "]}", false},
        {"metadata twice", R"({"metadata":)" + kReaderMetadata + R"(,"metadata":)" + kReaderMetadata + "}", false},
        {"number beyond a double", R"({"eventList":{"1":{"T":"x","n":1e400}}})", false},
        {"integer beyond 64 bits", R"({"eventList":{"1":{"T":"x","n":123456789012345678901234567890}}})", false},
        {"number beyond a double outside the events", R"({"other":-1e999})", false},
        {"lone surrogate", R"({"eventList":{"1":{"T":"x","n":"a\ud800b"}}})", false},
        {"lone surrogate in a key", R"({"eventList":{"1":{"T":"x","\udc00":1}}})", false},
    };
}

TEST(PersoContentReader, OnePassAndTreeReadersAgree)
{
    for (const ReaderCase& c : readerCases()) {
        SCOPED_TRACE(c.name);
        const ReadOutcome tree = readWith(&RawPersoVaultContent::fromJsonTree, c.text);
        // Has to match for the rows marked false as well, where the answer comes from the tree
        // reader after the one-pass reader has given up.
        const ReadOutcome read = readWith(&RawPersoVaultContent::fromJsonString, c.text);
        EXPECT_EQ(read.content, tree.content);
        EXPECT_EQ(read.error, tree.error);
        EXPECT_EQ(read.reports, tree.reports);
        if (read.error.empty()) {
            // The content written event by event is the text of its whole tree.
            testing::ScopedRecordingReporter quiet;
            // readWith hands back text alone, so the content is read again here; the reports this
            // repeats go to quiet.
            const RawPersoVaultContent content = RawPersoVaultContent::fromJsonString(c.text);
            boost::json::object whole;
            whole["eventList"] = EventListSerializer::toJson(content.eventList);
            whole["eventQueue"] = writeEventQueue(content.eventQueue);
            whole["metadata"] = content.metadata.toJson();
            EXPECT_EQ(content.toJsonString(), json::serialize(whole));
        }

        // The comparison above can't tell which reader answered, so the one-pass reader is now
        // called directly, with a reporter of its own.
        testing::ScopedRecordingReporter reporter;
        EXPECT_EQ(detail::readPersoContentFast(c.text).has_value(), c.inOnePass);
        if (!c.inOnePass) {
            // A report made before giving up would reach the user twice, as the tree reader goes
            // over the same text and makes it again.
            EXPECT_TRUE(reporter->reports.empty());
        }
        // One of the bad entries is itself a secret, S3CRET-5: its report may say that the entry
        // is bad but must not quote it.
        for (const auto& report : reporter->reports) EXPECT_EQ(report.message.find("S3CRET"), std::string::npos);
    }
}

// Each part on a thread of its own, started from the last, so that no part can count on another
// having been read before it.
ShareOut onThreads(std::size_t& parts)
{
    // parts is captured by reference, so it has to outlive the returned function; each call
    // overwrites it with the number of parts it was given.
    return [&parts](std::size_t count, const std::function<void(std::size_t)>& work) {
        parts = count;
        std::vector<std::thread> threads;
        // The test comes before the decrement takes effect in the body, so an unsigned index can
        // count down to zero: for 3 parts the threads start as 2, 1, 0, and for none nothing
        // starts.
        for (std::size_t part = count; part-- > 0;) threads.emplace_back(work, part);
        // The parts must be done before this returns, as the caller goes on to use their results.
        // A thread still joinable when the vector is destroyed would end the process, and so would
        // an exception leaving work.
        for (std::thread& thread : threads) thread.join();
    };
}

// Texts where an entry of some other object looks like one of the event list, or where the parts
// do not join without reading the text again.
std::vector<ReaderCase> cutCases()
{
    // Each row needs at least two places where an entry seems to begin, since the test asks for
    // more than one part here whether or not the parts can be joined. Some of the false rows hold
    // clashes that no single part can see, such as index 5 in one part and 05 in a later one.
    return {
        {"objects under indices inside an event",
         R"({"eventList":{"1":{"T":"fromTheFuture","o":{"a":{},"2":{"b":{}},"3":{}}},"4":)" + kReaderFolder +
             R"(,"5":{"T":"fromTheFuture","p":{"6":{"7":{}},"8":{}}},"9":)" + kReaderAccount + "}}",
         true},
        {"objects under indices in a member before the list",
         R"({"other":{"a":{},"1":{"b":{}},"2":{}},"eventList":{"3":)" + kReaderFolder + R"(,"4":)" + kReaderAccount + "}}",
         true},
        {"objects under indices in a member after the list",
         R"({"eventList":{"3":)" + kReaderFolder + R"(,"4":)" + kReaderAccount + R"(},"other":{"a":{},"5":{"b":{}},"6":{}}})",
         true},
        {"texts that look like the end of an entry",
         R"({"eventList":{"1":{"elId":"1_1","name":"},\"2\":{","parentID":"0_0","T":"createFolder"},"3":)"
         R"({"elId":"1_3","name":"x},","parentID":"0_0","T":"createFolder"},"4":)" + kReaderConnector + "}}",
         true},
        {"queue and metadata before the list",
         R"({"eventQueue":[)" + kReaderAccount + "," + kReaderFolder + R"(],"metadata":)" + kReaderMetadata +
             R"(,"eventList":{"1":)" + kReaderFolder + R"(,"2":)" + kReaderAccount + R"(,"3":)" + kReaderConnector + "}}",
         true},
        {"entries in descending order", R"({"eventList":{"9":)" + kReaderFolder + R"(,"5":)" + kReaderAccount +
                                            R"(,"2":)" + kReaderConnector + "}}",
         true},
        {"an unreadable event in each part",
         R"({"eventList":{"1":{"T":"fromTheFuture"},"2":{"T":"createFolder","elId":5},"3":{"T":"later"}},)"
         R"("eventQueue":[{"T":"deleteIban"}]})",
         true},
        {"a bad entry in a later part", R"({"eventList":{"1":)" + kReaderFolder + R"(,"2":)" + kReaderFolder +
                                            R"(,"3":5,"4":)" + kReaderAccount + "}}",
         true},
        {"an index again in a later part", R"({"eventList":{"5":)" + kReaderFolder + R"(,"6":)" + kReaderAccount +
                                               R"(,"05":{"T":"x"}}})",
         false},
        {"the list again after it", R"({"eventList":{"1":)" + kReaderFolder + R"(,"2":{}},"eventList":{"3":{}}})", false},
        {"the queue before and after the list",
         R"({"eventQueue":[],"eventList":{"1":)" + kReaderFolder + R"(,"2":{}},"eventQueue":[]})", false},
        {"the metadata before and after the list",
         R"({"metadata":)" + kReaderMetadata + R"(,"eventList":{"1":)" + kReaderFolder + R"(,"2":{}},"metadata":)" +
             kReaderMetadata + "}",
         false},
        {"a number beyond a double in a later part",
         R"({"eventList":{"1":)" + kReaderFolder + R"(,"2":{"T":"x","n":1e400}}})", false},
    };
}

// The event list cut before every entry that looks like one, each part read on its own thread:
// the same content, errors and reports as the tree reader, and the same texts left to it.
TEST(PersoContentReader, PartsReadAtOnceJoinAsTheWholeText)
{
    std::vector<ReaderCase> cases = readerCases();
    // The temporary vector lives as long as the loop, so its rows can be moved out. They go in
    // last, which is how the check on parts finds them again by position.
    for (ReaderCase& c : cutCases()) cases.push_back(std::move(c));
    const std::size_t cutCount = cutCases().size();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ReaderCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // Starts from zero for each row, so a count left by the row before can't pass for this
        // one's.
        std::size_t parts = 0;
        const ShareOut share = onThreads(parts);
        const auto inParts = [&share](std::string_view text) {
            // The fallback to the tree reader is written out here, so that the whole outcome can
            // be compared for the texts the parts don't read as well.
            std::optional<RawPersoVaultContent> content = detail::readPersoContentFast(text, share, 1);
            return content ? std::move(*content) : RawPersoVaultContent::fromJsonTree(text);
        };
        const ReadOutcome tree = readWith(&RawPersoVaultContent::fromJsonTree, c.text);
        const ReadOutcome read = readWith(inParts, c.text);
        EXPECT_EQ(read.content, tree.content);
        EXPECT_EQ(read.error, tree.error);
        EXPECT_EQ(read.reports, tree.reports);
        // The rows from readerCases() may have nothing to cut, as with {}, so only the last
        // cutCount rows must come in several parts.
        if (i >= cases.size() - cutCount) {
            EXPECT_GT(parts, 1u);
        }

        // Without the fallback, the fast reader's own decision shows, and so do any reports it
        // made before giving up.
        testing::ScopedRecordingReporter reporter;
        EXPECT_EQ(detail::readPersoContentFast(c.text, share, 1).has_value(), c.inOnePass);
        if (!c.inOnePass) {
            EXPECT_TRUE(reporter->reports.empty());
        }
    }
}

// A vault's worth of entries in parts of a few kilobytes: the content of the whole text.
TEST(PersoContentReader, ALargeListReadInPartsIsTheWholeList)
{
    std::string text = R"({"eventList":{)";
    for (int index = 1; index <= 3000; ++index) {
        if (index > 1) text += ',';
        const std::string id = "1_" + std::to_string(index);
        // Folders whose index is a multiple of 21 get a name that imitates the boundary between
        // two entries: number 21 is named },\"22\":{ in the text, with escaped quotes. A cut made
        // there would split a string. For other multiples of 7 the name goes unused, as they take
        // kReaderAccount.
        const std::string name = index % 7 == 0 ? R"(},\")" + std::to_string(index + 1) + R"(\":{)" : "Name " + id;
        text += '"' + std::to_string(index) + R"(":)";
        // Two entries in three are the same account, so element ids repeat; the indices are what
        // has to be distinct.
        text += index % 3 == 0 ? R"({"elId":")" + id + R"(","name":")" + name + R"(","parentID":"0_0","T":"createFolder"})"
                               : kReaderAccount;
    }
    text += R"(},"eventQueue":[)" + kReaderConnector + R"(],"metadata":)" + kReaderMetadata + "}";
    std::size_t parts = 0;
    // The text is about half a million bytes, over a hundred times the 4096 asked for here, so
    // expecting more than 50 parts leaves room for uneven cuts.
    const std::optional<RawPersoVaultContent> read = detail::readPersoContentFast(text, onThreads(parts), 4096);
    ASSERT_TRUE(read);
    EXPECT_GT(parts, 50u);
    EXPECT_EQ(read->eventList.size(), 3000u);
    EXPECT_EQ(read->toJsonString(), RawPersoVaultContent::fromJsonTree(text).toJsonString());
}

// Boost's own reading of a real number can be one unit off where the tree reader is exact.
TEST(PersoContentReader, OnePassAndTreeReadersReadRealNumbersAlike)
{
    std::mt19937_64 random(924'2105840237293);
    const auto below = [&random](int bound) { return static_cast<int>(random() % static_cast<std::uint64_t>(bound)); };
    // Besides one ordinary value and -0.1, the list starts with the ends of the range: 5e-324 is
    // the smallest double above zero and 1.7976931348623157e308 the largest finite one. The fixed
    // seed makes the numbers that follow the same in each run.
    std::string numbers = "924.2105840237293,-0.1,5e-324,1.7976931348623157e308";
    for (int i = 0; i < 5000; ++i) {
        std::string digits;
        const int count = 1 + below(20);
        // The first digit is 1 to 9, because JSON allows no leading zero before other digits.
        for (int d = 0; d < count; ++d) digits += static_cast<char>((d == 0 ? '1' + below(9) : '0' + below(10)));
        std::string number = below(2) == 0 ? "-" : "";
        const int point = below(count + 1);
        // Leaves a decimal point with digits on both sides, so the number is read as a real and
        // not as an integer. For the digits 123, point 0 gives 0.123, point 1 gives 1.23 and point
        // 3 gives 123.0.
        number += point == 0 ? "0." + digits : digits.substr(0, point) + "." + (point == count ? "0" : digits.substr(point));
        // The exponents run from -300 to 279. With at most 20 digits, the largest value stays
        // below 1e299 and the smallest is no less than 1e-301, so none overflows or falls to zero.
        if (below(3) == 0) number += "e" + std::to_string(below(580) - 300);  // within a double's range
        numbers += "," + number;
    }
    const std::string text = R"({"eventList":{"1":{"T":"numbers","n":[)" + numbers + "]}}}";
    testing::ScopedRecordingReporter reporter;
    const std::optional<RawPersoVaultContent> read = detail::readPersoContentFast(text);
    ASSERT_TRUE(read);
    const std::string tree = RawPersoVaultContent::fromJsonTree(text).toJsonString();
    // Makes sure the yardstick itself is exact: a reading one unit off would be written with other
    // digits.
    EXPECT_NE(tree.find("924.2105840237293"), std::string::npos);
    EXPECT_EQ(read->toJsonString(), tree);
}

// The events outlive the reused memory their trees were read in.
TEST(PersoContentReader, EventsHoldTheirObjectsInMemoryOfTheirOwn)
{
    testing::ScopedRecordingReporter reporter;
    // A known event that keeps JSON of its own and two unknown ones, in the list and in the queue:
    // each holds a value that could still point into the memory of the parse.
    const std::string text = R"({"eventList":{"1":)" + kReaderConnector + R"(,"2":{"T":"later","v":{"w":[1]}}},)"
                             R"("eventQueue":[{"T":"unknownEvent","content":{"k":"v"}}]})";
    const std::optional<RawPersoVaultContent> content = detail::readPersoContentFast(text);
    ASSERT_TRUE(content);
    // A default storage_ptr stands for Boost.JSON's default memory resource, so comparing
    // addresses tells whether a value lives there. A value left in reused memory would be
    // overwritten or dangle once that memory served another parse.
    const boost::json::memory_resource* ordinary = boost::json::storage_ptr().get();
    EXPECT_EQ(content->eventList.at(1).as<ConnectorAccountCreationEvent>().accountData().at(0).storage().get(),
              ordinary);
    EXPECT_EQ(content->eventList.at(2).as<UnknownEvent>().content().storage().get(), ordinary);
    EXPECT_EQ(content->eventQueue.at(0).as<UnknownEvent>().content().storage().get(), ordinary);
    EXPECT_EQ(content->toJsonString(), RawPersoVaultContent::fromJsonTree(text).toJsonString());
}

// An account as the user saved it, with the password after a note that, when asked, is long
// enough to take the password beyond the parse's first block of memory.
std::string accountEvent(const std::string& id, const std::string& password, std::size_t noteSize = 1)
{
    // The id and the password go into the JSON as they are, so they must hold nothing that needs
    // escaping, such as a quote.
    return R"({"elId":")" + id + R"(","name":"Bank","urls":[],"login":"me","note":")" + std::string(noteSize, 'n') +
           R"(","pwd":")" + password + R"(","totp":null,"parentID":"0_0","date":"2024-03-05T14:07:09.000Z",)"
           R"("T":"createInternetAccount"})";
}

// The memory the content is parsed in goes back wiped: after the vault's lock, nothing freed holds
// a password the user typed, nor the vault's sync key. The secret as the content holds it, without
// its quotes: the JSON text itself is its reader's to wipe.
TEST(PersoContentReader, TheMemoryTheContentIsParsedInIsWipedAsItGoes)
{
    testing::ScopedRecordingReporter reporter;
    const std::string password = "arena-password-8e1f0c2d5b";
    const std::string shortPassword = "pw-5b9e";  // held inside the parser's own values
    const std::string syncKey = "sync-key-0b7d3e9a41c6";
    // Takes the head of the queue if there is one, else the event under the list's lowest index.
    // The content must therefore hold at least one event, and that one must be an account
    // creation.
    const auto firstPassword = [](const RawPersoVaultContent& content) {
        const TessalyEvent& event =
            content.eventQueue.empty() ? content.eventList.begin()->second : content.eventQueue.front();
        return event.as<InternetAccountCreationEvent>().pwd();
    };
    // Declared ahead of the table because the function from onThreads keeps a reference to it.
    std::size_t parts = 0;
    struct Case {
        const char* name;
        std::string secret;
        std::string text;
        std::function<std::string(const RawPersoVaultContent&)> read;
        // Left empty in most rows, which makes the loop read the text without sharing it out.
        ShareOut shareOut = {};
    };
    const Case cases[] = {
        {"an ordinary event", password, R"({"eventList":{"1":)" + accountEvent("1_1", password) + "}}", firstPassword},
        {"a short password", shortPassword, R"({"eventList":{"1":)" + accountEvent("1_1", shortPassword) + "}}",
         firstPassword},
        {"an event beyond the first block", password,
         R"({"eventList":{"1":)" + accountEvent("1_1", password, 40000) + "}}", firstPassword},
        {"a queued event", password, R"({"eventQueue":[)" + accountEvent("1_1", password) + "]}", firstPassword},
        {"parts read at once", password,
         R"({"eventList":{"1":)" + accountEvent("1_1", password) + R"(,"2":)" + accountEvent("1_2", password, 3000) +
             R"(,"3":)" + accountEvent("1_3", password) + "}}",
         firstPassword, onThreads(parts)},
        {"the metadata", syncKey,
         R"({"metadata":{"currentDeviceIndex":2,"syncID":"sync","syncAuthCode":"c","syncKey":")" + syncKey +
             R"(","lastElementIndex":9}})",
         [](const RawPersoVaultContent& content) { return content.metadata.syncKey; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Outlives the watch, so the content's own copy of the secret isn't freed while freed
        // blocks are being looked at.
        std::optional<RawPersoVaultContent> content;
        std::size_t unwiped = 0;
        {
            // Made just before the read and asked before the block ends, so that the count covers
            // the memory freed by the read and not by the rest of the test.
            const testing::FreedMemoryWatch watch(c.secret);
            content =
                c.shareOut ? detail::readPersoContentFast(c.text, c.shareOut, 1) : detail::readPersoContentFast(c.text);
            unwiped = watch.blocksHoldingIt();
        }
        ASSERT_TRUE(content);
        // Waits until the watch is gone, because c.read returns a copy of the secret and the freed
        // copy could be counted. It also gives the zero below its weight: a read that never took
        // in the secret would leave nothing behind either.
        EXPECT_EQ(c.read(*content), c.secret) << "the text was read";
        EXPECT_EQ(unwiped, 0u);
    }
    // Only the row with onThreads sets this count; it shows that its text was really cut and not
    // read whole.
    EXPECT_GT(parts, 1u);
}

}  // namespace
}  // namespace tessaly

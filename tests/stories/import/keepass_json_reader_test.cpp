#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json_write.h"
#include "model/exceptions/import_exceptions.h"
#include "stories/import/export_structure_json.h"
#include "stories/import/import_errors.h"
#include "stories/import/keepass_reader.h"
#include "stories/import/import_progress.h"
#include "stories/import/safe_xml.h"
#include "support/allocation_count.h"

#include "import_samples.h"

namespace tessaly {
namespace {

using Account = CSVParseResultInternetAccount;
using Code = CSVParseResultSecureCode;

std::string entry(const std::string& title, const std::string& extra = "")
{
    return "<Entry><String><Key>Title</Key><Value>" + title + "</Value></String>" + extra + "</Entry>";
}

std::string keepass(const std::string& root)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<KeePassFile><Meta><Name>db</Name></Meta><Root>" +
           root + "</Root></KeePassFile>";
}

std::string kv(const std::string& key, const std::string& value)
{
    return "<String><Key>" + key + "</Key><Value>" + value + "</Value></String>";
}

TEST(KeepassReader, EntriesTakeTheirGroupsAsFolderPath)
{
    const auto rows = parseKeepassXML(keepass(
        "<Group><Name>A</Name>" + entry("one", kv("UserName", "ann") + kv("Password", "pw") + kv("URL", "https://a.example") +
                                            kv("Notes", "n")) +
        "<Group><Name>B</Name>" + entry("two") + "</Group></Group>" + entry("root entry")));
    EXPECT_EQ(rows, (std::vector<CSVParseResult>{
                        Account{.folder = "A", .note = "n", .name = "one", .urls = {"https://a.example"}, .username = "ann", .password = "pw"},
                        Account{.folder = "A/B", .name = "two"},
                        Account{.name = "root entry"},
                    }));
}

TEST(KeepassReader, SlashInAGroupNameBecomesABackslashOfOneFolder)
{
    const auto rows = parseKeepassXML(keepass("<Group><Name>Work/Home</Name>" + entry("e") + "</Group>"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<Account>(rows[0]).folder, "Work\\Home");
}

TEST(KeepassReader, GroupWithoutNameKeepsThePathAndNameMayFollowItsEntries)
{
    const auto rows = parseKeepassXML(keepass("<Group><Name>A</Name><Group>" + entry("x") + "</Group></Group>" +
                                              "<Group>" + entry("y") + "<Name>Late</Name></Group>"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::get<Account>(rows[0]).folder, "A");
    EXPECT_EQ(std::get<Account>(rows[1]).folder, "Late");
}

TEST(KeepassReader, OneTimePasswordFromKeepassFieldsOrAnOtpLink)
{
    const struct {
        std::string fields;
        std::string totp;
    } cases[] = {
        {kv("TimeOtp-Secret-Base32", "JBSWY3DP") + kv("TimeOtp-Algorithm", "HMAC-SHA-256") + kv("TimeOtp-Length", "8") +
             kv("TimeOtp-Period", "60"),
         "otpauth://totp/?secret=JBSWY3DP&algorithm=SHA256&digits=8&period=60"},
        {kv("TimeOtp-Secret-Base32", "JBSWY3DP") + kv("TimeOtp-Algorithm", "MD5"), "otpauth://totp/?secret=JBSWY3DP"},
        {kv("otp", "otpauth://totp/Site:ann?secret=JBSWY3DP&amp;digits=6"), "otpauth://totp/?secret=JBSWY3DP&digits=6"},
        {kv("otp", "otpauth://hotp/Site?secret=JBSWY3DP"), ""},
        {kv("otp", "otpauth://totp/Site?issuer=x"), ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto rows = parseKeepassXML(keepass(entry("e", c.fields)));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(std::get<Account>(rows[0]).totp, c.totp) << c.fields;
    }
}

TEST(KeepassReader, HistoryEntriesAndOtherElementsAreNotImported)
{
    const auto rows = parseKeepassXML(keepass(entry("current", "<History>" + entry("old") + "</History>") +
                                              "<DeletedObjects/>"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<Account>(rows[0]).name, "current");
}

TEST(KeepassReader, BadDocumentsFailWithTheirOwnError)
{
    EXPECT_THROW(parseKeepassXML("<database><group/></database>"), NotKeepassFileException);
    EXPECT_THROW(parseKeepassXML("<!DOCTYPE KEEPASSX_DATABASE>\n<database/>"), NotKeepassFileException);
    EXPECT_TRUE(parseKeepassXML("<KeePassFile><Meta/></KeePassFile>").empty());
    const std::string bad[] = {
        "",
        "<KeePassFile><Root><Group><Name>A</Name></Root></KeePassFile>",
        keepass(entry("e")).substr(0, 120),
        "<KeePassFile><Root>" + entry("e") + "</Root></KeePassFile><KeePassFile/>",
        // An entity is refused, never expanded.
        "<!DOCTYPE KeePassFile [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<KeePassFile><Root>" + entry("&b;") + "</Root></KeePassFile>",
        "<!DOCTYPE KeePassFile SYSTEM \"file:///etc/passwd\"><KeePassFile><Root>" + entry("&x;") + "</Root></KeePassFile>",
    };
    for (const auto& text : bad) EXPECT_THROW(parseKeepassXML(text), ImportFileException) << text;
}

// The parser is handed a file a slice at a time: a character cut by a slice's end, a tag, or a
// document that ends at or just past one reads as if whole.
TEST(KeepassReader, AFileLargerThanASliceReadsWhole)
{
    const auto slice = static_cast<std::size_t>(SafeXmlReader::kSlice);
    const std::string start = keepass("<Group><Name>G</Name><Entry><String><Key>Title</Key><Value>");
    const std::string head = start.substr(0, start.find("</Root>"));
    const std::string tail = "</Value></String></Entry>" + entry("second") + "</Group></Root></KeePassFile>";
    for (const std::string character : {"\u00e9", "\u20ac", "\U0001F600", "</Value>"}) {
        for (std::size_t before = 1; before <= 4; ++before) {
            // The character (or tag) starts `before` bytes ahead of the slice's end.
            const std::string title = std::string(slice - before - head.size(), 'a') + character;
            const auto rows = parseKeepassXML(head + title + (character == "</Value>" ? "<Value>" : "") + tail);
            ASSERT_EQ(rows.size(), 2u) << character << " " << before;
            EXPECT_EQ(std::get<Account>(rows[0]).name, character == "</Value>" ? title.substr(0, title.size() - 8) : title)
                << character << " " << before;
            EXPECT_EQ(std::get<Account>(rows[1]).name, "second");
        }
    }
    const std::string end = "</Value></String></Entry></Group></Root></KeePassFile>";
    for (const std::size_t size : {slice - 1, slice, slice + 1}) {
        const std::string title(size - head.size() - end.size(), 'b');
        const auto rows = parseKeepassXML(head + title + end);
        ASSERT_EQ(rows.size(), 1u) << size;
        EXPECT_EQ(std::get<Account>(rows[0]).name, title);
    }
}

// Every entry holds its groups' path: a long group name over many entries would be copied into
// each. The rows' text is bounded and the import refused with its own error, in the memory the
// file takes.
TEST(KeepassReader, GroupPathRepeatedBeyondTheBudgetIsRefused)
{
    std::string entries;
    for (int i = 0; i < 3000; ++i) entries += entry("Entry " + std::to_string(i));
    const std::string file = keepass("<Group><Name>" + std::string(1024 * 1024, 'g') + "</Name>" + entries + "</Group>");
    const auto code = testing::exitCodeWithinMemory(1024u * 1024u * 1024u, [&file] {
        return testing::refusedFor(ImportFileException::Reason::tooMuchText, [&file] { parseKeepassXML(file); });
    });
    if (!code) GTEST_SKIP() << "no bounded child under a sanitizer";
    EXPECT_EQ(*code, 0);
}

// The fields an entry holds beyond those the import reads are counted, so that the user learns
// of them before deleting the file.
TEST(KeepassReader, FieldsLeftOutAreCounted)
{
    const ImportRows read = readKeepassRows(keepass(
        "<Group><Name>G</Name>" + entry("a", kv("PIN", "1234") + kv("Recovery", "")) + entry("b", kv("PIN", "9") + kv("otp", "x")) +
        "</Group>"));
    EXPECT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.unread, (std::vector<UnreadColumn>{{"PIN", 0, 2}}));
}

// Fifty thousand fields left out, each counted once under its key.
TEST(KeepassReader, ManyFieldsLeftOutAreEachCountedOnce)
{
    constexpr int kFields = 50000;
    std::string fields;
    for (int i = 0; i < kFields; ++i) fields += kv("Field " + std::to_string(i), "x");
    const ImportRows read = readKeepassRows(keepass(entry("a", fields) + entry("b", fields)));
    EXPECT_EQ(read.rows.size(), 2u);
    ASSERT_EQ(read.unread.size(), static_cast<std::size_t>(kFields));
    for (const UnreadColumn& field : read.unread) EXPECT_EQ(field.entries, 2u) << *field.name;
}

TEST(KeepassReader, DeeplyNestedGroupsFailQuickly)
{
    std::string groups;
    for (int i = 0; i < 100000; ++i) groups += "<Group><Name>g</Name>";
    try {
        parseKeepassXML(keepass(groups));
        FAIL() << "read groups nested 100000 deep";
    } catch (const ImportFileException& error) {
        EXPECT_EQ(error.problem(), "nests elements more than 256 levels deep");
    }
}

// A group's path is its parents' path and its name: groups under a long name copy that name once,
// not once each. Twice the file (twice the name, twice the groups), about twice the allocation,
// where a copy per group took four times.
TEST(KeepassReader, ChildGroupsDoNotCopyTheirParentsPath)
{
    const auto allocated = [](std::size_t nameLength, int groups) {
        std::string children;
        for (int i = 0; i < groups; ++i) children += i % 2 == 0 ? "<Group/>" : "<Group><Name></Name></Group>";
        const std::string file = keepass("<Group><Name>" + std::string(nameLength, 'g') + "</Name>" + children + entry("e") + "</Group>");
        const testing::AllocationCount count;
        const ImportRows read = readKeepassRows(file);
        EXPECT_EQ(read.rows.size(), 1u);
        return count.bytes();
    };
    const std::size_t small = allocated(256 * 1024, 1000);
    const std::size_t large = allocated(512 * 1024, 2000);
    EXPECT_LT(large, small * 5 / 2) << "small " << small << ", large " << large;
}

// Groups with no entry still leave the rows a point to stop at: a cancel once the first row is
// made stops the walk of the groups after it.
TEST(KeepassReader, ACancelStopsAmongGroupsWithoutEntries)
{
    std::string groups;
    for (int i = 0; i < 1000; ++i) groups += "<Group><Name>g" + std::to_string(i) + "</Name></Group>";
    const std::string file = keepass(entry("first") + groups);
    ImportWatch watch;
    const ScopedImportWatch watching(&watch);
    ImportRows out;
    out.onRow = [&watch](CSVParseResult) { watch.cancelled = true; };
    EXPECT_THROW(readKeepassRows(file, out), ImportCancelled);
}

// Each entry and group costs some hundred bytes however short: a file of more than the limit is
// refused as soon as it passes it, in the memory the limit takes.
TEST(KeepassReader, MoreEntriesAndGroupsThanTheLimitAreRefused)
{
    std::string items;
    items.reserve(8 * kMaxImportElements + 16);
    for (std::size_t i = 0; i < kMaxImportElements; ++i) items += i % 4 == 0 ? "<Group/>" : "<Entry/>";
    const std::string atTheLimit = keepass(items);
    const std::string beyond = keepass(items + "<Entry/>");
    const auto code = testing::exitCodeWithinMemory(512u * 1024u * 1024u, [&] {
        std::size_t rows = 0;
        ImportRows counted;
        counted.onRow = [&rows](CSVParseResult) { ++rows; };
        readKeepassRows(atTheLimit, counted);
        if (rows != kMaxImportElements - kMaxImportElements / 4) return 1;
        return testing::refusedFor(ImportFileException::Reason::tooManyElements, [&beyond] { readKeepassRows(beyond); });
    });
    if (!code) GTEST_SKIP() << "no bounded child under a sanitizer";
    EXPECT_EQ(*code, 0);
}

TEST(JsonReader, ObjectsBecomeAccountsOrCodes)
{
    EXPECT_TRUE(exportStructureFromJson("").empty());
    EXPECT_TRUE(exportStructureFromJson("[]").empty());
    const auto rows = exportStructureFromJson(
        R"([{"folder":"Work","name":"Mail","username":"ann","password":"pw","urls":["","https://m.example"],"note":"n","totp":"otpauth://totp/?secret=JBSWY3DP"},)"
        R"({"name":"Mail","username":"ann"},)"
        R"({"urls":["https://only.example"]},)"
        R"({"name":"PIN","password":"1234","note":"n"},)"
        R"({"name":"XC otp","password":"pw","totp":"otpauth://totp/?secret=JBSWY3DP&digits=8"},)"
        R"({"name":"Secret only","totp":"JBSWY3DP"},)"
        R"({"name":"No user","password":"x","urls":[],"totp":""}])");
    EXPECT_EQ(rows, (std::vector<CSVParseResult>{
                        Account{.folder = "Work", .note = "n", .name = "Mail", .urls = {"https://m.example"}, .username = "ann",
                                .password = "pw", .totp = "otpauth://totp/?secret=JBSWY3DP"},
                        Account{.name = "Mail", .username = "ann"},
                        Account{.urls = {"https://only.example"}},
                        Code{.note = "n", .name = "PIN", .code = "1234"},
                        // A key makes an account whatever else the object lacks.
                        Account{.name = "XC otp", .password = "pw", .totp = "otpauth://totp/?secret=JBSWY3DP&digits=8"},
                        Account{.name = "Secret only", .totp = "JBSWY3DP"},
                        Code{.name = "No user", .code = "x"},
                    }));
}

TEST(JsonReader, WrongShapesFailNamingTheKeyNeverTheValue)
{
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"{", "is not valid JSON"},
        {"[{\"name\":\"a\"},", "is not valid JSON"},
        {"{\"name\":\"a\"}", "does not hold export rows: Type mismatch: expected array, got object"},
        {"[\"secret-text\"]", "does not hold export rows: Type mismatch for \"[0]\": expected object, got string"},
        {"[{\"password\":42}]", "does not hold export rows: Type mismatch for \"[0].password\": expected string, got integer"},
        {"[{},{\"urls\":[\"a\",7]}]", "does not hold export rows: Type mismatch for \"[1].urls[1]\": expected string, got integer"},
        // null is a value like any other: of the wrong type for every key.
        {"[{\"name\":\"a\",\"note\":null}]", "does not hold export rows: Type mismatch for \"[0].note\": expected string, got null"},
        {"[{\"urls\":null}]", "does not hold export rows: Type mismatch for \"[0].urls\": expected array, got null"},
        {"[{\"totp\":null,\"name\":\"a\",\"username\":\"b\"}]", "does not hold export rows: Type mismatch for \"[0].totp\": expected string, got null"},
        // Of several wrong values in an object, the first in the order name, username, password,
        // note, folder, urls, totp; of several objects, the first.
        {"[{\"password\":42,\"urls\":{},\"name\":true}]", "does not hold export rows: Type mismatch for \"[0].name\": expected string, got boolean"},
        {"[{},[1,{\"name\":5}],{\"name\":5}]", "does not hold export rows: Type mismatch for \"[1]\": expected object, got array"},
        {"[{\"urls\":\"https://a.example\"}]", "does not hold export rows: Type mismatch for \"[0].urls\": expected array, got string"},
        {"[{\"urls\":[\"a\",[\"b\"],1.5]}]", "does not hold export rows: Type mismatch for \"[0].urls[1]\": expected string, got array"},
        {"[{\"note\":1.5}]", "does not hold export rows: Type mismatch for \"[0].note\": expected string, got real number"},
        {"\"secret-text\"", "does not hold export rows: Type mismatch: expected array, got string"},
        // A text that is not JSON is refused as such wherever its fault lies.
        {"[5,{\"name\":\"a\"}", "is not valid JSON"},
        {"[{\"name\":7}] x", "is not valid JSON"},
        {"[{\"name\":\"a\"}][]", "is not valid JSON"},
        {" ", "is not valid JSON"},
    };
    for (const auto& c : cases) {
        try {
            exportStructureFromJson(c.text);
            ADD_FAILURE() << c.text;
        } catch (const ImportFileException& error) {
            EXPECT_EQ(error.problem(), c.problem) << c.text;
            EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
        }
    }
    std::string deep(100000, '[');
    EXPECT_THROW(exportStructureFromJson(deep), ImportFileException);
}

// A key written twice is read as its last value; keys no row reads are left out whatever they hold.
TEST(JsonReader, LastValueOfAKeyAndOtherKeysLeftOut)
{
    const auto rows = exportStructureFromJson(
        "[{\"name\":7,\"name\":\"Mail\",\"urls\":[1],\"urls\":[\"https://m.example\"],\"extra\":{\"name\":[{\"x\":null}]},"
        "\"password\":\"a\",\"password\":\"p\\\"w\\u00e9\\ud800\",\"list\":[[],{}]}]\n\t ");
    EXPECT_EQ(rows, (std::vector<CSVParseResult>{
                        Account{.name = "Mail", .urls = {"https://m.example"}, .password = "p\"w\u00e9\ufffd"},
                    }));
}

// The text is parsed a slice at a time: a key, a text, an escape or a character cut by a slice's
// end reads as if whole.
TEST(JsonReader, AFileLargerThanASliceReadsWhole)
{
    const std::string head = "[{\"name\":\"";
    for (const std::string cut : {"\u00e9", "\U0001F600", "\\u00e9", "\\\"", "\",\"username\":\"", "\" , \"folder\" : \""}) {
        for (std::size_t before = 1; before <= 4; ++before) {
            const std::string name = std::string(kJsonImportSlice - before - head.size(), 'a');
            const std::string text = head + name + cut + "x\",\"password\":\"pw\"}," + "{\"name\":\"second\",\"password\":\"2\"}]";
            const auto rows = exportStructureFromJson(text);
            ASSERT_EQ(rows.size(), 2u) << cut << " " << before;
            EXPECT_EQ(std::get<Code>(rows[1]).name, "second");
        }
    }
}

// The rows are handed on as they are read: the document is never held, only a row at a time.
TEST(JsonReader, TheDocumentIsNeverHeld)
{
    std::string text = "[";
    for (int i = 0; i < 100000; ++i) {
        text += (i ? "," : "") + std::string("{\"name\":\"Site ") + std::to_string(i) +
                "\",\"username\":\"ann\",\"password\":\"pw\",\"urls\":[\"https://site.example\"]}";
    }
    text += "]";
    std::size_t rows = 0;
    ImportRows out;
    out.onRow = [&rows](CSVParseResult) { ++rows; };
    const testing::AllocationCount count;
    readJsonRows(text, out);
    EXPECT_EQ(rows, 100000u);
    EXPECT_LT(count.peakBytes(), 64u * 1024u) << "the text is " << text.size() << " bytes";
}

// Each object costs some hundred bytes however short: a file of more than the limit is refused as
// soon as it passes it, before the rest is even parsed.
TEST(JsonReader, MoreObjectsThanTheLimitAreRefused)
{
    std::string objects;
    objects.reserve(3 * kMaxImportElements);
    for (std::size_t i = 0; i < kMaxImportElements; ++i) objects += i ? ",{}" : "{}";
    std::size_t rows = 0;
    ImportRows counted;
    counted.onRow = [&rows](CSVParseResult) { ++rows; };
    readJsonRows("[" + objects + "]", counted);
    EXPECT_EQ(rows, kMaxImportElements);
    try {
        readJsonRows("[" + objects + ",{},{\"not\":\"JSON\"", counted);
        FAIL() << "read more objects than the limit";
    } catch (const ImportFileException& error) {
        EXPECT_EQ(error.reason(), ImportFileException::Reason::tooManyElements);
        EXPECT_EQ(error.problem(), "holds more than 1000000 objects");
    }
}

TEST(ExportStructureJson, KeysInOrderAndReadBackAsTheSameRows)
{
    const std::vector<ExportStructure> rows = {
        {.name = "Mail", .urls = {"https://m.example", "https://n.example"}, .username = "ann", .password = "p\"w",
         .note = "line\nbreak", .folder = "A/B", .totp = "otpauth://totp/?secret=JBSWY3DP"},
        {.name = "PIN", .urls = {}, .username = "", .password = "1234", .note = "", .folder = "", .totp = ""},
    };
    const auto json = exportStructureToJson(rows);
    ASSERT_EQ(json.size(), 2u);
    std::vector<std::string> keys;
    for (const auto& entry : json[0].as_object()) keys.emplace_back(entry.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"folder", "name", "username", "password", "urls", "note", "totp"}));
    EXPECT_EQ(exportStructureFromJson(json::serialize(json)),
              (std::vector<CSVParseResult>{
                  Account{.folder = "A/B", .note = "line\nbreak", .name = "Mail", .urls = {"https://m.example", "https://n.example"},
                          .username = "ann", .password = "p\"w", .totp = "otpauth://totp/?secret=JBSWY3DP"},
                  Code{.name = "PIN", .code = "1234"},
              }));
}

}  // namespace
}  // namespace tessaly

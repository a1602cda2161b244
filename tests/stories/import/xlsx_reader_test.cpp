#include <malloc.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include "stories/import/import_errors.h"
#include "stories/import/import_progress.h"
#include "stories/import/safe_xml.h"
#include "stories/import/xlsx_reader.h"
#include "support/allocation_count.h"

#include "import_samples.h"

namespace tessaly {
namespace {

using Account = CSVParseResultInternetAccount;
using Code = CSVParseResultSecureCode;

// A workbook from its parts, zipped here so that the reader is tried on files no writer of
// ours made.
std::string zipParts(const std::map<std::string, std::string>& parts)
{
    QTemporaryDir folder;
    const QByteArray path = folder.filePath("book.xlsx").toLocal8Bit();
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, content] : parts) {
        EXPECT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 1),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
        zipCloseFileInZip(zip);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return testing::readFileBytes(path.toStdString());
}

// A workbook whose sheets are the given parts (each a target below "xl/" and its rows), listed in
// this order; a part listed twice is one part of the archive.
std::string workbookOf(const std::vector<std::pair<std::string, std::string>>& sheets, const std::string& sharedStrings = "")
{
    std::string list, rels;
    std::map<std::string, std::string> parts;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"" + sheets[i].first + "\"/>";
        parts["xl/" + sheets[i].first] =
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + sheets[i].second +
            "</sheetData></worksheet>";
    }
    parts["xl/workbook.xml"] =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" + list + "</sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels + "</Relationships>";
    if (!sharedStrings.empty()) {
        parts["xl/sharedStrings.xml"] = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                        sharedStrings + "</sst>";
    }
    return zipParts(parts);
}

std::string workbook(const std::vector<std::string>& sheets, const std::string& sharedStrings = "")
{
    std::vector<std::pair<std::string, std::string>> parts;
    for (std::size_t i = 0; i < sheets.size(); ++i) parts.emplace_back("worksheets/sheet" + std::to_string(i + 1) + ".xml", sheets[i]);
    return workbookOf(parts, sharedStrings);
}

std::string inlineCell(const std::string& ref, const std::string& text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

const std::string kHeader = "<row r=\"1\">" + inlineCell("A1", "name") + inlineCell("B1", "username") +
                            inlineCell("C1", "password") + inlineCell("D1", "urls") + "</row>";

TEST(XlsxReader, SheetsInOrderWithSharedInlineNumericAndEmptyCells)
{
    const std::string sheet1 = kHeader +
                               "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>1</v></c>"
                               "<c r=\"C2\"><v>1234</v></c><c r=\"D2\" t=\"str\"><v>https://a.example\nhttps://b.example</v></c></row>"
                               "<row r=\"5\">" + inlineCell("A5", "PIN") + "<c r=\"C5\" t=\"b\"><v>1</v></c></row>";
    const std::string sheet2 = "<row>" + inlineCell("A1", "title") + "<c><v>3</v></c>" + inlineCell("C1", "pwd") + "</row>"
                               "<row>" + inlineCell("A2", "Second") + inlineCell("B2", "not read") + inlineCell("C2", "x") + "</row>";
    const auto rows = parseXlsx(workbook({sheet1, sheet2}, "<si><t>Mail</t></si><si><r><t>an</t></r><r><t>n</t></r><rPh><t>X</t></rPh></si>"));
    EXPECT_EQ(rows, (std::vector<CSVParseResult>{
                        Account{.name = "Mail", .urls = {"https://a.example", "https://b.example"}, .username = "ann", .password = "1234"},
                        Code{.name = "PIN", .code = "true"},
                        Code{.name = "Second", .code = "x"},
                    }));
}

// A cell's text is the text of its runs whether the workbook shares it or writes it in the cell:
// a phonetic run, the reading shown above it, is no part of it.
TEST(XlsxReader, ACellsTextLeavesOutItsPhoneticRunsSharedOrInline)
{
    const std::string items[] = {
        "<t>pass</t><rPh sb=\"0\" eb=\"4\"><t>PH</t></rPh><phoneticPr fontId=\"1\"/>",
        "<r><t>pa</t></r><r><rPr><b/></rPr><t>ss</t></r><rPh sb=\"0\" eb=\"2\"><t>P</t></rPh><rPh sb=\"2\" eb=\"4\"><t>H</t></rPh>",
        "<rPh sb=\"0\" eb=\"1\"><t>PH</t></rPh><t xml:space=\"preserve\">pass</t>",
    };
    const std::string header = "<row r=\"1\">" + inlineCell("A1", "name") + inlineCell("B1", "password") + "</row>";
    for (const std::string& item : items) {
        const std::string shared = "<row r=\"2\">" + inlineCell("A2", "Door") + "<c r=\"B2\" t=\"s\"><v>0</v></c></row>";
        const std::string inlined = "<row r=\"2\">" + inlineCell("A2", "Door") + "<c r=\"B2\" t=\"inlineStr\"><is>" + item + "</is></c></row>";
        const std::vector<CSVParseResult> expected{Code{.name = "Door", .code = "pass"}};
        EXPECT_EQ(parseXlsx(workbook({header + shared}, "<si>" + item + "</si>")), expected) << item;
        EXPECT_EQ(parseXlsx(workbook({header + inlined})), expected) << item;
    }
}

TEST(XlsxReader, HeaderTextsAreTakenExactlyAsWritten)
{
    const std::string sheet = "<row r=\"1\">" + inlineCell("A1", "Name") + inlineCell("B1", "url") + "</row><row r=\"2\">" +
                              inlineCell("A2", "Mail") + inlineCell("B2", "https://m.example") + "</row>";
    EXPECT_EQ(parseXlsx(workbook({sheet})), (std::vector<CSVParseResult>{Account{.urls = {"https://m.example"}}}));
}

TEST(XlsxReader, BadWorkbooksFailNamingTheProblem)
{
    const std::string good = workbook({kHeader});
    // Cells without references, one past the last column a sheet has.
    std::string tooManyCells;
    for (int i = 0; i <= 16384; ++i) tooManyCells += "<c><v>1</v></c>";
    const struct {
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"", "is not a readable workbook: its archive cannot be opened"},
        {"PK\x03\x04 not really a zip", "is not a readable workbook: its archive cannot be opened"},
        {good.substr(0, good.size() / 2), "is not a readable workbook: its archive cannot be opened"},
        {zipParts({{"hello.txt", "hi"}}), "is not a readable workbook: it has no part xl/_rels/workbook.xml.rels"},
        {workbook({kHeader, ""}), "has no rows in sheet 2"},
        {workbook({"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>4</v></c></row>"}), "has a cell that refers to a missing text in sheet 1"},
        {workbook({"<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>"}), "has a cell reference that is not valid in sheet 1"},
        {workbook({"<row r=\"2\"/><row r=\"1\"/>"}), "has rows out of order in sheet 1"},
        {workbook({"<row>" + tooManyCells + "</row>"}), "has a cell reference that is not valid in sheet 1"},
        {workbook({"<row r=\"1\"><c r=\"A1\"><v>1</v></row>"}),
         "is not well-formed XML (mismatched tag at line 1, column 119) in sheet 1"},
    };
    for (const auto& c : cases) {
        try {
            parseXlsx(c.bytes);
            ADD_FAILURE() << c.problem;
        } catch (const ImportFileException& error) {
            EXPECT_EQ(error.subject(), "The XLSX file");
            EXPECT_EQ(error.problem(), c.problem);
        }
    }
}

constexpr std::size_t kChildMemory = 1024u * 1024u * 1024u;

// A header cell in the sheet's last column (XFD) widens no data row: 20,000 rows read in the
// memory a few rows take, where rows as wide as the sheet would need about 10 GB.
TEST(XlsxReader, FarColumnWidensNoRow)
{
    std::string sheet = "<row r=\"1\">" + inlineCell("A1", "name") + inlineCell("B1", "username") + inlineCell("XFD1", "extra") + "</row>";
    constexpr int kRows = 20000;
    for (int r = 2; r <= kRows + 1; ++r) {
        const std::string n = std::to_string(r);
        sheet += "<row r=\"" + n + "\">" + inlineCell("A" + n, "Site " + n) + inlineCell("B" + n, "ann") +
                 "<c r=\"XFD" + n + "\"><v>" + n + "</v></c></row>";
    }
    const std::string bytes = workbook({sheet});
    const auto code = testing::exitCodeWithinMemory(kChildMemory, [&bytes] {
        const ImportRows read = readXlsxRows(bytes);
        const bool right = read.rows.size() == static_cast<std::size_t>(kRows) &&
                           read.rows.back() == CSVParseResult(Account{.name = "Site 20001", .username = "ann"}) &&
                           read.unread == std::vector<UnreadColumn>{{"extra", 16384, kRows}};
        return right ? 0 : 1;
    });
    if (!code) GTEST_SKIP() << "no bounded child under a sanitizer";
    EXPECT_EQ(*code, 0);
}

// One large shared text used by many cells would be copied into each: the rows' text is bounded
// and the import refused with its own error, in the memory the file takes.
TEST(XlsxReader, SharedTextRepeatedBeyondTheBudgetIsRefused)
{
    const std::string large(1024 * 1024, 'n');
    std::string sheet = "<row r=\"1\">" + inlineCell("A1", "name") + inlineCell("B1", "note") + "</row>";
    for (int r = 2; r <= 4001; ++r) {
        const std::string n = std::to_string(r);
        sheet += "<row r=\"" + n + "\">" + inlineCell("A" + n, "Code") + "<c r=\"B" + n + "\" t=\"s\"><v>0</v></c></row>";
    }
    const std::string bytes = workbook({sheet}, "<si><t>" + large + "</t></si>");
    const auto code = testing::exitCodeWithinMemory(kChildMemory, [&bytes] {
        return testing::refusedFor(ImportFileException::Reason::tooMuchText, [&bytes] { readXlsxRows(bytes); });
    });
    if (!code) GTEST_SKIP() << "no bounded child under a sanitizer";
    EXPECT_EQ(*code, 0);
    // A shared text used a few times is read as usual.
    std::string few = "<row r=\"1\">" + inlineCell("A1", "name") + inlineCell("B1", "note") + "</row>";
    for (int r = 2; r <= 11; ++r) {
        const std::string n = std::to_string(r);
        few += "<row r=\"" + n + "\">" + inlineCell("A" + n, "Code") + "<c r=\"B" + n + "\" t=\"s\"><v>0</v></c></row>";
    }
    const auto rows = parseXlsx(workbook({few}, "<si><t>" + large + "</t></si>"));
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(std::get<Code>(rows[9]).note.size(), large.size());
}

// Each sheet's part is found without scanning the archive again: ten thousand sheets read in order.
TEST(XlsxReader, ManySheetsAreReadInTheWorkbooksOrder)
{
    std::vector<std::string> sheets;
    constexpr int kSheets = 10000;
    for (int i = 0; i < kSheets; ++i) {
        sheets.push_back("<row r=\"1\">" + inlineCell("A1", "name") + inlineCell("B1", "username") + "</row><row r=\"2\">" +
                         inlineCell("A2", "Site " + std::to_string(i)) + inlineCell("B2", "u") + "</row>");
    }
    const auto rows = parseXlsx(workbook(sheets));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSheets));
    EXPECT_EQ(std::get<Account>(rows.front()).name, "Site 0");
    EXPECT_EQ(std::get<Account>(rows.back()).name, "Site 9999");
}

TEST(XlsxReader, WorkbookUnpackingBeyondTheLimitFails)
{
    // A few kilobytes that unpack to more than the limit.
    const std::string big(kMaxImportFileBytes + 1, ' ');
    const std::string bytes = zipParts({{"xl/workbook.xml", "<workbook/>"}, {"xl/_rels/workbook.xml.rels", big}});
    EXPECT_LT(bytes.size(), 1024u * 1024u);
    try {
        parseXlsx(bytes);
        FAIL();
    } catch (const ImportFileException& error) {
        EXPECT_EQ(error.problem(), "unpacks to more than 64 MB");
    }
}

// A part's name fills or passes minizip's name buffer: read whole, the sheet it names is found.
TEST(XlsxReader, PartNamesOfAnyLengthAreFound)
{
    const std::string sheet = kHeader + "<row r=\"2\">" + inlineCell("A2", "Mail") + inlineCell("B2", "ann") + "</row>";
    for (const std::size_t length : {1023u, 1024u, 1025u, 4000u}) {
        // "xl/" and the target make a name of `length` characters.
        const std::string target = "worksheets/" + std::string(length - 3 - 11 - 4, 's') + ".xml";
        try {
            EXPECT_EQ(parseXlsx(workbookOf({{target, sheet}})),
                      (std::vector<CSVParseResult>{Account{.name = "Mail", .username = "ann"}}))
                << length;
        } catch (const ImportFileException& error) {
            ADD_FAILURE() << length << ": " << error.problem().substr(0, 80);
        }
    }
}

// The archive of a workbook whose list of parts is damaged: its first entry claims a name longer
// than what follows it.
std::string damagedListing()
{
    std::string bytes = workbook({kHeader});
    const std::size_t entry = bytes.find("PK\x01\x02");
    EXPECT_NE(entry, std::string::npos);
    bytes[entry + 28] = '\xFF';
    bytes[entry + 29] = '\xFF';
    return bytes;
}

// Each refused workbook closes its archive: a thousand refusals leave no more memory held than one.
TEST(XlsxReader, RefusedWorkbooksLeaveNothingOpen)
{
    const std::string damaged = damagedListing();
    const auto refuse = [&damaged] {
        try {
            parseXlsx(damaged);
            ADD_FAILURE() << "a damaged listing was read";
        } catch (const ImportFileException& error) {
            EXPECT_EQ(error.problem(), "is not a readable workbook: its list of parts is damaged");
        }
    };
    refuse();
    const auto before = static_cast<long long>(::mallinfo2().uordblks);
    for (int i = 0; i < 1000; ++i) refuse();
    // An archive left open holds some hundred bytes.
    EXPECT_LT(static_cast<long long>(::mallinfo2().uordblks) - before, 1000 * 64);
}

// A workbook may list one short part as many sheets: each costs what the part's own cells hold. A
// header cell in the sheet's last column (XFD) costs what one in its third does.
TEST(XlsxReader, SheetsCostTheirCellsNotHowFarTheyLie)
{
    const auto allocated = [](const std::string& lastHeaderCell) {
        const std::string part = "<row r=\"1\">" + inlineCell("A1", "name") + inlineCell("B1", "username") +
                                 inlineCell(lastHeaderCell, "extra") + "</row><row r=\"2\">" + inlineCell("A2", "Site") +
                                 inlineCell("B2", "ann") + "</row>";
        const std::string bytes = workbookOf(std::vector(2000, std::pair(std::string("worksheets/sheet.xml"), part)));
        const testing::AllocationCount count;
        const ImportRows read = readXlsxRows(bytes);
        EXPECT_EQ(read.rows.size(), 2000u);
        return count.bytes();
    };
    const std::size_t near = allocated("C1");
    const std::size_t far = allocated("XFD1");
    EXPECT_LT(far, near + near / 2) << "near " << near << ", far " << far;
}

// Header cells that all name one long shared text: the header keeps what the user is shown of the
// name, never a copy of the text per cell. Twice the cells hold what half as many do, a few times
// the text in all, where each cell took two copies of it.
TEST(XlsxReader, HeaderCellsNamingALongSharedTextDoNotCopyIt)
{
    const std::string text(1024 * 1024, 'h');
    const auto held = [&text](int cells) {
        std::string header = inlineCell("A1", "name");
        std::string row = inlineCell("A2", "Mail");
        for (int i = 0; i < cells; ++i) {
            header += "<c t=\"s\"><v>0</v></c>";
            row += "<c><v>1</v></c>";
        }
        const std::string bytes = workbook({"<row r=\"1\">" + header + "</row><row r=\"2\">" + row + "</row>"},
                                           "<si><t>" + text + "</t></si>");
        const testing::AllocationCount count;
        const ImportRows read = readXlsxRows(bytes);
        EXPECT_EQ(read.rows.size(), 0u);
        // The cells under the long name count as one column, named by its start.
        EXPECT_EQ(read.unread, (std::vector<UnreadColumn>{{text.substr(0, kMaxImportColumnName), 2, static_cast<std::size_t>(cells)}}));
        return count.peakBytes();
    };
    const std::size_t fewer = held(32);
    const std::size_t more = held(64);
    EXPECT_LT(more, 4 * text.size()) << "fewer " << fewer << ", more " << more;
    EXPECT_LT(more, fewer + fewer / 2) << "fewer " << fewer << ", more " << more;
}

// Shared texts cost their bytes and where each ends, however many are empty; beyond what the
// cells of a workbook could use, the workbook is refused rather than held.
TEST(XlsxReader, ManySharedTextsAreHeldCompactlyAndBounded)
{
    const auto emptyTexts = [](std::size_t count) {
        std::string texts;
        texts.reserve(5 * count);
        for (std::size_t i = 0; i < count; ++i) texts += "<si/>";
        return workbook({kHeader + "<row r=\"2\">" + inlineCell("A2", "Mail") + "<c r=\"B2\" t=\"s\"><v>" +
                         std::to_string(count - 1) + "</v></c></row>"},
                        texts);
    };
    const auto peakOf = [&emptyTexts](std::size_t count) {
        const std::string bytes = emptyTexts(count);
        const testing::AllocationCount counting;
        const ImportRows read = readXlsxRows(bytes);
        EXPECT_EQ(read.rows.size(), 0u);
        EXPECT_EQ(read.dropped, 1u);
        return counting.peakBytes();
    };
    const std::size_t fewer = peakOf(200'000);
    const std::size_t more = peakOf(400'000);
    EXPECT_LT(more, 16u * 400'000u) << "fewer " << fewer << ", more " << more;
    EXPECT_LT(more, fewer * 5 / 2) << "fewer " << fewer << ", more " << more;
    try {
        readXlsxRows(emptyTexts(kMaxXlsxSharedTexts + 1));
        ADD_FAILURE() << "more shared texts than cells could use were read";
    } catch (const ImportFileException& error) {
        EXPECT_EQ(error.problem(), "is not a readable workbook: it holds more shared texts than its cells could use");
    }
}

// A workbook listing more sheets than an import reads is refused before any is read, what it lists
// beyond them never held: twice the listings cost what the first ones beyond the limit do.
TEST(XlsxReader, MoreSheetsThanAnImportReadsAreRefusedBeforeAnyIsRead)
{
    const std::string part = kHeader + "<row r=\"2\">" + inlineCell("A2", "Site") + inlineCell("B2", "ann") + "</row>";
    const auto refused = [&part](std::size_t sheets) {
        const std::string bytes = workbookOf(std::vector(sheets, std::pair(std::string("worksheets/sheet.xml"), part)));
        ImportRows out;
        std::size_t rows = 0;
        out.onRow = [&rows](CSVParseResult) { ++rows; };
        const testing::AllocationCount count;
        try {
            readXlsxRows(bytes, out);
            ADD_FAILURE() << sheets << " sheets were read";
        } catch (const ImportFileException& error) {
            EXPECT_EQ(error.reason(), ImportFileException::Reason::tooManySheets);
            EXPECT_EQ(error.problem(), "lists more than 65536 sheets");
        }
        EXPECT_EQ(rows, 0u);
        return count.peakBytes();
    };
    const std::size_t fewer = refused(kMaxXlsxSheets + 1);
    const std::size_t more = refused(2 * (kMaxXlsxSheets + 1));
    EXPECT_LT(more, fewer + fewer / 4) << "fewer " << fewer << ", more " << more;
}

// A part is read while it is unpacked, never held whole: a sheet that unpacks to 40 MB is read in
// far less memory than its size.
TEST(XlsxReader, APartIsReadWhileItIsUnpacked)
{
    const std::string comment = "<!--" + std::string(64 * 1024, 'c') + "-->";
    std::string filler;
    filler.reserve(40u * 1024u * 1024u + comment.size());
    while (filler.size() < 40u * 1024u * 1024u) filler += comment;
    const std::string bytes = workbook({kHeader + filler + "<row r=\"2\">" + inlineCell("A2", "Mail") + inlineCell("B2", "ann") + "</row>"});
    filler = {};
    const auto code = testing::exitCodeWithinMemory(24u * 1024u * 1024u, [&bytes] {
        const ImportRows read = readXlsxRows(bytes);
        return read.rows == std::vector<CSVParseResult>{Account{.name = "Mail", .username = "ann"}} ? 0 : 1;
    });
    if (!code) GTEST_SKIP() << "no bounded child under a sanitizer";
    EXPECT_EQ(*code, 0);
}

// A small workbook whose sheet unpacks to one huge tag or comment is refused naming the sheet,
// having unpacked and held a few times the longest markup an import reads, not the sheet.
TEST(XlsxReader, HugeMarkupInASheetIsRefusedNamingIt)
{
    const std::string filler(16 * kMaxImportXmlMarkup, 'x');
    for (const std::string& markup : {"<!--" + filler + "-->", "<x a=\"" + filler + "\"/>", "<" + filler + "/>"}) {
        const std::string bytes = workbook({kHeader + markup});
        const testing::AllocationCount count;
        try {
            readXlsxRows(bytes);
            ADD_FAILURE() << markup.substr(0, 8) << " read";
        } catch (const ImportFileException& error) {
            EXPECT_EQ(error.problem(), "has a tag, comment or other markup longer than the 1 MB an import reads in sheet 1");
        }
        EXPECT_LT(count.peakBytes(), 8 * kMaxImportXmlMarkup) << markup.substr(0, 8);
    }
}

// Between two sheets the reading can stop, however short they are.
TEST(XlsxReader, ACancelStopsBetweenSheets)
{
    std::vector<std::string> sheets(100, kHeader + "<row r=\"2\">" + inlineCell("A2", "Site") + inlineCell("B2", "ann") + "</row>");
    const std::string bytes = workbook(sheets);
    ImportWatch watch;
    watch.cancelled = true;
    const ScopedImportWatch watching(&watch);
    EXPECT_THROW(readXlsxRows(bytes), ImportCancelled);
}

}  // namespace
}  // namespace tessaly

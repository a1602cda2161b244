/*
 * Checks the steps between vault rows and finished files: sorting, CSV and JSON encoding, PDF
 * column measures, the workbook's cell limit, file names and dates. Rows are built by one helper,
 * go straight into the function under test, and the result is mostly compared as exact text. No
 * vault, dialog or disk is involved.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stories/export/date_formatters.h"
#include "stories/export/export_encoders.h"
#include "stories/export/export_format.h"
#include "stories/export/export_errors.h"
#include "stories/export/pdf_writer.h"
#include "stories/export/xlsx_writer.h"

namespace tessaly {
namespace {

// Arguments follow the order of the exported columns, while the designated initialisers have to
// follow the order in which the struct declares its fields. The url column has no argument, since
// it is derived from the list of addresses.
ExportStructure row(std::string folder, std::string name, std::string username = "", std::string password = "",
                    std::vector<std::string> urls = {}, std::string note = "", std::string totp = "")
{
    return ExportStructure{.name = std::move(name), .urls = std::move(urls), .username = std::move(username),
                           .password = std::move(password), .note = std::move(note), .folder = std::move(folder),
                           .totp = std::move(totp)};
}

// There is no line break at the end, so each expected row below starts with one.
const std::string kCsvHeader = "\xEF\xBB\xBF" "folder,name,username,password,url,urls,note,totp";

TEST(ExportCsv, EmptyVaultGivesTheMarkAndTheHeaderOnly)
{
    EXPECT_EQ(encodeCSV(exportStructureToCsvRows({})), kCsvHeader);
    EXPECT_EQ(encodeExportJson({}), "[]");
}

TEST(ExportCsv, CellsAreQuotedOnlyWhenTheyMustBe)
{
    // A comma, a quote, a line feed or a carriage return forces quotes, and a quote inside is
    // doubled: p,w"x becomes "p,w""x". Slashes and spaces do not. The url cell takes the first of
    // the three addresses and urls joins them all with a spaced hyphen; without addresses both
    // stay empty.
    const std::vector<ExportStructure> rows = {
        row("A/B", "Mail", "ann", "p,w\"x", {"https://a.example", "https://b.example", "https://c.example"}, "line 1\nline 2",
            "otpauth://totp/?secret=JBSWY3DP"),
        row("", "PIN", "", "1234", {}, "cr\rhere"),
    };
    EXPECT_EQ(encodeCSV(exportStructureToCsvRows(rows)),
              kCsvHeader +
                  "\r\nA/B,Mail,ann,\"p,w\"\"x\",https://a.example,https://a.example - https://b.example - https://c.example,"
                  "\"line 1\nline 2\",otpauth://totp/?secret=JBSWY3DP"
                  "\r\n,PIN,,1234,,,\"cr\rhere\",");
}

TEST(ExportJson, CompactWithTheKeysInOrder)
{
    EXPECT_EQ(encodeExportJson(std::vector{row("A", "n\u00e9", "u", "p\"", {"https://a.example"}, "x\ny", "t")}),
              "[{\"folder\":\"A\",\"name\":\"n\u00e9\",\"username\":\"u\",\"password\":\"p\\\"\",\"urls\":[\"https://a.example\"],"
              "\"note\":\"x\\ny\",\"totp\":\"t\"}]");
}

TEST(ExportRows, SortedByFolderNameUsernameIgnoringCaseByUtf16Units)
{
    std::vector<ExportStructure> rows = {
        row("C", "a"), row("b", "a"), row("A", "z"), row("A", "Y"), row("A", "y", "b"), row("A", "y", "A"),
        // By UTF-16 units a character above U+FFFF (a surrogate pair, D83D...) comes before U+FF61.
        row("\uFF61", ""), row("\U0001F511", ""), row("", "root"),
    };
    sortExportRows(rows);
    std::vector<std::string> order;
    for (const auto& r : rows) order.push_back(r.folder + "|" + r.name + "|" + r.username);
    // Y, y and y count as the same name, so the username decides: empty, then A, then b. A
    // comparison of UTF-8 bytes or code points would put U+1F511 after U+FF61, the opposite of
    // what is expected here.
    EXPECT_EQ(order, (std::vector<std::string>{"|root|", "A|Y|", "A|y|A", "A|y|b", "A|z|", "b|a|", "C|a|",
                                               "\U0001F511||", "\uFF61||"}));
}

TEST(MaxLineLengths, ColumnsBeyondTheirLimitShareTheRestOfThePage)
{
    const std::string fifty(50, 'p');
    auto lengths = MaxLineLengths::from(std::vector{row("f", "n", "u", fifty, {"https://a.example", "https://b.example/long/path"},
                                                        "short\n" + std::string(40, 'n'), "")});
    // Each length is that of the longest single line and not of the whole cell: 27 is the second
    // address alone, and 40 is the second line of the note.
    EXPECT_EQ(lengths.lengths, (std::array<std::size_t, 7>{1, 1, 1, 50, 27, 40, 0}));
    // True marks a column beyond its limit. A password of 50 characters still fits, and the 51 of
    // the next case do not.
    EXPECT_EQ(lengths.toColumnWidths(), (std::array<bool, 7>{false, false, false, false, false, true, false}));
    lengths = MaxLineLengths::from(std::vector{row(std::string(31, 'f'), "\u00e9\u00e9", "", fifty + "p")});
    // Two accented letters take four bytes in UTF-8 but count as two characters.
    EXPECT_EQ(lengths.lengths[1], 2u);
    EXPECT_EQ(lengths.toColumnWidths(), (std::array<bool, 7>{true, false, false, true, false, false, false}));
}

TEST(ExportXlsx, CellLongerThanAWorkbookHoldsFailsTheExportRatherThanCutIt)
{
    try {
        // A workbook cell holds at most 32,767 characters, so 40,000 cannot fit.
        generateXlsx(std::vector{row("", "Long note", "", "", {}, std::string(40000, 'n'))});
        FAIL();
    } catch (const ExportWriteError& error) {
        // The message must not quote the note, because an error text can end up in a report.
        EXPECT_EQ(std::string(error.what()).find("nnnn"), std::string::npos);
        EXPECT_TRUE(std::string(error.what()).starts_with("The workbook cannot be written: ")) << error.what();
    }
}

TEST(ExportFileName, TodayAndTheFormatsExtension)
{
    // A one-digit month and day show the zero padding.
    const DateTime day = DateTime::local(2026, 3, 5, 23, 59);
    EXPECT_EQ(exportFileName(ExportFormat::csv, day), "Tessaly-export-2026-03-05.csv");
    EXPECT_EQ(exportFileName(ExportFormat::xlsx, day), "Tessaly-export-2026-03-05.xlsx");
    EXPECT_EQ(exportFileName(ExportFormat::pdf, day), "Tessaly-export-2026-03-05.pdf");
    EXPECT_EQ(exportFileName(ExportFormat::json, day), "Tessaly-export-2026-03-05.json");
}

TEST(DateFormatters, NumericAndLocalizedForms)
{
    // Tests run with TZ=UTC, so local time is UTC.
    const DateTime date = DateTime::utc(2026, 12, 4, 15, 7);
    EXPECT_EQ(getYMDDashDateString(date), "2026-12-04");
    // Without an argument the current day is used, so only the shape can be checked: 4 + 1 + 2 + 1
    // + 2 = 10 characters.
    EXPECT_EQ(getYMDDashDateString().size(), 10u);
    EXPECT_EQ(getYMDSlashDateString().substr(4, 1), "/");
    // English puts the month first without padding and uses a 12-hour clock; French puts the day
    // first, pads it and uses 24 hours.
    EXPECT_EQ(getLocalizedYMDSlashDateString(date, "en"), "12/4/2026");
    EXPECT_EQ(getLocalizedYMDSlashDateString(date, "fr"), "04/12/2026");
    EXPECT_EQ(getLocalizedHmTimeString(date, "en"), "3:07 PM");
    EXPECT_EQ(getLocalizedHmTimeString(date, "fr"), "15:07");
    EXPECT_EQ(getLocalizedYMDHmDateTimeString(date, "fr"), "04/12/2026 15:07");
}

}  // namespace
}  // namespace tessaly

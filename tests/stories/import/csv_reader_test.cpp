#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/exceptions/import_exceptions.h"
#include "stories/import/csv_reader.h"
#include "stories/import/import_type.h"
#include "stories/import/text_decoding.h"

namespace tessaly {
namespace {

using Account = CSVParseResultInternetAccount;
using Code = CSVParseResultSecureCode;

Account account(std::string name, std::vector<std::string> urls, std::string username, std::string password,
                std::string folder = "", std::string note = "", std::string totp = "")
{
    return Account{.folder = std::move(folder), .note = std::move(note), .name = std::move(name),
                   .urls = std::move(urls), .username = std::move(username), .password = std::move(password),
                   .totp = std::move(totp)};
}

const std::string kPlain = "name,url,username,password\r\nMail,https://mail.example,ann,pw1\r\n";

TEST(ImportType, ChosenByTheEndOfTheNameCaseSensitively)
{
    const struct {
        const char* name;
        ImportType type;
    } cases[] = {
        {"export.xml", ImportType::keepass}, {"export.xlsx", ImportType::xlsx}, {"/tmp/a.b/export.json", ImportType::json},
        {"export.csv", ImportType::csv},     {"export.XML", ImportType::csv},   {"export", ImportType::csv},
        {"export.xml.txt", ImportType::csv}, {"xlsx", ImportType::csv},
    };
    for (const auto& c : cases) EXPECT_EQ(importTypeFromFilename(c.name), c.type) << c.name;
}

TEST(ImportTextDecoding, Utf8StaysAndAnythingElseIsReadAsLatin1)
{
    EXPECT_EQ(decodeImportText("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(decodeImportText("caf\xE9"), "caf\xC3\xA9");
    // Overlong, surrogate and cut sequences are no UTF-8: every byte is taken as Latin-1.
    EXPECT_EQ(decodeImportText("\xC0\xAF"), "\xC3\x80\xC2\xAF");
    EXPECT_EQ(decodeImportText("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xC2\x80");
    EXPECT_EQ(decodeImportText("a\xE2\x82"), "a\xC3\xA2\xC2\x82");
    EXPECT_EQ(decodeImportText("\xF0\x9F\x94\x91"), "\xF0\x9F\x94\x91");
}

TEST(CsvReader, ByteOrderMarkReadsLikeNoMark)
{
    EXPECT_EQ(parseCSV("\xEF\xBB\xBF" + kPlain), parseCSV(kPlain));
    EXPECT_EQ(parseCSV(kPlain), (std::vector<CSVParseResult>{account("Mail", {"https://mail.example"}, "ann", "pw1")}));
}

TEST(CsvReader, FirstCharacterOtherThanLetterOrQuoteIsDropped)
{
    // "1name" loses its digit and becomes the name column.
    EXPECT_EQ(parseCSV("1name,password\nVault PIN,1234\n"),
              (std::vector<CSVParseResult>{Code{.name = "Vault PIN", .code = "1234"}}));
    // Without that column the row has nothing to classify it.
    EXPECT_TRUE(parseCSV("2x,1name,password\n1,Vault PIN,1234\n").empty());
}

TEST(CsvReader, SemicolonsWithLineFeedsAreReadAfterTheCommaAttempts)
{
    EXPECT_EQ(parseCSV("name;url;username;password\nMail;https://mail.example;ann;p,w\nBank;;bob;x\n"),
              (std::vector<CSVParseResult>{account("Mail", {"https://mail.example"}, "ann", "p,w"),
                                           account("Bank", {}, "bob", "x")}));
}

TEST(CsvReader, QuoteLeftOpenUnderCommasIsAnOrdinaryCharacterUnderSemicolons)
{
    EXPECT_EQ(parseCSV("name;password;note\nBank;pw-1;see,\"manual\nShop;pw-2;\n"),
              (std::vector<CSVParseResult>{Code{.note = "see,\"manual", .name = "Bank", .code = "pw-1"},
                                           Code{.name = "Shop", .code = "pw-2"}}));
    // A quote that opens a cell under every separator is what the reader names.
    try {
        parseCSV("name,password\n\"secret,1\n");
        FAIL();
    } catch (const CSVWrongFormatException& error) {
        EXPECT_EQ(error.details(), "a quoted cell has no closing quote");
    }
}

TEST(CsvReader, TabsAndCarriageReturns)
{
    EXPECT_EQ(parseCSV("name\tusername\tpassword\rMail\tann\tpw\r"),
              (std::vector<CSVParseResult>{account("Mail", {}, "ann", "pw")}));
}

TEST(CsvReader, QuotedCellsHoldSeparatorsLineBreaksAndDoubledQuotes)
{
    const std::string text = "name,username,password,note\r\n"
                             "\"Mail, work\",ann,\"p\"\"w,\r\n\",\"line 1\nline 2\"\r\n";
    EXPECT_EQ(parseCSV(text), (std::vector<CSVParseResult>{account("Mail, work", {}, "ann", "p\"w,", "", "line 1\nline 2")}));
}

TEST(CsvReader, CellsAndHeaderAreTrimmedAndTheHeaderLowerCased)
{
    EXPECT_EQ(parseCSV(" Name , USERNAME ,Password\n  Mail , ann ,  pw  \n"),
              (std::vector<CSVParseResult>{account("Mail", {}, "ann", "pw")}));
}

TEST(CsvReader, GenericColumnHeaderGivesWayToTheNextRow)
{
    EXPECT_EQ(parseCSV("Column1,Column2,Column3\nname,username,password\nMail,ann,pw\n"),
              (std::vector<CSVParseResult>{account("Mail", {}, "ann", "pw")}));
}

TEST(CsvReader, FailuresByKind)
{
    const struct {
        std::string text;
        bool empty;  // CSVEmptyException, else CSVWrongFormatException
    } cases[] = {
        {"", true},
        {"name,username,password", true},                          // a header only
        {"name,username,password\n", true},                        // a header and its line end
        {"Column1,Column2\nname,password\n", true},                // a generic header, then no data
        {"name,username,password\nMail,ann,pw\n\nBank,bob,x\n", false},  // a blank line
        {"name,username,password\nMail,ann\n", false},             // a short row
        {"name,username,password\nMail,\"ann,pw\n", false},        // a quote never closed
        {"name\nMail\nBank\n", false},                             // no separator fits
    };
    for (const auto& c : cases) {
        if (c.empty) {
            EXPECT_THROW(parseCSV(c.text), CSVEmptyException) << c.text;
        } else {
            EXPECT_THROW(parseCSV(c.text), CSVWrongFormatException) << c.text;
        }
    }
}

TEST(CsvReader, WrongFormatTextsNameThePlaceNeverAValue)
{
    try {
        parseCSV("name,username,password\nMail,ann,secret-1\nBank,secret-2\n");
        FAIL() << "a short row was read";
    } catch (const CSVWrongFormatException& error) {
        EXPECT_EQ(error.details(), "row 3 has 2 cells where the header has 3");
        EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
    }
    try {
        parseCSV("name\nMail\n");
        FAIL();
    } catch (const CSVWrongFormatException& error) {
        EXPECT_EQ(error.details(), "No suitable delimiter could be found");
    }
}

// A file without a header row has its first row taken for the column names; when none of them
// is a name the fields read, the file is refused rather than read as nothing, and none of that
// row's values (a password among them) is told as a column left unread.
TEST(CsvReader, AFirstLineThatNamesNoColumnTheFieldsReadIsRefused)
{
    const struct {
        std::string text;
        bool refused;
    } cases[] = {
        {"mail.example,https://mail.example,ann,secret-1\nbank.example,https://bank.example,bob,secret-2\n", true},
        {"Website;Identifier;Secret\nMail;ann;secret-1\n", true},
        {"Website,Login,Secret\nMail,ann,secret-1\n", false},  // one column read is enough
    };
    for (const auto& c : cases) {
        try {
            readCsvRows(c.text);
            EXPECT_FALSE(c.refused) << c.text;
        } catch (const CSVWrongFormatException& error) {
            EXPECT_TRUE(c.refused) << c.text;
            EXPECT_EQ(error.problem().kind, CsvProblem::Kind::noKnownColumn);
            EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
        }
    }
}

// Rows with text in the fields read that neither an account nor a code can take are counted,
// to be told to the user; a row without any such text is not.
TEST(CsvReader, RowsNoElementCanTakeAreCounted)
{
    const ImportRows read = readCsvRows("name,username,password,folder,extra\n"
                                        "Only a name,,,,\n"
                                        ",,,Work,\n"
                                        ",,,,x\n"
                                        ",,,,\n"
                                        "Mail,ann,pw,,\n"
                                        "PIN,,1234,,\n");
    EXPECT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.dropped, 2u);
}

TEST(CsvReader, TextOfMoreCellsThanTheLimitIsRefusedQuickly)
{
    const std::string text = "name,username,password\n" + std::string(kMaxCsvCells, ',');
    try {
        parseCSV(text);
        FAIL();
    } catch (const CSVWrongFormatException& error) {
        EXPECT_EQ(error.details(), "the file holds more than 4000000 cells");
    }
}

// Lines of 10 MB each, the header's included, are read whole.
TEST(CsvReader, LinesOfTenMegabytesEach)
{
    const std::size_t kLine = 10u * 1024u * 1024u;
    const std::string header = "name,username,note,";
    std::string text = header + std::string(kLine - header.size(), 'h') + "\n";
    for (int i = 0; i < 3; ++i) {
        const std::string start = "Site " + std::to_string(i) + ",ann,";
        text += start + std::string(kLine - start.size() - 2, 'n') + ",x\n";
    }
    const ImportRows read = readCsvRows(text);
    ASSERT_EQ(read.rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& account = std::get<Account>(read.rows[i]);
        EXPECT_EQ(account.name, "Site " + std::to_string(i));
        EXPECT_EQ(account.note.size(), kLine - account.name.size() - 7);
    }
    ASSERT_EQ(read.unread.size(), 1u);
    EXPECT_EQ(read.unread[0].entries, 3u);
}

// Cells of columns no field reads are counted by column, those past the header by position.
TEST(CsvReader, CellsNoFieldReadsAreCountedByColumn)
{
    const ImportRows read = readCsvRows("name,username,fields,Fields\nA,a,x,\nB,b,,y,extra\nC,c,z,w\n");
    EXPECT_EQ(read.rows.size(), 3u);
    // Two columns of the same name are one to the user.
    EXPECT_EQ(read.unread, (std::vector<UnreadColumn>{{"fields", 3, 4}, {std::nullopt, 5, 1}}));
}

// A "type" column names each row's kind: its text is held by the element when the row becomes the
// kind it names ("login" an account, "note" a secure code), and told as not imported otherwise. A
// row dropped is told whole, its kind with it.
TEST(CsvReader, AKindColumnIsNotImportedOnlyWhereTheRowBecameAnotherKind)
{
    const ImportRows read = readCsvRows("name,type,username,password,url\n"
                                        "Mail,login,ann,pw,https://m.example\n"
                                        "PIN,Note,,1234,\n"
                                        "Card,card,,4111,\n"
                                        "Bank,login,,pw2,\n"
                                        "Empty,note,,,\n"
                                        ",login,,,\n"
                                        "Shop,,bob,pw3,\n");
    EXPECT_EQ(read.rows.size(), 5u);
    EXPECT_EQ(read.dropped, 1u);
    EXPECT_EQ(read.unread, (std::vector<UnreadColumn>{{"type", 2, 3}}));
}

// A column's name is kept to what the user can be shown of it, cut between two characters.
TEST(CsvReader, LongColumnNamesAreKeptToTheirStart)
{
    const std::string plain(400, 'e');
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += "\xC3\xA9";
    const struct {
        std::string name;
        std::string kept;
    } cases[] = {
        {plain, plain.substr(0, kMaxImportColumnName)},
        {wide, wide.substr(0, kMaxImportColumnName)},
        // The cut would fall inside a character: the whole character goes.
        {"a" + wide, "a" + wide.substr(0, kMaxImportColumnName - 2)},
    };
    for (const auto& c : cases) {
        const ImportRows read = readCsvRows("name,username," + c.name + "\nMail,ann,x\n");
        EXPECT_EQ(read.unread, (std::vector<UnreadColumn>{{c.kept, 3, 1}})) << c.name.size();
    }
}

// A hundred thousand columns no field reads, each counted once under its name: the count is found
// by name, never by a search through the columns counted before.
TEST(CsvReader, ManyUnreadColumnsAreEachCountedOnce)
{
    constexpr std::size_t kColumns = 100000;
    std::string header = "name,username";
    std::string row = "Mail,ann";
    for (std::size_t i = 0; i < kColumns; ++i) {
        header += ",c" + std::to_string(i);
        row += i % 2 == 0 ? ",x" : ",";
    }
    const ImportRows read = readCsvRows(header + "\n" + row + "\n" + row + "\n");
    EXPECT_EQ(read.rows.size(), 2u);
    ASSERT_EQ(read.unread.size(), kColumns / 2);
    EXPECT_EQ(read.unread.front(), (UnreadColumn{"c0", 3, 2}));
    EXPECT_EQ(read.unread.back(), (UnreadColumn{"c99998", kColumns + 1, 2}));
}

// A column named for a field that another column feeds is read too: told as not imported only
// where it holds more than that column.
TEST(CsvReader, AColumnRepeatingTheColumnReadIsNotToldUnread)
{
    const ImportRows read = readCsvRows("name,url,urls,username,login\n"
                                        "Mail,https://a.example,https://a.example - https://b.example,ann,ann\n"
                                        "Bank,https://c.example,https://d.example,bob,robert\n"
                                        "Shop,,https://e.example,carl,\n"
                                        " Trim , x ,  x , a , a \n");
    EXPECT_EQ(read.rows, (std::vector<CSVParseResult>{account("Mail", {"https://a.example", "https://b.example"}, "ann", ""),
                                                      account("Bank", {"https://d.example"}, "bob", ""),
                                                      account("Shop", {"https://e.example"}, "carl", ""),
                                                      account("Trim", {"x"}, "a", "")}));
    EXPECT_EQ(read.unread, (std::vector<UnreadColumn>{{"url", 2, 1}, {"login", 5, 1}}));
}

// This app's own CSV export reads back as written: its "url" column repeats the first address,
// its addresses are cut only where it joined them (an address may hold commas), and its cells
// keep their blanks, which it never adds.
TEST(CsvReader, TheAppsOwnExportReadsBackAsWritten)
{
    const ImportRows read = readCsvRows("\xEF\xBB\xBF"
                                        "folder,name,username,password,url,urls,note,totp\r\n"
                                        "Work,Maps,ann, two blanks  ,\"https://maps.example/@48.85,2.35\",\"https://maps.example/@48.85,2.35\","
                                        "\" note line\n\",\r\n"
                                        ",Mail,bob,pw,https://a.example,https://a.example - https://b.example,,");
    EXPECT_EQ(read.rows,
              (std::vector<CSVParseResult>{account("Maps", {"https://maps.example/@48.85,2.35"}, "ann", " two blanks  ", "Work", " note line\n"),
                                           account("Mail", {"https://a.example", "https://b.example"}, "bob", "pw")}));
    EXPECT_TRUE(read.unread.empty());
    // The same rows under another header are trimmed and cut as any file's.
    const ImportRows other = readCsvRows("folder,name,username,password,urls,note\n"
                                         "Work,Maps,ann, two blanks  ,\"https://maps.example/@48.85,2.35\",\n");
    EXPECT_EQ(other.rows, (std::vector<CSVParseResult>{account("Maps", {"https://maps.example/@48.85", "2.35"}, "ann", "two blanks", "Work")}));
}

TEST(CsvReader, HeaderSynonymsFirstPresentColumnWinsEvenWhenEmpty)
{
    EXPECT_EQ(parseCSV("title,web site,login name,pwd,comments,group,login_totp\n"
                       "Mail,https://m.example,ann,pw,a note,Work/Mail,JBSWY3DP\n"),
              (std::vector<CSVParseResult>{account("Mail", {"https://m.example"}, "ann", "pw", "Work/Mail", "a note", "JBSWY3DP")}));
    // "name" exists, so the filled "title" is not read.
    EXPECT_EQ(parseCSV("name,title,username,password,url\n,Mail,ann,pw,https://m.example\n"),
              (std::vector<CSVParseResult>{account("", {"https://m.example"}, "ann", "pw")}));
}

TEST(CsvReader, RowsAreClassifiedAsAccountsCodesOrDropped)
{
    const std::string header = "name,url,username,password,note,totp\n";
    const struct {
        std::string row;
        std::optional<CSVParseResult> result;
    } cases[] = {
        {"Mail,https://m.example,,,,", account("Mail", {"https://m.example"}, "", "")},
        {"Mail,,ann,,,", account("Mail", {}, "ann", "")},
        {",,,,,JBSWY3DP", account("", {}, "", "", "", "", "JBSWY3DP")},
        {"PIN,,,1234,,", Code{.name = "PIN", .code = "1234"}},
        {"PIN,,,,the code is 42,", Code{.note = "the code is 42", .name = "PIN", .code = "the code is 42"}},
        {"PIN,,,1234,kept too,", Code{.note = "kept too", .name = "PIN", .code = "1234"}},
        {"Only a name,,,,,", std::nullopt},
        {",,ann,pw,,", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto rows = parseCSV(header + c.row + "\n");
        if (c.result) {
            EXPECT_EQ(rows, std::vector<CSVParseResult>{*c.result}) << c.row;
        } else {
            EXPECT_TRUE(rows.empty()) << c.row;
        }
    }
}

TEST(UrlsSeparators, BlankHyphenBlankThenLineFeedThenComma)
{
    const struct {
        const char* text;
        std::vector<std::string> urls;
    } cases[] = {
        {"https://a.example - https://b.example", {"https://a.example", "https://b.example"}},
        {"https://a.example,https://b.example", {"https://a.example", "https://b.example"}},
        {"https://a.example\nhttps://b.example", {"https://a.example", "https://b.example"}},
        {"https://a.example - https://b.example,https://c.example", {"https://a.example", "https://b.example,https://c.example"}},
        {"https://a.example", {"https://a.example"}},
        {"a, b", {"a", " b"}},
        {",https://a.example,,https://b.example,", {"https://a.example", "https://b.example"}},
        {" - https://a.example - ", {"https://a.example"}},
        {"\n\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(urlsSeparatorsToList(c.text), c.urls) << c.text;
    // A cell of commas alone, as large as a file may be, gives no address at all.
    EXPECT_TRUE(urlsSeparatorsToList(std::string(16'000'000, ',')).empty());
}

}  // namespace
}  // namespace tessaly

/*
 * Exports lists of credentials in four formats and has a Python script read the files back, so the
 * encoders are not judged by this program's own readers. The tests share one helper and differ in
 * their rows: none, a few with awkward values, and enough to fill several pages.
 */
#include <fstream>
#include <string>
#include <vector>

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/json_write.h"
#include "stories/export/export_encoders.h"
#include "stories/export/export_story.h"
#include "stories/import/export_structure_json.h"
#include "support/source_dir.h"

namespace tessaly {
namespace {

// Writes each export of the rows to the folder, with the rows the files must hold, and has
// independent readers (Python's csv, json, zipfile and xml modules; pdfinfo, pdffonts and
// pdftotext) check them. The checks print what they found on failure.
void checkWithIndependentReaders(const std::string& name, const std::vector<ExportStructure>& rows)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Has no extension: the exports and the expected rows differ only in what is added to it, so
    // the script finds them all from this one argument.
    const std::string base = folder.filePath(QString::fromStdString(name)).toStdString();
    const std::string date = "2026/03/05";
    for (const ExportFormat format : {ExportFormat::csv, ExportFormat::json, ExportFormat::xlsx, ExportFormat::pdf}) {
        // Binary mode keeps line endings and the bytes of XLSX and PDF unchanged. The stream
        // closes at the end of each pass, so the files are complete before Python starts.
        std::ofstream out(base + "." + exportFormatExtension(format), std::ios::binary);
        out << encodeExport(format, rows, date);
    }
    boost::json::object expected;
    expected["rows"] = exportStructureToJson(rows);
    expected["date"] = date;
    std::ofstream(base + ".expected.json", std::ios::binary) << json::serialize(expected);

    QProcess python;
    // Puts Python's error output, such as a traceback, into the text shown on failure.
    python.setProcessChannelMode(QProcess::MergedChannels);
    const auto script = testing::sourceDir() / "tests" / "stories" / "export" / "read_back_exports.py";
    python.start("/usr/bin/python3", {QString::fromStdString(script.string()), QString::fromStdString(base)});
    // Waits up to two minutes; also fails if Python could not be started.
    ASSERT_TRUE(python.waitForFinished(120000));
    const std::string output = python.readAll().toStdString();
    // The exit code means something only if the process did not crash, so both are checked.
    EXPECT_EQ(python.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(python.exitCode(), 0) << output;
}

TEST(ExportReadBack, EmptyVaultGivesAValidEmptyFileOfEachKind)
{
    checkWithIndependentReaders("empty", {});
}

TEST(ExportReadBack, CredentialsReadBackFromEveryFormat)
{
    // The values include commas, quotes and line breaks, which CSV must quote, both kinds of slash
    // in a folder, a URL that is no address, characters outside ASCII, and a password and note
    // long enough to need wrapping.
    checkWithIndependentReaders(
        "sample",
        {
            {.name = "Mail", .urls = {"https://a.example:8443/inbox?x=1", "not an address", "http://b.example/"}, .username = "ann",
             .password = "p,w\"x", .note = "line 1\nline 2", .folder = "Work\\Home/Mail", .totp = "otpauth://totp/?secret=JBSWY3DP"},
            {.name = "Caf\u00e9 \u20ac", .urls = {}, .username = "", .password = "1234", .note = "", .folder = "", .totp = ""},
            {.name = "Long", .urls = {"https://long.example"}, .username = "bob", .password = std::string(51, 'x'),
             .note = std::string(300, 'n') + " and words to wrap across the cell", .folder = "A", .totp = ""},
        });
}

TEST(ExportReadBack, ManyCredentialsAndATallNoteRunOverSeveralPages)
{
    std::vector<ExportStructure> rows;
    for (int i = 0; i < 300; ++i) {
        // Starting at 1000 gives every number four digits, so no name is the beginning of another,
        // as "Account 1" would be of "Account 10".
        const std::string n = std::to_string(1000 + i);
        rows.push_back({.name = "Account " + n, .urls = {"https://site" + n + ".example"}, .username = "user" + n,
                        .password = "pw" + n, .note = "", .folder = "Folder " + std::to_string(i % 7), .totp = ""});
    }
    std::string tall;
    // One note of 150 lines tests a single row that is very tall, where the 300 rows before it
    // test many short ones.
    for (int i = 0; i < 150; ++i) tall += "note line " + std::to_string(i) + "\n";
    rows.push_back({.name = "Tall", .urls = {}, .username = "t", .password = "p", .note = tall, .folder = "Z", .totp = ""});
    checkWithIndependentReaders("many", rows);
}

}  // namespace
}  // namespace tessaly

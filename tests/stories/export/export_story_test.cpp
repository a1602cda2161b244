/*
 * Runs the whole export story against a fake vault, a scripted save dialog and a recording error
 * reporter, then looks at what reached the user and the disk. Each test shapes the vault rows and
 * rights, sets the path the save dialog answers with, and runs the story to its end on a request
 * whose callbacks append to one shared list. That list gives the order of events, which matters as
 * much as the events themselves. The loader and synchronisation states sit outside the fixture, so
 * they are reset before each test and checked after the endings that should clear them.
 */
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "stories/export/export_story.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

#include "../import/import_samples.h"
#include "../import/import_vault_fake.h"

namespace tessaly {
namespace {

using testing::FakeImportExportVault;
using testing::runTask;
using testing::ScopedImportExportVault;

// Members are built in the order they are declared: the installed hooks take the vault as their
// argument, so the vault has to come first. Callbacks made by the fixture hold a pointer to it and
// append to its list, so a request must not outlive the test that made it.
class ExportStory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no story runs
        // without a folder to write to.
        ASSERT_TRUE(folder.isValid());
        // These two states are reached through free functions and outlast a test. The failure test
        // below leaves the synchronisation state at failure, for instance, and a later test in the
        // same process would start from there.
        hideLoader();
        syncLoaderSuccess();
        // The rows are stored in the reverse of their expected order, so an export that skipped
        // sorting would show. The comma in the second password forces one quoted cell.
        vault->rows = {
            {.name = "b", .urls = {}, .username = "", .password = "1", .note = "", .folder = "Work", .totp = ""},
            {.name = "A", .urls = {"https://a.example"}, .username = "ann", .password = "p,w", .note = "", .folder = "", .totp = ""},
        };
    }

    // An empty format stands for a format dialog the user dismissed. The elements-not-read-back
    // callback is left unset here, and tests that look at that notice add their own.
    ExportStoryRequest request(std::optional<ExportFormat> format)
    {
        ExportStoryRequest r;
        r.dialogTitle = "Tessaly CSV export";
        r.onNoFileSelected = [this] { calls.push_back("no file"); };
        r.onError = [this] { calls.push_back("error"); };
        r.onExportNotAllowed = [this] { calls.push_back("not allowed"); };
        r.onExported = [this](std::string path) { calls.push_back("exported to " + path); };
        // The captures of a coroutine lambda live in the lambda object and not in the coroutine,
        // so the request holding it must stay alive until the format has been returned.
        r.chooseFormat = [this, format]() -> QCoro::Task<std::optional<ExportFormat>> {
            calls.push_back("choose");
            co_return format;
        };
        return r;
    }

    QTemporaryDir folder;
    std::shared_ptr<FakeImportExportVault> vault = std::make_shared<FakeImportExportVault>();
    ScopedImportExportVault installed{vault};
    testing::ScopedRecordingReporter reporter;
    std::vector<std::string> calls;
};

TEST_F(ExportStory, WritesTheSortedRowsWhereTheUserChose)
{
    // This path is the answer of the fake save dialog; left unset, it means the user cancelled.
    installed.savePath = folder.filePath("out.csv").toStdString();
    runTask(storyExportVault(request(ExportFormat::csv)));
    EXPECT_EQ(calls, (std::vector<std::string>{"choose", "exported to " + *installed.savePath}));
    ASSERT_EQ(installed.saveDialogs.size(), 1u);
    // A recorded dialog reads title, file name and extension joined by bars. The date in the
    // middle of the name changes daily, so the two ends are checked apart.
    EXPECT_TRUE(installed.saveDialogs[0].starts_with("Tessaly CSV export|Tessaly-export-"));
    EXPECT_TRUE(installed.saveDialogs[0].ends_with(".csv|csv"));
    // The byte order mark is a separate literal because the f of folder is a hexadecimal digit and
    // would otherwise be read as part of the last escape. The account without a folder sorts
    // before Work, its single address fills both url and urls, and no line break follows the last
    // row.
    EXPECT_EQ(testing::readFileBytes(*installed.savePath),
              "\xEF\xBB\xBF" "folder,name,username,password,url,urls,note,totp\r\n"
              ",A,ann,\"p,w\",https://a.example,https://a.example,,\r\nWork,b,,1,,,,");
    // Comparing the whole list also proves that neither the chosen path nor an account name was
    // logged.
    EXPECT_EQ(reporter->logs, std::vector<std::string>{"storyExportVault"});
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
}

TEST_F(ExportStory, EachFormatGoesToItsOwnExtension)
{
    for (const ExportFormat format : {ExportFormat::xlsx, ExportFormat::pdf, ExportFormat::json}) {
        const std::string extension = exportFormatExtension(format);
        installed.savePath = folder.filePath(QString::fromStdString("out." + extension)).toStdString();
        runTask(storyExportVault(request(format)));
        // Dialogs pile up over the rounds of this loop, so the last one belongs to the current
        // format.
        EXPECT_TRUE(installed.saveDialogs.back().ends_with("." + extension + "|" + extension));
        const std::string bytes = testing::readFileBytes(*installed.savePath);
        // A workbook is a zip archive, hence PK. For JSON, the opening bracket and brace show a
        // list with at least one object and no byte order mark before it.
        const std::string magic = format == ExportFormat::xlsx ? "PK" : format == ExportFormat::pdf ? "%PDF" : "[{";
        EXPECT_TRUE(bytes.starts_with(magic)) << extension;
    }
    EXPECT_TRUE(reporter->reports.empty());
}

// Every password in clear: each format's file is the user's alone from its first byte, also where
// it replaces a file others could read, and no temporary file is left beside it.
TEST_F(ExportStory, EveryExportIsReadableByTheUserOnly)
{
    for (const ExportFormat format : {ExportFormat::csv, ExportFormat::xlsx, ExportFormat::pdf, ExportFormat::json}) {
        const QString name = QStringLiteral("out.") + QString::fromStdString(exportFormatExtension(format));
        QFile existing(folder.filePath(name));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.close();
        // The file is there beforehand and readable by group and others, so a writer that merely
        // truncated it and kept its mode would fail the check below.
        ASSERT_TRUE(existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther));
        installed.savePath = folder.filePath(name).toStdString();
        runTask(storyExportVault(request(format)));
        // Qt reports the rights of the current user next to those of the owner, so both pairs are
        // expected. Equality also rules out execute bits.
        EXPECT_EQ(QFileInfo(folder.filePath(name)).permissions(),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser)
            << name.toStdString();
        EXPECT_GT(QFileInfo(folder.filePath(name)).size(), 0) << name.toStdString();
    }
    // Four formats with four distinct names make four files, the replaced ones not counted twice.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(ExportStory, CancelledDialogsAndRefusals)
{
    // Dismissing the format dialog ends the story silently: no save dialog opens and no callback
    // follows the choice.
    runTask(storyExportVault(request(std::nullopt)));
    EXPECT_EQ(calls, std::vector<std::string>{"choose"});
    EXPECT_TRUE(installed.saveDialogs.empty());

    calls.clear();
    // Cancelling the save dialog does have its own callback, unlike cancelling the format, and it
    // counts as a normal ending: synchronisation is a success and the loader is off.
    installed.savePath.reset();
    runTask(storyExportVault(request(ExportFormat::json)));
    EXPECT_EQ(calls, (std::vector<std::string>{"choose", "no file"}));
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);

    calls.clear();
    // The right is checked before the first dialog, so the refusal is the sole entry and no format
    // is asked for.
    vault->pro = true;
    vault->exportAllowed = false;
    runTask(storyExportVault(request(ExportFormat::json)));
    EXPECT_EQ(calls, std::vector<std::string>{"not allowed"});

    calls.clear();
    // The same vault with the right given back exports normally, which shows that the refusal came
    // from the right and not from the pro flag.
    vault->exportAllowed = true;
    installed.savePath = folder.filePath("pro.json").toStdString();
    runTask(storyExportVault(request(ExportFormat::json)));
    EXPECT_EQ(calls, (std::vector<std::string>{"choose", "exported to " + *installed.savePath}));
    EXPECT_TRUE(reporter->reports.empty());
}

// The organisation withdraws the right while a dialog is open, and a synchronisation brings the
// refusal: the story stops there and no file is written.
TEST_F(ExportStory, ARightWithdrawnWhileADialogIsOpenWritesNothing)
{
    vault->pro = true;
    vault->rows.push_back({.name = "Only a name"});  // what the read-back notice would name
    // Kept so that the replacement below can still call the fake dialog, and so that it can be put
    // back after the round.
    const auto saveDialog = importExportHooks().saveFile;
    struct Case {
        const char* name;
        bool duringFormatChoice;
        std::vector<std::string> calls;
        std::size_t saveDialogs;
    };
    // The last number counts the save dialogs opened. A right lost during the format choice stops
    // the story before that dialog, giving 0; one lost inside the save dialog is noticed after it
    // returns, giving 1. Both lists end with the refusal, without an export or a cancelled-dialog
    // call.
    const Case cases[] = {
        {"format dialog", true, {"choose", "not allowed"}, 0},
        {"save dialog", false, {"choose", "not allowed"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        installed.saveDialogs.clear();
        // The round before has withdrawn the right, so it must be given back or this story would
        // be refused before its first dialog.
        vault->exportAllowed = true;
        // Each case has its own file name, so a file found below can come from no other case.
        installed.savePath = folder.filePath(QStringLiteral("%1.csv").arg(QString::fromUtf8(c.name))).toStdString();
        ExportStoryRequest r = request(ExportFormat::csv);
        if (c.duringFormatChoice) {
            r.chooseFormat = [this]() -> QCoro::Task<std::optional<ExportFormat>> {
                calls.push_back("choose");
                vault->exportAllowed = false;
                co_return ExportFormat::csv;
            };
        } else {
            // The right goes first and the fake dialog then answers as usual, so the story
            // receives a valid path and has to refuse in spite of it.
            importExportHooks().saveFile = [this, saveDialog](std::string title, std::string name,
                                                                       std::string extension) {
                vault->exportAllowed = false;
                return saveDialog(std::move(title), std::move(name), std::move(extension));
            };
        }
        // The vault holds an account that would trigger this notice, so a story that carried on
        // after the refusal would add an entry to the list.
        r.onElementsNotReadBack = [this](ExportNotReadBack) { calls.push_back("not read back"); };

        runTask(storyExportVault(std::move(r)));

        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(installed.saveDialogs.size(), c.saveDialogs);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(*installed.savePath)));
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        EXPECT_EQ(synchronizationState().value(), SyncState::success);
        // The hook outlives the round, and the next case must not inherit this one. The checks
        // above are non-fatal, so this line is reached even when one fails.
        importExportHooks().saveFile = saveDialog;
    }
    EXPECT_TRUE(reporter->reports.empty());
}

// Once the file is written, the elements an import of it would not give back as they are are
// named: accounts whose columns are those of a secure code and, in cells, codes without a code.
TEST_F(ExportStory, NamesTheElementsAnImportOfTheFileWouldNotGiveBack)
{
    // Bank fills name, password and note alone, as a secure code would, while Key, Mail and Site
    // each fill a column that marks an account. Pin has its code and comes back; Safe has none.
    vault->rows = {
        {.name = "Only a name"},
        {.name = "Pin", .password = "1234", .isSecureCode = true},
        {.name = "Safe", .note = "in the office", .isSecureCode = true},
        {.name = "Key", .totp = "otpauth://totp/?secret=JBSWY3DP"},
        {.name = "Bank", .password = "pw", .note = "n"},
        {.name = "Mail", .username = "ann"},
        {.name = "Site", .urls = {"https://s.example"}},
    };
    // The outer list has one entry for each time the notice is given, so an empty one means it
    // never came, as for PDF or a cancelled dialog. Names come sorted: the vault holds Only a
    // name, Safe, Bank and the notice says Bank, Only a name, Safe. JSON leaves Safe out of the
    // notice.
    const struct {
        ExportFormat format;
        bool saved;
        std::vector<std::vector<std::string>> named;
    } cases[] = {
        {ExportFormat::csv, true, {{"Bank", "Only a name", "Safe"}}},
        {ExportFormat::xlsx, true, {{"Bank", "Only a name", "Safe"}}},
        {ExportFormat::json, true, {{"Bank", "Only a name"}}},
        {ExportFormat::pdf, true, {}},
        {ExportFormat::csv, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(exportFormatExtension(c.format));
        installed.savePath.reset();
        if (c.saved) installed.savePath = folder.filePath(QString::fromStdString("out." + exportFormatExtension(c.format))).toStdString();
        std::vector<std::vector<std::string>> named;
        ExportStoryRequest r = request(c.format);
        r.onElementsNotReadBack = [&named](ExportNotReadBack notReadBack) {
            EXPECT_FALSE(loadingStateNotifier().value().isLoading) << "told once the export is done";
            EXPECT_FALSE(notReadBack.paymentMethods) << "the vault holds none";
            named.push_back(std::move(notReadBack.names));
        };
        runTask(storyExportVault(std::move(r)));
        EXPECT_EQ(named, c.named);
    }
}

// No export writes payment methods: a vault that holds some is told so once the file is written,
// after the file is named, whether or not some elements would not come back.
TEST_F(ExportStory, AVaultWithPaymentMethodsIsToldTheyAreLeftOut)
{
    vault->paymentMethods = true;
    // The full sequence is compared, so the notice must follow the export. In the second case the
    // loop adds "Only a name, " before the payment methods; in the first there are no names and
    // the text goes straight to them. A cancelled save gives no notice.
    const struct {
        std::vector<ExportStructure> rows;
        bool saved;
        std::vector<std::string> told;
    } cases[] = {
        {{{.name = "Site", .urls = {"https://s.example"}}}, true, {"choose", "exported", "left out: payment methods"}},
        {{{.name = "Only a name"}}, true, {"choose", "exported", "left out: Only a name, payment methods"}},
        {{{.name = "Site", .urls = {"https://s.example"}}}, false, {"choose", "no file"}},
    };
    for (const auto& c : cases) {
        vault->rows = c.rows;
        installed.savePath.reset();
        if (c.saved) installed.savePath = folder.filePath("out.csv").toStdString();
        calls.clear();
        ExportStoryRequest r = request(ExportFormat::csv);
        // Replaces the fixture's callback, which would add the path, different on each run, to the
        // expected text.
        r.onExported = [this](std::string) { calls.push_back("exported"); };
        r.onElementsNotReadBack = [this](ExportNotReadBack notReadBack) {
            std::string text = "left out: ";
            for (const std::string& name : notReadBack.names) text += name + ", ";
            calls.push_back(text + (notReadBack.paymentMethods ? "payment methods" : "no payment method"));
        };
        runTask(storyExportVault(std::move(r)));
        EXPECT_EQ(calls, c.told);
    }
}

TEST_F(ExportStory, FailuresAreReportedAndEndTheLoader)
{
    // The vault throws once the format has been chosen. The error callback runs once, the
    // exception is reported under the story's name, and synchronisation ends as a failure.
    vault->exportFailure = std::make_exception_ptr(std::runtime_error("locked"));
    installed.savePath = folder.filePath("out.csv").toStdString();
    runTask(storyExportVault(request(ExportFormat::csv)));
    EXPECT_EQ(calls, (std::vector<std::string>{"choose", "error"}));
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].context, "storyExportVault");
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);

    calls.clear();
    vault->exportFailure = nullptr;
    // The vault answers again, but the parent folders do not exist and the story does not create
    // them, so this error comes from the writing step.
    installed.savePath = folder.filePath("missing/folder/out.csv").toStdString();
    runTask(storyExportVault(request(ExportFormat::csv)));
    EXPECT_EQ(calls, (std::vector<std::string>{"choose", "error"}));
    EXPECT_EQ(reporter->reports.back().message, "The export file cannot be written");
}

}  // namespace
}  // namespace tessaly

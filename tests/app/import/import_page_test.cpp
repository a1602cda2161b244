// The import page against the local personal server and the real import story: a browser's CSV
// export becomes accounts, the page closes, the file stays unless the user deletes it; the file
// problems and a cancelled choice each say what happened.
#include <fstream>
#include <set>

#include <QFile>
#include <QRegularExpression>
#include <QScrollArea>

#include "../vault_pages_fixture.h"
#include "app/pages/import/import_credentials_screen.h"
#include "model/views/internet_account_state.h"
#include "stories/export/export_story.h"
#include "stories/strength/password_strength.h"
#include "support/source_dir.h"
#include "ui/l10n/language.h"
#include "ui/widgets/banners/advice_tile.h"
#include "ui/widgets/dialogs/alert_dialog.h"

namespace tessaly::testing {
namespace {

// Each test drives the import page as a user would: a replaced file picker answers with a preset
// path, a click on the choose button starts the import, and the outcome is read from the toasts,
// the question dialog, the account list and the disk. The fixture opens a new vault and the import
// page first, so a test starts with that page on top. The picker, the toasts and the language are
// state shared by the whole program: a test sets the picker before the click, clears old toasts
// before waiting for a new one, and puts English back when it is done. The last tests need no
// window: they build an outcome by hand and compare the sentences made from it in English and
// French.
QCoro::Task<std::optional<PickFileResult>> pickPath(std::optional<std::string> path)
{
    // An empty optional plays the user who cancels the choice. The path is a by-value parameter,
    // so the coroutine frame keeps its own copy and the task does not depend on the lambda that
    // started it.
    if (!path) co_return std::nullopt;
    co_return PickFileResult{*path};
}

// Puts a fresh vault with the import page on top before each test, and offers the helpers that
// answer the file choice, copy a sample and read back what was imported.
class ImportPageTest : public VaultPagesTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: the window and the vault helpers used below are inherited
        // from it.
        VaultPagesTest::SetUp();
        // As the program does at start-up: the account list rates every password.
        setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
        // Keyboard focus belongs to the active window, and some tests here press Enter or Space on
        // a dialog or a tile.
        QApplication::setActiveWindow(window.get());
        openNewVault(QStringLiteral("Home"));
        waitIdle();
        openImportCredentialsScreen();
        // A fatal failure in SetUp makes googletest skip the test body, so no test clicks on a
        // page that did not open. TearDown still runs.
        ASSERT_EQ(topPage(), QStringLiteral("importCredentialsPage"));
    }

    void TearDown() override
    {
        // An empty picker replaces the test's own, so that its preset path does not reach a later
        // test.
        setImportFilePicker({});
        VaultPagesTest::TearDown();
        // Cleared after the base tear-down, so the estimator is still there for anything that
        // rates a password while the pages go away.
        setPasswordStrengthEstimator(nullptr);
    }

    // Sets the answer to the next file choice; call it before the click on the choose button. The
    // lambda holds its own copy of the path, so the same answer serves each further click until
    // the next call.
    void pick(std::optional<std::string> path)
    {
        setImportFilePicker([path](QWidget*) { return pickPath(path); });
    }

    // Gives the test a copy it may import and delete, which leaves the shared sample as it was.
    // Returns the path of the copy.
    std::string copySample(const char* name)
    {
        const QString target = QString::fromStdString((dataFolder() / name).string());
        // QFile::copy refuses to overwrite, so a copy left from before has to go first.
        QFile::remove(target);
        // An EXPECT, since the ASSERT macros return without a value and cannot stand in a function
        // that returns a string.
        EXPECT_TRUE(QFile::copy(QString::fromStdString((importSamplesDir() / name).string()), target));
        return target.toStdString();
    }

    std::filesystem::path dataFolder() const { return dataHome(); }

    // The sample imported from a copy in the data folder, until the question about the file; the
    // copy's path.
    std::string importUntilTheQuestion(const char* sample)
    {
        const std::string path = copySample(sample);
        pick(path);
        click(QStringLiteral("chooseImportFileButton"));
        // This helper returns the path even when the dialog did not show; a caller that needs the
        // dialog finds it again and asserts on it.
        EXPECT_NE(waitFor(QStringLiteral("confirmationDialog")), nullptr);
        return path;
    }

    // The accounts of the vault as (name, login) pairs. Two accounts with the same pair count
    // once, so tests where that can happen take the size of the list itself. A list that holds no
    // value gives an empty set, just as a vault without accounts does.
    std::set<std::pair<std::string, std::string>> accounts() const
    {
        std::set<std::pair<std::string, std::string>> found;
        if (const auto& list = internetAccountListState().value())
            for (const auto& account : *list) found.emplace(account->name(), account->login());
        return found;
    }
};

// Follows a whole import to its end with the answer that keeps the file: the toast, the warning
// about rows left out, the page already closed, the accounts made, then the file still on disk.
TEST_F(ImportPageTest, ABrowserCsvBecomesAccountsThePageClosesAndTheFileIsKeptWhenTheUserSaysSo)
{
    TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES();
    const std::string path = importUntilTheQuestion("pi-chrome.csv");
    auto* question = find(QStringLiteral("confirmationDialog"));
    // Fatal here, because the lines below look inside the dialog through this pointer.
    ASSERT_NE(question, nullptr);
    // Comparing the whole list also proves that no second toast came with the result.
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("12 imported elements: 12 accounts.")});
    // "empty entry" and "note" hold a name alone.
    auto* leftOut = question->findChild<AdviceTile*>();
    ASSERT_NE(leftOut, nullptr);
    EXPECT_EQ(leftOut->text(), QStringLiteral("2 rows of the file were not imported: a row needs a URL, a TOTP key, or a "
                                              "name with a login, a password or a note."));
    // Read while the question is still open: the import page must have given way to the vault page
    // by then, not after the answer.
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage")) << "the page closed before the question";
    // Twelve distinct pairs, matching the twelve accounts of the toast, so the set hides no
    // duplicate. The two "ovh.com" entries stay apart by their logins.
    const std::set<std::pair<std::string, std::string>> expected{
        {"mastodon.social", "ostqxi"},
        {"twitter.com", "ostqxi"},
        {"https://news.ycombinator.com", "ostqxi"},
        {"ovh.com", "jsdkyvbwjn"},
        {"ovh.com", "bynbyjhqjz"},
        {"aib", "dpbx@fner.ws"},
        {"dpbx@afoqwdr.tx", "dpbx"},
        {"dpbx@klivak.xb", "dpbx"},
        {"dpbx@mnyfymt.ws", "dpbx"},
        {"dpbx@fner.ws", "dpbx"},
        {"space title", "vkeelpbu"},
        {"empty password", "vkeelpbu"},
    };
    EXPECT_EQ(accounts(), expected);
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    waitIdle();
    // The file is checked once the dialog has gone. Checked earlier, it would exist whatever the
    // answer does.
    spinUntil([&] { return find(QStringLiteral("confirmationDialog")) == nullptr; });
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
}

// The other answer: confirming deletes the copy, and the accounts made from it stay in the vault.
TEST_F(ImportPageTest, TheDeleteAnswerRemovesTheImportedFile)
{
    TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES();
    const std::string path = importUntilTheQuestion("pi-firefox.csv");
    click(QStringLiteral("confirmButton"));
    // The deletion may finish some time after the click, hence the wait. The expectation below is
    // what fails the test if the file is still there when the wait ends.
    spinUntil([&] { return !QFile::exists(QString::fromStdString(path)); });
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    // Fourteen accounts; those whose address column holds no address ("space title", "note"...)
    // are named after the fallback address's host, so some share a name and login.
    ASSERT_TRUE(internetAccountListState().value());
    // Counted on the list rather than on accounts(), where entries sharing a name and a login
    // would merge and give fewer than fourteen.
    EXPECT_EQ(internetAccountListState().value()->size(), 14u);
    EXPECT_TRUE(accounts().contains({"localhost", "vkeelpbu"}));
    // A row without a login still becomes an account, with an empty one.
    EXPECT_TRUE(accounts().contains({"localhost", ""}));
}

// Deleting the file is not undone: Enter, as the question opens, keeps it.
TEST_F(ImportPageTest, EnterAtTheQuestionKeepsTheImportedFile)
{
    TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES();
    const std::string path = importUntilTheQuestion("pi-chrome.csv");
    // A fatal failure inside a helper ends the helper alone; this wrapper ends the test too,
    // before the file is checked after a key press that never happened.
    ASSERT_NO_FATAL_FAILURE(pressEnterInDialog(QStringLiteral("confirmationDialog")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
}

// Two ways to end up with nothing to import. Each must give one toast, leave the import page on
// top and add no account. No sample is needed, so this test runs without them.
TEST_F(ImportPageTest, NoChoiceAndAMissingFileSayWhatHappenedAndKeepThePage)
{
    // What the picker answers, empty for a cancelled choice, and the toast that must follow.
    struct Case {
        std::optional<std::string> path;
        QString toast;
    };
    const std::vector<Case> cases{
        {std::nullopt, QStringLiteral("No file selected")},
        // Whatever keeps the file from being read, the user is told the one fix they can make.
        {(dataFolder() / "gone.csv").string(), QStringLiteral("Your CSV file needs to be UTF-8 encoded.")},
    };
    for (const Case& c : cases) {
        // Without this, the toast of the previous case would end the wait below at once and be
        // compared with the new text.
        ToastHost::current()->clearAll();
        pick(c.path);
        click(QStringLiteral("chooseImportFileButton"));
        spinUntil([&] { return !toastTexts().isEmpty(); });
        EXPECT_EQ(toastTexts(), QStringList{c.toast});
        EXPECT_EQ(topPage(), QStringLiteral("importCredentialsPage"));
        EXPECT_TRUE(accounts().empty());
    }
}

// An error toast shows where it hides none of the browsers' tiles the user sees, nor the import
// button, on a narrow and a wide window, in both languages.
TEST_F(ImportPageTest, AnErrorToastLeavesTheTilesInSight)
{
    // Lives as long as the test, because the sizes and positions compared below depend on how the
    // theme draws the widgets.
    const AppTheme theme;
    const struct {
        const char* language;
        int width;
        const char* toast;
    } cases[] = {{"en", 420, "No file selected"}, {"fr", 420, "Aucun fichier sélectionné"}, {"en", 1100, "No file selected"}};
    // Set once for the three rounds: each click gets the same cancelled choice, the quickest way
    // to an error toast.
    pick(std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " at " + std::to_string(c.width));
        // Installed before the click, so that the toast is worded in this language.
        Language::install(QString::fromLatin1(c.language));
        window->resize(c.width, 700);
        ToastHost::current()->clearAll();
        click(QStringLiteral("chooseImportFileButton"));
        spinUntil([&] { return toastTexts() == QStringList{QString::fromUtf8(c.toast)}; });
        ASSERT_EQ(toastTexts(), QStringList{QString::fromUtf8(c.toast)});
        // Lets pending layout and move events run before positions are read.
        QCoreApplication::processEvents();
        const ToastWidget* toast = ToastHost::current()->toasts().front();
        // The toast, the viewport and the tiles are all mapped to the window's coordinates;
        // rectangles relative to different parents could not be compared.
        const QRect toastArea(toast->mapTo(window.get(), QPoint()), toast->size());
        EXPECT_GE(toastArea.top(), 0);
        // The viewport is the part of the scrolled page that can be seen. A tile beyond it has a
        // position too, but the toast cannot hide it from the user.
        const auto* viewport = navigator().top()->findChild<QScrollArea*>()->viewport();
        const QRect seenArea(viewport->mapTo(window.get(), QPoint()), viewport->size());
        QList<QWidget*> actions = navigator().top()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^passwordManagerCard_")));
        // Checked before the loop: if the tiles were renamed, the pattern would match nothing and
        // the loop would have no tile to test.
        ASSERT_EQ(actions.size(), 7);
        actions << find(QStringLiteral("chooseImportFileButton"));
        int seen = 0;
        for (const QWidget* action : actions) {
            // Only the visible part of a tile is judged. In a viewport ending at row 649, a tile
            // on rows 600 to 699 is cut to rows 600 to 649; one wholly below gives an empty
            // rectangle and is passed over.
            const QRect area = QRect(action->mapTo(window.get(), QPoint()), action->size()) & seenArea;
            if (area.isEmpty()) continue;
            ++seen;
            EXPECT_FALSE(toastArea.intersects(area)) << action->objectName().toStdString() << " at " << area.y() << ".."
                                                     << area.bottom() << ", toast " << toastArea.y() << ".." << toastArea.bottom();
        }
        // Guards against a pass by default: with nothing in sight, the loop above would have
        // compared nothing.
        EXPECT_GE(seen, 3) << "the button and tiles in sight";
    }
    // The language outlives the test, and other tests expect English texts.
    Language::install(QStringLiteral("en"));
}

// A KeePass export: the result says how many accounts and folders came in, and stays in front of
// the user with the question about the file, which also tells the field left out and why.
// Imported again, in French, everything is told as already in the vault.
TEST_F(ImportPageTest, AKeepassImportTellsWhatCameInThenWhatWasLeftOutAndWhy)
{
    TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES();
    const std::string path = copySample("pi-keepass.xml");
    // The order of the runs matters. The first fills the empty vault with 14 accounts and 7
    // folders; the second reads the same file and finds all 14 there, so it reports none imported
    // and no folder created. The field "pin" is reported both times, since it has no place on
    // either occasion.
    const struct {
        const char* language;
        QString imported;
        // Empty when no duplicate is expected; the dialog's text then goes without that line.
        QString duplicates;
        QString leftOut;
        QString question;
    } runs[] = {
        {"en", QStringLiteral("14 imported elements: 14 accounts. 7 folders created."), QString(),
         QStringLiteral("Not imported: the field pin (1 entry), which has no place in an account or a secure code. "
                        "Its text is only in the file."),
         QStringLiteral("Delete imported file?")},
        {"fr", QStringLiteral("0 élément importé."),
         QStringLiteral("14 éléments du fichier sont déjà dans le coffre-fort\u00a0: ils n'ont pas été importés une "
                        "seconde fois."),
         QStringLiteral("Non importé\u00a0: le champ pin (1 entrée), qui n'a pas sa place dans un compte ou un code "
                        "sécurisé. Son texte n'est que dans le fichier."),
         QStringLiteral("Supprimer le fichier importé ?")},
    };
    for (const auto& run : runs) {
        Language::install(QString::fromLatin1(run.language));
        // The first run uses the page opened by the set-up. A finished import closes it, so the
        // second run has to open it again.
        if (topPage() != QStringLiteral("importCredentialsPage")) openImportCredentialsScreen();
        ToastHost::current()->clearAll();
        pick(path);
        click(QStringLiteral("chooseImportFileButton"));
        auto* question = waitFor(QStringLiteral("confirmationDialog"));
        ASSERT_NE(question, nullptr);
        // Checked before first(), which needs a list that is not empty.
        ASSERT_EQ(ToastHost::current()->toasts().size(), 1);
        const ToastWidget* toast = ToastHost::current()->toasts().first();
        EXPECT_EQ(toast->text(), run.imported);
        // text() is the whole message and shownText() what is drawn; a final ellipsis there would
        // mean that the result was cut short.
        EXPECT_FALSE(toast->shownText().endsWith(QChar(0x2026))) << toast->shownText().toStdString();
        QStringList shown;
        for (const QLabel* label : question->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) shown << label->text();
        }
        // The dialog repeats the result, adds the duplicates on a line of their own if there are
        // any, then asks its question after a blank line. In the French run that makes "0 élément
        // importé.", a line break, the sentence on the 14 duplicates, a blank line and the
        // question.
        const QString result = run.duplicates.isEmpty() ? run.imported : run.imported + u'\n' + run.duplicates;
        // value(0) gives an empty string when no label had text, so that case fails the comparison
        // instead of reading past the end of the list.
        EXPECT_EQ(shown.value(0), result + QStringLiteral("\n\n") + run.question);
        auto* warning = question->findChild<AdviceTile*>();
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(warning->text(), run.leftOut);
        // Cancelling keeps the file, which the second run imports again.
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        spinUntil([&] { return find(QStringLiteral("confirmationDialog")) == nullptr; });
        waitIdle();
    }
    Language::install(QStringLiteral("en"));
    ASSERT_TRUE(internetAccountListState().value());
    // Still 14 after two imports: the second added nothing.
    EXPECT_EQ(internetAccountListState().value()->size(), 14u);
}

// The app's own exports come in whole, in both languages: the result counts every row, and
// nothing is told as left out (the CSV file's "url" column repeats the first address).
TEST_F(ImportPageTest, TheAppsOwnExportComesInWholeAndNothingIsToldLeftOut)
{
    // Four rows that between them use two addresses, a TOTP key with settings of its own, a row
    // with nothing but a name and a key, a note with an accent and a line break, nested folders
    // and a secure code. The suffix makes the names of the second run new, so its rows are not
    // taken for duplicates of the first.
    const auto rowsNamed = [](const std::string& suffix) {
        return std::vector<ExportStructure>{
            {.name = "Mail" + suffix, .urls = {"https://mail.example", "https://webmail.example"}, .username = "ann",
             .password = "pw", .folder = "Work/Mail", .totp = "otpauth://totp/?secret=JBSWY3DP&algorithm=SHA256&digits=8"},
            {.name = "Secret only" + suffix, .totp = "otpauth://totp/?secret=GEZDGNBVGY3TQOJQ"},
            {.name = "Forum" + suffix, .username = "bob", .password = "x", .note = "Caf\u00e9\nligne 2", .folder = "Work"},
            {.name = "Pin" + suffix, .password = "1234", .folder = "Work", .isSecureCode = true},
        };
    };
    // Both runs count 3 accounts and 1 code. The first also creates "Work" and "Mail" inside it,
    // hence 2 folders; the second finds them in place, so its text has no sentence about folders.
    const struct {
        const char* language;
        ExportFormat format;
        std::string suffix;
        QString imported;
    } runs[] = {
        {"en", ExportFormat::csv, "", QStringLiteral("4 imported elements: 3 accounts and 1 secure code. 2 folders created.")},
        {"fr", ExportFormat::json, " 2", QStringLiteral("4 \u00e9l\u00e9ments import\u00e9s\u00a0: 3 comptes et 1 code s\u00e9curis\u00e9.")},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.language);
        Language::install(QString::fromLatin1(run.language));
        if (topPage() != QStringLiteral("importCredentialsPage")) openImportCredentialsScreen();
        ToastHost::current()->clearAll();
        const std::string path = (dataFolder() / ("export." + exportFormatExtension(run.format))).string();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the import opens it. Binary mode keeps the encoded bytes as they are, line breaks
        // included, on every platform.
        std::ofstream(path, std::ios::binary) << encodeExport(run.format, rowsNamed(run.suffix), "2026/03/05");
        pick(path);
        click(QStringLiteral("chooseImportFileButton"));
        auto* question = waitFor(QStringLiteral("confirmationDialog"));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(toastTexts(), QStringList{run.imported});
        // The dialog holds an advice tile when something was left out, as the tests above show;
        // here there must be none.
        EXPECT_EQ(question->findChild<AdviceTile*>(), nullptr) << "nothing left out";
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        spinUntil([&] { return find(QStringLiteral("confirmationDialog")) == nullptr; });
        waitIdle();
    }
    Language::install(QStringLiteral("en"));
    std::set<std::string> names;
    for (const auto& [name, login] : accounts()) names.insert(name);
    // Three names from each run. "Pin" is missing because it came in as a secure code, which the
    // account list does not hold.
    EXPECT_EQ(names, (std::set<std::string>{"Forum", "Forum 2", "Mail", "Mail 2", "Secret only", "Secret only 2"}));
}

// Files the import does not read say what it reads, whole in their toast, in both languages, on
// a narrow and a wide window; the page stays, nothing is imported and the synchronisation
// indicator, green before, stays green: a refused file touched nothing.
TEST_F(ImportPageTest, RefusedFilesSayWhatTheImportReads)
{
    TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES();
    // The app's own fonts, in which the texts are measured.
    const AppTheme theme;
    const std::string dashlane = copySample("pi-dashlane-headerless.csv");
    // The same export without its one-cell first line: a first row of data.
    QFile full(QString::fromStdString(dashlane));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    QByteArray rows = full.readAll();
    // Removes the first line with its line break. If there were no line break, indexOf would give
    // -1 and nothing would be removed.
    rows.remove(0, rows.indexOf('\n') + 1);
    const std::string dataFirst = (dataFolder() / "dashlane-data-first.csv").string();
    QFile cut(QString::fromStdString(dataFirst));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(rows);
    // Closing writes out what is still buffered, so the import reads the whole file.
    cut.close();
    const std::string bitwarden = copySample("kpxc-bitwarden_export.json");
    // The column list that each of the messages below quotes in place of %1.
    const QString columns = QStringLiteral("name, urls, username, password, note, folder, totp");
    // Three refusals with different reasons: a first line that is not a list of column names
    // separated by commas, a first line of data that names no known column, and JSON laid out by
    // another program.
    const struct {
        std::string path;
        QString english;
        QString french;
    } cases[] = {
        {dashlane,
         QStringLiteral("Wrong CSV format: the first line must name the columns the import reads (%1), separated by "
                        "commas.").arg(columns),
         QStringLiteral("Format CSV incorrect : la première ligne doit nommer les colonnes que l'import lit (%1), "
                        "séparées par des virgules.").arg(columns)},
        {dataFirst,
         QStringLiteral("Wrong CSV format: the first line must name the columns the import reads (%1), and it names "
                        "none of them.").arg(columns),
         QStringLiteral("Format CSV incorrect : la première ligne doit nommer les colonnes que l'import lit (%1), et "
                        "elle n'en nomme aucune.").arg(columns)},
        {bitwarden,
         QStringLiteral("This file cannot be imported: the import reads only the JSON that Tessaly exports (a list of "
                        "%1); from another manager, import a CSV.").arg(columns),
         QStringLiteral("Ce fichier ne peut pas être importé : seul le JSON exporté par Tessaly est lu (liste de "
                        "%1)\u00a0; d'un autre gestionnaire, importez un CSV.").arg(columns)},
    };
    // A JSON export cut short.
    const std::string truncated = (dataFolder() / "cut.json").string();
    // Kept out of the table above, because this file is used to check the synchronisation state
    // and not the wording of its toast.
    QFile cutJson(QString::fromStdString(truncated));
    ASSERT_TRUE(cutJson.open(QIODevice::WriteOnly));
    // The text stops inside the second object, after one complete entry; that entry must not be
    // imported either, as the empty account list at the end confirms.
    cutJson.write(R"([{"name":"Mail","username":"ann","password":"pw"},{"name":"Ba)");
    cutJson.close();
    // The starting point for the checks in the loop: they can say that the state did not change
    // only if it was a success before.
    ASSERT_EQ(synchronizationState().value(), SyncState::success);
    // Two widths, two languages and three files make twelve refusals, with the truncated file
    // tried once more for each width and language.
    for (const int width : {420, 1100}) {
        window->resize(width, 700);
        for (const char* language : {"en", "fr"}) {
            Language::install(QString::fromLatin1(language));
            for (const auto& c : cases) {
                SCOPED_TRACE(c.path + " " + language + " at " + std::to_string(width));
                ToastHost::current()->clearAll();
                pick(c.path);
                click(QStringLiteral("chooseImportFileButton"));
                spinUntil([&] { return !toastTexts().isEmpty(); });
                // Compared as strings; == on the two char pointers would compare addresses.
                const QString expected = QLatin1String(language) == QLatin1String("en") ? c.english : c.french;
                EXPECT_EQ(toastTexts(), QStringList{expected});
                ASSERT_EQ(ToastHost::current()->toasts().size(), 1);
                const ToastWidget* toast = ToastHost::current()->toasts().first();
                // The drawn text may be broken over several lines. Both sides have their white
                // space reduced to single spaces, non-breaking ones included, so any difference
                // left is a word missing from the toast.
                EXPECT_EQ(QString(toast->shownText()).replace(u'\n', u' ').simplified(), expected.simplified());
                EXPECT_EQ(ToastHost::current()->displayTimeOf(toast), std::chrono::seconds(15));
                const QRect area(toast->mapTo(window.get(), QPoint()), toast->size());
                // The whole toast must lie within the window; the text alone could match while
                // part of it is drawn outside.
                EXPECT_TRUE(window->rect().contains(area)) << area.y() << ".." << area.bottom();
                EXPECT_EQ(topPage(), QStringLiteral("importCredentialsPage"));
            }
            ToastHost::current()->clearAll();
            pick(truncated);
            click(QStringLiteral("chooseImportFileButton"));
            spinUntil([&] { return !toastTexts().isEmpty(); });
            // Checked in each round, so a failure tells the language and the width at which the
            // state changed.
            EXPECT_EQ(synchronizationState().value(), SyncState::success) << language << " at " << width;
        }
    }
    Language::install(QStringLiteral("en"));
    // Covers all the rounds at once: a single account let in by any refused file would show here.
    EXPECT_TRUE(accounts().empty());
    // Back on the vault page, the indicator offers no retry.
    navigator().maybePop();
    // The button is looked up once the vault page is back on top.
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    auto* sync = waitFor<QAbstractButton>(QStringLiteral("syncButton"));
    ASSERT_NE(sync, nullptr);
    EXPECT_NE(sync->toolTip(), QStringLiteral("Retry synchronization"));
}

// Checks the tiles by their numbered names, so a change of order fails as surely as a missing
// tile. Then it opens the instructions by mouse and by keyboard.
TEST_F(ImportPageTest, TheHelpShowsTheSevenManagersInOrderAndTheirInstructions)
{
    const QStringList expected{QStringLiteral("Chrome (Desktop)"), QStringLiteral("Chrome (Mobile)"), QStringLiteral("Brave"),
                               QStringLiteral("Safari (MacOS)"),   QStringLiteral("Firefox"),         QStringLiteral("Edge"),
                               QStringLiteral("Opera")};
    QStringList names;
    for (int i = 0; i < 7; ++i) {
        auto* card = find<PasswordManagerCard>(QStringLiteral("passwordManagerCard_%1").arg(i));
        ASSERT_NE(card, nullptr);
        names << card->findChild<QLabel*>(QStringLiteral("passwordManagerName"))->text();
    }
    EXPECT_EQ(names, expected);

    // Numbers start at 0, so tile 4 is the fifth name above, Firefox; the link expected below is
    // that browser's own page of logins.
    QTest::mouseClick(find(QStringLiteral("passwordManagerCard_4")), Qt::LeftButton);
    auto* dialog = waitFor<AlertDialog>(QStringLiteral("exportInstructionsDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* link = dialog->findChild<QPushButton*>(QStringLiteral("instructionLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("about:logins"));
    auto* icon = dialog->findChild<QLabel*>(QStringLiteral("instructionMenuIcon"));
    ASSERT_NE(icon, nullptr);
    // The icon is recognised by the path kept in a property of the label, without comparing
    // pixels.
    EXPECT_EQ(icon->property("iconPath").toString(), QStringLiteral("assets/icons/more_horiz.svg"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    spinUntil([&] { return find(QStringLiteral("exportInstructionsDialog")) == nullptr; });

    // From the keyboard, a card opens as every other tile: Enter or Space where the focus is.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        QWidget* card = find(QStringLiteral("passwordManagerCard_0"));
        card->setFocus(Qt::TabFocusReason);
        // The key goes straight to the card, so this checks what the card does with it, not how
        // Tab gets there.
        QTest::keyClick(card, key);
        auto* opened = waitFor<AlertDialog>(QStringLiteral("exportInstructionsDialog"));
        ASSERT_NE(opened, nullptr) << key;
        opened->done(QDialog::Accepted);
        // The dialog must be gone before the next key is tried, or the next wait could find this
        // one and pass without a new one opening.
        spinUntil([&] { return find(QStringLiteral("exportInstructionsDialog")) == nullptr; });
    }
}

// Builds an outcome from its counts, with the total of created elements worked out from them:
// outcomeOf(11, 1, 3, 1) gives 12 created, which is the "12 imported elements" expected below. The
// number of addresses left out has no parameter; the cases that need one set it themselves.
ImportOutcome outcomeOf(std::int64_t accounts, std::int64_t codes, std::int64_t folders, std::int64_t duplicates,
                        std::int64_t dropped = 0, std::vector<UnreadColumn> unread = {})
{
    ImportOutcome outcome;
    outcome.created = accounts + codes;
    outcome.accounts = accounts;
    outcome.secureCodes = codes;
    outcome.folders = folders;
    outcome.duplicates = duplicates;
    outcome.dropped = dropped;
    outcome.unread = std::move(unread);
    return outcome;
}

// Counts take the singular for one (and, in French, for none); the elements come by kind, then
// the folders made; the duplicates left out and what was not imported say why.
TEST(ImportResultTexts, CountsTakeTheirNumberInBothLanguages)
{
    // Covers one, none, and several of each kind. None is plural in English ("0 imported
    // elements") but singular in French ("0 élément importé"), and a kind or a folder count of
    // zero is left out of the sentence.
    const struct {
        ImportOutcome outcome;
        QString english;
        QString french;
    } cases[] = {
        {outcomeOf(1, 0, 0, 0), QStringLiteral("1 imported element: 1 account."),
         QStringLiteral("1 élément importé\u00a0: 1 compte.")},
        {outcomeOf(0, 0, 0, 0), QStringLiteral("0 imported elements."), QStringLiteral("0 élément importé.")},
        {outcomeOf(11, 1, 3, 1), QStringLiteral("12 imported elements: 11 accounts and 1 secure code. 3 folders created."),
         QStringLiteral("12 éléments importés\u00a0: 11 comptes et 1 code sécurisé. 3 dossiers créés.")},
        {outcomeOf(0, 2, 1, 3), QStringLiteral("2 imported elements: 2 secure codes. 1 folder created."),
         QStringLiteral("2 éléments importés\u00a0: 2 codes sécurisés. 1 dossier créé.")},
    };
    // The texts follow the language installed at the time of the call, so it is set again before
    // each comparison.
    for (const auto& c : cases) {
        Language::install(QStringLiteral("en"));
        EXPECT_EQ(importedText(c.outcome), c.english);
        Language::install(QStringLiteral("fr"));
        EXPECT_EQ(importedText(c.outcome), c.french);
    }

    // With no duplicates the result is an empty optional, not an empty string, so "nothing to say"
    // cannot be mistaken for a text.
    const struct {
        std::int64_t duplicates;
        std::optional<QString> english;
        std::optional<QString> french;
    } duplicates[] = {
        {1, QStringLiteral("1 element of the file is already in the vault: it was not imported again."),
         QStringLiteral("1 élément du fichier est déjà dans le coffre-fort\u00a0: il n'a pas été importé une seconde fois.")},
        {3, QStringLiteral("3 elements of the file are already in the vault: they were not imported again."),
         QStringLiteral("3 éléments du fichier sont déjà dans le coffre-fort\u00a0: ils n'ont pas été importés une seconde fois.")},
        {0, std::nullopt, std::nullopt},
    };
    // French first and English last, so the loop leaves English installed for the tests that
    // follow.
    for (const auto& c : duplicates) {
        Language::install(QStringLiteral("fr"));
        EXPECT_EQ(duplicatesText(outcomeOf(2, 0, 0, c.duplicates)), c.french);
        Language::install(QStringLiteral("en"));
        EXPECT_EQ(duplicatesText(outcomeOf(2, 0, 0, c.duplicates)), c.english);
    }

    // In each unread column, the last number is the count of entries shown in brackets. The middle
    // one is the column's number and appears only if the column has no name: {std::nullopt, 9, 1}
    // reads "column 9 (1 entry)", while {"pin", 5, 3} reads "pin (3 entries)". Rows, fields and
    // addresses left out each have their own sentence, joined by a line break when more than one
    // applies.
    const struct {
        ImportOutcome outcome;
        std::optional<QString> english;
        std::optional<QString> french;
    } leftOut[] = {
        {outcomeOf(3, 0, 0, 0, 0, {{"pin", 5, 1}}),
         QStringLiteral("Not imported: the field pin (1 entry), which has no place in an account or a secure code. "
                        "Its text is only in the file."),
         QStringLiteral("Non importé\u00a0: le champ pin (1 entrée), qui n'a pas sa place dans un compte ou un code "
                        "sécurisé. Son texte n'est que dans le fichier.")},
        {outcomeOf(3, 0, 0, 0, 2, {{"pin", 5, 3}, {"url 2", 6, 2}, {std::nullopt, 9, 1}}),
         QStringLiteral("2 rows of the file were not imported: a row needs a URL, a TOTP key, or a name with a login, "
                        "a password or a note.\n"
                        "Not imported: the fields pin (3 entries), url 2 (2 entries) and column 9 (1 entry), which have "
                        "no place in an account or a secure code. Their text is only in the file."),
         QStringLiteral("2 lignes du fichier n'ont pas été importées\u00a0: une ligne doit avoir une URL, une clé TOTP, "
                        "ou un nom avec un pseudo, un mot de passe ou une note.\n"
                        "Non importés\u00a0: les champs pin (3 entrées), url 2 (2 entrées) et colonne 9 (1 entrée), qui "
                        "n'ont pas leur place dans un compte ou un code sécurisé. Leur texte n'est que dans le fichier.")},
        {outcomeOf(0, 0, 0, 0, 1),
         QStringLiteral("1 row of the file was not imported: a row needs a URL, a TOTP key, or a name with a login, "
                        "a password or a note."),
         QStringLiteral("1 ligne du fichier n'a pas été importée\u00a0: une ligne doit avoir une URL, une clé TOTP, "
                        "ou un nom avec un pseudo, un mot de passe ou une note.")},
        {[] {
             // A lambda called on the spot, since this count has to be set after outcomeOf() has
             // returned.
             ImportOutcome outcome = outcomeOf(1, 0, 0, 0, 1);
             outcome.urlsLeftOut = 5;
             return outcome;
         }(),
         QStringLiteral("1 row of the file was not imported: a row needs a URL, a TOTP key, or a name with a login, "
                        "a password or a note.\n"
                        "5 web addresses of the file were not imported: an element keeps its first 100."),
         QStringLiteral("1 ligne du fichier n'a pas été importée\u00a0: une ligne doit avoir une URL, une clé TOTP, "
                        "ou un nom avec un pseudo, un mot de passe ou une note.\n"
                        "5 adresses web du fichier n'ont pas été importées\u00a0: un élément garde ses 100 premières.")},
        {[] {
             // The same without any dropped row: the sentence about addresses then stands alone,
             // with no empty line before it, and in the singular.
             ImportOutcome outcome = outcomeOf(1, 0, 0, 0);
             outcome.urlsLeftOut = 1;
             return outcome;
         }(),
         QStringLiteral("1 web address of the file was not imported: an element keeps its first 100."),
         QStringLiteral("1 adresse web du fichier n'a pas été importée\u00a0: un élément garde ses 100 premières.")},
        // Duplicates are in the vault already: nothing of them is lost.
        {outcomeOf(3, 0, 0, 2), std::nullopt, std::nullopt},
    };
    for (const auto& c : leftOut) {
        Language::install(QStringLiteral("fr"));
        EXPECT_EQ(notImportedText(c.outcome), c.french);
        Language::install(QStringLiteral("en"));
        EXPECT_EQ(notImportedText(c.outcome), c.english);
    }
}

// Any file-system failure asks for what the user can fix: a file saved as UTF-8.
TEST(ImportResultTexts, FileSystemFailuresAskForAUtf8File)
{
    // The three problems share one text, a failed deletion included, so a caller cannot tell from
    // the wording which of them occurred.
    for (const ImportFileProblem problem :
         {ImportFileProblem::cannotOpen, ImportFileProblem::cannotRead, ImportFileProblem::cannotDelete}) {
        Language::install(QStringLiteral("fr"));
        EXPECT_EQ(importFileProblemText(problem), QStringLiteral("Votre fichier CSV doit être encodé en UTF-8."));
        Language::install(QStringLiteral("en"));
        EXPECT_EQ(importFileProblemText(problem), QStringLiteral("Your CSV file needs to be UTF-8 encoded."));
    }
}

}  // namespace
}  // namespace tessaly::testing

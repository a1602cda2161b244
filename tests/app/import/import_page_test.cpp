// The import page against the local personal server and the real import story: a browser's CSV
// export becomes accounts, the page closes, the file stays unless the user deletes it; the file
// problems and a cancelled choice each say what happened.
#include <set>

#include <QFile>

#include "../vault_pages_fixture.h"
#include "app/pages/import/import_credentials_screen.h"
#include "model/views/internet_account_state.h"
#include "stories/strength/password_strength.h"
#include "support/source_dir.h"
#include "ui/l10n/language.h"
#include "ui/widgets/dialogs/alert_dialog.h"

namespace tessaly::testing {
namespace {

QCoro::Task<std::optional<PickFileResult>> pickPath(std::optional<std::string> path)
{
    if (!path) co_return std::nullopt;
    co_return PickFileResult{*path};
}

class ImportPageTest : public VaultPagesTest {
protected:
    void SetUp() override
    {
        VaultPagesTest::SetUp();
        // As the program does at start-up: the account list rates every password.
        setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
        QApplication::setActiveWindow(window.get());
        openNewVault(QStringLiteral("Home"));
        waitIdle();
        openImportCredentialsScreen();
        ASSERT_EQ(topPage(), QStringLiteral("importCredentialsPage"));
    }

    void TearDown() override
    {
        setImportFilePicker({});
        VaultPagesTest::TearDown();
        setPasswordStrengthEstimator(nullptr);
    }

    void pick(std::optional<std::string> path)
    {
        setImportFilePicker([path](QWidget*) { return pickPath(path); });
    }

    std::string copySample(const char* name)
    {
        const QString target = QString::fromStdString((dataFolder() / name).string());
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QString::fromStdString((importSamplesDir() / name).string()), target));
        return target.toStdString();
    }

    std::filesystem::path dataFolder() const { return dataHome(); }

    std::set<std::pair<std::string, std::string>> accounts() const
    {
        std::set<std::pair<std::string, std::string>> found;
        if (const auto& list = internetAccountListState().value())
            for (const auto& account : *list) found.emplace(account->name(), account->login());
        return found;
    }
};

TEST_F(ImportPageTest, ABrowserCsvBecomesAccountsThePageClosesAndTheFileIsKeptWhenTheUserSaysSo)
{
    TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES();
    const std::string path = copySample("pi-chrome.csv");
    pick(path);
    click(QStringLiteral("chooseImportFileButton"));
    auto* question = waitFor(QStringLiteral("confirmationDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("12 imported elements")));
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage")) << "the page closed before the question";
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
    spinUntil([&] { return find(QStringLiteral("confirmationDialog")) == nullptr; });
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(ImportPageTest, TheDeleteAnswerRemovesTheImportedFile)
{
    TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES();
    const std::string path = copySample("pi-firefox.csv");
    pick(path);
    click(QStringLiteral("chooseImportFileButton"));
    click(QStringLiteral("confirmButton"));
    spinUntil([&] { return !QFile::exists(QString::fromStdString(path)); });
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    // Fourteen accounts; those whose address column holds no address ("space title", "note"...)
    // are named after the fallback address's host, so some share a name and login.
    ASSERT_TRUE(internetAccountListState().value());
    EXPECT_EQ(internetAccountListState().value()->size(), 14u);
    EXPECT_TRUE(accounts().contains({"localhost", "vkeelpbu"}));
    EXPECT_TRUE(accounts().contains({"localhost", ""}));
}

TEST_F(ImportPageTest, NoChoiceAndAMissingFileSayWhatHappenedAndKeepThePage)
{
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
        ToastHost::current()->clearAll();
        pick(c.path);
        click(QStringLiteral("chooseImportFileButton"));
        spinUntil([&] { return !toastTexts().isEmpty(); });
        EXPECT_EQ(toastTexts(), QStringList{c.toast});
        EXPECT_EQ(topPage(), QStringLiteral("importCredentialsPage"));
        EXPECT_TRUE(accounts().empty());
    }
}

// Files the import does not read say what it reads, whole in their toast, in both languages;
// the page stays and nothing is imported.
TEST_F(ImportPageTest, RefusedFilesSayWhatTheImportReads)
{
    const std::string dashlane = copySample("pi-dashlane-headerless.csv");
    // The same export without its one-cell first line: a first row of data.
    QFile full(QString::fromStdString(dashlane));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    QByteArray rows = full.readAll();
    rows.remove(0, rows.indexOf('\n') + 1);
    const std::string dataFirst = (dataFolder() / "dashlane-data-first.csv").string();
    QFile cut(QString::fromStdString(dataFirst));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(rows);
    cut.close();
    const std::string bitwarden = copySample("kpxc-bitwarden_export.json");
    const QString columns = QStringLiteral("name, urls, username, password, note, folder, totp");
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
    for (const char* language : {"en", "fr"}) {
        Language::install(QString::fromLatin1(language));
        for (const auto& c : cases) {
            ToastHost::current()->clearAll();
            pick(c.path);
            click(QStringLiteral("chooseImportFileButton"));
            spinUntil([&] { return !toastTexts().isEmpty(); });
            const QString expected = QLatin1String(language) == QLatin1String("en") ? c.english : c.french;
            EXPECT_EQ(toastTexts(), QStringList{expected}) << c.path;
            ASSERT_EQ(ToastHost::current()->toasts().size(), 1);
            EXPECT_FALSE(ToastHost::current()->toasts().first()->shownText().endsWith(QChar(0x2026))) << c.path << " " << language;
            EXPECT_EQ(topPage(), QStringLiteral("importCredentialsPage"));
        }
    }
    Language::install(QStringLiteral("en"));
    EXPECT_TRUE(accounts().empty());
}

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

    QTest::mouseClick(find(QStringLiteral("passwordManagerCard_4")), Qt::LeftButton);
    auto* dialog = waitFor<AlertDialog>(QStringLiteral("exportInstructionsDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* link = dialog->findChild<QPushButton*>(QStringLiteral("instructionLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("about:logins"));
    auto* icon = dialog->findChild<QLabel*>(QStringLiteral("instructionMenuIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->property("iconPath").toString(), QStringLiteral("assets/icons/more_horiz.svg"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    spinUntil([&] { return find(QStringLiteral("exportInstructionsDialog")) == nullptr; });
}

// Counts take the singular for one (and, in French, for none); what was not imported names its
// columns and how many of their cells held text.
TEST(ImportResultTexts, CountsTakeTheirNumberInBothLanguages)
{
    const auto outcome = [](std::int64_t created, std::int64_t duplicates, std::vector<UnreadColumn> unread) {
        return ImportOutcome{created, duplicates, std::move(unread)};
    };
    const struct {
        ImportOutcome outcome;
        QString english;
        QString french;
    } cases[] = {
        {outcome(1, 0, {}), QStringLiteral("1 imported element"), QStringLiteral("1 élément importé")},
        {outcome(0, 0, {}), QStringLiteral("0 imported elements"), QStringLiteral("0 élément importé")},
        {outcome(12, 1, {}), QStringLiteral("12 imported elements\n1 duplicate left out"),
         QStringLiteral("12 éléments importés\n1 doublon ignoré")},
        {outcome(2, 3, {}), QStringLiteral("2 imported elements\n3 duplicates left out"),
         QStringLiteral("2 éléments importés\n3 doublons ignorés")},
    };
    for (const auto& c : cases) {
        Language::install(QStringLiteral("en"));
        EXPECT_EQ(importedText(c.outcome), c.english);
        Language::install(QStringLiteral("fr"));
        EXPECT_EQ(importedText(c.outcome), c.french);
    }
    const ImportOutcome unread = outcome(3, 0, {{"fields", 5, 3}, {std::nullopt, 9, 1}});
    Language::install(QStringLiteral("fr"));
    EXPECT_EQ(notImportedText(unread), QStringLiteral("Non importé\u00a0: fields (3 entrées), colonne 9 (1 entrée)"));
    Language::install(QStringLiteral("en"));
    EXPECT_EQ(notImportedText(unread), QStringLiteral("Not imported: fields (3 entries), column 9 (1 entry)"));
    EXPECT_EQ(notImportedText(outcome(3, 2, {})), std::nullopt);
}

// Any file-system failure asks for what the user can fix: a file saved as UTF-8.
TEST(ImportResultTexts, FileSystemFailuresAskForAUtf8File)
{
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

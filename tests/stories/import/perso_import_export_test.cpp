/*
 * Runs the import and export stories against a personal vault and checks what they leave in three
 * places: the vault's unlocked state, the server's log and the files on disk. The fixture makes
 * one vault current, replaces the save-file hook with one that answers `savePath`, and offers
 * helpers that fill a story request, run it to its end and hand back what its callbacks received.
 * A test therefore sets `savePath` and the current vault before it exports, since the stories take
 * both from shared state rather than from arguments. Round trips are judged by turning a vault
 * into sorted text lines and comparing those of the source with those of the copy.
 */
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/app/sync_state.h"
#include "state/folder_tree/generate_path.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/export/export_story.h"
#include "stories/import/export_structure_json.h"
#include "stories/import/import_export_vault.h"
#include "stories/import/import_story.h"
#include "support/run_task.h"
#include "tests/vaults/vaults_fixture.h"

#include "import_samples.h"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using testing::runTask;

// A personal vault of the local server, current, reached by the stories through their default
// look-up of the current vault.
class PersoImportExport : public testing::PersoVaultTest {
protected:
    void SetUp() override
    {
        PersoVaultTest::SetUp();
        ASSERT_TRUE(files.isValid());
        vault = createVault(0, "Personal");
        vaultListOrchestrator().registerPersoVault(vault);
        setCurrentVault(0, false);
        // The hook is reached through a global accessor and outlives the fixture, so the original
        // is kept before the next line replaces it.
        m_savedSaveFile = importExportHooks().saveFile;
        // Reads `savePath` when the export asks for a file, not when the hook is installed, so a
        // test can change the path between two exports. While `savePath` is unset the hook answers
        // nullopt.
        importExportHooks().saveFile = [this](std::string, std::string, std::string) -> QCoro::Task<std::optional<std::string>> {
            co_return std::optional<std::string>(savePath);
        };
    }

    void TearDown() override
    {
        // The replacement hook captures `this`; left in place, it would point to a destroyed
        // fixture once the test ends.
        importExportHooks().saveFile = m_savedSaveFile;
        PersoVaultTest::TearDown();
    }

    // Imports the file; answers the count, or -1 when the story failed.
    std::int64_t importFile(const std::string& path)
    {
        // Only `onImported` changes this, so -1 stays apart from 0, which is the proper answer for
        // an import that finds nothing new.
        std::int64_t count = -1;
        ImportStoryRequest request;
        request.onNoFileSelected = [] { ADD_FAILURE() << "no file"; };
        request.onFileSystemError = [](ImportFileProblem) { ADD_FAILURE() << "file system"; };
        request.onError = [](std::exception_ptr) { ADD_FAILURE() << "error"; };
        request.onProSyncFailed = [] { ADD_FAILURE() << "pro sync failed"; };
        request.onImported = [this, &count](const ImportOutcome& outcome) {
            count = outcome.created;
            lastOutcome = outcome;
        };
        // The captured path lives in the closure, not in the coroutine's frame, so the closure
        // held by the request has to outlive the coroutine it starts.
        request.pickFile = [path]() -> QCoro::Task<std::optional<PickFileResult>> { co_return PickFileResult{path}; };
        // Agrees to the deletion, so a successful import removes its source file; a test that
        // imports the same content twice has to write the file again.
        request.confirmDeleteImportedFile = [](ImportOutcome) -> QCoro::Task<bool> { co_return true; };
        runTask(storyOnImportPressed(std::move(request)));
        return count;
    }

    // Creates the file in the temporary directory, replacing one of the same name, and answers its
    // full path. Binary mode keeps line ends exactly as given, and the temporary stream is closed
    // at the end of its statement, so the content is on disk before the path is returned.
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = files.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Exports the current vault in the format to `savePath`; answers the names the export said an
    // import would not give back as they are.
    std::vector<std::string> exportTo(ExportFormat format)
    {
        std::vector<std::string> notReadBack;
        ExportStoryRequest request;
        request.dialogTitle = "Tessaly CSV export";
        request.onNoFileSelected = [] { ADD_FAILURE() << "no file"; };
        request.onError = [] { ADD_FAILURE() << "error"; };
        request.onExportNotAllowed = [] { ADD_FAILURE() << "not allowed"; };
        request.chooseFormat = [format]() -> QCoro::Task<std::optional<ExportFormat>> { co_return format; };
        // Cleared before each run: if the callback below is not reached, the flag reads false
        // instead of keeping the previous export's answer.
        paymentMethodsLeftOut = false;
        request.onElementsNotReadBack = [this, &notReadBack](ExportNotReadBack told) {
            notReadBack = std::move(told.names);
            paymentMethodsLeftOut = told.paymentMethods;
        };
        runTask(storyExportVault(std::move(request)));
        return notReadBack;
    }

    QTemporaryDir files;
    std::shared_ptr<PersoVaultOrchestrator> vault;
    // Where the save-file hook sends the next export; to be set before the export starts.
    std::optional<std::string> savePath;
    // Written only when an import succeeds, so after a failed one it still holds the earlier
    // outcome.
    ImportOutcome lastOutcome;
    // What the last export said of the vault's payment methods.
    bool paymentMethodsLeftOut = false;

private:
    decltype(ImportExportHooks::saveFile) m_savedSaveFile;
};

// Three shapes of row: an account in a nested folder with a key, an account with two addresses in
// one cell and a note, and a row with only a name and a password, which is expected to come back
// as a secure code.
const std::string kCsv = "name,url,username,password,note,folder,totp\n"
                         "Mail,https://mail.example,ann,pw-1,,Work/Mail,otpauth://totp/?secret=JBSWY3DP\n"
                         "bank,https://bank.example - https://m.bank.example,ann,pw-2,a note,Work,\n"
                         "Door,,,1234,,,\n";

TEST_F(PersoImportExport, ImportedFileReachesTheServerAndExportsBack)
{
    // The log may already hold entries from setting up the vault; only those past this position
    // belong to the import.
    const std::size_t before = serverLog(*vault).size();
    const std::string path = write("passwords.csv", kCsv);
    EXPECT_EQ(importFile(path), 3);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_EQ(synchronizationState().value(), SyncState::success);

    std::vector<std::string> sent;
    const auto log = serverLog(*vault);
    // An entry whose second part is null is listed as "unreadable", so it shows up as a mismatch
    // in the list instead of being dereferenced.
    for (std::size_t i = before; i < log.size(); ++i) sent.emplace_back(log[i].second ? log[i].second->tag() : "unreadable");
    // Five entries for three rows: `Work/Mail` needs two folders, `Work` and `Mail`, and the bank
    // row reuses `Work`. The order is checked too, with folders ahead of the elements placed in
    // them. The count of 3 above leaves folders out.
    EXPECT_THAT(sent, ElementsAre("createFolder", "createFolder", "createInternetAccount", "createInternetAccount",
                                  "createSecureCode"));
    EXPECT_EQ(vault->unlockedState()->internetAccounts().size(), 2u);

    // Again: nothing new, neither locally nor on the server.
    EXPECT_EQ(importFile(write("passwords.csv", kCsv)), 0);
    EXPECT_EQ(serverLog(*vault).size(), log.size());

    savePath = files.filePath("export.json").toStdString();
    int failures = 0;
    ExportStoryRequest request;
    request.dialogTitle = "Tessaly CSV export";
    request.onNoFileSelected = [&failures] { ++failures; };
    request.onError = [&failures] { ++failures; };
    request.onExportNotAllowed = [&failures] { ++failures; };
    request.chooseFormat = []() -> QCoro::Task<std::optional<ExportFormat>> { co_return ExportFormat::json; };
    runTask(storyExportVault(std::move(request)));
    EXPECT_EQ(failures, 0);
    const auto rows = exportStructureFromJson(testing::readFileBytes(*savePath));
    // The comparison depends on order: Door comes first here although it is the last row of the
    // CSV. The bank cell that held two addresses comes back as two separate entries.
    EXPECT_EQ(rows, (std::vector<CSVParseResult>{
                        CSVParseResultSecureCode{.folder = "", .note = "", .name = "Door", .code = "1234"},
                        CSVParseResultInternetAccount{.folder = "Work", .note = "a note", .name = "bank",
                                                      .urls = {"https://bank.example", "https://m.bank.example"},
                                                      .username = "ann", .password = "pw-2"},
                        CSVParseResultInternetAccount{.folder = "Work/Mail", .name = "Mail", .urls = {"https://mail.example"},
                                                      .username = "ann", .password = "pw-1",
                                                      .totp = "otpauth://totp/?secret=JBSWY3DP"},
                    }));
}

// Each element of a vault as a line: kind, folder path, name, login, password, addresses, note
// and key with its settings; sorted.
std::vector<std::string> elementsOf(const PersoVaultOrchestrator& vault)
{
    const auto state = vault.unlockedState();
    std::vector<std::string> lines;
    // A vault with no unlocked state gives the same empty list as an empty vault, so callers
    // should check the size before they compare two lists.
    if (!state) return lines;
    // Folders are written as paths and ids are left out, so lines from two different vaults can be
    // compared.
    const auto path = [&](const std::string& parent) { return generatePath(parent, state->folders()); };
    for (const auto& account : state->internetAccounts()) {
        std::string line = "account|" + path(account->parentID()) + "|" + account->name() + "|" + account->login() + "|" +
                           account->password() + "|";
        for (const std::string& url : account->urls()) line += url + ";";
        // The placeholder keeps a missing note apart from an empty one. Key settings use "-" in
        // the same way: a key with only 8 digits set ends its line with the secret followed by " -
        // 8 -".
        line += "|" + account->note().value_or("(no note)") + "|";
        if (const auto& key = account->totp()) {
            line += key->secret + " " + key->algorithm.value_or("-") + " " + (key->digits ? std::to_string(*key->digits) : "-") +
                    " " + (key->period ? std::to_string(*key->period) : "-");
        }
        lines.push_back(std::move(line));
    }
    for (const auto& code : state->secureCodes()) {
        lines.push_back("code|" + path(code->parentID()) + "|" + code->name() + "|" + code->code() + "|" +
                        code->note().value_or("(no note)"));
    }
    // Makes the result independent of the order in which each vault holds its elements.
    std::ranges::sort(lines);
    return lines;
}

// A vault holding each kind of element the export writes, exported in each format that an
// import reads and imported into an empty vault, comes back element for element.
TEST_F(PersoImportExport, EachExportImportedIntoAnEmptyVaultGivesBackTheSameElements)
{
    const std::string work = runTask(vault->createFolder("Work", "0_0"));
    const std::string mail = runTask(vault->createFolder("Mail", work));
    const std::string summer = runTask(vault->createFolder("\u00c9t\u00e9", "0_0"));
    // Takes the name before the login, while `createInternetAccount` takes the login first; both
    // are strings, so the compiler would not notice a swap. A failed ASSERT leaves only this
    // lambda, and the size check further down is what then stops the test.
    const auto add = [&](std::string name, std::string login, std::string password, std::vector<std::string> urls,
                         std::optional<std::string> note, std::optional<TotpUrlDescriptor> key, std::string parent) {
        ASSERT_TRUE(runTask(vault->createInternetAccount(std::move(login), std::move(name), std::move(note), std::move(parent),
                                                         std::move(password), std::move(key), std::move(urls), true)));
    };
    // Commas, a double quote, line feeds and a trailing line feed are characters that CSV has to
    // quote to keep a cell whole.
    add("Mail", "ann@example.com", "p,w\"x", {"https://mail.example", "https://webmail.example/login?a=1,2"},
        "Ligne 1\nLigne 2\n", TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV"), mail);
    // The blanks around the password must survive, so a reader that trims cells would fail here.
    // The key sets all three of its settings, to values that must come back unchanged.
    add("Banque", "", "  blanks around  ", {"https://banque.example"}, std::nullopt,
        TotpUrlDescriptor{.secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", .algorithm = "SHA256", .digits = 8, .period = 60}, "0_0");
    add("Forum", "bob", "x", {}, "Caf\u00e9 cr\u00e8me", std::nullopt, summer);
    add("Jeu", "", "pw3", {}, std::nullopt, TotpUrlDescriptor{.secret = "MFRGGZDFMZTWQ2LK", .algorithm = "SHA512", .digits = 7, .period = 45},
        work);
    add("Secret only", "", "", {}, std::nullopt, TotpUrlDescriptor{.secret = "JBSWY3DP", .digits = 8}, "0_0");
    add("Carte", "", "", {"https://maps.example/@48.85,2.35,12z"}, std::nullopt, std::nullopt, "0_0");
    // What an import of another manager's counter link keeps: the link as a bare secret.
    add("Compteur", "", "", {}, std::nullopt, TotpUrlDescriptor::fromSecret("otpauth://hotp/Site:bob?secret=JBSWY3DP&counter=3"), "0_0");
    add("Trois", "carl", "pw", {"https://a.example", "https://b.example", "https://c.example"}, "note", std::nullopt, work);
    runTask(vault->createSecureCode("1234", "Digicode", std::nullopt, work));
    runTask(vault->createSecureCode("cl\u00e9-wifi", "Wifi", "Box du salon\n\u00e0 l'\u00e9tage", summer));
    const std::vector<std::string> expected = elementsOf(*vault);
    // Eight accounts and two codes. Being fatal, it also rules out two empty lists passing as
    // equal.
    ASSERT_EQ(expected.size(), 10u);

    std::int64_t index = 0;
    for (const ExportFormat format : {ExportFormat::csv, ExportFormat::xlsx, ExportFormat::json}) {
        const std::string extension = exportFormatExtension(format);
        SCOPED_TRACE(extension);
        // The previous round left its copy current; without this the export would write that copy
        // instead of the original.
        setCurrentVault(0, false);
        savePath = files.filePath(QString::fromStdString("export." + extension)).toStdString();
        EXPECT_EQ(exportTo(format), std::vector<std::string>{}) << "every element comes back";

        // Each format gets its own empty vault, numbered 1 to 3, because elements already present
        // would not be created again and the count would fall short.
        const auto copy = createVault(++index, "Copy " + extension);
        vaultListOrchestrator().registerPersoVault(copy);
        setCurrentVault(index, false);
        EXPECT_EQ(importFile(*savePath), static_cast<std::int64_t>(expected.size()));
        EXPECT_EQ(elementsOf(*copy), expected);
        EXPECT_EQ(lastOutcome.unread, std::vector<UnreadColumn>{}) << "every column is read";
        EXPECT_EQ(lastOutcome.dropped, 0);
    }
}

// Accounts whose columns are those of a secure code cannot come back as accounts: the export
// names them, in each format an import reads.
TEST_F(PersoImportExport, TheExportNamesTheAccountsAnImportWouldNotGiveBack)
{
    // Leaves login, addresses and key empty, so only a name, a password, a note and a folder
    // remain, the same fields a secure code has.
    const auto add = [&](std::string name, std::string password, std::optional<std::string> note) {
        ASSERT_TRUE(runTask(vault->createInternetAccount("", std::move(name), std::move(note), "0_0", std::move(password),
                                                         std::nullopt, {}, true)));
    };
    add("Coffre", "pw", std::nullopt);
    add("Vide", "", std::nullopt);
    add("Note seule", "", "une note");
    // The login alone sets this account apart from a secure code, so it must be missing from the
    // names.
    ASSERT_TRUE(runTask(vault->createInternetAccount("ann", "Mail", std::nullopt, "0_0", "pw", std::nullopt, {}, true)));
    for (const ExportFormat format : {ExportFormat::csv, ExportFormat::xlsx, ExportFormat::json}) {
        SCOPED_TRACE(exportFormatExtension(format));
        savePath = files.filePath(QString::fromStdString("export." + exportFormatExtension(format))).toStdString();
        // The names are expected in alphabetical order, not in the order of creation, where Vide
        // came before Note seule.
        EXPECT_EQ(exportTo(format), (std::vector<std::string>{"Coffre", "Note seule", "Vide"}));
    }
}

// No export writes cards or IBANs: once the vault holds one, the export says so.
TEST_F(PersoImportExport, TheExportSaysPaymentMethodsAreLeftOutOnceTheVaultHoldsOne)
{
    ASSERT_TRUE(runTask(vault->createInternetAccount("ann", "Mail", std::nullopt, "0_0", "pw", std::nullopt,
                                                     {"https://mail.example"}, true)));
    savePath = files.filePath(QStringLiteral("export.csv")).toStdString();
    EXPECT_EQ(exportTo(ExportFormat::csv), std::vector<std::string>{});
    EXPECT_FALSE(paymentMethodsLeftOut);
    runTask(vault->createIban("AGRIFRPP882", "JEAN DUPONT", "FR7630006000011234567890189", "Compte courant"));
    // The list of names stays empty even now: payment methods are reported through the flag alone.
    // As `exportTo` clears the flag first, the true below comes from this export.
    EXPECT_EQ(exportTo(ExportFormat::csv), std::vector<std::string>{});
    EXPECT_TRUE(paymentMethodsLeftOut);
}

TEST_F(PersoImportExport, MalformedFileLeavesTheVaultAndServerUntouched)
{
    const std::size_t before = serverLog(*vault).size();
    int errors = 0;
    ImportStoryRequest request;
    request.onNoFileSelected = [] {};
    request.onFileSystemError = [](ImportFileProblem) {};
    // Weighs the calls so that a total of 1 means exactly one call carrying a real exception: a
    // null one would add 100, and a second call would give 2.
    request.onError = [&errors](std::exception_ptr error) { errors += error ? 1 : 100; };
    request.onProSyncFailed = [] {};
    request.onImported = [](const ImportOutcome&) { ADD_FAILURE() << "imported"; };
    // Both rows have their four fields; the blank line between them is the only irregularity. With
    // a complete row ahead of it, the checks below also show that nothing already read is kept.
    const std::string path = write("broken.csv", "name,username,password,folder\nMail,ann,pw,Work\n\nBank,bob,x,Home\n");
    request.pickFile = [path]() -> QCoro::Task<std::optional<PickFileResult>> { co_return PickFileResult{path}; };
    request.confirmDeleteImportedFile = [](ImportOutcome) -> QCoro::Task<bool> { co_return true; };
    runTask(storyOnImportPressed(std::move(request)));
    EXPECT_EQ(errors, 1);
    // The request agrees to deletion, yet the file has to stay, since its content was not
    // imported.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    // Looks at the queue of pending events, the folders in memory and the server's log, as a
    // partial import could show in one and not in the others.
    EXPECT_TRUE(testing::contentOf(*vault)->eventQueue.empty());
    EXPECT_TRUE(vault->unlockedState()->folders().empty());
    EXPECT_EQ(serverLog(*vault).size(), before);
}

}  // namespace
}  // namespace tessaly

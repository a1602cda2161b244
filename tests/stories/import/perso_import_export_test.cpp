#include <fstream>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/app/sync_state.h"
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
        m_savedSaveFile = importExportHooks().saveFile;
        importExportHooks().saveFile = [this](std::string, std::string, std::string) -> QCoro::Task<std::optional<std::string>> {
            co_return std::optional<std::string>(savePath);
        };
    }

    void TearDown() override
    {
        importExportHooks().saveFile = m_savedSaveFile;
        PersoVaultTest::TearDown();
    }

    // Imports the file; answers the count, or -1 when the story failed.
    std::int64_t importFile(const std::string& path)
    {
        std::int64_t count = -1;
        ImportStoryRequest request;
        request.onNoFileSelected = [] { ADD_FAILURE() << "no file"; };
        request.onFileSystemError = [](ImportFileProblem) { ADD_FAILURE() << "file system"; };
        request.onError = [](std::exception_ptr) { ADD_FAILURE() << "error"; };
        request.onProSyncFailed = [] { ADD_FAILURE() << "pro sync failed"; };
        request.onImported = [&count](const ImportOutcome& outcome) { count = outcome.created; };
        request.pickFile = [path]() -> QCoro::Task<std::optional<PickFileResult>> { co_return PickFileResult{path}; };
        request.confirmDeleteImportedFile = [](ImportOutcome) -> QCoro::Task<bool> { co_return true; };
        runTask(storyOnImportPressed(std::move(request)));
        return count;
    }

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = files.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    QTemporaryDir files;
    std::shared_ptr<PersoVaultOrchestrator> vault;
    std::optional<std::string> savePath;

private:
    decltype(ImportExportHooks::saveFile) m_savedSaveFile;
};

const std::string kCsv = "name,url,username,password,note,folder,totp\n"
                         "Mail,https://mail.example,ann,pw-1,,Work/Mail,otpauth://totp/?secret=JBSWY3DP\n"
                         "bank,https://bank.example - https://m.bank.example,ann,pw-2,a note,Work,\n"
                         "Door,,,1234,,,\n";

TEST_F(PersoImportExport, ImportedFileReachesTheServerAndExportsBack)
{
    const std::size_t before = serverLog(*vault).size();
    const std::string path = write("passwords.csv", kCsv);
    EXPECT_EQ(importFile(path), 3);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_EQ(synchronizationState().value(), SyncState::success);

    std::vector<std::string> sent;
    const auto log = serverLog(*vault);
    for (std::size_t i = before; i < log.size(); ++i) sent.emplace_back(log[i].second ? log[i].second->tag() : "unreadable");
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

TEST_F(PersoImportExport, MalformedFileLeavesTheVaultAndServerUntouched)
{
    const std::size_t before = serverLog(*vault).size();
    int errors = 0;
    ImportStoryRequest request;
    request.onNoFileSelected = [] {};
    request.onFileSystemError = [](ImportFileProblem) {};
    request.onError = [&errors](std::exception_ptr error) { errors += error ? 1 : 100; };
    request.onProSyncFailed = [] {};
    request.onImported = [](const ImportOutcome&) { ADD_FAILURE() << "imported"; };
    const std::string path = write("broken.csv", "name,username,password,folder\nMail,ann,pw,Work\n\nBank,bob,x,Home\n");
    request.pickFile = [path]() -> QCoro::Task<std::optional<PickFileResult>> { co_return PickFileResult{path}; };
    request.confirmDeleteImportedFile = [](ImportOutcome) -> QCoro::Task<bool> { co_return true; };
    runTask(storyOnImportPressed(std::move(request)));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    EXPECT_TRUE(testing::contentOf(*vault)->eventQueue.empty());
    EXPECT_TRUE(vault->unlockedState()->folders().empty());
    EXPECT_EQ(serverLog(*vault).size(), before);
}

}  // namespace
}  // namespace tessaly

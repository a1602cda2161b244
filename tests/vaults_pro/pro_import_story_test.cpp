#include <gtest/gtest.h>

#include <fstream>

#include <QFile>
#include <QTemporaryDir>

#include "model/pro/applier_work.h"
#include "pro_access_fixture.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "stories/export/export_story.h"
#include "stories/import/import_export_vault.h"
#include "stories/import/import_story.h"
#include "support/run_task.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {
namespace {

using testing::runTask;

// The import story on a real professional vault, against the local organisation server.
class ProImportStory : public testing::ProAccessTest {
protected:
    std::shared_ptr<ProVaultOrchestrator> unlockedCurrentVault(const std::string& name)
    {
        const std::int64_t index = enrol(newEmail(name));
        if (!unlock(index, {}, kPassword)) throw std::runtime_error("the first content was not created");
        currentVault().setValue(CurrentVault{index, true});
        return proVault<ProVaultOrchestrator>(index);
    }

    ImportStoryRequest request(std::string path)
    {
        ImportStoryRequest r;
        r.onNoFileSelected = [this] { calls.push_back("no file"); };
        r.onFileSystemError = [this](ImportFileProblem) { calls.push_back("file system"); };
        r.onError = [this](std::exception_ptr) { calls.push_back("error"); };
        r.onProSyncFailed = [this] { calls.push_back("pro sync failed"); };
        r.onImported = [this](const ImportOutcome& outcome) { calls.push_back("imported " + std::to_string(outcome.created)); };
        r.pickFile = [path]() -> QCoro::Task<std::optional<PickFileResult>> { co_return PickFileResult{path}; };
        r.confirmDeleteImportedFile = [this](ImportOutcome) -> QCoro::Task<bool> {
            calls.push_back("confirm");
            co_return true;
        };
        return r;
    }

    std::string csvFile()
    {
        const std::string path = folder.filePath("passwords.csv").toStdString();
        std::ofstream(path, std::ios::binary) << "name,url,username,password\nMail,https://m.example,ann,pw\n";
        return path;
    }

    QTemporaryDir folder;
    std::vector<std::string> calls;
};

TEST_F(ProImportStory, AnUploadLostInTransportKeepsTheFileThenTheNextImportIsSentAndMayDeleteIt)
{
    const auto vault = unlockedCurrentVault("import-story");
    addOrganisationFault({{"action", "drop"}, {"endpoint", "update-vault-data"}, {"times", 0}});
    const std::string path = csvFile();
    runTask(storyOnImportPressed(request(path)));
    EXPECT_EQ(calls, (std::vector<std::string>{"imported 1", "pro sync failed"}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    EXPECT_TRUE(vault->hasUnsentEvents());

    clearOrganisationFaults();
    calls.clear();
    runTask(storyOnImportPressed(request(path)));
    // The same account is a duplicate; the one still queued is sent with this synchronisation.
    EXPECT_EQ(calls, (std::vector<std::string>{"imported 0", "confirm"}));
    EXPECT_FALSE(vault->hasUnsentEvents());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_EQ(vault->unlockedState()->internetAccounts().size(), 1u);
}

// The synchronisation after an import applies one creation per row to the vault's content: each
// costs a look at the few elements it names, not a search of the whole vault (with n rows, n times
// n looks froze the window for minutes).
TEST_F(ProImportStory, ApplyingTheImportedRowsCostsWorkInProportionToThem)
{
    const auto vault = unlockedCurrentVault("import-scale");
    constexpr int kRows = 3000;
    std::string csv = "name,url,username,password,folder\n";
    for (int i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i);
        csv += "Site " + n + ",https://site" + n + ".example,me,pw" + n + ",Folder " + std::to_string(i % 10) + "\n";
    }
    const std::string path = folder.filePath("many.csv").toStdString();
    std::ofstream(path, std::ios::binary) << csv;

    const std::size_t before = content_rules::elementsExamined();
    runTask(storyOnImportPressed(request(path)), std::chrono::seconds(60));
    EXPECT_EQ(calls, (std::vector<std::string>{"imported " + std::to_string(kRows), "confirm"}));
    EXPECT_EQ(vault->content().internetAccountList.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(vault->content().folderList.size(), 10u);
    EXPECT_LE(content_rules::elementsExamined() - before, 20u * kRows);
}

// The export story on the same vaults.
using ProExportStory = ProImportStory;

// The administrator forbids export while the user picks a format; the synchronisation that runs
// meanwhile brings the refusal, and the file is not written.
TEST_F(ProExportStory, ARefusalBroughtWhileTheFormatIsChosenWritesNoFile)
{
    const auto vault = unlockedCurrentVault("export-refused");
    // The right comes with the first download after the vault's creation.
    runTask(vault->launchFullSynchro(false, false), kServerDeadline);
    ASSERT_TRUE(vault->allowedToExport());
    const std::string path = folder.filePath("export.csv").toStdString();
    struct Restore {
        decltype(ImportExportHooks::saveFile) saveFile = importExportHooks().saveFile;
        ~Restore()
        {
            importExportHooks().saveFile = saveFile;
            organisation->control("POST", "bank", {{"id", 1}, {"allowedToExport", true}});
        }
    } restore;
    importExportHooks().saveFile = [path](std::string, std::string, std::string) -> QCoro::Task<std::optional<std::string>> {
        co_return std::optional<std::string>(path);
    };
    ExportStoryRequest r;
    r.dialogTitle = "Tessaly CSV export";
    r.onNoFileSelected = [this] { calls.push_back("no file"); };
    r.onError = [this] { calls.push_back("error"); };
    r.onExportNotAllowed = [this] { calls.push_back("not allowed"); };
    r.chooseFormat = [this, vault]() -> QCoro::Task<std::optional<ExportFormat>> {
        calls.push_back("choose");
        organisation->control("POST", "bank", {{"id", 1}, {"allowedToExport", false}});
        co_await vault->launchFullSynchro(false, false);
        co_return ExportFormat::csv;
    };

    runTask(storyExportVault(std::move(r)), kServerDeadline);

    EXPECT_EQ(calls, (std::vector<std::string>{"choose", "not allowed"}));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_TRUE(reportContexts().empty());
}

}  // namespace
}  // namespace tessaly

/*
 * Drives the import of an exported file from the picking of the file to its deletion, and checks
 * afterwards what was called back, what the vault received and what the loader and the
 * synchronisation indicator say. The fixture writes files into a temporary folder and builds a
 * request whose callbacks append short texts to one list, so a test compares the whole sequence at
 * once. Loader and indicator are reached through global functions and shared by the tests, so
 * SetUp resets them first. Failures on the vault's side come from classes derived from the fake,
 * which replace functions the import is handed.
 */
#include <algorithm>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/state_error.h"
#include "platform/async/attempt.h"
#include "model/exceptions/import_exceptions.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "stories/import/import_errors.h"
#include "stories/import/import_story.h"
#include "support/allocation_count.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

#include "import_vault_fake.h"

namespace tessaly {
namespace {

using testing::FakeImportExportVault;
using testing::runTask;
using testing::ScopedImportExportVault;

// What the story called back, in order.
struct ImportCalls {
    std::vector<std::string> calls;
    std::exception_ptr error;
    ImportOutcome outcome;
    std::optional<ImportOutcome> askedWith;
};

// Members are built in the order they are declared: installed takes vault, so vault has to stand
// before it. Tests that need special vault content alter the object already installed.
class ImportStory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        hideLoader();
        syncLoaderSuccess();
    }

    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
        // Replaces a file of the same name, and binary mode keeps the newlines as given. The
        // stream is a temporary, so it is flushed and closed at the end of this statement, before
        // the story opens the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The request of the import screen: picks `path`, answers `confirmDelete`.
    ImportStoryRequest request(std::optional<std::string> path, bool confirmDelete = true)
    {
        // The callbacks hold this, so the request must not outlive the fixture. Its two coroutine
        // lambdas keep their captures in the closure and not in the coroutine, so the request also
        // has to live until their tasks end.
        ImportStoryRequest r;
        r.onNoFileSelected = [this] { calls.calls.push_back("no file"); };
        r.onFileSystemError = [this](ImportFileProblem problem) {
            calls.calls.push_back(problem == ImportFileProblem::cannotOpen ? "file system: open" : "file system: other");
        };
        r.onError = [this](std::exception_ptr error) {
            calls.calls.push_back("error");
            calls.error = error;
        };
        r.onProSyncFailed = [this] { calls.calls.push_back("pro sync failed"); };
        r.onImported = [this](const ImportOutcome& outcome) {
            calls.calls.push_back("imported " + std::to_string(outcome.created));
            calls.outcome = outcome;
        };
        r.onCancelled = [this] { calls.calls.push_back("cancelled"); };
        // A fixed text whatever the stage, so that a listener can recognise it in the loader; a
        // test that needs the stage replaces this function.
        r.progressText = [](ImportWatch::Stage, std::size_t, std::size_t, bool) { return std::string("reading"); };
        r.pickFile = [this, path]() -> QCoro::Task<std::optional<PickFileResult>> {
            // Notes the loader as it stands at the moment of the call, which a check after the run
            // could not see, since the loader is hidden by then.
            calls.calls.push_back(loadingStateNotifier().value().isLoading ? "pick (loader shown)" : "pick");
            if (!path) co_return std::nullopt;
            co_return PickFileResult{*path};
        };
        r.confirmDeleteImportedFile = [this, confirmDelete](ImportOutcome outcome) -> QCoro::Task<bool> {
            calls.askedWith = std::move(outcome);
            calls.calls.push_back(loadingStateNotifier().value().isLoading ? "confirm (loader shown)" : "confirm");
            co_return confirmDelete;
        };
        return r;
    }

    // Rethrows the stored error to reach its text, as an exception_ptr cannot be read directly.
    // Gives an empty text when there is no error; an exception not derived from std::exception
    // passes through to the test.
    std::string errorText() const
    {
        try {
            if (calls.error) std::rethrow_exception(calls.error);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    QTemporaryDir folder;
    std::shared_ptr<FakeImportExportVault> vault = std::make_shared<FakeImportExportVault>();
    ScopedImportExportVault installed{vault};
    testing::ScopedRecordingReporter reporter;
    ImportCalls calls;
};

// Picking nothing is neither an error nor worth a log entry, and the loader shown for the picker
// is hidden again.
TEST_F(ImportStory, NoFilePickedEndsQuietly)
{
    runTask(storyOnImportPressed(request(std::nullopt)));
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "no file"}));
    EXPECT_TRUE(reporter->logs.empty());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

// Two rows of different shape give two kinds of element: Mail with its address and user name
// becomes an account, PIN with a password alone becomes a code, hence imported 2. The request
// agrees to the deletion by default, so the file is gone afterwards.
TEST_F(ImportStory, ImportsSynchronisesAndDeletesTheFileWhenTheUserAgrees)
{
    const std::string path = writeFile("passwords.csv", "name,url,username,password\nMail,https://m.example,ann,pw\nPIN,,,1234\n");
    runTask(storyOnImportPressed(request(path)));
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "imported 2", "confirm"}));
    EXPECT_EQ(reporter->logs, std::vector<std::string>{"storyOnImportPressed"});
    EXPECT_EQ(vault->lists.accounts.size(), 1u);
    EXPECT_EQ(vault->lists.codes.size(), 1u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(synchronizationState().value(), SyncState::success);

    // The same file again creates nothing; a declined deletion keeps it.
    writeFile("passwords.csv", "name,url,username,password\nMail,https://m.example,ann,pw\nPIN,,,1234\n");
    calls.calls.clear();
    // The vault keeps the two elements of the first run, so both rows are now duplicates and 0 are
    // created. The question about the file is still asked.
    runTask(storyOnImportPressed(request(path, false)));
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "imported 0", "confirm"}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(ImportStory, FileKindComesFromTheName)
{
    const std::string path = writeFile("keepass.xml", "<KeePassFile><Root><Group><Name>A/B</Name><Entry><String><Key>Title</Key>"
                                                      "<Value>Mail</Value></String></Entry></Group></Root></KeePassFile>");
    runTask(storyOnImportPressed(request(path, false)));
    ASSERT_EQ(vault->lists.accounts.size(), 1u);
    // The group named A/B comes back as a folder path written with a backslash; the doubled one in
    // the literal is a single character.
    EXPECT_EQ(vault->lists.pathOf(vault->lists.accounts[0]->parentID()), "A\\B");
}

TEST_F(ImportStory, MissingFileIsAFileSystemError)
{
    runTask(storyOnImportPressed(request(folder.filePath("gone.csv").toStdString())));
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "file system: open"}));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(synchronizationState().value(), SyncState::success) << "nothing was read, nothing changed";
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(ImportStory, MalformedFilesFailNamingTheFileAndImportNothing)
{
    // The texts are compared whole, positions included. Rows count from the header as 1, so the
    // blank line after Mail is row 3. In broken.xml the opening tags take 13 + 6 + 7 characters
    // and the closing tag's first two signs 2 more, so 28 stand before the mismatched name.
    const struct {
        std::string name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"blank.csv", "name,username,password\nMail,ann,secret-pw\n\nBank,bob,x\n",
         "CSVWrongFormatException The file \"blank.csv\": row 3 has 1 cell where the header has 3"},
        {"header.csv", "name,username,password\n", "CSVEmptyException"},
        {"broken.xml", "<KeePassFile><Root><Entry></Root>",
         "ImportFileException The file \"broken.xml\" is not well-formed XML (mismatched tag at line 1, column 28)"},
        {"other.xml", "<database/>", "NotKeepassFileException"},
        {"rows.json", "{\"password\":\"secret-pw\"}",
         "ImportFileException The file \"rows.json\" does not hold export rows: Type mismatch: expected array, got object"},
        {"book.xlsx", "PK\x03\x04truncated", "ImportFileException The file \"book.xlsx\" is not a readable workbook: its archive cannot be opened"},
    };
    for (const auto& c : cases) {
        // One fixture serves all cases, so the calls and reports of the previous one are dropped
        // first; otherwise the exact list and the count of one report would fail from the second
        // case on.
        calls = {};
        reporter->reports.clear();
        runTask(storyOnImportPressed(request(writeFile(c.name, c.bytes))));
        EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "error"})) << c.name;
        EXPECT_EQ(errorText(), c.text) << c.name;
        ASSERT_EQ(reporter->reports.size(), 1u) << c.name;
        EXPECT_EQ(reporter->reports[0].context, "storyOnImportPressed");
        // Two of the files hold secret-pw, so this catches a report that quotes the content of a
        // file along with its error.
        EXPECT_EQ(reporter->reports[0].message.find("secret"), std::string::npos);
        EXPECT_TRUE(vault->lists.queue.empty());
        EXPECT_EQ(vault->synchronisations, 0);
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        EXPECT_EQ(synchronizationState().value(), SyncState::success) << c.name;
    }
}

TEST_F(ImportStory, FileLargerThanTheLimitIsRefusedUnread)
{
    const std::string path = writeFile("huge.csv", "");
    QFile huge(QString::fromStdString(path));
    // Resizing gives a file of 100 MB without composing its content in memory. That is past the 64
    // MB limit, and the error expected is about the size, not about the content.
    ASSERT_TRUE(huge.resize(100 * 1024 * 1024));
    runTask(storyOnImportPressed(request(path)));
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "error"}));
    EXPECT_EQ(errorText(), "ImportFileException The file \"huge.csv\" is larger than the 64 MB an import reads");
}

// Memory that runs out while the file is read into memory, or while its rows are, refuses the file
// with the import's own error, which names it, and leaves the vault untouched.
TEST_F(ImportStory, AFileThatNeedsMoreMemoryThanThereIsIsRefusedNamingIt)
{
    // The limit applies to a single allocation, not to their sum. wide.csv takes about 200,000
    // bytes (2 for each added column) and entries.xml about 800,000 (8 for each entry), so either
    // file fits in one block of 1,048,576 bytes while what is built from it does not.
    constexpr std::size_t kLargestBlock = 1024 * 1024;
    std::string columns = "name,username";
    for (int i = 0; i < 100'000; ++i) columns += ",c";
    std::string entries;
    for (int i = 0; i < 100'000; ++i) entries += "<Entry/>";
    const struct {
        std::string name;
        std::string bytes;
    } cases[] = {
        // Larger than any block: the file itself cannot be held.
        {"large.csv", "name,username\n" + std::string(3 * kLargestBlock, 'n') + ",ann\n"},
        // Small files whose rows or entries take more than any block.
        {"wide.csv", columns + "\nMail,ann\n"},
        {"entries.xml", "<KeePassFile><Root>" + entries + "</Root></KeePassFile>"},
    };
    for (const auto& c : cases) {
        calls = {};
        const std::string path = writeFile(c.name, c.bytes);
        {
            // The limit lasts for this block alone, so writing the file before and the checks
            // after allocate freely.
            const testing::AllocationLimit limit(kLargestBlock);
            runTask(storyOnImportPressed(request(path)));
        }
        EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "error"})) << c.name;
        const auto* refused = failureAs<ImportFileException>(calls.error);
        ASSERT_NE(refused, nullptr) << c.name;
        EXPECT_EQ(refused->reason(), ImportFileException::Reason::outOfMemory);
        EXPECT_EQ(errorText(), "ImportFileException The file \"" + c.name + "\" needs more memory than this machine has");
        EXPECT_TRUE(vault->lists.queue.empty());
        // Identifiers start from 1, so a next one of 1 means that none was taken.
        EXPECT_EQ(vault->lists.nextId, 1);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        EXPECT_EQ(synchronizationState().value(), SyncState::success) << c.name;
    }
}

// The import itself succeeded and onImported says so. For a professional vault the failed
// synchronisation then takes the place of the question about deletion, so the file stays although
// this request would have agreed.
TEST_F(ImportStory, FailedSynchronisationOfAProfessionalVaultKeepsTheFileAndWarns)
{
    vault->pro = true;
    vault->syncFailure = std::make_exception_ptr(std::runtime_error("offline"));
    const std::string path = writeFile("a.csv", "name,username,password\nMail,ann,pw\n");
    runTask(storyOnImportPressed(request(path)));
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "imported 1", "pro sync failed"}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].context, "storyOnImportPressed");
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

// A professional upload lost in transport ends without an error, yet the events are not sent.
TEST_F(ImportStory, UnsentEventsOfAProfessionalVaultKeepTheFileAsAFailureDoes)
{
    vault->pro = true;
    vault->unsent = true;
    const std::string path = writeFile("a.csv", "name,username,password\nMail,ann,pw\n");
    runTask(storyOnImportPressed(request(path)));
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "imported 1", "pro sync failed"}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(ImportStory, FailedSynchronisationOfAPersonalVaultStillOffersTheDeletion)
{
    vault->syncFailure = std::make_exception_ptr(std::runtime_error("offline"));
    runTask(storyOnImportPressed(request(writeFile("a.csv", "name,username,password\nMail,ann,pw\n"))));
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "imported 1", "confirm"}));
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
}

// What the file held that no element received is told with the result and again before the
// file may be deleted, with the duplicates left out.
TEST_F(ImportStory, TextLeftUnreadAndDuplicatesAreToldBeforeTheFileMayBeDeleted)
{
    // This account equals the Mail row in name, address, login and password, so that row counts as
    // the duplicate and 2 of the 3 rows are created.
    vault->lists.accounts = {std::make_shared<const InternetAccountState>(InternetAccountState::Fields{
        .id = "0_9", .name = "Mail", .parentID = "0_0", .urls = {"https://m.example"}, .login = "ann", .password = "pw"})};
    const std::string path = writeFile("browser.csv", "name,url,username,password,fields,extra\n"
                                                      "Mail,https://m.example,ann,pw,pin: 1,\n"
                                                      "Bank,https://b.example,bob,x,pin: 2,\n"
                                                      "Shop,https://s.example,carl,y,,z\n");
    runTask(storyOnImportPressed(request(path, false)));
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "imported 2", "confirm"}));
    EXPECT_EQ(calls.outcome.duplicates, 1);
    // An entry gives the header, the column counted from 1 and the number of rows with text in it.
    // fields is filled for Mail and Bank, which makes 2, so the duplicate's cell still counts;
    // extra is filled for Shop alone.
    EXPECT_EQ(calls.outcome.unread, (std::vector<UnreadColumn>{{"fields", 5, 2}, {"extra", 6, 1}}));
    ASSERT_TRUE(calls.askedWith);
    EXPECT_EQ(calls.askedWith->unread, calls.outcome.unread);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
}

// The loader offers to cancel while the file is read; a cancel then queues nothing, takes no
// identifier and leaves the indicator as it was.
TEST_F(ImportStory, CancelWhileReadingLeavesTheVaultUntouched)
{
    // SetUp left the indicator on success; starting from failure makes a reset to success visible.
    syncLoaderFailure();
    int offered = 0;
    // The listener refers to a local counter, so it has to be removed before the test ends. The
    // loader may change again while the offer is still present, so the count is checked as at
    // least 1.
    const auto listener = loadingStateNotifier().addListener([&offered] {
        const LoadingState& state = loadingStateNotifier().value();
        if (!state.cancel) return;
        ++offered;
        EXPECT_EQ(state.text, "reading");
        (*state.cancel)();
    });
    const std::string path = writeFile("a.csv", "name,username,password,folder\nMail,ann,pw,Work\n");
    runTask(storyOnImportPressed(request(path)));
    loadingStateNotifier().removeListener(listener);
    EXPECT_GE(offered, 1);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "cancelled"}));
    EXPECT_TRUE(vault->lists.queue.empty());
    EXPECT_EQ(vault->lists.nextId, 1);
    EXPECT_EQ(vault->synchronisations, 0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    EXPECT_TRUE(reporter->reports.empty());
}

// A cancel while the rows are read (after the first pass over the file) stops the import too: the
// rows read so far are dropped, nothing is queued and no identifier is taken.
TEST_F(ImportStory, CancelWhileRowsAreReadLeavesTheVaultUntouched)
{
    std::string csv = "name,username,password\n";
    // Many rows give the loader time to show progress between the first and the last; a short file
    // could be read before a middle state appears, and the check on shown would then fail.
    constexpr int kRows = 400'000;
    for (int i = 0; i < kRows; ++i) csv += "n" + std::to_string(i) + ",u,p\n";
    const std::string path = writeFile("rows.csv", csv);
    ImportStoryRequest r = request(path);
    std::vector<std::pair<std::size_t, std::size_t>> shown;
    r.progressText = [&shown](ImportWatch::Stage stage, std::size_t done, std::size_t total, bool rows) {
        // Gives the plain text unless rows are being read and some, but not all, are done: 0 or
        // 400,000 of 400,000 does not count. The other text is thus the signal on which the
        // listener cancels.
        if (stage != ImportWatch::Stage::reading || !rows || done == 0 || done >= total) return std::string("reading");
        shown.emplace_back(done, total);
        return std::string("rows read");
    };
    const auto listener = loadingStateNotifier().addListener([] {
        const LoadingState& state = loadingStateNotifier().value();
        if (state.cancel && state.text == "rows read") (*state.cancel)();
    });
    runTask(storyOnImportPressed(std::move(r)));
    loadingStateNotifier().removeListener(listener);
    ASSERT_FALSE(shown.empty()) << "the rows were read before the loader showed them";
    // The header is no row the import reads.
    EXPECT_EQ(shown.front().second, static_cast<std::size_t>(kRows));
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "cancelled"}));
    EXPECT_TRUE(vault->lists.queue.empty());
    EXPECT_EQ(vault->lists.nextId, 1);
    EXPECT_EQ(vault->synchronisations, 0);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

// A vault that tells whether Cancel was on offer each time the import touched it.
class WatchedImportVault : public FakeImportExportVault {
public:
    // Wraps two functions of the target: the wrappers look at the loader, then call the original,
    // so the fake does its usual work. The original is moved into the wrapper before the member is
    // assigned, so it is not lost. The wrappers hold this, so the vault has to outlive the import.
    QCoro::Task<std::int64_t> importDataFromFile(ImportDataHelper helper) override
    {
        ImportDataHelper watched = [this, helper = std::move(helper)](ImportTarget target) {
            target.nextElementID = [this, next = std::move(target.nextElementID)] {
                touchedWhileOffered += loadingStateNotifier().value().cancel != nullptr;
                return next();
            };
            target.addEvents = [this, add = std::move(target.addEvents)](std::vector<TessalyEvent> events) {
                touchedWhileOffered += loadingStateNotifier().value().cancel != nullptr;
                add(std::move(events));
            };
            return helper(std::move(target));
        };
        co_return co_await FakeImportExportVault::importDataFromFile(std::move(watched));
    }

    // Counts over both wrappers. It also stays 0 if neither is called, so it has to be read
    // together with the identifiers taken.
    int touchedWhileOffered = 0;
};

// Cancel is offered until the vault is first touched (an identifier taken), never after: once
// withdrawn it does not come back, and no identifier nor event reaches the vault while it shows.
TEST_F(ImportStory, CancelIsNeverOfferedOnceTheVaultIsTouched)
{
    auto watched = std::make_shared<WatchedImportVault>();
    ScopedImportExportVault installedWatched{watched};
    std::string csv = "name,username,password,folder\n";
    for (int i = 0; i < 5000; ++i) csv += "n" + std::to_string(i) + ",u,p,F" + std::to_string(i % 7) + "\n";
    std::vector<bool> offers;
    const auto listener = loadingStateNotifier().addListener([&offers] {
        const LoadingState& state = loadingStateNotifier().value();
        // Records the offer when it changes and skips notices with the loader hidden. A run of
        // absent, present, present, absent becomes false, true, false, so the number of true
        // entries is the number of separate stretches.
        if (state.isLoading && (offers.empty() || offers.back() != (state.cancel != nullptr))) {
            offers.push_back(state.cancel != nullptr);
        }
    });
    runTask(storyOnImportPressed(request(writeFile("a.csv", csv))));
    loadingStateNotifier().removeListener(listener);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "imported 5000", "confirm"}));
    // Identifiers start from 1; 5000 elements and the 7 folders F0 to F6 take 5007, which leaves
    // 5008 as the next.
    EXPECT_EQ(watched->lists.nextId, 5008);
    EXPECT_EQ(watched->touchedWhileOffered, 0);
    ASSERT_GE(offers.size(), 2u);
    // Offered once, in one stretch: after it goes, the loader never offers it again.
    EXPECT_EQ(std::count(offers.begin(), offers.end(), true), 1);
}

// A vault whose import runs out of memory at one step of the interface's side of it.
class VaultOutOfMemory : public FakeImportExportVault {
public:
    enum class Step { readingFolders, takingIdentifiers, queueing };

    explicit VaultOutOfMemory(Step step) : m_step(step) {}

    // Swaps the one function that belongs to the step for one that throws std::bad_alloc, and
    // leaves the rest of the import to the fake.
    QCoro::Task<std::int64_t> importDataFromFile(ImportDataHelper helper) override
    {
        ImportDataHelper failing = [this, helper = std::move(helper)](ImportTarget target) {
            switch (m_step) {
            case Step::readingFolders:
                target.folders = []() -> std::vector<std::shared_ptr<const FolderState>> { throw std::bad_alloc(); };
                break;
            case Step::takingIdentifiers:
                // The counter belongs to the closure, hence mutable. The first identifier is given
                // and the second fails, so the failure comes halfway: the test's file needs one
                // for the folder Work and one for Mail.
                target.nextElementID = [next = std::move(target.nextElementID), taken = 0]() mutable {
                    if (++taken == 2) throw std::bad_alloc();
                    return next();
                };
                break;
            case Step::queueing:
                target.addEvents = [](std::vector<TessalyEvent>) { throw std::bad_alloc(); };
                break;
            }
            return helper(std::move(target));
        };
        co_return co_await FakeImportExportVault::importDataFromFile(std::move(failing));
    }

private:
    Step m_step;
};

// Memory that runs out while the vault's lists are read, the identifiers taken or the events
// queued refuses the file naming it, as it does while the file is read on the worker; nothing
// reaches the vault, and the indicator keeps what it said.
TEST_F(ImportStory, MemoryRunningOutBesideTheWorkerRefusesTheFileNamingIt)
{
    using Step = VaultOutOfMemory::Step;
    for (const Step step : {Step::readingFolders, Step::takingIdentifiers, Step::queueing}) {
        const auto failing = std::make_shared<VaultOutOfMemory>(step);
        ScopedImportExportVault installedFailing{failing};
        calls = {};
        syncLoaderSuccess();
        runTask(storyOnImportPressed(request(writeFile("a.csv", "name,username,password,folder\nMail,ann,pw,Work\n"))));
        EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "error"})) << static_cast<int>(step);
        const auto* refused = failureAs<ImportFileException>(calls.error);
        ASSERT_NE(refused, nullptr) << static_cast<int>(step);
        EXPECT_EQ(refused->reason(), ImportFileException::Reason::outOfMemory);
        EXPECT_EQ(errorText(), "ImportFileException The file \"a.csv\" needs more memory than this machine has");
        EXPECT_TRUE(failing->lists.queue.empty());
        EXPECT_EQ(failing->synchronisations, 0);
        EXPECT_EQ(synchronizationState().value(), SyncState::success) << static_cast<int>(step);
    }
}

// A file that is not CSV enough is the user's, not a fault of the app.
TEST_F(ImportStory, UnreadableCsvIsAUserError)
{
    // A single column means that no line holds a delimiter. The reported error has to count as a
    // UserException, while the one given to onError keeps its precise type and problem.
    runTask(storyOnImportPressed(request(writeFile("one.csv", "name\nMail\nBank\n"))));
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_NE(failureAs<UserException>(reporter->reports[0].error), nullptr);
    const auto* wrong = failureAs<CSVWrongFormatException>(calls.error);
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(wrong->problem().kind, CsvProblem::Kind::noSuitableDelimiter);
}

TEST_F(ImportStory, NoCurrentVaultIsReportedAndGivesNoAppException)
{
    // The file is picked before the missing vault is noticed. The StateError is reported with its
    // text, but onError receives a null pointer, so the list shows an error while calls.error
    // stays null.
    importExportHooks().currentVault = []() -> std::shared_ptr<ImportExportVault> { throw StateError("No current vault"); };
    runTask(storyOnImportPressed(request(writeFile("a.csv", "name,username,password\nMail,ann,pw\n"))));
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "error"}));
    EXPECT_EQ(calls.error, nullptr);
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].message, "No current vault");
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
}

// A refused file (here a JSON export cut short) touches nothing: whatever the indicator said, it
// says it still, and it never showed a synchronisation meanwhile.
TEST_F(ImportStory, ARefusedFileLeavesTheIndicatorAsItWas)
{
    // The array ends inside its second object; the complete first one must not be imported on its
    // own.
    const std::string path = writeFile("cut.json", R"([{"name":"Mail","username":"ann","password":"secret-pw"},{"na)");
    // With one starting value alone, a reset to that same value would go unnoticed.
    for (const SyncState state : {SyncState::success, SyncState::failure}) {
        calls = {};
        synchronizationState().setValue(state);
        std::vector<SyncState> shown;
        // Added after the starting value is set, so that change is not recorded. The empty list
        // then also rules out a brief change to syncing and back, which the final value would
        // hide.
        const auto listener =
            synchronizationState().addListener([&shown] { shown.push_back(synchronizationState().value()); });
        runTask(storyOnImportPressed(request(path)));
        synchronizationState().removeListener(listener);
        EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "error"}));
        EXPECT_NE(failureAs<ImportFileException>(calls.error), nullptr);
        EXPECT_EQ(synchronizationState().value(), state) << toString(state);
        EXPECT_EQ(shown, std::vector<SyncState>{}) << toString(state);
        EXPECT_TRUE(vault->lists.queue.empty());
    }
}

// A vault whose queue refuses the import's events, or that fails once they are queued.
class FailingImportVault : public FakeImportExportVault {
public:
    explicit FailingImportVault(bool queueRefuses) : m_queueRefuses(queueRefuses) {}

    // Fails on either side of the queueing. With m_queueRefuses the events are rejected and the
    // import ends there; otherwise the fake completes the import first, so the events are in the
    // queue when the exception is thrown.
    QCoro::Task<std::int64_t> importDataFromFile(ImportDataHelper helper) override
    {
        if (m_queueRefuses) {
            ImportDataHelper refused = [helper = std::move(helper)](ImportTarget target) {
                target.addEvents = [](std::vector<TessalyEvent>) { throw std::runtime_error("queue unavailable"); };
                return helper(std::move(target));
            };
            co_return co_await FakeImportExportVault::importDataFromFile(std::move(refused));
        }
        co_await FakeImportExportVault::importDataFromFile(std::move(helper));
        throw std::runtime_error("state unavailable");
    }

private:
    bool m_queueRefuses;
};

// An import that stops before its synchronisation turns the indicator to failure only when it
// left changes unsent: a queue that refused the events holds none. After the synchronisation, a
// file that cannot be deleted is no failure of it.
TEST_F(ImportStory, TheIndicatorTurnsToFailureOnlyForChangesLeftUnsent)
{
    for (const bool queueRefuses : {true, false}) {
        calls = {};
        syncLoaderSuccess();
        std::vector<SyncState> shown;
        const auto listener =
            synchronizationState().addListener([&shown] { shown.push_back(synchronizationState().value()); });
        auto failing = std::make_shared<FailingImportVault>(queueRefuses);
        {
            // Ends before the checks and before the second half of the test, which relies on the
            // fixture's own vault being installed again.
            ScopedImportExportVault installedFailing{failing};
            runTask(storyOnImportPressed(request(writeFile("a.csv", "name,username,password\nMail,ann,pw\n"))));
        }
        synchronizationState().removeListener(listener);
        EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "error"})) << queueRefuses;
        // Both cases took the one identifier, so that alone does not turn the indicator; whether
        // the queue holds 0 events or 1 decides it.
        EXPECT_EQ(failing->lists.nextId, 2) << "an identifier was taken";
        EXPECT_EQ(failing->lists.queue.size(), queueRefuses ? 0U : 1U);
        EXPECT_EQ(synchronizationState().value(), queueRefuses ? SyncState::success : SyncState::failure)
            << queueRefuses;
        EXPECT_EQ(shown, queueRefuses ? std::vector<SyncState>{}
                                      : (std::vector<SyncState>{SyncState::syncing, SyncState::failure}))
            << queueRefuses;
    }

    syncLoaderSuccess();
    calls = {};
    const std::string path = writeFile("b.csv", "name,username,password\nBank,bob,pw\n");
    ImportStoryRequest r = request(path);
    // The file goes before the app deletes it.
    r.confirmDeleteImportedFile = [path](ImportOutcome) -> QCoro::Task<bool> {
        // Removing the file and then agreeing makes the story's own deletion fail, which arrives
        // as a file system problem other than opening.
        QFile::remove(QString::fromStdString(path));
        co_return true;
    };
    runTask(storyOnImportPressed(std::move(r)));
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"pick (loader shown)", "imported 1", "file system: other"}));
    // The loop ran on other vaults, so this one synchronisation belongs to the last import, and
    // its success stands despite the failed deletion.
    EXPECT_EQ(vault->synchronisations, 1);
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
}

}  // namespace
}  // namespace tessaly

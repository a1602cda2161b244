// A large browser export imported into a vault the way a user does it: the app on the offscreen
// platform, its vault page open, the import page's button clicked, and the clock stopped when the
// vault page is usable again (the veil lifted, the delete question asked over the vault page, every
// imported account listed). A personal vault synchronises with the local personal server, a
// professional one with the local organisation server. Goal: under 10 s each, and a peak of
// memory, above what the process held before the click, under five times the file ("peak_MiB",
// "file_MiB").
//
// Each case in a process of its own (--benchmark_filter=BM_ImportIntoVaultPage/0, then /1): one
// iteration, since the import fills the vault. TESSALY_IMPORT_ROWS changes the number of rows
// (200,000 by default, a file of 28.2 MiB).
//
// Notes, figures of this 8-processor virtual machine shared with other builds (-O1 -g1, load 25-30,
// one run each):
// - Personal vault, 200,000 rows: 86.2 s before the uploaded events were taken off the queue in
//   one pass (each was erased from the queue's front: n times n moves), 47.8-55.3 s after; 27.6 s
//   at 100,000 rows. Peak 1.27 GiB either way.
// - Professional vault: 97.5 s at 100,000 rows before the contents were indexed by identifier
//   (each applied creation searched the whole list), 31.4 s after; 20,000 rows 9.1 s before, 6.8 s
//   after; 200,000 rows 96.0 s after, peak 1.57 GiB.
// - Both now grow with the rows and no faster, but stay far above the goal. Personal, at 200,000
//   rows: reading and planning on the worker 3 s; the state rebuilt from the events 4 s, twice;
//   the upload built on the interface thread 10 s (each event sealed, written as JSON, then
//   encoded for the plug-in's channel); the request through the platform thread and the local
//   server 18 s; the data file written 7 s. Professional, at 80,000 rows: the whole content written
//   as JSON and merged 4 s, the strength of every password rated for the vault's statistics on the
//   interface thread 4 s, the content through the channel and the local server both ways 16 s,
//   read back and parsed 4 s, the offline copy 2 s. The peaks are the events, the state and the
//   list's rows, and the several copies of the upload (text, channel value, encoded bytes) alive at
//   once.
// - A later run (load 17-22), 200,000 rows, 28.2 MiB: personal 71.6 s with a build beside it,
//   48.2 s without (interface thread 31.9 / 32.8 s), peak 1.27 GiB (45 times the file);
//   professional 113.9 s (interface thread 58.3 s), peak 1.57 GiB (56 times). Professional at
//   50,000 / 100,000 rows: 17.6 / 40.5 s (interface thread 13.5 / 30.3 s), peak 438 / 772 MiB: the
//   interface thread's time doubles with the rows; the rest of the wall time is the local
//   organisation server and the waits on the loaded machine. Personal at 100,000 / 200,000 rows,
//   under perf: 24.0 / 45.3 s (interface thread 15.2 / 29.0 s), peak 644 MiB / 1.27 GiB, and each
//   function's share of the samples the same at both sizes (page faults and copies first, then the
//   allocator, the strength rating, the polls of the channel).
// - The polls were the benchmark's own wait (the tests' spinUntil never sleeps): half the interface
//   thread's samples at 50,000 rows. ui_cpu_s and app_cpu_s now give the processor time of the
//   interface thread and of the app (the local servers not counted). Then, one step at a time,
//   50,000 rows (load 15-25): the request body moved through the plug-in channel instead of copied
//   four times, personal 9.6 -> 6.6 s (interface thread 4.1 -> 2.3 s), professional 12.3 -> 10.0 s
//   (6.7 -> 5.1 s); the professional upload's password ratings on every processor (237 of 1,284
//   interface-thread samples before, 2 of 452 at 20,000 rows after); its refreshed content read on
//   a worker, interface thread 5.1-5.4 -> 4.6 s.
// - After those steps (load 8-14): personal 100,000 / 200,000 rows 10.7 / 23.1 s (interface thread
//   5.5 / 12.0 s, app 11.3 / 25.9 s), peak 509 / 988 MiB (35 times the file); professional 23.7 /
//   41.7 s (interface thread 8.3 / 16.1 s, app 21.0 / 38.7 s), peak 872 MiB / 1.84 GiB. The
//   professional peak rose from 1.57 GiB with the work now done on other threads (each thread's
//   malloc arena keeps its own freed memory): 1.48 GiB with MALLOC_ARENA_MAX=1 (and 22.5 s of
//   interface thread, as the threads then wait for the one arena).
// - Where the time still goes, personal at 100,000 rows: the local personal server (Python) takes
//   the upload for about 6 s of the wall time, not the app; on the interface thread the upload
//   (each event encrypted, the events written as JSON and encoded for the channel), the state
//   rebuilt at the end of the import and again after the sync, and the list's rows. Professional:
//   the whole content written as JSON and merged for the upload, each applied creation copying its
//   element, the offline copy written as JSON, the channel's encoding, and the local organisation
//   server both ways.
// - Professional vault, the whole copies taken out one step at a time (load 7-15, each pair run
//   one after the other, both orders): the content, the offline copy and the unsent events
//   written as text straight into one buffer of their size, without a tree (the content's tree
//   was nine times its text); the queue at rest before the upload instead of beside it; the
//   document read from the server moved into the content, its text in clear no longer copied at
//   each move on its way to the worker, the server's text masked where it lies, the import's
//   creations in lists made to their size; the offline copy's text written on a worker. 100,000
//   rows: peak 977 / 1,016 MiB before, 461 / 514 MiB after; 200,000 rows: 1.90 / 2.05 GiB before,
//   900 / 936 MiB after (32 times the file). The times move with the load more than with these
//   steps: 200,000 rows 27.8 / 45.2 s before (interface thread 10.9 / 17.2 s), 32.5 / 37.2 s after
//   (12.8 / 13.7 s). Under heaptrack at 100,000 rows the peak is now the refresh after the upload:
//   the server's copy as text, as a tree and as the lists read from it, beside the content it
//   replaces and the uploaded text kept for the copy should the refresh fail. On the interface
//   thread (perf, 30,000 rows) the upload's request body (copied into a tree, that tree copied for
//   a retry, then written and encoded for the channel), the queue written as text for its rest,
//   the lists' records, and the page faults of each large buffer.
// - The plug-in channel's copies of a large body (load 8-12, each run beside the one before it):
//   the message encoded at its final size instead of into a buffer that doubles, the call freed
//   on the platform thread once read and a reply's value once encoded, the body sent from where the
//   call holds it, the body's JSON values let go once written and the response moved up. Personal,
//   100,000 rows: peak 503-509 -> 436-460 MiB, heap peak (heaptrack) 502 -> 344 MiB, interface
//   thread 4.0-4.8 -> 3.7-4.8 s; 200,000 rows (load 12-15): peak 988 -> 794 MiB, 26.7 -> 22.2 s.
//   Professional, 100,000 rows: heap peak 752 -> 677 MiB, but the resident peak stays 0.93-1.06 GiB
//   either way (the freed blocks stay with the threads' malloc arenas); 200,000 rows (load 17-20):
//   1.93 -> 1.90 GiB, 45.8 -> 44.2 s. Wall times moved by seconds with the load in both directions.
// - All of it together, with the local servers storing an upload in one batch and sending large
//   replies in pieces (machine idle, load 0.4, one run each), 200,000 rows: personal 9.6 s
//   (interface thread 4.6 s, app 13.3 s), peak 652 MiB (23 times the file); professional 17.0 s
//   (interface thread 7.0 s, app 18.8 s), peak 872 MiB (31 times). Before this round, same load:
//   10.8 s, 994 MiB; 17.1 s, 1.90 GiB. What remains of the peak is mostly what the imported vault
//   holds (events, state, list rows, ratings; the professional content's lists and its read
//   document), each already two to three times the file.
// - Professional upload, its body written as text once (no tree, no tree copy, the request's own
//   copy only) and its statistics rated on workers while another seals the content (each pair run
//   one after the other, both orders). With the rated fields copied account by account on the
//   interface thread, 50,000 rows (load 9): 5.9 / 6.3 -> 4.8 / 4.7 s, interface thread 1.8 / 2.2 ->
//   1.6 / 1.3 s, peak 360 / 316 -> 335 / 326 MiB; 200,000 rows (load 9-16): 24.8 / 27.7 ->
//   28.3 / 29.6 s, interface thread 10.3 / 11.2 -> 10.6 / 10.6 s. That copy took 0.34 s of the
//   interface thread at 200,000 rows (load 19): the fields are now packed into one text, and each
//   rating on the workers reads its account out of it rather than out of a list of the whole vault
//   made again there (its memory stayed with the workers' malloc arenas: 200,000 rows, peak 822 /
//   936 -> 1,003 / 1,004 MiB with that list). Then (load 26-30): 200,000 rows 36.0 / 31.3 -> 32.0 /
//   30.3 s, interface thread 12.1 / 12.0 -> 9.6 / 9.9 s, app 28.9 / 27.1 -> 26.9 / 26.1 s, peak
//   822 / 822 -> 964 / 844 MiB; 50,000 rows 9.1 / 8.8 -> 8.5 / 8.3 s, interface thread 2.4 / 2.3 ->
//   2.3 / 2.2 s, peak 316 / 318 -> 308 / 309 MiB. Interface thread at 200,000 rows (load 19): the
//   content written as text 1.5 s, then nothing until the sealing (2.4 s) ends; the ratings (3.6 s
//   of a worker, on every processor) end before it.
// - The professional refresh after the upload (load 10-15, each pair run one after the other, both
//   orders): the content read from the server keeping only its document's frame, each list taken
//   out of the tree as it is read; the server's text kept for the offline copy decrypted where it
//   lies; the reply's body taking the vault's text instead of a fresh block. 100,000 rows: peak
//   513.6 / 513.7 MiB before, 450.6 / 507.5 MiB after, 13.9 / 17.5 s before, 14.7 / 16.6 s after;
//   200,000 rows: 935.3 / 935.3 MiB before, 817.1 / 879.0 MiB after, 31.8 / 37.2 s before, 31.2 /
//   33.1 s after. The resident peak after moves with the threads whose malloc arenas keep the
//   freed blocks.
// - The platform thread's processor time ("platform_cpu_s"), before and after large answers
//   were received by the WinHTTP stand-in into a few blocks sized from their Content-Length,
//   read by the plug-in into one block of that length (not appended to a string that regrows),
//   put in the reply's map without a copy, and encoded straight into the host's buffer (200,000
//   rows, load 15-17, runs in turn): professional 3.85 / 4.38 -> 2.85 / 2.20 s (wall 38.0 / 36.5
//   -> 33.1 / 27.5 s), personal 0.63 -> 0.54 s. What remains there (perf) is mostly the first
//   write to each fresh block of a large body (its page faults, dear on this virtual machine) and
//   the copies that WinHTTP's reads and the channel's encoding cannot do without.
// - The app started again once with glibc's huge pages for every heap and big block (the tunable
//   glibc.malloc.hugetlb=1), the local servers' large texts read and sent without the json module
//   walking them, and the steps above (machine idle, load 1-4, 200,000 rows): before, professional
//   14.1 s (interface thread 5.5 s), peak 821 MiB, personal 8.1 s (3.6 s), peak 652 MiB; the restart
//   alone, 10.4 s (3.3 s), 874 MiB and 6.7 s (2.2 s), 653 MiB; all of it, two runs, professional
//   8.4 / 7.4 s (interface thread 2.9 / 2.7 s, platform thread 0.55 / 0.29 s), peak 864 / 744 MiB
//   (26-31 times the file), personal 5.6 / 5.5 s (1.9 / 1.8 s), peak 651 / 646 MiB (23 times). All
//   of it without the restart (the main heap advised only): professional 12.4 / 12.0 s, personal
//   7.7 / 8.4 s. The peak is what the imported vault holds (events, state, list rows, ratings, the
//   professional content's lists), each two to three times the file, and the freed blocks kept by
//   the worker threads' malloc arenas.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "app/pages/import/import_credentials_screen.h"
#include "app/pages/vault_list/vault_list_page.h"
#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "app/shell/startup.h"
#include "browser_export_csv.h"
#include "model/vault_list/pro_vault_config.h"
#include "offscreen_main.h"
#include "peak_memory.h"
#include "platform/api/personal/tessaly_api.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/native/device_metadata_service.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/credentials/element_lists.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/strength/password_strength.h"
#include "stories/websites/perso_websites.h"
#include "support/local_organisation_server.h"
#include "support/local_personal_server.h"
#include "support/run_task.h"
#include "ui/widgets/toasts/toast_host.h"
#include "vaults/initialize/vault_list_start.h"
#include "vaults/pro/pro_vault_orchestration.h"
#include "vaults/setup/pro_setup_story.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

// The tests' spinUntil, but asleep between events: that one's processEvents(flags, 20) never waits
// (Qt drops WaitForMoreEvents from that overload), so it held the interface thread at 100 % while
// the import ran: half the thread's processor time at 50,000 rows, none of it the app's.
void spinUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = 10s)
{
    QDeadlineTimer timer(deadline);
    QTimer tick;  // wakes the loop for the deadline when no event comes
    tick.start(20);
    while (!done()) {
        if (timer.hasExpired()) throw testing::DeadlineExceeded("condition not reached before the deadline");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

const std::string kPassword = "Correct horse 1!";

// Seconds on `clock`: processor time (user and system) of the calling thread or of the whole
// process, or the monotonic clock.
double cpuSeconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Processor seconds (user and system) of this process's threads named `name`, from /proc: the
// platform thread, on which the plug-in's requests and its channel's bodies run, is not ours to
// ask for its clock.
double namedThreadsCpuSeconds(const std::string& name)
{
    const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
    double seconds = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm != name) continue;
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        // The fields after the name (which may hold spaces): state is the 3rd, utime the 14th.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        for (int i = 3; i < 14 && fields >> field; ++i) {
        }
        double user = 0;
        double system = 0;
        fields >> user >> system;
        seconds += (user + system) / ticksPerSecond;
    }
    return seconds;
}

int importRows()
{
    const QByteArray rows = qgetenv("TESSALY_IMPORT_ROWS");
    return rows.isEmpty() ? 200'000 : rows.toInt();
}

// A browser export of `rows` rows of about 150 bytes.
std::string makeCsv(int rows)
{
    std::string out(bench::kBrowserExportHeader);
    out.reserve(static_cast<std::size_t>(rows) * 160);
    for (int i = 0; i < rows; ++i) bench::appendBrowserExportRow(out, i);
    return out;
}

QCoro::Task<std::optional<PickFileResult>> pickPath(std::string path)
{
    co_return PickFileResult{std::move(path)};
}

class UnlockedVaultOnScreen {
public:
    UnlockedVaultOnScreen()
    {
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        m_personal = std::make_unique<testing::LocalPersonalServer>();
        m_organisation =
            std::make_unique<testing::LocalOrganisationServer>(std::vector<std::string>{"--enrolment", "AUTHORIZED"});
        m_nativePath = std::make_unique<testing::PluginNativePath>();
        TessalyCryptographyV2::init();
        setAppVersionCacheForTesting("7.5.0");
        setOperatingSystemInfoReaderForTesting(
            [] { return OperatingSystemInfo{"Debian GNU/Linux", "12", 6, 1, 0, "bench"}; });
        registerTessalyApi(std::make_shared<TessalyApi>("7.5.0", m_personal->baseUrl()));
        vaultAppHooks().restartApp = []() -> QCoro::Task<bool> { co_return true; };
        // As the program does at start-up.
        setPersoWebsitesProvider([] { return persoWebsites(); });
        setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());

        m_window = std::make_unique<MainWindow>();
        m_window->resize(800, 700);
        m_window->show();
        StartupBody body;
        body.startBusinessLogic = [] { return _initVaultList(); };
        body.rootPage = [] { return new VaultListScreen; };
        if (!runTask(runStartup(m_window.get(), body))) throw std::runtime_error("the app did not start");
        installVaultPages();
        ToastHost::current()->setTimeScale(1000);
    }

    ~UnlockedVaultOnScreen()
    {
        m_window.reset();
        setPasswordStrengthEstimator(nullptr);
        setPersoWebsitesProvider({});
        registerTessalyApi(nullptr);
    }

    // A new personal vault, created through its pages, its password proposal answered "Later".
    void openPersonalVault()
    {
        click("addVaultButton");
        click("creationContinueButton");
        clickOnTop("creationContinueButton");
        auto* name = onTop<QLineEdit>("vaultNameField");
        name->setText(QStringLiteral("Home"));
        QTest::mouseClick(onTop<QCheckBox>("termsCheckBox"), Qt::LeftButton, {}, QPoint(4, 4));
        clickOnTop("creationContinueButton");
        spinUntil([&] { return topPage() == QLatin1String("vaultPage"); }, 60s);
        spinUntil([&] { return find<QWidget>("confirmationDialog") != nullptr; }, 60s);
        find<QWidget>("confirmationDialog")->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
        waitIdle();
    }

    // A vault enrolled on the organisation server, unlocked, and its page opened.
    void openProfessionalVault()
    {
        std::optional<std::int64_t> index;
        runTask(ProSetupStory::createProVaultWithEmailSubStory(
                    ProVaultConfig{"Tessaly Demo", false, {}}, "bench@example.com",
                    [&](DeviceAccessRequestResult, std::int64_t vaultIndex) { index = vaultIndex; },
                    [&](std::int64_t vaultIndex) { index = vaultIndex; }, std::nullopt, m_organisation->baseUrl()),
                60s);
        if (!index) throw std::runtime_error("the vault was not enrolled");
        ProUnlockRequest request;
        request.vaultIndex = *index;
        request.askPassword = [](PasswordPromptRequest) -> QCoro::Task<std::optional<std::string>> {
            co_return std::nullopt;
        };
        request.onError = [](UiStoryOnSelectVaultForUnlockErrors) {};
        request.showEmailConfirmation = [](std::int64_t) {};
        request.askNewMasterPassword = [](bool) -> QCoro::Task<std::optional<std::string>> { co_return kPassword; };
        if (!runTask(proVaultOrchestration().createOrUnlockProVault(std::move(request)), 60s)) {
            throw std::runtime_error("the vault did not open");
        }
        setCurrentVault(*index, true);
        pushVaultPage(false, false);
        spinUntil([&] { return topPage() == QLatin1String("vaultPage"); }, 60s);
        waitIdle();
    }

    // The import page, its file picker answering `path`.
    void openImportPage(const std::string& path)
    {
        openImportCredentialsScreen();
        spinUntil([&] { return topPage() == QLatin1String("importCredentialsPage"); });
        setImportFilePicker([path](QWidget*) { return pickPath(path); });
    }

    // From the click on the import button to the question that ends the import, asked over the
    // vault page. Answers the number of accounts the vault then lists.
    std::size_t clickImport()
    {
        clickOnTop("chooseImportFileButton");
        // The veil lifts just before the question: the widgets are searched only then.
        spinUntil([&] { return !loadingStateNotifier().value().isLoading && question() != nullptr; }, 10min);
        if (topPage() != QLatin1String("vaultPage")) return 0;
        const auto& accounts = internetAccountListState().value();
        return accounts ? accounts->size() : 0;
    }

    void dismissTheQuestion()
    {
        question()->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
        setImportFilePicker({});
    }

private:
    template <class T = QWidget>
    T* find(const char* name) const
    {
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }
    template <class T = QWidget>
    T* onTop(const char* name) const
    {
        QWidget* top = m_window->navigator()->top();
        return top ? top->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    QString topPage() const
    {
        QWidget* top = m_window->navigator()->top();
        return top ? top->objectName() : QString();
    }
    QWidget* question() const
    {
        QWidget* dialog = find<QWidget>("confirmationDialog");
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    void click(const char* name)
    {
        spinUntil([&] { return find<QAbstractButton>(name) && find<QAbstractButton>(name)->isVisible(); }, 60s);
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
    }
    void clickOnTop(const char* name)
    {
        spinUntil([&] { return onTop<QAbstractButton>(name) && onTop<QAbstractButton>(name)->isVisible(); }, 60s);
        QTest::mouseClick(onTop<QAbstractButton>(name), Qt::LeftButton);
    }
    static void waitIdle()
    {
        spinUntil(
            [] {
                return synchronizationState().value() != SyncState::syncing &&
                       !loadingStateNotifier().value().isLoading;
            },
            60s);
    }

    QTemporaryDir m_home;
    std::unique_ptr<testing::LocalPersonalServer> m_personal;
    std::unique_ptr<testing::LocalOrganisationServer> m_organisation;
    std::unique_ptr<testing::PluginNativePath> m_nativePath;
    std::unique_ptr<MainWindow> m_window;
};

void BM_ImportIntoVaultPage(benchmark::State& state)
{
    // The app's state lives for the process: one vault per process.
    static bool appStarted = false;
    if (appStarted) {
        state.SkipWithError("run each case in a process of its own (--benchmark_filter)");
        return;
    }
    appStarted = true;
    const bool professional = state.range(0) == 1;
    const int rows = importRows();
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("passwords.csv")).toStdString();
    std::size_t fileBytes = 0;
    {
        const std::string csv = makeCsv(rows);
        fileBytes = csv.size();
        std::ofstream(path, std::ios::binary) << csv;
    }
    UnlockedVaultOnScreen app;
    if (professional) {
        app.openProfessionalVault();
    } else {
        app.openPersonalVault();
    }
    std::size_t listed = 0;
    std::size_t peak = 0;
    double uiCpu = 0;
    double processCpu = 0;
    double platformCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.openImportPage(path);
        bench::PeakMemory memory;
        memory.start();
        uiCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        platformCpu = namedThreadsCpuSeconds("platform");
        const double clickedAt = cpuSeconds(CLOCK_MONOTONIC);
        state.ResumeTiming();
        listed = app.clickImport();
        state.PauseTiming();
        // For a profile of the import alone: perf record -k CLOCK_MONOTONIC, then perf report
        // --time with these two marks.
        std::fprintf(stderr, "import from %.6f to %.6f (CLOCK_MONOTONIC)\n", clickedAt, cpuSeconds(CLOCK_MONOTONIC));
        uiCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - uiCpu;
        processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpu;
        platformCpu = namedThreadsCpuSeconds("platform") - platformCpu;
        peak = memory.sinceStart();
        app.dismissTheQuestion();
        state.ResumeTiming();
    }
    if (listed != static_cast<std::size_t>(rows)) state.SkipWithError("the vault does not list every imported account");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["file_MiB"] = static_cast<double>(fileBytes) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    // The interface thread's processor time, and the whole app's (the local servers not counted):
    // figures that hold when the machine is loaded and the wall time does not.
    state.counters["ui_cpu_s"] = uiCpu;
    state.counters["app_cpu_s"] = processCpu;
    // The platform thread's: the plug-in's requests, their bodies through the channel and WinHTTP.
    state.counters["platform_cpu_s"] = platformCpu;
    state.SetLabel(professional ? "professional vault" : "personal vault");
}
BENCHMARK(BM_ImportIntoVaultPage)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaly

int main(int argc, char** argv)
{
    qputenv("TESSALY_KEYRING", "off");
    return tessaly::bench::runOffscreenBenchmarks(argc, argv);
}

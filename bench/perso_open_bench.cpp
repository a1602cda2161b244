// Opening a personal vault as a user meets it: a fresh process reads the vault's data file,
// decrypts it, reads the content, rebuilds the state, publishes it to the business state and
// shows the flat credential list; then the write of the same vault after one change.
//
// The data files are made once (in a child process, so that their making does not count in the
// peak memory) under $TMPDIR/tessaly-perso-open-bench-<version>/ and reused. Their password hash
// uses libsodium's smallest limits, so that the open measures everything but the key derivation;
// BM_KeyDerivation measures that apart, with the limits the app writes.
//
// Counters: peak_rss_MiB is the process's peak resident memory during one open or one write
// (its high-water mark is reset before each), rss_before_MiB what it held before the open;
// events and file_MiB describe the vault.
// Run one size per process for a clean peak: --benchmark_filter='BM_Open/10000$'; add
// --benchmark_min_time=0 for the one open of a fresh process, its memory touched for the first time.
//
// The write, 1k / 10k / 100k credentials (-O1, medians of 3 runs alternating with the previous
// write, load average 4.7-5.4 on 8 shared cores; before -> after):
//   BM_Persist                92 -> 84 ms, 122 -> 104 ms, 575 -> 391 ms (peak 449 -> 448 MiB at 100k)
//   BM_KeyDerivation          83 ms, in every write: a fresh salt and key each time
//   BM_PersistOnEventLoop     0.21 -> 0.16 ms, 1.7 -> 1.4 ms, 23 -> 18 ms
//   BM_PersistStepSerialize   1.5 -> 0.41 ms, 16 -> 5.7 ms, 159 -> 78 ms (now with the snapshot the
//                             event loop takes, 18 ms of it at 100k)
//   BM_PersistStepEncrypt     81 ms, 82 ms, 148 ms (the key derivation included)
//   BM_PersistStepWriteFile   1.3 ms, 5.3 ms, 72 ms (flushed to the disk)
// Without the key derivation the 100k write takes about 310 ms at that load (about 200 ms at load
// 3.5): sealing 27-40 ms, its Base64 17-28 ms, the file's flush most of the variance. At load 10-12
// every figure drifts up and scatters (100k: 412-801 ms after, 598-721 ms before).
//
// Open, rebuild and publication made linear (-O1, --benchmark_min_time=2, two alternating runs of
// the old and new programs on the shared 8-core machine at load average 1.0; ms):
//                         1k            10k           100k          10k -> 100k
//   BM_Open               4.3 -> 4.0    50 -> 40      763 -> 580    15x -> 14.5x
//   BM_OpenStepRebuild    0.49 -> 0.41  6.7 -> 5.0    189 -> 127    28x -> 25x
//   BM_OpenStepPublish    1.12 -> 0.72  20 -> 10.8    493 -> 254    24x -> 23x
//   peak RSS of one open in a fresh process: 10k 43.9 -> 39.0 MiB, 100k 254 -> 204 MiB.
// What stays above ten times is memory, not work: profiles of 10k and 100k show the same
// functions, every pass over the elements paying 3 to 10 times more per element at 100k (cache
// misses on the events spread over the heap by the reader, on the nodes of the event map, on the
// shared counts of the views, and in malloc's consolidation of freed chunks).
//
// Event list in one sorted array, big buffers in huge pages (-O1, medians of 3 runs alternating
// the old and new programs, 10k / 100k, ms; the shared machine was far from quiet and every
// figure at 100k scatters by a factor of two to three between runs):
//   at load 3.5-4.5:
//   BM_OpenStepContent          28 -> 15.5    277 -> 154
//   BM_OpenStepRebuild          10.9 -> 8.7   313 -> 224   (the log copied into a vector first)
//   BM_OpenStepRebuildInPlace   12.0 -> 5.0   319 -> 221   (as the open does it; added, the copy
//                                                           above kept as it was)
//   at load 8-14:
//   BM_OpenStepReadFile         0.5-1.8 both  370-620 -> 94-141 (one run at load 4-8: 419 -> 47)
//   peak RSS of one open at 100k in a fresh process: 204.8 -> 199.2 MiB.
// The read's fresh 37 MB mapping was faulted in 4 KiB at a time; this machine (a virtual one)
// pays dearly for each fault, and the whole 100k open in a fresh process takes 3-4 s at load 11
// for the same reason. Rebuild and content at 100k still pay most of their time in malloc and
// in copying the events' texts; the profile no longer shows the map's tree walk (12% before).
// Started with GLIBC_TUNABLES=glibc.malloc.hugetlb=1, the 100k rebuild ran 2-4 times faster still
// (not a change of the program's: noted for whoever ships it).
// The publication's passes over the views in list order (-O1, three rounds alternating the old
// and new programs, five repetitions each; medians, then the lowest of the 15; ms, before -> after):
//   load 8.9-9.8  BM_OpenStepPublish  1k 0.81 -> 0.73   10k 18.2 -> 13.1   100k 447 -> 235
//                 (10k -> 100k 24.6x -> 17.9x; lowest: 0.73 -> 0.65, 15.1 -> 10.6, 299 -> 152,
//                 19.8x -> 14.3x)
//   load 15       BM_OpenStepPublish  1k 0.76 -> 0.63   10k 12.5 -> 10.8   100k 417 -> 181
//                 (two rounds; 10k -> 100k 33x -> 17x)
//   load 11-12    BM_Open             1k 26.9 -> 24.7   10k 115 -> 112     100k 2578 -> 2474
//                 (six runs each: at that load the whole open scatters more than it changes)
// The credential tree holds no count on each view: it points into the name order it keeps,
// whose builder reads each view once in list order and fills the folders in name order without
// touching them again, and whose release frees the views in the order they were made. Freed in
// name order they had scattered the heap, and every later pass over the next state's views paid
// for it in cache misses. Names sort through 16-byte prefix keys (100,000 names about three
// times faster on their own); rated accounts take one memo lookup instead of two. Left at 100k,
// per iteration: the account list with its ratings about a third, the name order a fifth, the
// release of the previous state's views a tenth, then the login suggestions, the tree, the rows
// and the password occurrences, 7-8% each.
// The data file mapped (every page at once) instead of read into a fresh buffer, its content
// decoded from the mapping straight to the start of the buffer that becomes the decrypted text
// (no move of the message to the front any more). Old and new programs in turn, load 1.2-1.6,
// medians of 3, ms:
//   BM_OpenStepReadFile   10k 0.37-0.49 -> 0.37-0.38   100k 26.8-32.5 -> 2.7-3.3 (10k -> 100k:
//                         55-73x -> 7-9x)
//   BM_OpenStepDecrypt    10k 4.8 -> 4.1-4.9           100k 38.7-47.0 -> 39.1-44.6 (it now writes
//                         into fresh memory, which the read did before; the step used to start
//                         from a copy made outside the timing)
//   BM_Open, one open of a fresh process (four processors): 10k 116-119 -> 108-112, 100k
//   994-1090 -> 943-1171; peak RSS 100k 199.4 -> 201.1 MiB.
// The app then started itself again with glibc's heap in huge pages, and so did this program (it
// now asks for huge pages in-process instead, adviseHeapInHugePages: see open_and_list.cpp). One open of a fresh process, old program (its heap in small pages) and
// new in turn, three runs each, four processors, load 1.6-3.3; ms:
//   BM_Open   10k 121-142 -> 55-81 (goal: under 100)   100k 993-1341 -> 439-841 (goal: under 1 s)
//   peak RSS  10k 38.6 -> 39.8-40.5 MiB                 100k 199.5 -> 203.6-204.8 MiB
// Opens in a loop, the same binary with the restart refused (GLIBC_TUNABLES=glibc.malloc.hugetlb=0)
// and allowed, three rounds: 10k 38.4-38.9 both ways, 100k 616-633 -> 405-449. Where the system
// is short of free huge pages a fault may wait for the kernel to make one, which shows as runs
// far above these (one 10k loop at 53 ms).
// How much of what stays above ten times from 10k to 100k is the work, and how much the machine:
// instructions counted by callgrind (one run of each step, the heap in small pages), 10k -> 100k:
//   content 336M -> 3354M (10.0x), rebuild 76.6M -> 765M (10.0x), publication 142M -> 1464M
//   (10.3x, the name sorts' log factor)
// so every step does linear work. Time does not follow it on this machine once the data outgrow
// its caches, and not only for this program's code: BM_ReferenceRecordCopy, plainly linear work of
// the rebuild's shape (copies of short records indexed by identifier, a quarter as many edits of
// records drawn at random), scales worse than the rebuild itself. Two runs, four processors
// (taskset), load 0.8-1.0, medians of 3, ms (1k / 10k / 100k, then 10k -> 100k):
//   BM_OpenStepContent          1.29 / 12.7-12.9 / 125-128      9.9x
//   BM_OpenStepRebuildInPlace   0.30 / 3.5-4.4 / 62-64          14-18x
//   BM_OpenStepPublish          0.57-0.60 / 8.5-9.9 / 128-140   13-16x
//   BM_ReferenceRecordCopy      0.25 / 2.3-2.9 / 60-64          22-26x
// Profiled, the rebuild's excess over ten times is in the copies of the events' texts (their stores
// missing the cache), the kernel clearing fresh pages and the index probes, each growing 20 to 30
// times, while the allocator's own work grows ten times. Keeping the previous states alive, so
// that each rebuild writes into memory no state used before, changes nothing (100k: 59-67 ms
// either way).
#include <benchmark/benchmark.h>

#include "bench_vault_maker.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <boost/unordered/unordered_flat_map.hpp>

#include "core/base64.h"
#include "core/date_time.h"
#include "model/events/all_events.h"
#include "model/perso/perso_data_file_content.h"
#include "model/perso/raw_perso_vault_content.h"
#include "credential_list_values.h"
#include "length_estimator.h"
#include "model/strength/password_strength_estimator.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/mapped_file.h"
#include "platform/files/perso_vault_persistor.h"
#include "platform/files/tessaly_files.h"
#include "state/credentials/element_lists.h"
#include "stories/strength/password_strength.h"
#include "state/folder_tree/folder_trees.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/password_text_reference.h"
#include "support/run_task.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {
namespace {

using testing::runTask;

// Bumped whenever the generated vaults change, so that stale files are not reused.
constexpr const char* kDataVersion = "v1";
constexpr const char* kPassword = bench::kVaultPassword;

// --- Process-wide set-up ------------------------------------------------------------------------

std::filesystem::path dataFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
           (std::string("tessaly-perso-open-bench-") + kDataVersion);
}

void setUpProcess()
{
    static bool done = false;
    if (done) return;
    done = true;
    static int argc = 1;
    static char name[] = "perso_open_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    std::filesystem::create_directories(dataFolder());
    TessalyFiles::setFolderProvider([] { return std::optional<std::string>(dataFolder().string()); });
    TessalyCryptographyV2::init();
    setPasswordStrengthEstimator(std::make_shared<LengthEstimator>());
    vaultAppHooks().restartApp = []() -> QCoro::Task<bool> { co_return true; };
    bench::deriveCredentialListValues();
}

// --- Memory -------------------------------------------------------------------------------------

std::int64_t statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::atoll(line.c_str() + prefix.size());
    }
    return 0;
}

// Forgets the peak so far: the next peakMiB() is the peak since this call.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMiB()
{
    return static_cast<double>(statusKiB("VmHWM")) / 1024.0;
}

// --- The vaults ---------------------------------------------------------------------------------

using bench::VaultMaker;

std::filesystem::path dataFile(std::int64_t index)
{
    return TessalyFiles::getFile("vault" + std::to_string(index) + ".DATA.txt");
}

// The vault of `credentials` credentials under the vault index of the same number, made when it
// is not there yet.
std::int64_t vaultWith(std::int64_t credentials)
{
    const std::int64_t index = credentials;
    const std::filesystem::path file = dataFile(index);
    if (!std::filesystem::exists(file)) bench::writeVaultFile(file, credentials);
    return index;
}

void describeVault(benchmark::State& state, std::int64_t index, std::size_t events)
{
    state.counters["events"] = static_cast<double>(events);
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(dataFile(index))) / (1024.0 * 1024.0);
}

// An orchestrator of the vault, registered in the vault list and current, locked.
std::shared_ptr<PersoVaultOrchestrator> registeredVault(std::int64_t index)
{
    auto vault = std::make_shared<PersoVaultOrchestrator>(PersoVaultPublicDescription{index, "Bench"});
    vaultListOrchestrator().registerPersoVault(vault);
    setCurrentVault(index, false);
    return vault;
}

void forget(const std::shared_ptr<PersoVaultOrchestrator>& vault)
{
    runTask(vault->lock());
    vaultListOrchestrator().removePersoVault(vault->vaultIndex());
}

std::size_t flatListRows()
{
    return filteredCredentials().value()->getFlatListOfFoldersAndItems(OrderedIdSet()).size();
}

// What a step made is dropped outside the timing: the open keeps it.
template <class T>
void untimedReset(benchmark::State& state, std::optional<T>& made)
{
    state.PauseTiming();
    made.reset();
    state.ResumeTiming();
}

// The steps' inputs, read once with the app's own code.
struct OpenedVault {
    std::string fileText;
    PersoDataFileContent lines;
    std::string contentText;
    RawPersoVaultContent content;
};

const OpenedVault& opened(std::int64_t credentials)
{
    static std::map<std::int64_t, std::unique_ptr<OpenedVault>> cache;
    auto& slot = cache[credentials];
    if (!slot) {
        slot = std::make_unique<OpenedVault>();
        slot->fileText = *runTask(PersoVaultPersistor::read(vaultWith(credentials)));
        slot->lines = PersoDataFileContent::fromString(slot->fileText);
        slot->contentText = *runTask(TessalyCryptographyV2::decryptWithPassword(slot->lines.encryptedContent, kPassword)).value;
        slot->content = RawPersoVaultContent::fromJsonString(slot->contentText);
    }
    return *slot;
}

// --- The open -----------------------------------------------------------------------------------

// From the locked vault to the rows of the credential list, as the unlock screen does it.
void BM_Open(benchmark::State& state)
{
    setUpProcess();
    const std::int64_t index = vaultWith(state.range(0));
    double peak = 0;
    double baseline = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto vault = registeredVault(index);
        baseline = std::max(baseline, static_cast<double>(statusKiB("VmRSS")) / 1024.0);
        resetPeak();
        state.ResumeTiming();
        runTask(vault->authWithPassword(kPassword), std::chrono::minutes(5));
        rows = flatListRows();
        state.PauseTiming();
        peak = std::max(peak, peakMiB());
        forget(vault);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_rss_MiB"] = peak;
    state.counters["rss_before_MiB"] = baseline;
    state.SetComplexityN(state.range(0));
}

// The same open with the estimator the app installs: the first list after an unlock rates every
// password once (on every core), which BM_Open leaves out.
void BM_OpenRatedByTheAppsEstimator(benchmark::State& state)
{
    setUpProcess();
    setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
    BM_Open(state);
    setPasswordStrengthEstimator(std::make_shared<LengthEstimator>());
}

// Step 1: the data file into memory, mapped as the unlock does it.
void BM_OpenStepReadFile(benchmark::State& state)
{
    setUpProcess();
    const std::int64_t index = vaultWith(state.range(0));
    for (auto _ : state) {
        std::optional<std::optional<MappedFile>> file = runTask(PersoVaultPersistor::map(index));
        benchmark::DoNotOptimize(file);
        untimedReset(state, file);
    }
    state.SetComplexityN(state.range(0));
}

// Step 2: the content decrypted from the mapped file into a buffer of its own (the cheap key
// derivation included).
void BM_OpenStepDecrypt(benchmark::State& state)
{
    setUpProcess();
    const auto file =
        std::make_shared<const MappedFile>(*runTask(PersoVaultPersistor::map(vaultWith(state.range(0)))));
    const std::string_view content = PersoDataFileContent::linesOf(file->text()).encryptedContent;
    for (auto _ : state) {
        std::optional<DecryptionResult> decrypted =
            runTask(TessalyCryptographyV2::decryptWithPassword(content, file, kPassword));
        benchmark::DoNotOptimize(decrypted);
        untimedReset(state, decrypted);
    }
    state.SetComplexityN(state.range(0));
}

// Step 3: the decrypted JSON text into events and metadata.
void BM_OpenStepContent(benchmark::State& state)
{
    setUpProcess();
    const OpenedVault& vault = opened(state.range(0));
    for (auto _ : state) {
        std::optional<RawPersoVaultContent> content = RawPersoVaultContent::fromJsonString(vault.contentText);
        benchmark::DoNotOptimize(content);
        untimedReset(state, content);
    }
    describeVault(state, vaultWith(state.range(0)), vault.content.eventList.size() + vault.content.eventQueue.size());
    state.SetComplexityN(state.range(0));
}

// Step 4: the unlocked state rebuilt from the events.
void BM_OpenStepRebuild(benchmark::State& state)
{
    setUpProcess();
    const OpenedVault& vault = opened(state.range(0));
    for (auto _ : state) {
        std::optional<std::shared_ptr<const PersoVaultStateUnlocked>> rebuilt =
            PersoVaultStateUnlocked::initWithEvents(vault.content.eventsInLogOrder(), {});
        benchmark::DoNotOptimize(rebuilt);
        untimedReset(state, rebuilt);
    }
    state.SetComplexityN(state.range(0));
}

// Step 4 as the open does it: the log read in place from the content, no copy of its events.
void BM_OpenStepRebuildInPlace(benchmark::State& state)
{
    setUpProcess();
    const OpenedVault& vault = opened(state.range(0));
    for (auto _ : state) {
        std::optional<std::shared_ptr<const PersoVaultStateUnlocked>> rebuilt =
            PersoVaultStateUnlocked::initWithEvents(vault.content.eventList, vault.content.eventQueue);
        benchmark::DoNotOptimize(rebuilt);
        untimedReset(state, rebuilt);
    }
    state.SetComplexityN(state.range(0));
}

// Step 5: the state published (password occurrences, every derived value of the business state)
// and the rows of the credential list.
void BM_OpenStepPublish(benchmark::State& state)
{
    setUpProcess();
    const OpenedVault& vault = opened(state.range(0));
    const auto first = PersoVaultStateUnlocked::initWithEvents(vault.content.eventsInLogOrder(), {});
    const auto second = PersoVaultStateUnlocked::initWithEvents(vault.content.eventsInLogOrder(), {});
    const auto orchestrator = PersoVaultOrchestrator::withNewContent(
        PersoVaultPublicDescription{-1, "Bench"}, vault.content, kPassword, "");
    vaultListOrchestrator().registerPersoVault(orchestrator);
    setCurrentVault(-1, false);
    bool useFirst = false;
    for (auto _ : state) {
        useFirst = !useFirst;
        orchestrator->setValue(useFirst ? first : second);
        benchmark::DoNotOptimize(flatListRows());
    }
    forget(orchestrator);
    state.SetComplexityN(state.range(0));
}

// Apart: the key derivation of a data file written by the app (Argon2id, interactive limits).
void BM_KeyDerivation(benchmark::State& state)
{
    setUpProcess();
    const std::string text = runTask(TessalyCryptographyV2::encryptWithPassword("{}", kPassword, false));
    for (auto _ : state) benchmark::DoNotOptimize(runTask(TessalyCryptographyV2::decryptWithPassword(text, kPassword)));
}

// --- The write ----------------------------------------------------------------------------------

// An unlocked orchestrator of the vault of `credentials` credentials, writing under `index`.
std::shared_ptr<PersoVaultOrchestrator> unlockedVault(std::int64_t credentials, std::int64_t index)
{
    setUpProcess();
    return PersoVaultOrchestrator::withNewContent(PersoVaultPublicDescription{index, "Bench"},
                                                  opened(credentials).content, kPassword, "");
}

// One change, then the data file written again (a new key derivation each time, as the app
// does: BM_KeyDerivation is its share). Written under another vault index.
void BM_Persist(benchmark::State& state)
{
    const std::int64_t index = -2;
    const auto vault = unlockedVault(state.range(0), index);
    double peak = 0;
    std::int64_t change = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vault->addEvent(FolderEditionEvent("1_1", "Renamed " + std::to_string(++change), DateTime::now()));
        resetPeak();
        state.ResumeTiming();
        runTask(vault->_persist(), std::chrono::minutes(5));
        state.PauseTiming();
        peak = std::max(peak, peakMiB());
        state.ResumeTiming();
    }
    std::filesystem::remove(dataFile(index));
    state.counters["peak_rss_MiB"] = peak;
    state.SetComplexityN(state.range(0));
}

// What the write holds the event loop for before its first wait (the rest runs on workers).
void BM_PersistOnEventLoop(benchmark::State& state)
{
    const std::int64_t index = -3;
    const auto vault = unlockedVault(state.range(0), index);
    for (auto _ : state) {
        QCoro::Task<> persisting = vault->_persist();
        state.PauseTiming();
        runTask(std::move(persisting), std::chrono::minutes(5));
        state.ResumeTiming();
    }
    std::filesystem::remove(dataFile(index));
    state.SetComplexityN(state.range(0));
}

// Step 1: the content as JSON text, from a snapshot of its events as the write takes it.
void BM_PersistStepSerialize(benchmark::State& state)
{
    setUpProcess();
    const OpenedVault& vault = opened(state.range(0));
    for (auto _ : state) {
        std::optional<std::string> text = RawPersoVaultContentSnapshot(vault.content).toJsonString();
        benchmark::DoNotOptimize(text);
        untimedReset(state, text);
    }
    state.SetComplexityN(state.range(0));
}

// Step 2: that text encrypted with the app's limits (BM_KeyDerivation is the derivation's share).
void BM_PersistStepEncrypt(benchmark::State& state)
{
    setUpProcess();
    const OpenedVault& vault = opened(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = vault.contentText;
        state.ResumeTiming();
        std::optional<std::string> encrypted =
            runTask(TessalyCryptographyV2::encryptWithPassword(std::move(text), kPassword, false));
        benchmark::DoNotOptimize(encrypted);
        untimedReset(state, encrypted);
    }
    state.SetComplexityN(state.range(0));
}

// Step 3: the data file's text written atomically (flushed to the disk).
void BM_PersistStepWriteFile(benchmark::State& state)
{
    setUpProcess();
    const std::int64_t index = -4;
    const OpenedVault& vault = opened(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = vault.fileText;
        state.ResumeTiming();
        runTask(PersoVaultPersistor::write(index, std::move(text)));
    }
    std::filesystem::remove(dataFile(index));
    state.SetComplexityN(state.range(0));
}

// --- What this machine makes of linear work -----------------------------------------------------

// Not the app's code: plainly linear work of the rebuild's shape (records of a few short texts,
// made one after the other, each copied into a new shared record indexed by its identifier, then
// a quarter as many edits of records drawn at random through that index), to tell how this
// machine scales such work from 10k to 100k once its bytes outgrow the processor's caches.
struct ReferenceRecord {
    std::string id, name, login, password;
    std::vector<std::string> urls;
};

void BM_ReferenceRecordCopy(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0)) * 5 / 4;
    std::vector<std::shared_ptr<const ReferenceRecord>> source;
    source.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(1'000'000 + i);
        source.push_back(std::make_shared<const ReferenceRecord>(
            ReferenceRecord{"1_" + n, "Banque abcdef " + n, "user" + n + "@mail.example", "pw-" + n + "-abcdefgh",
                            {"https://www.abcdefghij.example.com/login/" + n}}));
    }
    std::mt19937 random(7);
    std::vector<std::size_t> edited(count / 4);
    for (std::size_t& index : edited) index = random() % count;
    for (auto _ : state) {
        std::optional<std::vector<std::shared_ptr<ReferenceRecord>>> copies(std::in_place);
        copies->reserve(count);
        boost::unordered_flat_map<std::string_view, ReferenceRecord*> byId;
        byId.reserve(count);
        for (const auto& record : source) {
            copies->push_back(std::make_shared<ReferenceRecord>(*record));
            byId.emplace(copies->back()->id, copies->back().get());
        }
        for (const std::size_t index : edited) byId.at(source[index]->id)->password = source[index]->name;
        benchmark::DoNotOptimize(copies);
        untimedReset(state, copies);
    }
    state.SetComplexityN(state.range(0));
}

#define TESSALY_VAULT_SIZES Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)

BENCHMARK(BM_Open)->TESSALY_VAULT_SIZES;
BENCHMARK(BM_OpenRatedByTheAppsEstimator)->TESSALY_VAULT_SIZES->UseRealTime();
BENCHMARK(BM_OpenStepReadFile)->TESSALY_VAULT_SIZES;
BENCHMARK(BM_OpenStepDecrypt)->TESSALY_VAULT_SIZES;
BENCHMARK(BM_OpenStepContent)->TESSALY_VAULT_SIZES;
BENCHMARK(BM_OpenStepRebuild)->TESSALY_VAULT_SIZES;
BENCHMARK(BM_OpenStepRebuildInPlace)->TESSALY_VAULT_SIZES;
BENCHMARK(BM_OpenStepPublish)->TESSALY_VAULT_SIZES;
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Persist)->TESSALY_VAULT_SIZES;
// A few iterations: each waits for a whole write, outside the timing.
BENCHMARK(BM_PersistOnEventLoop)->TESSALY_VAULT_SIZES->Iterations(5);
BENCHMARK(BM_PersistStepSerialize)->TESSALY_VAULT_SIZES;
BENCHMARK(BM_PersistStepEncrypt)->TESSALY_VAULT_SIZES;
BENCHMARK(BM_PersistStepWriteFile)->TESSALY_VAULT_SIZES;
BENCHMARK(BM_ReferenceRecordCopy)->TESSALY_VAULT_SIZES;

}  // namespace
}  // namespace tessaly

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

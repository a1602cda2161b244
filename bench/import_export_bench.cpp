// Import and export at vault scale: a 10,000-row CSV into an empty vault (reading, folder pass,
// duplicate check, events), a vault of 10,000 credentials sorted and written in each format, and
// the re-import of the same 10,000 rows into the vault that already holds them (all duplicates).
// Then the largest files an import takes: a 50 MB CSV and a 50 MB KeePass XML, read, planned and
// turned into events as the import story does on its worker, with the process's peak memory
// above what it held before, the file included while the story holds it ("peak_MiB"; the goal
// is under five times the file, 250 MiB, in under 3 s). Each run starts from memory the system
// has not given yet. Run each case in a process of its own (--benchmark_filter=
// BM_ImportLargeFile/0, /1, /2).
//
// Notes, figures of this 8-processor virtual machine shared with other builds (-O1 -g1, 3 runs each,
// the two programs in turn):
// - Before (every row read first, then one inline record of about 470 bytes per row planned, then
//   the events, the plan alive until the last; a KeePass file decoded whole for the XML reader),
//   load 12-16: CSV 4.5 s / 355 MiB, KeePass 6.2 s / 348 MiB, CSV of short rows 5.0 s / 454 MiB.
// - After (each row planned as it is read into a record of 176 bytes, the records freed block by
//   block as their events are made on the same thread, the XML read a slice at a time), load 12-16:
//   CSV 2.7 s / 233 MiB, KeePass 3.5 s / 184 MiB, CSV of short rows 4.3 s / 296 MiB; at load 8:
//   CSV 2.6 s, KeePass 3.1-3.3 s, short rows 3.0 s.
// - What is left is mostly the events themselves: one shared object of about 400 bytes per
//   account and its texts, about 190 MB for the CSV's 353,743 accounts and 270 MB for the 507,680
//   of the short rows, which the goal cannot hold whatever the import does. On this machine a
//   third of the time is the kernel giving fresh memory page by page: with glibc's huge-page heap
//   (GLIBC_TUNABLES=glibc.malloc.hugetlb=1) the CSV takes 2.5 s where it takes 2.9 s without, at
//   load 16. The KeePass file spends half its time in Qt's XML reader.
// - The earlier figures (CSV 5.9 s / 504 MiB, KeePass 5.2 s / 250 MiB at load 15) came from the
//   short rows, the file counted throughout, and runs reusing the memory the run before freed; the
//   KeePass run also reused what the CSV run before it in the same process had freed (alone: 4.0 s /
//   325 MiB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QThreadPool>

#include "browser_export_csv.h"
#include "model/events/internet_account_events.h"
#include "stories/export/export_encoders.h"
#include "stories/export/export_story.h"
#include "stories/import/import_data_helper.h"

#include "import_run.h"

namespace tessaly {
namespace {

constexpr int kRows = 10000;

std::vector<ExportStructure> vaultRows()
{
    std::vector<ExportStructure> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({.name = "Site " + n, .urls = {"https://www.site" + n + ".example/login"},
                        .username = "user" + std::to_string(i % 50) + "@mail.example", .password = "Pw-" + n + "-x,y",
                        .note = i % 5 == 0 ? "a note for " + n + "\nwith two lines" : "",
                        .folder = "Folder " + std::to_string(i % 40) + "/Sub " + std::to_string(i % 3),
                        .totp = i % 9 == 0 ? "otpauth://totp/?secret=JBSWY3DPEHPK3PXP" : ""});
    }
    return rows;
}

const std::string& csvFile()
{
    static const std::string text = encodeCSV(exportStructureToCsvRows(vaultRows()));
    return text;
}

struct Target {
    std::vector<TessalyEvent> events;
    int ids = 0;
    std::vector<std::shared_ptr<const InternetAccountState>> accounts;
};

std::int64_t importInto(Target& target)
{
    return importDataHelper(
        csvFile(), [&target](std::vector<TessalyEvent> events) { target.events = std::move(events); },
        [] { return std::vector<std::shared_ptr<const FolderState>>{}; },
        [&target] { return "0_" + std::to_string(++target.ids); }, ImportType::csv, target.accounts, {});
}

void BM_ImportCsv10000Rows(benchmark::State& state)
{
    csvFile();
    for (auto _ : state) {
        Target target;
        benchmark::DoNotOptimize(importInto(target));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ImportCsv10000Rows)->Unit(benchmark::kMillisecond);

void BM_ReimportCsv10000Duplicates(benchmark::State& state)
{
    Target first;
    importInto(first);
    Target again;
    for (const auto& event : first.events) {
        if (const auto* created = event.getIf<InternetAccountCreationEvent>()) {
            again.accounts.push_back(std::make_shared<const InternetAccountState>(InternetAccountState::Fields{
                .id = created->elId(), .name = created->name(), .parentID = created->parentID(), .urls = created->urls(),
                .login = created->login(), .password = created->pwd(), .note = created->note(), .totp = created->totp()}));
        }
    }
    for (auto _ : state) {
        again.events.clear();
        if (importInto(again) != 0) state.SkipWithError("duplicates were created");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReimportCsv10000Duplicates)->Unit(benchmark::kMillisecond);

void BM_Export10000(benchmark::State& state)
{
    const auto format = static_cast<ExportFormat>(state.range(0));
    const std::vector<ExportStructure> rows = vaultRows();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto sorted = rows;
        sortExportRows(sorted);
        bytes = encodeExport(format, sorted, "2026/03/05").size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetLabel(exportFormatExtension(format) + ", " + std::to_string(bytes / 1024) + " KiB");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Export10000)
    ->Arg(static_cast<int>(ExportFormat::csv))
    ->Arg(static_cast<int>(ExportFormat::json))
    ->Arg(static_cast<int>(ExportFormat::xlsx))
    ->Arg(static_cast<int>(ExportFormat::pdf))
    ->Unit(benchmark::kMillisecond);

constexpr std::size_t kLargeFile = 50u * 1024u * 1024u;

// A browser-like export of about 50 MB: about 353,000 rows of about 148 bytes (a generated
// password of 20 characters, an address with a path and a query), a few hundred folders; the
// 50 MB export the import was first measured on had 356,557 rows. With `shortRows`, rows of
// about 100 bytes (507,000 rows): the same size holds more accounts.
std::string makeLargeCsv(bool shortRows)
{
    std::string out(bench::kBrowserExportHeader);
    out.reserve(kLargeFile + 4096);
    for (int i = 0; out.size() < kLargeFile; ++i) bench::appendBrowserExportRow(out, i, shortRows);
    return out;
}

const std::string& largeCsv()
{
    static const std::string text = makeLargeCsv(false);
    return text;
}

const std::string& largeShortRowsCsv()
{
    static const std::string text = makeLargeCsv(true);
    return text;
}

// A KeePass export of about 50 MB: groups of entries with the usual five strings.
const std::string& largeKeepass()
{
    static const std::string text = [] {
        std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<KeePassFile><Root><Group><Name>Db</Name>";
        out.reserve(kLargeFile + 4096);
        const auto string = [](const char* key, const std::string& value) {
            return std::string("<String><Key>") + key + "</Key><Value>" + value + "</Value></String>";
        };
        for (int g = 0; out.size() < kLargeFile; ++g) {
            out += "<Group><Name>Group " + std::to_string(g) + "</Name>";
            for (int e = 0; e < 200; ++e) {
                const std::string n = std::to_string(g * 200 + e);
                out += "<Entry>" + string("Title", "Site " + n) + string("URL", "https://www.site" + n + ".example/") +
                       string("UserName", "user" + n) + string("Password", "Pw-" + n + "-x!y") +
                       string("Notes", e % 5 == 0 ? "a note for " + n : std::string()) + "</Entry>";
            }
            out += "</Group>";
        }
        out += "</Group></Root></KeePassFile>";
        return out;
    }();
    return text;
}

// The import story's work on one file, as the story does it: the file read into memory, read and
// planned on a worker, the file let go, identifiers taken on the caller's thread, the events made
// on the same worker. The events outlive the import (the vault keeps them).
std::vector<TessalyEvent> importLargeFile(const std::string& file, ImportType type, QThreadPool& worker)
{
    auto bytes = std::make_unique<std::string>(file);
    ImportPlan plan;
    bench::onWorker(worker, [&] { plan = planImport(*bytes, type, {}, {}, {}); });
    bytes.reset();
    std::vector<std::string> identifiers;
    identifiers.reserve(plan.identifiersNeeded());
    for (std::size_t i = 0; i < plan.identifiersNeeded(); ++i) identifiers.push_back("0_" + std::to_string(i + 1));
    std::vector<TessalyEvent> events;
    bench::onWorker(worker, [&] { events = buildImportEvents(std::move(plan), std::move(identifiers), DateTime::now()); });
    return events;
}

void BM_ImportLargeFile(benchmark::State& state)
{
    const auto kind = state.range(0);
    const std::string& file = kind == 1 ? largeKeepass() : kind == 2 ? largeShortRowsCsv() : largeCsv();
    std::size_t peak = 0;
    std::size_t events = 0;
    QThreadPool worker;
    worker.setMaxThreadCount(1);
    worker.setExpiryTimeout(-1);
    for (auto _ : state) {
        state.PauseTiming();
        bench::PeakMemory memory;
        memory.start();
        state.ResumeTiming();
        std::vector<TessalyEvent> made = importLargeFile(file, kind == 1 ? ImportType::keepass : ImportType::csv, worker);
        state.PauseTiming();
        peak = std::max(peak, memory.sinceStart());
        events = made.size();
        made = {};
        state.ResumeTiming();
    }
    bench::reportImportRun(state, peak, file.size(), events);
    state.SetLabel(kind == 1 ? "KeePass XML" : kind == 2 ? "CSV, short rows" : "CSV");
}
BENCHMARK(BM_ImportLargeFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tessaly

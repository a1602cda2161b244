// Import and export at vault scale: a 10,000-row CSV into an empty vault (reading, folder pass,
// duplicate check, events), a vault of 10,000 credentials sorted and written in each format, and
// the re-import of the same 10,000 rows into the vault that already holds them (all duplicates).
// Then the largest files an import takes: a 50 MB CSV and a 50 MB KeePass XML, read, planned and
// turned into events as the import story does on its workers, with the process's peak memory
// above what it held before, the file included ("peak_MiB"; the goal is under five times the
// file, 250 MiB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/events/internet_account_events.h"
#include "stories/export/export_encoders.h"
#include "stories/export/export_story.h"
#include "stories/import/import_data_helper.h"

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
        csvFile(), [&target](TessalyEvent event) { target.events.push_back(std::move(event)); },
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

// A browser-like export of about 50 MB: rows of about 140 bytes, a few hundred folders.
const std::string& largeCsv()
{
    static const std::string text = [] {
        std::string out = "name,url,username,password,note,folder\n";
        out.reserve(kLargeFile + 4096);
        for (int i = 0; out.size() < kLargeFile; ++i) {
            const std::string n = std::to_string(i);
            out += "Site " + n + ",https://www.site" + n + ".example/login,user" + std::to_string(i % 977) +
                   "@mail.example,Pw-" + n + "-x!y," + (i % 5 == 0 ? "a note for " + n : std::string()) + ",Folder " +
                   std::to_string(i % 40) + "/Sub " + std::to_string(i % 7) + "\n";
        }
        return out;
    }();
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

// A value of /proc/self/status, in bytes.
std::size_t statusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            std::size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

// The import story's work on one file: read and plan, identifiers, events.
std::size_t importLargeFile(const std::string& file, ImportType type)
{
    ImportPlan plan = planImport(file, type, {}, {}, {});
    std::vector<std::string> identifiers;
    identifiers.reserve(plan.identifiersNeeded());
    for (std::size_t i = 0; i < plan.identifiersNeeded(); ++i) identifiers.push_back("0_" + std::to_string(i + 1));
    return buildImportEvents(std::move(plan), std::move(identifiers), DateTime::now()).size();
}

void BM_ImportLargeFile(benchmark::State& state)
{
    const bool keepass = state.range(0) == 1;
    const std::string& file = keepass ? largeKeepass() : largeCsv();
    std::size_t peak = 0;
    std::size_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The high-water mark starts again from what the process holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const std::size_t before = statusBytes("VmRSS:");
        state.ResumeTiming();
        events = importLargeFile(file, keepass ? ImportType::keepass : ImportType::csv);
        state.PauseTiming();
        peak = std::max(peak, statusBytes("VmHWM:") - before);
        state.ResumeTiming();
    }
    // The story holds the file's bytes while it reads them: they count.
    state.counters["peak_MiB"] = static_cast<double>(peak + file.size()) / (1024.0 * 1024.0);
    state.counters["file_MiB"] = static_cast<double>(file.size()) / (1024.0 * 1024.0);
    state.counters["events"] = static_cast<double>(events);
    state.SetLabel(keepass ? "KeePass XML" : "CSV");
}
BENCHMARK(BM_ImportLargeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tessaly

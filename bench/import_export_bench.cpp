// Import and export at vault scale: a 10,000-row CSV into an empty vault (reading, folder pass,
// duplicate check, events), a vault of 10,000 credentials sorted and written in each format, and
// the re-import of the same 10,000 rows into the vault that already holds them (all duplicates).
#include <benchmark/benchmark.h>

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

}  // namespace
}  // namespace tessaly

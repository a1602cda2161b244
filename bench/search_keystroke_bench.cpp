// One keystroke in the credential search field: setSearch recomputes filteredCredentials and
// filteredTrash over a vault of 10,000 credentials in 500 folders; the list view then flattens
// the tree. Must stay far below one frame (16 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_perso_vault.h"
#include "state/credentials/search_state.h"

namespace tessaly {
namespace {

using bench::benchState;
using bench::openBenchVault;

// Alternates between two texts, as typing and deleting one letter does.
void runKeystrokes(benchmark::State& state, const std::string& shorter, const std::string& longer,
                   bool flatten)
{
    openBenchVault();
    bool useLonger = false;
    std::size_t rows = 0;
    for (auto _ : state) {
        useLonger = !useLonger;
        setSearch(useLonger ? longer : shorter);
        if (flatten) {
            rows = filteredCredentials().value()->getFlatListOfFoldersAndItems(OrderedIdSet()).size();
            benchmark::DoNotOptimize(rows);
        }
    }
    state.counters["credentials"] = filteredCredentials().value()->elementCount();
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_SearchKeystroke(benchmark::State& state)
{
    runKeystrokes(state, "ban", "banq", false);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_SearchKeystrokeWithFlatList(benchmark::State& state)
{
    runKeystrokes(state, "ban", "banq", true);
}
BENCHMARK(BM_SearchKeystrokeWithFlatList)->Unit(benchmark::kMillisecond);

// A one-letter search keeps most of the vault.
void BM_SearchKeystrokeBroadWithFlatList(benchmark::State& state)
{
    runKeystrokes(state, "", "e", true);
}
BENCHMARK(BM_SearchKeystrokeBroadWithFlatList)->Unit(benchmark::kMillisecond);

void BM_SearchKeystrokeFolderPath(benchmark::State& state)
{
    runKeystrokes(state, "banque/com", "banque/comp", true);
}
BENCHMARK(BM_SearchKeystrokeFolderPath)->Unit(benchmark::kMillisecond);

// For comparison: a new vault state recomputes every list, strengths included, and every tree.
void BM_VaultStateChange(benchmark::State& state)
{
    const auto vault = openBenchVault();
    const auto first = benchState();
    const auto second = benchState();
    bool useFirst = false;
    for (auto _ : state) {
        useFirst = !useFirst;
        vault->setValue(useFirst ? first : second);
    }
}
BENCHMARK(BM_VaultStateChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaly

// The credentials tab over a vault of 10,000 credentials in 500 folders: building the list (rows
// from the filtered tree, the model, the view's layout and a paint of what shows), and one search
// keystroke while the list is shown (the state's recomputation, the list's rebuild, layout and
// paint). Goals: under 50 ms to build, under 16 ms (one frame) a keystroke.
#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QListView>

#include "app/pages/vault/credentials/credential_list_folded.h"
#include "app/pages/vault/credentials/credential_list_model.h"
#include "bench_perso_vault.h"
#include "offscreen_main.h"
#include "state/credentials/search_state.h"

namespace tessaly {
namespace {

// What a shown list does before the user sees the change: lay out and paint the visible rows.
void layOutAndPaint(CredentialListFolded& list)
{
    list.view()->doItemsLayout();
    benchmark::DoNotOptimize(list.view()->viewport()->grab());
}

void BM_BuildCredentialList(benchmark::State& state)
{
    bench::openBenchVault();
    setSearch("");
    for (auto _ : state) {
        CredentialListFolded list(false);
        list.resize(800, 700);
        layOutAndPaint(list);
        state.counters["rows"] = list.model()->rowCount();
    }
}
BENCHMARK(BM_BuildCredentialList)->Unit(benchmark::kMillisecond);

// Alternates between two texts, as typing and deleting one letter does.
void keystrokes(benchmark::State& state, const std::string& shorter, const std::string& longer)
{
    bench::openBenchVault();
    setSearch(shorter);
    CredentialListFolded list(false);
    list.resize(800, 700);
    list.show();
    layOutAndPaint(list);
    bool useLonger = false;
    for (auto _ : state) {
        useLonger = !useLonger;
        setSearch(useLonger ? longer : shorter);
        // The list rebuilds in the turn after the change, as in the app.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        layOutAndPaint(list);
    }
    state.counters["rows"] = list.model()->rowCount();
    setSearch("");
}

void BM_SearchKeystrokeWithListShown(benchmark::State& state)
{
    keystrokes(state, "ban", "banq");
}
BENCHMARK(BM_SearchKeystrokeWithListShown)->Unit(benchmark::kMillisecond);

// A one-letter search keeps most of the vault.
void BM_BroadSearchKeystrokeWithListShown(benchmark::State& state)
{
    keystrokes(state, "", "e");
}
BENCHMARK(BM_BroadSearchKeystrokeWithListShown)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaly

int main(int argc, char** argv)
{
    return tessaly::bench::runOffscreenBenchmarks(argc, argv);
}

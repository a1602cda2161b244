// The vault page over a vault of 10,000 credentials in 500 folders: its first build with that
// vault current (app bar, tab bar, the credentials tab with its list, layout and a paint of what
// shows), and one change in the filter dialog while the page is shown (the state's recomputation,
// the list's and the dialog's rebuilds, layout and paint). Goal: no visible stall, i.e. well under
// 100 ms to open and one frame (16 ms) for a filter change.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>

#include "app/pages/vault/credential_filters.h"
#include "app/pages/vault/credentials/credential_list_folded.h"
#include "app/pages/vault/credentials/credential_list_model.h"
#include "app/pages/vault/credentials/credentials_view.h"
#include "app/pages/vault/vault_page.h"
#include "bench_perso_vault.h"
#include "model/vault_list/persistable_vault_list.h"
#include "offscreen_main.h"
#include "state/credentials/search_state.h"

namespace tessaly {
namespace {

// What a shown page does before the user sees it: lay out its lists and paint.
void layOutAndPaint(QWidget& page)
{
    for (QAbstractItemView* view : page.findChildren<QAbstractItemView*>()) view->doItemsLayout();
    benchmark::DoNotOptimize(page.grab());
}

int listedRows(const QWidget& page)
{
    const auto* list = page.findChild<CredentialListFolded*>();
    return list ? list->model()->rowCount() : -1;
}

void openVaultWithCredentialList()
{
    const std::shared_ptr<bench::BenchVault> vault = bench::openBenchVault();
    // The page names the vault from the stored list, as after the app's start-up.
    VaultListOrchestrator& vaults = vaultListOrchestrator();
    vaults.setRawVaultList(PersistableVaultList::defaultList().copyWith(2, std::vector{vault->description()}));
    vaults.recomputeState();
    installCredentialPages();
    setSearch("");
    resetFilter(false);
}

void BM_VaultPageFirstBuild(benchmark::State& state)
{
    openVaultWithCredentialList();
    for (auto _ : state) {
        VaultScreen page(false, false);
        page.resize(800, 700);
        layOutAndPaint(page);
        state.counters["rows"] = listedRows(page);
    }
}
BENCHMARK(BM_VaultPageFirstBuild)->Unit(benchmark::kMillisecond);

// Ticks and unticks one box of the open filter dialog, as a user trying a filter does.
void filterChange(benchmark::State& state, const char* box)
{
    openVaultWithCredentialList();
    // Never shown: showing runs the entry effects (synchronisation, prompts), not part of a filter
    // change; the page and the dialog's boxes still rebuild on every change and paint when grabbed.
    VaultScreen page(false, false);
    page.resize(800, 700);
    CredentialFilters filters;
    QCoreApplication::processEvents();
    layOutAndPaint(page);
    auto* check = filters.findChild<QCheckBox*>(QString::fromLatin1(box));
    if (!check) {
        state.SkipWithError("no such filter box");
        return;
    }
    for (auto _ : state) {
        check->click();
        // The list rebuilds in the turn after the change, as in the app.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        layOutAndPaint(page);
        benchmark::DoNotOptimize(filters.grab());
    }
    state.counters["rows"] = listedRows(page);
    resetFilter(false);
}

// Only internet accounts: seven in ten credentials stay.
void BM_TypeFilterChangeWithPageShown(benchmark::State& state)
{
    filterChange(state, "filterShowInternetAccounts");
}
BENCHMARK(BM_TypeFilterChangeWithPageShown)->Unit(benchmark::kMillisecond);

// Only weak passwords: each account's rating is read.
void BM_StrengthFilterChangeWithPageShown(benchmark::State& state)
{
    filterChange(state, "filterShowWeakPasswords");
}
BENCHMARK(BM_StrengthFilterChangeWithPageShown)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaly

int main(int argc, char** argv)
{
    return tessaly::bench::runOffscreenBenchmarks(argc, argv);
}

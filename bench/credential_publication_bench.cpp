// A vault state published again (a change, a synchronisation) with the app's own password rating:
// every list is recomputed, the account list with the strength of each of its 7,000 passwords.
// Ratings are kept from one publication to the next; the second benchmark forgets them before
// each publication, as every publication did before they were kept.
//
// Measured (build flags -O1 -g1, 8 cores shared with other builds, load average 17):
//   BM_RepublishedVaultKeepsRatings   28 ms
//   BM_RepublishedVaultRatesAgain    229 ms
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_perso_vault.h"
#include "stories/strength/password_strength.h"

namespace tessaly {
namespace {

std::shared_ptr<bench::BenchVault> openRatedVault()
{
    const auto vault = bench::openBenchVault();
    setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
    // The first publication with this estimator rates every password.
    vault->setValue(bench::benchState());
    return vault;
}

// Publishes two states of the same content in turn.
void republish(benchmark::State& state, bool keepRatings)
{
    const auto vault = openRatedVault();
    const auto first = bench::benchState();
    const auto second = bench::benchState();
    bool useFirst = false;
    for (auto _ : state) {
        if (!keepRatings) {
            state.PauseTiming();
            accountStrengthMemo().clear();
            state.ResumeTiming();
        }
        useFirst = !useFirst;
        vault->setValue(useFirst ? first : second);
    }
    state.counters["accounts"] = static_cast<double>(internetAccountListState().value()->size());
}

void BM_RepublishedVaultKeepsRatings(benchmark::State& state)
{
    republish(state, true);
}
BENCHMARK(BM_RepublishedVaultKeepsRatings)->Unit(benchmark::kMillisecond);

void BM_RepublishedVaultRatesAgain(benchmark::State& state)
{
    republish(state, false);
}
BENCHMARK(BM_RepublishedVaultRatesAgain)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaly

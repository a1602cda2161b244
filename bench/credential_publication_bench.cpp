// A vault state published again (a change, a synchronisation) with the app's own password rating:
// every list is recomputed, the account list with the strength of each of its 7,000 passwords.
// Ratings are kept from one publication to the next; the second benchmark forgets them before
// each publication, as every publication did before they were kept. The third is the first
// publication after an unlock: 10,000 and 100,000 passwords of a realistic mix, none rated yet.
// Real time: the ratings of a big listing run on every core.
//
// Measured (build flags -O1 -g1, 8 cores shared with other builds, load average 17):
//   BM_RepublishedVaultKeepsRatings   28 ms
//   BM_RepublishedVaultRatesAgain    229 ms
// Rating on every core, with the faster estimator (load average 5 to 6; before -> after, medians):
//   BM_RepublishedVaultKeepsRatings       22 ms ->  15 ms
//   BM_RepublishedVaultRatesAgain        233 ms ->  60 ms
//   BM_FirstPublication/10000            577 ms ->  61 to 85 ms (8 cores), 124 ms (2 cores), 219 ms (1 core)
// At load average 10: BM_FirstPublication/10000 114 ms, /100000 950 ms (8 cores); 145 ms and
// 1,351 ms on 2 cores.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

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

// Accounts with passwords as people choose them, in a fixed mix (no random generator, so
// that two builds rate the same passwords): common ones, words with numbers, random-looking ones,
// phrases of words.
std::shared_ptr<const PersoVaultStateUnlocked> realisticState(int count)
{
    const char* const words[] = {"password", "soleil", "azerty", "chocolat", "marseille", "julie", "dragon",
                                 "bonjour", "qwertyuiop", "doudou", "liberte", "cheval", "maison", "P@ssw0rd"};
    const std::string alphabet = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!@#$%&*-_";
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    PersoVaultStateUnlocked::Fields fields;
    for (int c = 0; c < count; ++c) {
        std::string password;
        switch (c % 4) {
        case 0: password = words[next() % 14]; break;
        case 1: password = std::string(words[next() % 14]) + std::to_string(next() % 3000); break;
        case 2:
            for (int k = 0; k < 18; ++k) password += alphabet[next() % alphabet.size()];
            break;
        default:
            for (int k = 0; k < 4; ++k) password += std::string(k ? "-" : "") + words[next() % 14];
            break;
        }
        fields.internetAccounts.push_back(std::make_shared<const InternetAccountState>(
            InternetAccountState::Fields{.id = "e" + std::to_string(c),
                                         .name = "Site " + std::to_string(c % 300),
                                         .parentID = "0_0",
                                         .urls = {"https://www.site" + std::to_string(c % 300) + ".example/login"},
                                         .login = "user" + std::to_string(c % 50) + "@mail.example",
                                         .password = std::move(password)}));
    }
    return std::make_shared<const PersoVaultStateUnlocked>(std::move(fields));
}

// Publishes two states of the same content (made by makeState) in turn.
template <class MakeState>
void republish(benchmark::State& state, bool keepRatings, MakeState makeState)
{
    const auto vault = openRatedVault();
    const auto first = makeState();
    const auto second = makeState();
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
    republish(state, true, bench::benchState);
}
BENCHMARK(BM_RepublishedVaultKeepsRatings)->Unit(benchmark::kMillisecond);

void BM_RepublishedVaultRatesAgain(benchmark::State& state)
{
    republish(state, false, bench::benchState);
}
BENCHMARK(BM_RepublishedVaultRatesAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first publication after an unlock: nothing is rated yet.
void BM_FirstPublication(benchmark::State& state)
{
    republish(state, false, [&state] { return realisticState(static_cast<int>(state.range(0))); });
}
BENCHMARK(BM_FirstPublication)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaly

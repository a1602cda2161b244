// The personal vault state is rebuilt from the whole logs after every change, so its cost must
// stay linear in the number of events whatever the vault holds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/events/all_events.h"
#include "model/perso/perso_vault_state.h"

namespace {

using namespace tessaly;

// Logs under 20,000 events hold fewer credentials than this, since makeLogs gives them at most
// half of the events.
constexpr std::int64_t kTopCredentials = 10'000;
constexpr std::int64_t kSharedVaults = 10;

// Each event that takes a date carries this one value, so the logs do not depend on the clock.
const DateTime kDate = DateTime::local(2024, 3, 5, 14, 7, 9, 0, 42);

// Each entry of `shared` carries the key that a creation event in `main` gave to its vault.
struct Logs {
    std::vector<TessalyEvent> main;
    std::vector<PersoSharedVaultLog> shared;
};

// The prefix keeps id families apart: 1_ for credentials, 2_ for shared vaults, 3_ for elements
// inside them, 4_ for folders.
std::string elementID(std::int64_t counter)
{
    return "1_" + std::to_string(counter);
}

// `events` events in all: up to 10k credentials created at the top, ten shared vaults with a
// tenth of the events, and the rest edits, moves, folders, trash and restores of those
// credentials, spread at random.
Logs makeLogs(std::int64_t events)
{
    // The fixed seed makes repeated runs of the same build replay identical logs.
    std::mt19937 random(7);
    Logs logs;
    // 1,000 events give 500 credentials, and 200,000 give 10,000.
    const std::int64_t credentials = std::min(kTopCredentials, events / 2);
    for (std::int64_t i = 0; i < credentials; ++i) {
        const std::string id = elementID(i);
        // The edit loop below repeats this modulo test to tell codes from accounts, so both must
        // change together.
        if (i % 3 == 0) {
            logs.main.push_back(SecureCodeCreationEvent(id, "code " + id, "1234", "0_0", std::nullopt));
        } else {
            logs.main.push_back(InternetAccountCreationEvent(
                id, "account " + id, {"https://site" + id + ".example"}, "me@example.com",
                "password " + id, std::nullopt, std::nullopt, "0_0", kDate));
        }
    }
    for (std::int64_t v = 0; v < kSharedVaults; ++v) {
        const std::string key = "2_" + std::to_string(v);
        logs.main.push_back(SharedVaultCreationEvent(key, "server-" + key, "key"));
        // Entry v belongs to vault v, which lets the next loop pick a log by index. This naming
        // event counts towards the total.
        logs.shared.push_back({key, {SharedVaultNameEditionEvent("vault " + key)}});
    }
    const std::int64_t sharedEvents = events / 10;
    for (std::int64_t i = 0; i < sharedEvents; ++i) {
        PersoSharedVaultLog& log = logs.shared[static_cast<std::size_t>(i % kSharedVaults)];
        // i % 10 picks the vault, and i / 10 is the round that sets both id and kind. For i = 25
        // that is vault 5, round 2, id 3_2, a folder creation. Ids start again after 500 rounds,
        // so i = 5,000 uses 3_0 in vault 0 again.
        const std::string id = "3_" + std::to_string(i / kSharedVaults % 500);
        switch (i / kSharedVaults % 4) {
        case 0:
            log.events.push_back(InternetAccountCreationEvent(id, "shared", {}, "l", "p",
                                                              std::nullopt, std::nullopt, "0_0",
                                                              kDate));
            break;
        case 1:
            log.events.push_back(InternetAccountNameEditionEvent(id, "renamed", kDate));
            break;
        case 2:
            log.events.push_back(FolderCreationEvent(id, "folder", "0_0"));
            break;
        default:
            log.events.push_back(SecureCodeCreationEvent(id, "code", "1", "0_0", std::nullopt));
            break;
        }
    }
    std::int64_t folders = 0;
    // With no credentials the upper bound would be -1, below the lower one, which the distribution
    // does not allow.
    std::uniform_int_distribution<std::int64_t> anyCredential(0, std::max<std::int64_t>(credentials - 1, 0));
    // Tops the logs up to exactly `events`. For 1,000, main starts at 510 and the shared logs hold
    // 110, so 380 events are drawn. A very small `events` is already exceeded here and draws
    // nothing.
    while (static_cast<std::int64_t>(logs.main.size()) + sharedEvents + kSharedVaults < events) {
        const std::int64_t n = anyCredential(random);
        const std::string id = elementID(n);
        const bool code = n % 3 == 0;
        // Draws ignore what earlier events did, so a restore can name a credential that was not
        // deleted.
        switch (random() % 8) {
        case 0:
            // Both branches are wrapped in TessalyEvent because the conditional operator needs a
            // common type.
            logs.main.push_back(code ? TessalyEvent(SecureCodeNameEditionEvent(id, "renamed", kDate))
                                     : TessalyEvent(InternetAccountNameEditionEvent(id, "renamed", kDate)));
            break;
        case 1:
            logs.main.push_back(code ? TessalyEvent(SecureCodeCodeEditionEvent(id, "5678", kDate))
                                     : TessalyEvent(InternetAccountPasswordEditionEvent(id, "new", kDate)));
            break;
        case 2:
            logs.main.push_back(code ? TessalyEvent(SecureCodeDeletionEvent(id, kDate))
                                     : TessalyEvent(InternetAccountDeletionEvent(id, kDate)));
            break;
        case 3:
            logs.main.push_back(code ? TessalyEvent(SecureCodeRestoreFromTrashEvent(id, "0_0"))
                                     : TessalyEvent(InternetAccountRestoreFromTrashEvent(id, "0_0")));
            break;
        case 4: {
            const std::string folder = "4_" + std::to_string(folders++);
            logs.main.push_back(FolderCreationEvent(folder, "folder", "0_0"));
            break;
        }
        case 5:
            // Moves all target the first folder that case 4 creates, so that one folder gathers
            // many credentials.
            logs.main.push_back(code ? TessalyEvent(SecureCodeMoveEvent(id, "4_0", kDate))
                                     : TessalyEvent(InternetAccountMoveEvent(id, "4_0", kDate)));
            break;
        case 6:
            logs.main.push_back(InternetAccountUrlsEditionEvent(id, {"https://", "https://new.example"}, kDate));
            break;
        default:
            logs.main.push_back(CreditCardCreationEvent(id, "card", "4111", "ANN", kDate, "75001",
                                                        std::nullopt));
            break;
        }
    }
    return logs;
}

void PersoRebuild(benchmark::State& state)
{
    // Built before the timed loop, so generating the logs is not measured.
    const Logs logs = makeLogs(state.range(0));
    for (auto _ : state) {
        // The state is destroyed at the end of each iteration, so its destruction is timed too.
        auto rebuilt = PersoVaultStateUnlocked::initWithEvents(logs.main, logs.shared);
        benchmark::DoNotOptimize(rebuilt);
    }
    // The fit uses the event count as N, which holds because makeLogs returns exactly that many
    // for the sizes registered below.
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// From 20,000 events up the credentials stay at 10,000, so only the other events grow. The linear
// fit does not fail on a steeper curve; it shows as a larger RMS.
BENCHMARK(PersoRebuild)
    ->Arg(1'000)
    ->Arg(2'000)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

// Password strength: the vault statistics rate every account password once (10,000 accounts),
// the account form rates one generated password, and the master password screen rates every
// keystroke with its 2,050 known words.
//
// Measured (build flags -O1 -g1, 8 cores shared with other builds, load average 6; medians of
// three runs, before -> after the trie of dictionary words and the lighter best-sequence search):
//   BM_VaultOfTenThousandPasswords   766 ms -> 281 ms
//   BM_OneGeneratedPassword         16.2 us -> 9.5 us
//   BM_MasterPasswordKeystroke       134 us -> 38.5 us
//   BM_GeneratePassword              4.9 us -> 5.0 us (unchanged)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/elements/internet_account_dto.h"
#include "stories/generators/passphrase.h"
#include "stories/generators/tessaly_password_generator.h"
#include "stories/strength/password_strength.h"
#include "stories/strength/tessaly_zxcvbn.h"

namespace tessaly {
namespace {

// A vault's mix: reused common passwords, words with years, generated passwords, passphrases.
std::vector<InternetAccountDTO> accounts(int count)
{
    const char* const common[] = {"password", "Soleil2019", "azerty123", "Marseille13", "chocolat!", "Julie1987",
                                  "qwertyuiop", "P@ssw0rd", "doudou06", "Bonjour2024"};
    std::vector<InternetAccountDTO> built;
    built.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        InternetAccountDTO account;
        account.name = "Site " + std::to_string(i % 300);
        account.urls = {"https://www.site" + std::to_string(i % 300) + ".example/login"};
        account.login = "user" + std::to_string(i % 50) + "@mail.example";
        switch (i % 4) {
        case 0: account.password = common[i % 10]; break;
        case 1: account.password = std::string(common[i % 10]) + std::to_string(i); break;
        case 2: account.password = TessalyPasswordGenerator::generateRandomPassword(18); break;
        default: account.password = Passphrase::generate("fr", 10); break;
        }
        built.push_back(std::move(account));
    }
    return built;
}

void BM_VaultOfTenThousandPasswords(benchmark::State& state)
{
    const std::vector<InternetAccountDTO> vault = accounts(10000);
    getAccountDTOPasswordStrength(vault.front());  // dictionaries built before timing
    for (auto _ : state) {
        int strong = 0;
        for (const InternetAccountDTO& account : vault) {
            strong += getAccountDTOPasswordStrength(account, 0).entropic == EntropicStrength::strong;
        }
        benchmark::DoNotOptimize(strong);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(vault.size()));
}
BENCHMARK(BM_VaultOfTenThousandPasswords)->Unit(benchmark::kMillisecond);

void BM_OneGeneratedPassword(benchmark::State& state)
{
    const std::string password = TessalyPasswordGenerator::generateRandomPassword(18);
    const TessalyZxcvbn estimator = TessalyZxcvbn::forAccountForm("en");
    estimator.estimate(password);
    for (auto _ : state) benchmark::DoNotOptimize(estimator.estimate(password));
}
BENCHMARK(BM_OneGeneratedPassword)->Unit(benchmark::kMicrosecond);

void BM_MasterPasswordKeystroke(benchmark::State& state)
{
    const TessalyZxcvbn estimator = TessalyZxcvbn::forMasterPassword("fr", true);
    const std::string passphrase = Passphrase::generate("fr", 10);
    estimator.estimate(passphrase);
    for (auto _ : state) benchmark::DoNotOptimize(estimator.estimate(passphrase));
}
BENCHMARK(BM_MasterPasswordKeystroke)->Unit(benchmark::kMicrosecond);

void BM_GeneratePassword(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(TessalyPasswordGenerator::generateRandomPassword(18));
}
BENCHMARK(BM_GeneratePassword)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessaly

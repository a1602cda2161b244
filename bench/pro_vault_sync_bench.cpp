// A professional vault travels whole: every synchronisation encrypts the entire content, uploads
// it, and an outdated upload downloads the server's copy and replays the queue on it. These are
// the costs of a 10,000-element vault, against the local organisation server.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <boost/json/serialize.hpp>

#include "model/events/all_events.h"
#include "model/strength/password_strength_estimator.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/native/device_metadata_service.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/local_organisation_server.h"
#include "support/local_personal_server.h"
#include "support/run_task.h"
#include "vaults/pro/pro_vault_merge.h"
#include "vaults/pro/pro_vault_orchestration.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/pro/unsent_events.h"
#include "vaults/setup/pro_setup_story.h"
#include "vaults/shared/pro_shared_vault_orchestrator.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

struct ProVaultOrchestratorTestAccess {
    static RawProVaultContent& content(ProVaultOrchestrator& vault) { return vault.session().content; }
    static auto& sharedVaults(ProVaultOrchestrator& vault) { return vault.session().sharedVaults; }
    // In place of the shared vault of the same number.
    static void putSharedVault(ProVaultOrchestrator& vault, std::shared_ptr<ProSharedVaultOrchestratorInterface> shared)
    {
        std::erase_if(sharedVaults(vault), [&](const auto& entry) { return entry.first == shared->id(); });
        sharedVaults(vault).emplace_back(shared->id(), std::move(shared));
    }
    // The synchronisation a save of the last `count` changes of that shared vault runs.
    static QCoro::Task<> synchroniseSharedChange(ProVaultOrchestrator& vault, std::int64_t id, std::size_t count)
    {
        return vault.synchroniseSharedChange(id, count);
    }
};

}  // namespace tessaly

namespace {

using namespace tessaly;
using tessaly::testing::runTask;

constexpr int kElements = 10'000;
constexpr int kQueued = 20;
const std::string kPassword = "Correct horse 1!";
using Access = ProVaultOrchestratorTestAccess;

class UnknownStrength final : public PasswordStrengthEstimator {
public:
    DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO&, std::optional<std::int64_t>) const override
    {
        return {};
    }
};

// Two thirds accounts, one third codes, in a hundred folders.
void fill(RawProVaultContent& content)
{
    for (int f = 0; f < 100; ++f) content.folderList.push_back({content.nextElementID(), "Folder " + std::to_string(f), "0_0"});
    for (int i = 0; i < kElements; ++i) {
        const std::string parent = content.folderList[static_cast<std::size_t>(i % 100)].id;
        if (i % 3 == 0) {
            content.secureCodeList.push_back({content.nextElementID(), parent, "Code " + std::to_string(i), "123456", std::nullopt});
        } else {
            content.internetAccountList.push_back({.id = content.nextElementID(), .parentID = parent,
                                                   .name = "Account " + std::to_string(i),
                                                   .urls = {"https://site" + std::to_string(i) + ".example"},
                                                   .login = "me@example.com", .password = "password " + std::to_string(i)});
        }
    }
}

std::vector<TessalyEvent> creations(RawProVaultContent& content)
{
    std::vector<TessalyEvent> events;
    for (int i = 0; i < kQueued; ++i) {
        events.push_back(FolderCreationEvent(content.nextElementID(), "New " + std::to_string(i), "0_0"));
    }
    return events;
}

// The local servers, one enrolled vault of 10,000 elements, and a second opening of it that
// makes the first one's copy outdated.
struct World {
    QTemporaryDir home;
    std::unique_ptr<tessaly::testing::LocalOrganisationServer> organisation;
    std::unique_ptr<tessaly::testing::LocalPersonalServer> personal;
    std::unique_ptr<tessaly::testing::PluginNativePath> nativePath;
    std::shared_ptr<ProVaultOrchestrator> vault;
    std::shared_ptr<ProVaultOrchestrator> other;

    World()
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        organisation = std::make_unique<tessaly::testing::LocalOrganisationServer>(
            std::vector<std::string>{"--enrolment", "AUTHORIZED"});
        personal = std::make_unique<tessaly::testing::LocalPersonalServer>();
        nativePath = std::make_unique<tessaly::testing::PluginNativePath>();
        TessalyCryptographyV2::init();
        setPasswordStrengthEstimator(std::make_shared<UnknownStrength>());
        setAppVersionCacheForTesting("7.5.0");
        setOperatingSystemInfoReaderForTesting([] { return OperatingSystemInfo{"Debian GNU/Linux", "12", 6, 1, 0, "bench"}; });
        registerTessalyApi(std::make_shared<TessalyApi>("7.5.0", personal->baseUrl()));
        vaultAppHooks().restartApp = []() -> QCoro::Task<bool> { co_return true; };

        std::optional<std::int64_t> index;
        runTask(ProSetupStory::createProVaultWithEmailSubStory(
            ProVaultConfig{"Tessaly Demo", false, {}}, "bench@example.com",
            [&](DeviceAccessRequestResult, std::int64_t vaultIndex) { index = vaultIndex; },
            [&](std::int64_t vaultIndex) { index = vaultIndex; }, std::nullopt, organisation->baseUrl()));
        ProUnlockRequest request;
        request.vaultIndex = *index;
        request.askPassword = [](PasswordPromptRequest) -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; };
        request.onError = [](UiStoryOnSelectVaultForUnlockErrors) {};
        request.showEmailConfirmation = [](std::int64_t) {};
        request.askNewMasterPassword = [](bool) -> QCoro::Task<std::optional<std::string>> { co_return kPassword; };
        if (!runTask(proVaultOrchestration().createOrUnlockProVault(std::move(request)), std::chrono::seconds(60))) {
            throw std::runtime_error("the vault did not open");
        }
        vault = std::dynamic_pointer_cast<ProVaultOrchestrator>(vaultListOrchestrator().proVaults().find(*index));
        fill(Access::content(*vault));
        runTask(vault->launchProVaultSynchroThenRefreshState(), std::chrono::minutes(2));

        other = std::make_shared<ProVaultOrchestrator>(vault->description());
        other->proApi()->setMasterPassword(std::string(kPassword));
        runTask(other->proApi()->fullReauth());
        runTask(other->initVaultData(false), std::chrono::minutes(2));
    }
};

std::unique_ptr<World>& worldHolder()
{
    static std::unique_ptr<World> instance;
    return instance;
}

// Made at first use, gone before the application object.
World& world()
{
    if (!worldHolder()) worldHolder() = std::make_unique<World>();
    return *worldHolder();
}

ProSynchroOptions vaultOnly()
{
    ProSynchroOptions options;
    options.withoutPostSynchro = true;
    return options;
}

// The whole content as JSON, encrypted with the master password and its challenge.
void BM_EncryptProVault10k(benchmark::State& state)
{
    const RawProVaultContent& content = world().vault->content();
    for (auto _ : state) {
        std::string text = boost::json::serialize(content.toJson());
        benchmark::DoNotOptimize(runTask(TessalyCryptographyV2::encryptWithPassword(std::move(text), kPassword, true)));
    }
}
BENCHMARK(BM_EncryptProVault10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// One synchronisation with a change queued: encryption, upload, then the refresh that downloads,
// decrypts and parses the server's copy and rewrites the offline copy.
void BM_UploadProVault10k(benchmark::State& state)
{
    ProVaultOrchestrator& vault = *world().vault;
    for (auto _ : state) {
        state.PauseTiming();
        for (TessalyEvent& event : creations(Access::content(vault))) vault.addEvent(std::move(event));
        state.ResumeTiming();
        runTask(vault._launchProVaultSynchro(vaultOnly()), std::chrono::minutes(2));
    }
}
BENCHMARK(BM_UploadProVault10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// An upload refused as outdated: the server's copy is downloaded and decrypted, the queue is
// replayed on it with new identifiers, and the result is encrypted and uploaded again.
void BM_OutdatedMergeProVault10k(benchmark::State& state)
{
    ProVaultOrchestrator& vault = *world().vault;
    ProVaultOrchestrator& other = *world().other;
    for (auto _ : state) {
        state.PauseTiming();
        runTask(other._launchProVaultSynchro(vaultOnly()), std::chrono::minutes(2));
        other.addEvent(FolderCreationEvent(Access::content(other).nextElementID(), "Theirs", "0_0"));
        runTask(other._launchProVaultSynchro(vaultOnly()), std::chrono::minutes(2));
        for (TessalyEvent& event : creations(Access::content(vault))) vault.addEvent(std::move(event));
        state.ResumeTiming();
        runTask(vault._launchProVaultSynchro(vaultOnly()), std::chrono::minutes(2));
        if (vault.hasUnsentEvents()) state.SkipWithError("the merge left events unsent");
    }
}
BENCHMARK(BM_OutdatedMergeProVault10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The merge's own step, without the server: the queue renumbered after the server copy's counter.
void BM_RenumberQueueOnServerCopy10k(benchmark::State& state)
{
    RawProVaultContent local = world().vault->content();
    UnsentEvents queued;
    for (TessalyEvent& event : creations(local)) queued.add(std::move(event));
    for (auto _ : state) {
        state.PauseTiming();
        UnsentEvents queue = queued;
        std::int64_t counter = world().vault->content().lastElementIndex;
        RemappedIds renumbering;
        state.ResumeTiming();
        queue.renumberFrom(0, counter, renumbering);
        benchmark::DoNotOptimize(renumbering);
    }
}
BENCHMARK(BM_RenumberQueueOnServerCopy10k)->Unit(benchmark::kMillisecond);

// Emptying a shared vault's trash of `n` secure codes while the organisation server cannot be
// reached: the purges are queued, the synchronisation fails before any upload, and the save takes
// every one of them back. Only the save's synchronisation and its take-back are timed.
// 5,000 / 10,000 / 20,000 / 40,000 purges (-O2 -g1; ms, median of 3 after, one run before):
//   before, each taken-back identifier looked up in lists, at a load of 25: 104 / 397 / 1,525 / 6,008
//   after, in sets, at a load of 20: 11 / 20 / 41 / 88
void BM_TakeBackSharedTrashPurgesOffline(benchmark::State& state)
{
    ProVaultOrchestrator& vault = *world().vault;
    const auto n = static_cast<std::size_t>(state.range(0));
    constexpr std::int64_t kSharedVaultId = 900;
    RawProSharedVaultContent trash = RawProSharedVaultContent::empty(false);
    for (std::size_t i = 0; i < n; ++i) {
        const SecureCodeDTO code{std::to_string(i + 1), "0_0", "Code " + std::to_string(i), "0000"};
        trash.trashedSecureCodeList.push_back(TrashedSecureCodeDTO::fromLive(code, DateTime::now()));
    }
    trash.lastElementID = static_cast<std::int64_t>(n);
    const std::string key = TessalyCryptographyV2::generateRandomSecretKey();
    world().organisation->control("POST", "faults", {{"action", "drop"}, {"times", 0}});
    for (auto _ : state) {
        state.PauseTiming();
        auto shared = std::make_shared<ProSharedVaultOrchestrator>(kSharedVaultId, "Trash", AccessLevel::OwnerAccess,
                                                                   "stamp", key, trash, "");
        Access::putSharedVault(vault, shared);
        for (std::size_t i = 0; i < n; ++i) {
            shared->addEvent(SecureCodePermanentDeletionFromTrashEvent(std::to_string(i + 1)));
        }
        state.ResumeTiming();
        runTask(attempt(Access::synchroniseSharedChange(vault, kSharedVaultId, n)), std::chrono::minutes(10));
        if (shared->unsentChangeCount() != 0) state.SkipWithError("the purges were not taken back");
    }
    world().organisation->control("DELETE", "faults");
    std::erase_if(Access::sharedVaults(vault), [](const auto& entry) { return entry.first == kSharedVaultId; });
}
BENCHMARK(BM_TakeBackSharedTrashPurgesOffline)
    ->Arg(5'000)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(40'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TESSALY_KEYRING", "off");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (worldHolder()) {
        vaultListOrchestrator().removeProVault(worldHolder()->vault->vaultIndex());
        worldHolder().reset();
    }
    return 0;
}

/*
 * Fills one large in-memory vault and wires it into the app's global state so that list code can
 * be timed against it. benchState() derives folders, credentials and trash from loop counters
 * alone, with no random draw, so two runs list the same data. openBenchVault() installs the
 * rating, registers a BenchVault that gives fixed answers, and hands it that state as the last
 * step. The setup runs once per process and later callers share the same vault.
 */
#pragma once

// The vault the list benchmarks run on: 10,000 credentials in 500 folders, a tenth of them in two
// shared vaults, and 200 trashed accounts, opened as the current vault with a password rating that
// only reads lengths.
#include <memory>
#include <string>
#include <vector>

#include "model/elements/internet_account_dto.h"
#include "model/strength/password_strength_estimator.h"
#include "state/credentials/element_lists.h"
#include "state/folder_tree/folder_trees.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/perso_vault_orchestrator_interface.h"
#include "state/vaults/vault_list_orchestrator.h"

namespace tessaly::bench {

// Folders are laid out in groups of ten, so keep this a multiple of 10 or the last group comes out
// short. The trashed accounts name "f1" as their parent, which needs at least two folders.
inline constexpr int kFolders = 500;
// The password of credential c is computed as c * 7919 in int, which fits 32 bits up to c =
// 271,181; a larger vault needs a wider type there.
inline constexpr int kCredentials = 10000;

class LengthEstimator final : public PasswordStrengthEstimator {
public:
    DetailedStrength getAccountDTOPasswordStrength(
        const InternetAccountDTO& account, std::optional<std::int64_t> duplicateCount) const override
    {
        // Bytes are counted, not characters: 13 or more rate green, 9 to 12 orange, 8 or fewer
        // red.
        const AggStrength agg = account.password.size() > 12 ? AggStrength::green
                                : account.password.size() > 8 ? AggStrength::orange
                                                              : AggStrength::red;
        return DetailedStrength{agg, duplicateCount.value_or(0), EntropicStrength::medium};
    }
};

// Stands in for a real vault with constant answers: the coroutines finish without awaiting
// anything, so no device, lock or biometric work enters a measurement.
class BenchVault final : public PersoVaultOrchestratorInterface {
public:
    PersoVaultPublicDescription description() const override { return {1, "Bench"}; }
    bool hasPassword() const override { return true; }
    bool isCurrentDevice(std::int64_t) const override { return false; }
    std::vector<std::string> devicesWithDifferentMasterPassword() const override { return {}; }
    QCoro::Task<std::vector<DeviceStatus>> getDeviceSyncStatuses() override { co_return {}; }
    QCoro::Task<PhysicalDataTransferDTO> generateDevicePairingCode() override
    {
        co_return PhysicalDataTransferDTO("", "", "", DateTime());
    }
    QCoro::Task<> lock(const SyncLockGuard*) override { co_return; }
    QCoro::Task<bool> isBiometrySetup() override { co_return false; }
    QCoro::Task<> setupAuthenticationWithBiometrics() override { co_return; }
    QCoro::Task<> setupAuthenticationWithoutBiometrics() override { co_return; }
    std::int64_t getPasswordOccurencesCount(const std::string&) const override { return 1; }
};

inline const char* const kWords[] = {"Banque", "Boutique", "Mail", "Forum", "Énergie", "Assurance",
                              "Voyage", "Cinéma", "Santé", "Impôts", "Musique", "École"};

// Wraps around the twelve words, so word(14) is "Mail" again; callers append the counter to keep
// names distinct.
inline std::string word(int i)
{
    return kWords[i % (sizeof(kWords) / sizeof(kWords[0]))];
}

// 50 top-level folders with 9 nested ones each (two levels), credentials spread over them and
// the root; a tenth of the vault in two shared vaults.
inline std::shared_ptr<const PersoVaultStateUnlocked> benchState()
{
    PersoVaultStateUnlocked::Fields fields;
    for (int f = 0; f < kFolders; ++f) {
        const bool top = f % 10 == 0;
        // Within a group of ten, members 1 to 5 sit under the group's first folder and 6 to 9
        // under its second: f23 goes in f20, f27 in f21. A parent's number is lower than its
        // child's, so parents are pushed first and no cycle can form.
        const std::string parent = top ? "0_0" : "f" + std::to_string(f - f % 10 + (f % 10 > 5 ? 1 : 0));
        fields.folders.push_back(std::make_shared<const FolderState>(FolderState::Fields{
            .id = "f" + std::to_string(f), .name = word(f) + " " + std::to_string(f), .parentID = parent}));
    }
    for (int c = 0; c < kCredentials; ++c) {
        // Multiples of 17 go to the root, 589 of them; the rest go by remainder, so c = 1234 lands
        // in f234. That leaves 18 or 19 credentials directly in each folder.
        const std::string parent = c % 17 == 0 ? "0_0" : "f" + std::to_string(c % kFolders);
        const std::string id = (c % 10 == 0 ? "sv" + std::to_string(c % 2) + "/" : "") + "e" + std::to_string(c);
        const std::string name = word(c * 7) + " compte " + std::to_string(c);
        // The last digit picks the kind: 0 to 6 an internet account (7,000), 7 and 8 a secure code
        // (2,000), 9 a connector account (1,000). As 500 is a multiple of 10, one folder directly
        // holds a single kind; f7 has secure codes only.
        if (c % 10 < 7) {
            // Passwords run from "pw-0" to 11 characters, so LengthEstimator rates them red up to
            // c = 12 and orange from c = 13 ("pw-102947", 9 characters).
            fields.internetAccounts.push_back(std::make_shared<const InternetAccountState>(
                InternetAccountState::Fields{.id = id,
                                             .name = name,
                                             .parentID = parent,
                                             .urls = {"https://www.site" + std::to_string(c) + ".example.com/login"},
                                             .login = "user" + std::to_string(c) + "@example.com",
                                             .password = "pw-" + std::to_string(c * 7919),
                                             .note = c % 3 == 0 ? std::optional<std::string>("Note " + name) : std::nullopt}));
        } else if (c % 10 < 9) {
            fields.secureCodes.push_back(std::make_shared<const SecureCodeState>(SecureCodeState::Fields{
                .id = id, .name = name, .parentID = parent, .code = std::to_string(c)}));
        } else {
            fields.connectorAccounts.push_back(std::make_shared<const ConnectorAccountState>(
                ConnectorAccountState::Fields{.id = id,
                                              .name = name,
                                              .parentID = parent,
                                              .url = "https://partner.example.com",
                                              .login = "u" + std::to_string(c)}));
        }
    }
    for (int t = 0; t < 200; ++t) {
        fields.trashedInternetAccounts.push_back(TrashedInternetAccountDTO{
            .id = "t" + std::to_string(t), .parentID = "f1", .name = word(t) + " ancien " + std::to_string(t)});
    }
    return std::make_shared<const PersoVaultStateUnlocked>(std::move(fields));
}

inline std::shared_ptr<BenchVault> openBenchVault()
{
    // A static local initialised by a lambda: the body runs on the first call only, even if
    // several threads arrive together, and the vault lives until the process ends.
    static const std::shared_ptr<BenchVault> vault = [] {
        setPasswordStrengthEstimator(std::make_shared<LengthEstimator>());
        auto orchestrator = std::make_shared<BenchVault>();
        // Attached before setValue() below, so that the listener is already in place when the
        // state arrives.
        orchestrator->addListener(vaultStateDidUpdate);
        vaultListOrchestrator().registerPersoVault(orchestrator);
        // Every derived value exists before the vault opens, as in the app.
        filteredCredentials();
        filteredTrash();
        flatFolderListState();
        // The 1 has to match the index that BenchVault::description() returns.
        setCurrentVault(1, false);
        orchestrator->setValue(benchState());
        return orchestrator;
    }();
    return vault;
}

}  // namespace tessaly::bench

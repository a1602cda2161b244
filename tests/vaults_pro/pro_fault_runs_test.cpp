// Seeded runs of two participants editing one professional container while the local
// organisation server drops, delays and fails requests at random, before and after its work:
// two devices of one professional vault, and two colleagues in one professional shared vault.
// After every run, with the faults gone and each participant synchronised in turn, every copy
// must hold the same credentials, each created once, with the last edit of each field. A creation
// told failed may be missing: a shared vault takes back what it could not send.
//
// The suite runs two seeds of each. A long run:
//   TESSALY_PRO_FAULT_RUNS=300 TESSALY_PRO_FAULT_SEED=1 build/tests/vaults_pro/tessaly_vaults_pro_tests
//       --gtest_filter='ProFaultRuns.*'
// prints one line per run that went wrong and the totals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <random>

#include "core/json_read.h"
#include "model/pro/raw_pro_vault_content.h"
#include "model/views/internet_account_state.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "pro_shared_vaults_fixture.h"
#include "vaults/shared/pro_shared_vault_methods.h"

namespace tessaly::testing {
namespace {

std::int64_t fromEnvironment(const char* name, std::int64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoll(text) : fallback;
}

// What one run found wrong; all zero when it went right.
struct Damage {
    int lost = 0;         // created, never deleted, and absent
    int duplicated = 0;   // present more than once
    int droppedEdits = 0; // a field that does not hold its last edit
    int doubledHistory = 0; // a password recorded more than once in a history
    int diverged = 0;     // a copy that differs from the server's
    int unfinished = 0;   // a task that never ended

    bool any() const { return lost + duplicated + droppedEdits + doubledHistory + diverged + unfinished > 0; }
    Damage& operator+=(const Damage& other)
    {
        lost += other.lost;
        duplicated += other.duplicated;
        droppedEdits += other.droppedEdits;
        doubledHistory += other.doubledHistory;
        diverged += other.diverged;
        unfinished += other.unfinished;
        return *this;
    }
};

std::ostream& operator<<(std::ostream& out, const Damage& damage)
{
    return out << "lost " << damage.lost << ", duplicated " << damage.duplicated << ", edits dropped "
               << damage.droppedEdits << ", doubled history entries " << damage.doubledHistory << ", diverged copies "
               << damage.diverged << ", unfinished tasks " << damage.unfinished;
}

// One credential as the run made it: who names it, who sets its password, and the last values.
struct Made {
    int nameOwner = 0;
    int passwordOwner = 0;
    std::string name;
    std::string password;
    bool creationFailed = false;
};

// The credentials of a container as lists of the same shape, whatever the container.
struct Accounts {
    std::vector<InternetAccountDTO> live;
    std::vector<PasswordHistoryEntry> history;
};

// The vault content the server holds, opened with the password.
RawProVaultContent vaultOnServer(const ProVaultOrchestrator& vault, const std::string& password)
{
    const ProDataResponse data = runTask(vault.proApi()->getVaultData());
    const DecryptionResult opened = runTask(TessalyCryptographyV2::decryptWithPassword(data.encryptedData, password));
    return RawProVaultContent::fromJson(json::parseObject(opened.value.value()));
}

// What two participants edit.
class Container {
public:
    virtual ~Container() = default;
    virtual std::shared_ptr<ProVaultOrchestrator> participant(int which) const = 0;
    // Where participants create credentials.
    virtual std::string parent() const = 0;
    // Whether a credential of the published state lives in this container.
    virtual bool holds(const InternetAccountState& account) const = 0;
    // The container as a participant holds it (none when it lost it), and as the server does.
    virtual std::optional<Accounts> held(int which) const = 0;
    virtual Accounts onServer() const = 0;
    // The endpoints whose requests the faults hit.
    virtual std::vector<std::string> endpoints() const = 0;
};

// Two devices of one professional vault.
class TwoDevices final : public Container {
public:
    TwoDevices(std::shared_ptr<ProVaultOrchestrator> first, std::shared_ptr<ProVaultOrchestrator> second,
               std::string password)
        : m_devices{std::move(first), std::move(second)}, m_password(std::move(password))
    {
    }
    std::shared_ptr<ProVaultOrchestrator> participant(int which) const override { return m_devices.at(which); }
    std::string parent() const override { return "0_0"; }
    bool holds(const InternetAccountState& account) const override
    {
        return account.id().find('/') == std::string::npos;
    }
    std::optional<Accounts> held(int which) const override
    {
        const RawProVaultContent& content = m_devices.at(which)->content();
        return Accounts{content.internetAccountList, content.passwordHistory};
    }
    Accounts onServer() const override
    {
        const RawProVaultContent content = vaultOnServer(*m_devices.front(), m_password);
        return {content.internetAccountList, content.passwordHistory};
    }
    std::vector<std::string> endpoints() const override { return {"update-vault-data", "get-vault-data"}; }

private:
    std::vector<std::shared_ptr<ProVaultOrchestrator>> m_devices;
    std::string m_password;
};

// Two colleagues, owner and editor, of one professional shared vault.
class OneSharedVault final : public Container {
public:
    OneSharedVault(std::shared_ptr<ProVaultOrchestrator> owner, std::shared_ptr<ProVaultOrchestrator> editor,
                   std::int64_t id)
        : m_members{std::move(owner), std::move(editor)}, m_id(id)
    {
    }
    std::shared_ptr<ProVaultOrchestrator> participant(int which) const override { return m_members.at(which); }
    std::string parent() const override { return rootOf(m_id); }
    bool holds(const InternetAccountState& account) const override
    {
        return account.id().starts_with("sv" + std::to_string(m_id) + "/");
    }
    std::optional<Accounts> held(int which) const override
    {
        const auto shared = m_members.at(which)->findSharedVaultOrchestrator(m_id);
        if (!shared) return std::nullopt;
        return Accounts{shared->content().internetAccountList, shared->content().passwordHistory};
    }
    Accounts onServer() const override
    {
        const ProVaultOrchestrator& owner = *m_members.front();
        const RawProSharedVaultContent content =
            ProSharedVaultOrchestrator::fromRemoteData(runTask(owner.proApi()->getSharedVaultData(m_id)),
                                                       owner.content().sharingKeyPair)
                ->content();
        return {content.internetAccountList, content.passwordHistory};
    }
    std::vector<std::string> endpoints() const override
    {
        return {"update-shared-vault-data", "get-shared-vault-data", "get-recipients-for-shared-vault",
                "update-vault-data", "get-vault-data"};
    }

private:
    std::vector<std::shared_ptr<ProVaultOrchestrator>> m_members;
    std::int64_t m_id;
};

class ProFaultRuns : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        installSharedVaultOrchestration();
        vaultAppHooks().restartApp = []() -> QCoro::Task<bool> { co_return true; };
    }
    void TearDown() override
    {
        setPersoSharedVaultFactory(nullptr);
        ProAccessTest::TearDown();
    }

    // Runs the scenario over TESSALY_PRO_FAULT_RUNS seeds from TESSALY_PRO_FAULT_SEED, prints
    // each damaged run and the totals, and expects no damage.
    void runSeeds(const std::string& scenario, const std::function<std::unique_ptr<Container>()>& makeContainer)
    {
        const std::int64_t runs = fromEnvironment("TESSALY_PRO_FAULT_RUNS", 2);
        const std::int64_t firstSeed = fromEnvironment("TESSALY_PRO_FAULT_SEED", 1);
        const int steps = static_cast<int>(fromEnvironment("TESSALY_PRO_FAULT_STEPS", 10));
        Damage total;
        int damagedRuns = 0;
        for (std::int64_t i = 0; i < runs; ++i) {
            const auto seed = static_cast<std::uint32_t>(firstSeed + i);
            const Damage damage = run(*makeContainer(), seed, steps);
            if (damage.any()) {
                ++damagedRuns;
                std::cout << scenario << ", seed " << seed << ": " << damage << std::endl;
            }
            total += damage;
            forgetVaults();
        }
        std::cout << scenario << ": " << runs << " runs from seed " << firstSeed << ", " << steps
                  << " steps each, " << damagedRuns << " damaged; " << total << std::endl;
        EXPECT_FALSE(total.any()) << scenario << ": " << total;
    }

    std::shared_ptr<ProVaultOrchestrator> unlockedDevice(std::int64_t index)
    {
        if (!unlock(index, {{kPassword}})) throw std::runtime_error("the vault did not unlock");
        return realVault(index);
    }

private:
    static std::int64_t requestsSeen() { return organisation->control("GET", "faults").at("requests").as_int64(); }
    static QCoro::Task<> quietly(QCoro::Task<> task) { co_await attempt(std::move(task)); }
    static QCoro::Task<> quietly(QCoro::Task<bool> task, bool* failed)
    {
        *failed = (co_await attempt(std::move(task))).failed();
    }

    // One run of `steps` random steps: creations, renames, password edits and synchronisations
    // by either participant, started without waiting for the one before; then the faults go and
    // both synchronise in turn.
    Damage run(const Container& container, std::uint32_t seed, int steps)
    {
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
        const auto chance = [&](std::size_t percent) { return pick(100) < percent; };
        std::map<std::string, Made> made;  // by login, which nothing edits
        std::vector<QCoro::Task<>> pending;
        int unfinished = 0;
        int counter = 0;
        const auto settle = [&] {
            for (QCoro::Task<>& task : pending) {
                try {
                    runTask(std::move(task), std::chrono::seconds(60));
                } catch (const DeadlineExceeded&) {
                    ++unfinished;
                }
            }
            pending.clear();
        };

        for (int step = 0; step < steps; ++step) {
            if (chance(40)) addRandomFault(container.endpoints(), random);
            const int who = static_cast<int>(pick(2));
            const auto vault = container.participant(who);
            std::vector<std::shared_ptr<const InternetAccountState>> visible;
            if (const auto state = vault->unlockedState()) {
                for (const auto& account : state->internetAccounts()) {
                    if (container.holds(*account) && made.contains(account->login())) visible.push_back(account);
                }
            }
            const std::size_t operation = pick(4);
            if (operation == 0 || visible.empty()) {
                const std::string tag = "s" + std::to_string(seed) + "-" + std::to_string(++counter);
                Made& creation = made[tag] = Made{who, 1 - who, tag, "pw-" + tag};
                pending.push_back(quietly(vault->createInternetAccount(tag, tag, std::nullopt, container.parent(),
                                                                        "pw-" + tag, std::nullopt, {}, true),
                                          &creation.creationFailed));
            } else if (operation == 3) {
                pending.push_back(quietly(vault->launchFullSynchro(false, false)));
            } else {
                // Each field has one owner: its last edit is known whatever the order of uploads.
                const bool naming = operation == 1;
                std::vector<std::shared_ptr<const InternetAccountState>> owned;
                for (const auto& account : visible) {
                    const Made& entry = made.at(account->login());
                    if ((naming ? entry.nameOwner : entry.passwordOwner) == who) owned.push_back(account);
                }
                if (!owned.empty()) {
                    const auto& account = owned[pick(owned.size())];
                    Made& entry = made.at(account->login());
                    const std::string value = account->login() + "-" + std::to_string(++counter);
                    if (naming) {
                        vault->editInternetAccountName(account->id(), value);
                        entry.name = value;
                    } else {
                        runTask(vault->editInternetAccountPassword(account->id(), "pw-" + value, false));
                        entry.password = "pw-" + value;
                    }
                }
            }
            // The server gets on with some of it first: the next edits land while synchronisations
            // wait for their answers.
            if (chance(50)) {
                const std::int64_t target = requestsSeen() + 1 + static_cast<std::int64_t>(pick(3));
                const auto allEnded = [&] {
                    return std::all_of(pending.begin(), pending.end(), [](const QCoro::Task<>& task) { return task.isReady(); });
                };
                spinUntil([&] { return allEnded() || requestsSeen() >= target; }, std::chrono::seconds(60));
            }
            if (chance(20)) settle();
        }
        settle();
        clearOrganisationFaults();
        // The first sends all it has, the second all it has and takes the first's, the first
        // takes the second's.
        for (int turn = 0; turn < 3; ++turn) {
            pending.push_back(quietly(container.participant(turn % 2)->launchFullSynchro(false, false)));
            settle();
        }
        Damage damage = check(container, made);
        damage.unfinished = unfinished;
        return damage;
    }

    static Damage check(const Container& container, const std::map<std::string, Made>& made)
    {
        Damage damage;
        const Accounts server = container.onServer();
        std::map<std::string, std::vector<const InternetAccountDTO*>> byLogin;
        for (const InternetAccountDTO& account : server.live) byLogin[account.login].push_back(&account);
        for (const auto& [login, expected] : made) {
            const auto found = byLogin.find(login);
            if (found == byLogin.end()) {
                if (!expected.creationFailed) ++damage.lost;
                continue;
            }
            if (found->second.size() > 1) ++damage.duplicated;
            const InternetAccountDTO& account = *found->second.front();
            if (account.name != expected.name) ++damage.droppedEdits;
            if (account.password != expected.password) ++damage.droppedEdits;
        }
        // Every password of the run is new: recorded twice, an edit was applied twice.
        std::map<std::pair<std::string, std::string>, int> recorded;
        for (const PasswordHistoryEntry& entry : server.history) ++recorded[{entry.elementID, entry.password}];
        for (const auto& [entry, times] : recorded) damage.doubledHistory += times - 1;
        for (int which = 0; which < 2; ++which) {
            const std::optional<Accounts> copy = container.held(which);
            if (!copy || copy->live != server.live || copy->history != server.history) ++damage.diverged;
        }
        return damage;
    }

    // Each run makes users of its own: the vaults of the runs before go.
    static void forgetVaults()
    {
        auto& list = vaultListOrchestrator();
        for (const auto& orchestrator : list.proVaults().values()) list.removeProVault(orchestrator->vaultIndex());
    }

    // A drop, an error or a delay of one of the next requests to one endpoint; drops and errors
    // before the server's work or after it, as when a reply is lost.
    void addRandomFault(const std::vector<std::string>& endpoints, std::mt19937& random) const
    {
        const auto pick = [&](std::size_t count) { return static_cast<std::int64_t>(random() % count); };
        boost::json::object fault{{"endpoint", endpoints[static_cast<std::size_t>(pick(endpoints.size()))]},
                                  {"nth", 1 + pick(3)}};
        const std::int64_t kind = pick(5);
        if (kind == 0) {
            fault["action"] = "delay";
            fault["ms"] = 50 + pick(400);
        } else {
            fault["action"] = kind <= 2 ? "drop" : "error";
            if (pick(2) == 0) fault["phase"] = "after";
        }
        addOrganisationFault(std::move(fault));
    }
};

TEST_F(ProFaultRuns, TwoDevicesOfOneProfessionalVault)
{
    runSeeds("two devices of one professional vault", [this] {
        const std::string email = newEmail("devices");
        const auto first = realVault(enrolUnlocked(email));
        const auto second = unlockedDevice(enrolAnotherDevice(email));
        return std::make_unique<TwoDevices>(first, second, kPassword);
    });
}

TEST_F(ProFaultRuns, TwoColleaguesInOneProfessionalSharedVault)
{
    runSeeds("two colleagues in one professional shared vault", [this] {
        const auto owner = realVault(enrolUnlocked(newEmail("owner")));
        const auto editor = realVault(enrolUnlocked(newEmail("editor")));
        const std::int64_t id = runTask(createProSharedVault(owner, "Team"));
        runTask(inviteRecipientToProSharedVault(owner, id, editor->description().email()));
        std::int64_t editorId = 0;
        for (const auto& recipient : runTask(owner->getRecipientsForSharedVaults(id))) {
            if (recipient.email == editor->description().email()) editorId = recipient.id;
        }
        runTask(updateRecipientsRightsOnProSharedVault(owner, {editorId}, id, AccessLevel::EditorAccess));
        runTask(editor->launchFullSynchro(false, false));
        return std::make_unique<OneSharedVault>(owner, editor, id);
    });
}

}  // namespace
}  // namespace tessaly::testing

// What a save of a professional vault is told when its synchronisation fails, against what becomes
// of its change: told saved, the change is shown and reaches the organisation server once, a
// restart included; told failed, it is neither shown nor sent later. Saves that wait for one
// another each answer for their own change.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/pro/raw_pro_shared_vault_content.h"
#include "platform/async/attempt.h"
#include "platform/async/shared_completion.h"
#include "pro_access_fixture.h"
#include "pro_shared_vaults_fixture.h"
#include "state/app/sync_lock.h"
#include "support/run_task.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shared/pro_shared_vault_methods.h"
#include "vaults/shared/pro_shared_vault_orchestrator.h"
#include "vaults/shared/shared_vault_orchestration.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "saved" or "failed", as the save's story tells the user.
QCoro::Task<> recordOutcome(QCoro::Task<> save, std::string* outcome)
{
    const Attempt<> saved = co_await attempt(std::move(save));
    *outcome = saved.failed() ? "failed" : "saved";
}

// An edit as the credential stories save it: its fields queued, then the full synchronisation.
QCoro::Task<> saveAccountName(std::shared_ptr<ProVaultOrchestrator> vault, std::string id, std::string name)
{
    vault->editInternetAccountName(id, std::move(name));
    co_await vault->launchFullSynchroAfterChange();
}
QCoro::Task<> saveAccountPassword(std::shared_ptr<ProVaultOrchestrator> vault, std::string id, std::string password)
{
    co_await vault->editInternetAccountPassword(std::move(id), std::move(password));
    co_await vault->launchFullSynchroAfterChange();
}

// A synchronisation that holds syncLock and does not start before `firstAnswer`, as one whose
// first request the server is slow to answer; `holding` once it holds the lock.
QCoro::Task<> slowSynchronisation(std::shared_ptr<ProVaultOrchestrator> vault, SharedCompletion<> firstAnswer,
                                  bool* holding)
{
    auto run = [&](SyncLockGuard& guard) -> QCoro::Task<> {
        *holding = true;
        co_await firstAnswer.wait();
        co_await attempt(vault->launchFullSynchro(false, false, &guard));
    };
    co_await synchronizedOnSyncLock(nullptr, run);
}

template <class Element>
std::vector<std::string> namesOf(const std::vector<Element>& elements)
{
    std::vector<std::string> names;
    for (const Element& element : elements) names.push_back(element.name);
    return names;
}

template <class View>
std::vector<std::string> shownNames(const std::vector<std::shared_ptr<const View>>& views)
{
    std::vector<std::string> names;
    for (const auto& view : views) names.push_back(view->name());
    return names;
}

class ProSaveOutcomes : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        installSharedVaultOrchestration();
    }

    void takeServerDown() const { addOrganisationFault({{"action", "drop"}, {"times", 0}}); }

    // The content the organisation server holds for that shared vault, opened with the vault's key.
    static RawProSharedVaultContent sharedOnServer(const ProVaultOrchestrator& vault, std::int64_t sharedVaultId)
    {
        const ProSharedVaultRemoteData remote =
            runTask(vault.proApi()->getSharedVaultData(sharedVaultId), kServerDeadline);
        return ProSharedVaultOrchestrator::fromRemoteData(remote, vault.content().sharingKeyPair)->content();
    }
    // The passwords an account of that shared vault had on the server, oldest first.
    static std::vector<std::string> passwordsOnServer(const ProVaultOrchestrator& vault, std::int64_t sharedVaultId)
    {
        std::vector<std::string> passwords;
        for (const PasswordHistoryEntry& entry : sharedOnServer(vault, sharedVaultId).passwordHistory) {
            passwords.push_back(entry.password);
        }
        return passwords;
    }
    // As when the connection comes back, then once more.
    static void synchroniseTwice(ProVaultOrchestrator& vault)
    {
        runTask(vault.launchFullSynchro(true, false), kServerDeadline);
        runTask(vault.launchFullSynchro(false, false), kServerDeadline);
    }
};

TEST_F(ProSaveOutcomes, SavesWaitingBehindASynchronisationWhenTheServerStopsAreEachToldWhatBecameOfTheirChange)
{
    struct Case {
        const char* name;
        bool creationAsksFirst;
    };
    for (const Case& c : {Case{"the edit asks first", false}, Case{"the creation asks first", true}}) {
        SCOPED_TRACE(c.name);
        const std::int64_t index = enrolUnlocked(newEmail("waiting"));
        const auto vault = realVault(index);
        runTask(vault->createInternetAccount("ada", "Mail", std::nullopt, "0_0", "pw-1", std::nullopt, {}, true),
                kServerDeadline);
        const std::string mail = viewNamed(vault->unlockedState()->internetAccounts(), "Mail")->id();
        const std::int64_t team = runTask(createProSharedVault(vault, std::string("Team")), kServerDeadline);

        SharedCompletion<> firstAnswer;
        bool holding = false;
        QCoro::Task<> synchronisation = slowSynchronisation(vault, firstAnswer, &holding);
        spinUntil([&] { return holding; });
        std::string editTold;
        std::string creationTold;
        std::vector<QCoro::Task<>> saves;
        const auto edit = [&] { saves.push_back(recordOutcome(saveAccountName(vault, mail, "Team mail"), &editTold)); };
        const auto creation = [&] {
            saves.push_back(
                recordOutcome(vault->createSecureCode("1234", "Door", std::nullopt, rootOf(team)), &creationTold));
        };
        if (c.creationAsksFirst) {
            creation();
            edit();
        } else {
            edit();
            creation();
        }
        takeServerDown();
        firstAnswer.complete();
        runTask(std::move(synchronisation), kServerDeadline);
        for (QCoro::Task<>& save : saves) runTask(std::move(save), kServerDeadline);

        // The edit is kept on this device; the shared vault keeps nothing at rest.
        EXPECT_EQ(editTold, "saved");
        EXPECT_EQ(creationTold, "failed");
        EXPECT_THAT(shownNames(vault->unlockedState()->internetAccounts()), ElementsAre("Team mail"));
        EXPECT_THAT(shownNames(vault->unlockedState()->secureCodes()), IsEmpty());

        clearOrganisationFaults();
        synchroniseTwice(*vault);
        EXPECT_THAT(namesOf(contentOnServer(vault->description()).internetAccountList), ElementsAre("Team mail"));
        EXPECT_THAT(namesOf(sharedOnServer(*vault, team).secureCodeList), IsEmpty());

        const auto restarted = startAgain(index);
        EXPECT_THAT(shownNames(restarted->unlockedState()->internetAccounts()), ElementsAre("Team mail"));
        EXPECT_THAT(shownNames(restarted->unlockedState()->secureCodes()), IsEmpty());
        runTask(restarted->launchFullSynchro(false, false), kServerDeadline);
        EXPECT_THAT(namesOf(contentOnServer(restarted->description()).internetAccountList), ElementsAre("Team mail"));
        EXPECT_THAT(namesOf(sharedOnServer(*restarted, team).secureCodeList), IsEmpty());
    }
}

// The upload may or may not have reached the server: told saved, the edit stays shown, and the
// server's copy, which names the last event it holds, keeps the next run from applying it twice.
TEST_F(ProSaveOutcomes, ASharedVaultsUploadWithoutAnAnswerIsSavedShownAndAppliedOnce)
{
    struct Case {
        const char* name;
        boost::json::object fault;
    };
    const Case cases[] = {
        {"server error before applying", {{"action", "error"}, {"status", 500}}},
        {"connection dropped before applying", {{"action", "drop"}}},
        {"server error after applying", {{"action", "error"}, {"status", 500}, {"phase", "after"}}},
        {"connection dropped after applying", {{"action", "drop"}, {"phase", "after"}}},
    };
    const std::int64_t index = enrolUnlocked(newEmail("in-doubt"));
    const auto vault = realVault(index);
    std::vector<std::int64_t> sharedVaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("Mail ") + std::to_string(sharedVaults.size());
        runTask(vault->createInternetAccount("ada", name, std::nullopt, "0_0", "pw-1", std::nullopt, {}, true),
                kServerDeadline);
        runTask(setupProSharedVaultWithUniqueInternetAccount(
                    vault, viewNamed(vault->unlockedState()->internetAccounts(), name)->id(), "0_0"),
                kServerDeadline);
        const std::string shared = viewNamed(vault->unlockedState()->internetAccounts(), name)->id();
        sharedVaults.push_back(proSharedVaultNumber(shared));

        boost::json::object fault = c.fault;
        fault["endpoint"] = "update-shared-vault-data";
        addOrganisationFault(fault);
        std::string outcome;
        runTask(recordOutcome(saveAccountPassword(vault, shared, "pw-2"), &outcome), kServerDeadline);
        EXPECT_EQ(outcome, "saved");
        EXPECT_EQ(viewNamed(vault->unlockedState()->internetAccounts(), name)->password(), "pw-2");

        clearOrganisationFaults();
        synchroniseTwice(*vault);
        EXPECT_EQ(viewNamed(vault->unlockedState()->internetAccounts(), name)->password(), "pw-2");
        EXPECT_THAT(passwordsOnServer(*vault, sharedVaults.back()), ElementsAre("pw-1", "pw-2"));
    }

    const auto restarted = startAgain(index);
    runTask(restarted->launchFullSynchro(false, false), kServerDeadline);
    for (std::size_t i = 0; i < sharedVaults.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string name = "Mail " + std::to_string(i);
        EXPECT_EQ(viewNamed(restarted->unlockedState()->internetAccounts(), name)->password(), "pw-2");
        EXPECT_THAT(passwordsOnServer(*restarted, sharedVaults[i]), ElementsAre("pw-1", "pw-2"));
    }
}

TEST_F(ProSaveOutcomes, AChangeSavedWithoutAnAnswerStaysShownWhenALaterSaveInItsSharedVaultIsTakenBack)
{
    const auto vault = realVault(enrolUnlocked(newEmail("later-save")));
    const std::int64_t team = runTask(createProSharedVault(vault, std::string("Team")), kServerDeadline);
    runTask(vault->createInternetAccount("ada", "Mail", std::nullopt, rootOf(team), "pw-1", std::nullopt, {}, true),
            kServerDeadline);
    const std::string mail = viewNamed(vault->unlockedState()->internetAccounts(), "Mail")->id();

    addOrganisationFault({{"action", "drop"}, {"endpoint", "update-shared-vault-data"}});
    std::string editTold;
    runTask(recordOutcome(saveAccountPassword(vault, mail, "pw-2"), &editTold), kServerDeadline);
    clearOrganisationFaults();
    takeServerDown();
    std::string creationTold;
    runTask(recordOutcome(vault->createSecureCode("1234", "Door", std::nullopt, rootOf(team)), &creationTold),
            kServerDeadline);

    EXPECT_EQ(editTold, "saved");
    EXPECT_EQ(creationTold, "failed");
    EXPECT_EQ(viewNamed(vault->unlockedState()->internetAccounts(), "Mail")->password(), "pw-2");
    EXPECT_THAT(shownNames(vault->unlockedState()->secureCodes()), IsEmpty());

    clearOrganisationFaults();
    synchroniseTwice(*vault);
    EXPECT_THAT(passwordsOnServer(*vault, team), ElementsAre("pw-1", "pw-2"));
    EXPECT_THAT(namesOf(sharedOnServer(*vault, team).secureCodeList), IsEmpty());
    EXPECT_EQ(viewNamed(vault->unlockedState()->internetAccounts(), "Mail")->password(), "pw-2");
}

}  // namespace
}  // namespace tessaly::testing

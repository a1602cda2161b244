// What a save of a professional vault is told when its synchronisation fails, against what becomes
// of its change: told saved, the change is shown and reaches the organisation server once, a
// quit, a logout, a kill or a lock included; told failed, it is neither shown nor sent later.
// Saves that wait for one another each answer for their own change.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/pro/raw_pro_shared_vault_content.h"
#include "model/views/secure_code_state.h"
#include "platform/async/attempt.h"
#include "platform/async/shared_completion.h"
#include "pro_access_fixture.h"
#include "pro_shared_vaults_fixture.h"
#include "state/app/sync_lock.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "stories/credentials/credential_stories.h"
#include "support/run_task.h"
#include "vaults/initialize/vault_page_stories.h"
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
QCoro::Task<> saveCode(std::shared_ptr<ProVaultOrchestrator> vault, std::string id, std::string code)
{
    vault->editSecureCodeCode(id, std::move(code));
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
        vaultAppHooks().restartApp = [this]() -> QCoro::Task<bool> {
            ++restarts;
            co_return true;
        };
    }
    void TearDown() override
    {
        allowOffline(true);
        ProAccessTest::TearDown();
    }

    void takeServerDown() const { addOrganisationFault({{"action", "drop"}, {"times", 0}}); }
    void allowOffline(bool allowed) const
    {
        organisation->control("POST", "bank", {{"id", 1}, {"allowedOffline", allowed}});
    }

    // A secure code `name` shared alone from the vault's root: the one element of a new shared
    // vault. Its identifier.
    static std::string sharedCode(const std::shared_ptr<ProVaultOrchestrator>& vault, const std::string& name,
                                  const std::string& code)
    {
        runTask(vault->createSecureCode(code, name, std::nullopt, "0_0"), kServerDeadline);
        runTask(setupProSharedVaultWithUniqueSecureCode(
                    vault, viewNamed(vault->unlockedState()->secureCodes(), name)->id(), "0_0"),
                kServerDeadline);
        return viewNamed(vault->unlockedState()->secureCodes(), name)->id();
    }
    // A new vault, unlocked and current, whose code "Door" shared alone was changed from "1234" to
    // "5678" while its upload met `fault`; the save was told saved.
    struct SharedCodeSaved {
        std::int64_t index;
        std::shared_ptr<ProVaultOrchestrator> vault;
        std::string door;
    };
    SharedCodeSaved sharedCodeSavedWithoutAnAnswer(const std::string& name, boost::json::object fault)
    {
        const std::int64_t index = enrolUnlocked(newEmail(name));
        const auto vault = realVault(index);
        setCurrentVault(index, true);
        const std::string door = sharedCode(vault, "Door", "1234");
        fault["endpoint"] = "update-shared-vault-data";
        addOrganisationFault(fault);
        std::string told;
        runTask(recordOutcome(saveCode(vault, door, "5678"), &told), kServerDeadline);
        EXPECT_EQ(told, "saved");
        clearOrganisationFaults();
        return {index, vault, door};
    }
    // The user's answer to losing unsent changes, each question counted in `asked`.
    static ConfirmLosingUnsentChanges answering(bool answer, int& asked)
    {
        return [answer, &asked]() -> QCoro::Task<bool> {
            ++asked;
            co_return answer;
        };
    }
    static std::string shownCode(const ProVaultOrchestrator& vault, const std::string& name)
    {
        const auto code = viewNamed(vault.unlockedState()->secureCodes(), name);
        return code ? code->code() : "(none)";
    }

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
    static std::vector<std::string> codesOnServer(const ProVaultOrchestrator& vault, std::int64_t sharedVaultId)
    {
        std::vector<std::string> codes;
        for (const SecureCodeDTO& code : sharedOnServer(vault, sharedVaultId).secureCodeList) codes.push_back(code.code);
        return codes;
    }
    // As when the connection comes back, then once more.
    static void synchroniseTwice(ProVaultOrchestrator& vault)
    {
        runTask(vault.launchFullSynchro(true, false), kServerDeadline);
        runTask(vault.launchFullSynchro(false, false), kServerDeadline);
    }

    int restarts = 0;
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

        // Both are kept on this device, the shared vault's change with the vault's own.
        EXPECT_EQ(editTold, "saved");
        EXPECT_EQ(creationTold, "saved");
        EXPECT_THAT(shownNames(vault->unlockedState()->internetAccounts()), ElementsAre("Team mail"));
        EXPECT_THAT(shownNames(vault->unlockedState()->secureCodes()), ElementsAre("Door"));

        clearOrganisationFaults();
        synchroniseTwice(*vault);
        EXPECT_THAT(namesOf(contentOnServer(vault->description()).internetAccountList), ElementsAre("Team mail"));
        EXPECT_THAT(namesOf(sharedOnServer(*vault, team).secureCodeList), ElementsAre("Door"));

        const auto restarted = startAgain(index);
        EXPECT_THAT(shownNames(restarted->unlockedState()->internetAccounts()), ElementsAre("Team mail"));
        EXPECT_THAT(shownNames(restarted->unlockedState()->secureCodes()), ElementsAre("Door"));
        runTask(restarted->launchFullSynchro(false, false), kServerDeadline);
        EXPECT_THAT(namesOf(contentOnServer(restarted->description()).internetAccountList), ElementsAre("Team mail"));
        EXPECT_THAT(namesOf(sharedOnServer(*restarted, team).secureCodeList), ElementsAre("Door"));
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
    // No offline copy keeps the later save while the server is out of reach.
    allowOffline(false);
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

// A shared code's change told saved while its upload got no answer outlives the end of the app,
// whichever way it ends: the offline copy keeps it with the vault's own changes, and the next
// start sends it.
TEST_F(ProSaveOutcomes, ASharedCodesChangeToldSavedReachesTheServerAfterAQuitALogoutOrAKill)
{
    enum class Exit { quit, logout, kill };
    struct Case {
        const char* name;
        boost::json::object fault;
        Exit exit;
    };
    const boost::json::object serverError{{"action", "error"}, {"status", 500}};
    const boost::json::object dropped{{"action", "drop"}};
    const Case cases[] = {
        {"server error, then quit", serverError, Exit::quit},
        {"server error, then logout", serverError, Exit::logout},
        {"server error, then kill", serverError, Exit::kill},
        {"connection dropped, then quit", dropped, Exit::quit},
        {"connection dropped, then kill", dropped, Exit::kill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [index, vault, door] = sharedCodeSavedWithoutAnAnswer("kept-shared", c.fault);
        const std::int64_t sharedVault = proSharedVaultNumber(door);
        int asked = 0;
        const ConfirmLosingUnsentChanges confirm = answering(true, asked);
        if (c.exit == Exit::quit) {
            EXPECT_TRUE(runTask(storyConfirmQuit(confirm), kServerDeadline));
        }
        if (c.exit == Exit::logout) {
            runTask(storyLogout([] {}, confirm), kServerDeadline);
            EXPECT_FALSE(vault->isUnlocked());
        }
        EXPECT_EQ(asked, 0) << "the offline copy keeps the change";

        const auto restarted = startAgain(index);
        EXPECT_EQ(shownCode(*restarted, "Door"), "5678");
        runTask(restarted->launchFullSynchro(false, false), kServerDeadline);
        EXPECT_THAT(codesOnServer(*restarted, sharedVault), ElementsAre("5678"));
        EXPECT_EQ(shownCode(*restarted, "Door"), "5678");
        EXPECT_EQ(restarted->unlockedState()->secureCodes().size(), 1U);
    }
}

// Where the organisation lets no offline copy keep it, the user is asked before a quit or a
// logout loses a shared vault's change, as for the vault's own.
TEST_F(ProSaveOutcomes, WithoutAnOfflineCopyAQuitOrALogoutAsksBeforeLosingASharedCodesChange)
{
    allowOffline(false);
    for (const bool quitting : {true, false}) {
        SCOPED_TRACE(quitting ? "quit" : "logout");
        const auto [index, vault, door] =
            sharedCodeSavedWithoutAnAnswer("asked-shared", {{"action", "error"}, {"status", 500}});
        takeServerDown();
        int asked = 0;
        const ConfirmLosingUnsentChanges refuse = answering(false, asked);
        if (quitting) {
            EXPECT_FALSE(runTask(storyConfirmQuit(refuse), kServerDeadline));
        } else {
            runTask(storyLogout([] {}, refuse), kServerDeadline);
        }
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(vault->isUnlocked());

        // Once the server answers, the same step sends the change and asks nothing.
        clearOrganisationFaults();
        if (quitting) {
            EXPECT_TRUE(runTask(storyConfirmQuit(refuse), kServerDeadline));
        } else {
            runTask(storyLogout([] {}, refuse), kServerDeadline);
            EXPECT_FALSE(vault->isUnlocked());
        }
        EXPECT_EQ(asked, 1);
        if (!quitting) {
            ASSERT_TRUE(unlock(index, {{kPassword}}));
        }
        EXPECT_THAT(codesOnServer(*vault, proSharedVaultNumber(door)), ElementsAre("5678"));
    }
}

// A lock that waits behind a synchronisation closes the vault before the saves queued behind it
// run: each is told saved exactly when the lock sent its change or kept it at rest (the next
// unlock sends it), and failed when the change is lost, for the vault's own code and a shared one
// alike. A creation told saved is never made twice.
TEST_F(ProSaveOutcomes, SavesWaitingBehindALockAreToldSavedExactlyWhenTheLockKeptTheirChange)
{
    struct Case {
        const char* name;
        bool offlineCopy;
        // What the synchronisation the lock waits for meets.
        boost::json::object fault;
        bool kept;
    };
    const boost::json::object serverDown{{"action", "drop"}, {"times", 0}};
    const Case cases[] = {
        {"kept at rest by the lock", true, serverDown, true},
        {"sent by the lock, without an offline copy", false, {{"action", "drop"}, {"endpoint", "update-vault-data"}},
         true},
        {"lost, without an offline copy", false, serverDown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        allowOffline(c.offlineCopy);
        const std::int64_t index = enrolUnlocked(newEmail("behind-lock"));
        const auto vault = realVault(index);
        runTask(vault->createSecureCode("1111", "Safe", std::nullopt, "0_0"), kServerDeadline);
        const std::string safe = viewNamed(vault->unlockedState()->secureCodes(), "Safe")->id();
        const std::string door = sharedCode(vault, "Door", "1234");
        const std::int64_t team = runTask(createProSharedVault(vault, std::string("Team")), kServerDeadline);

        SharedCompletion<> firstAnswer;
        bool holding = false;
        QCoro::Task<> synchronisation = slowSynchronisation(vault, firstAnswer, &holding);
        spinUntil([&] { return holding; });
        // As the auto-lock: it waits for the synchronisation.
        QCoro::Task<> locking = vault->lock(nullptr);
        std::string ownTold;
        std::string sharedTold;
        std::string creationTold;
        std::vector<QCoro::Task<>> saves;
        saves.push_back(recordOutcome(saveCode(vault, safe, "2222"), &ownTold));
        saves.push_back(recordOutcome(saveCode(vault, door, "5678"), &sharedTold));
        saves.push_back(
            recordOutcome(vault->createSecureCode("4321", "Key", std::nullopt, rootOf(team)), &creationTold));
        addOrganisationFault(c.fault);
        firstAnswer.complete();
        runTask(std::move(synchronisation), kServerDeadline);
        runTask(std::move(locking), kServerDeadline);
        for (QCoro::Task<>& save : saves) runTask(std::move(save), kServerDeadline);
        ASSERT_FALSE(vault->isUnlocked());

        const std::string outcome = c.kept ? "saved" : "failed";
        EXPECT_EQ(ownTold, outcome);
        EXPECT_EQ(sharedTold, outcome);
        EXPECT_EQ(creationTold, outcome);

        clearOrganisationFaults();
        ASSERT_TRUE(unlock(index, {{kPassword}}));
        runTask(vault->launchFullSynchro(false, false), kServerDeadline);
        const auto safeOnServer = viewNamed(vault->unlockedState()->secureCodes(), "Safe");
        ASSERT_TRUE(safeOnServer);
        EXPECT_EQ(safeOnServer->code(), c.kept ? "2222" : "1111");
        EXPECT_THAT(codesOnServer(*vault, proSharedVaultNumber(door)), ElementsAre(c.kept ? "5678" : "1234"));
        if (c.kept) {
            EXPECT_THAT(namesOf(sharedOnServer(*vault, team).secureCodeList), ElementsAre("Key"));
        } else {
            EXPECT_THAT(namesOf(sharedOnServer(*vault, team).secureCodeList), IsEmpty());
        }
        std::vector<std::string> ownCodes;
        for (const SecureCodeDTO& code : contentOnServer(vault->description()).secureCodeList) ownCodes.push_back(code.code);
        EXPECT_THAT(ownCodes, ElementsAre(c.kept ? "2222" : "1111"));
    }
}

// A change the organisation server refuses, or leaves without an answer, every time is kept on
// the device and told saved, while the indicator shows the failure, and its retry, until a
// synchronisation brings the change to the server.
TEST_F(ProSaveOutcomes, AnUploadTheServerNeverTakesShowsTheIndicatorsFailureUntilTheChangeIsOnTheServer)
{
    struct Case {
        const char* name;
        boost::json::object fault;
    };
    const Case cases[] = {
        {"refused every time", {{"action", "error"}, {"endpoint", "update-vault-data"}, {"times", 0}}},
        {"never answered", {{"action", "drop"}, {"endpoint", "update-vault-data"}, {"times", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t index = enrolUnlocked(newEmail("never-taken"));
        const auto vault = realVault(index);
        setCurrentVault(index, true);
        runTask(vault->createInternetAccount("ada", "Mail", std::nullopt, "0_0", "pw-1", std::nullopt, {}, true),
                kServerDeadline);
        const std::string mail = viewNamed(vault->unlockedState()->internetAccounts(), "Mail")->id();
        syncLoaderSuccess();

        addOrganisationFault(c.fault);
        std::string told;
        EditInternetAccountRequest edit{.id = mail, .name = "Team mail", .login = "ada", .password = "pw-1"};
        edit.callbacks.onSuccess = [&told](bool) { told = "edited"; };
        edit.callbacks.onError = [&told] { told = "error"; };
        runTask(storyEditInternetAccount(std::move(edit)), kServerDeadline);
        EXPECT_EQ(told, "edited");
        EXPECT_EQ(synchronizationState().value(), SyncState::failure);

        int errors = 0;
        const auto onError = [&errors](const TessalyException*) { ++errors; };
        runTask(storyForceSync(onError), kServerDeadline);
        EXPECT_EQ(synchronizationState().value(), SyncState::failure);
        EXPECT_EQ(errors, 1);
        EXPECT_THAT(namesOf(contentOnServer(vault->description()).internetAccountList), ElementsAre("Mail"));

        clearOrganisationFaults();
        runTask(storyForceSync(onError), kServerDeadline);
        EXPECT_EQ(synchronizationState().value(), SyncState::success);
        EXPECT_EQ(errors, 1);
        EXPECT_THAT(namesOf(contentOnServer(vault->description()).internetAccountList), ElementsAre("Team mail"));
    }
}

}  // namespace
}  // namespace tessaly::testing

// Changes of a professional vault that its organisation lets no offline copy keep, when the vault
// locks or the app ends before they reached the organisation server.
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/events/all_events.h"
#include "platform/settings/unsent_changes_lost_persistor.h"
#include "pro_access_fixture.h"
#include "pro_vault_test_access.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "vaults/initialize/vault_page_stories.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::Not;

// Runs each test against a bank that forbids offline copies. That setting belongs to the
// organisation and not to the fixture, so TearDown puts it back before the base class ends.
class UnsentChangesAtLock : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        // Stands in for the real restart: storyLogout gets its "true" and the test reads from the
        // counter whether the restart was asked for.
        vaultAppHooks().restartApp = [this]() -> QCoro::Task<bool> {
            ++restarts;
            co_return true;
        };
        allowOffline(false);
    }
    void TearDown() override
    {
        allowOffline(true);
        ProAccessTest::TearDown();
    }

    void allowOffline(bool allowed) const
    {
        organisation->control("POST", "bank", {{"id", 1}, {"allowedOffline", allowed}});
    }

    // An unlocked vault, current, with a folder made while the organisation server was out of
    // reach; the server stays out of reach.
    std::shared_ptr<ProVaultOrchestrator> vaultWithUnsentFolder(const std::string& name)
    {
        // The order matters. Enrolment and unlocking need the server, so it goes down only
        // afterwards, and the event comes last so that it cannot be sent on being added.
        const auto vault = realVault(enrolUnlocked(newEmail(name)));
        setCurrentVault(vault->vaultIndex(), true);
        takeServerDown();
        vault->addEvent(FolderCreationEvent(ProVaultOrchestratorTestAccess::content(*vault).nextElementID(),
                                            "Written offline", "0_0"));
        return vault;
    }
    // With "times" at 0 the drop has no limit and lasts until clearOrganisationFaults.
    void takeServerDown() const { addOrganisationFault({{"action", "drop"}, {"times", 0}}); }

    // The folder names the server holds for that vault, read by another orchestrator.
    std::vector<std::string> foldersOnServer(const ProVaultOrchestrator& vault)
    {
        // Ends the outage as well as reading, so call it only once the vault under test has locked
        // or has finished synchronising. Otherwise the folder could still be sent late and be
        // counted.
        clearOrganisationFaults();
        // Built from the description alone and authenticated afresh, so the names come from the
        // server and not from the content the tested vault has in memory.
        auto other = std::make_shared<ProVaultOrchestrator>(vault.description());
        other->proApi()->setMasterPassword(std::string(kPassword));
        runTask(other->proApi()->fullReauth());
        runTask(other->initVaultData(false));
        std::vector<std::string> names;
        for (const auto& folder : other->content().folderList) names.push_back(folder.name);
        return names;
    }
    // Looking does not use the notice up: the last test checks it here and
    // storyTellLostUnsentChanges still finds it afterwards.
    bool noticeLeft(const ProVaultOrchestrator& vault)
    {
        return runTask(UnsentChangesLostPersistor::lost(vault.vaultIndex()));
    }

    int restarts = 0;
};

TEST_F(UnsentChangesAtLock, ALockNobodyIsAskedAboutSendsThemFirstOrLeavesANoticeForTheNextStart)
{
    struct Case {
        const char* name;
        bool serverBack;
        bool kept;
    };
    // The second case needs the server again for its enrolment. It has it because foldersOnServer,
    // at the end of the first case, cleared the faults.
    for (const Case& c : {Case{"server back in time", true, true}, Case{"server still out of reach", false, false}}) {
        SCOPED_TRACE(c.name);
        const auto vault = vaultWithUnsentFolder(c.name);
        ASSERT_TRUE(vault->unsentEventsLostAtLock());
        // Cleared only now, with the folder already queued, so that the lock finds something left
        // to send.
        if (c.serverBack) clearOrganisationFaults();

        // As the auto-lock, the session's lock and a browser's lock do.
        runTask(vault->lock(nullptr), std::chrono::seconds(30));
        EXPECT_FALSE(vault->isUnlocked());
        // Notice and delivery exclude each other: a folder that was sent leaves no notice, a lost
        // one leaves one.
        EXPECT_EQ(noticeLeft(*vault), !c.kept);
        if (c.kept) {
            EXPECT_THAT(foldersOnServer(*vault), Contains("Written offline"));
        } else {
            EXPECT_THAT(foldersOnServer(*vault), Not(Contains("Written offline")));
        }
    }
}

TEST_F(UnsentChangesAtLock, WithAnOfflineCopyAllowedTheLockKeepsThemWithoutTrying)
{
    // Overrides what SetUp set, before the vault is enrolled.
    allowOffline(true);
    const auto vault = vaultWithUnsentFolder("offline-allowed");
    clearOrganisationFaults();
    // Replaces the full outage by a fault on the upload endpoint alone. The server is otherwise
    // reachable, so zero matches after the lock means that no upload was attempted, not that one
    // failed earlier on.
    addOrganisationFault({{"action", "drop"}, {"endpoint", "update-vault-data"}, {"times", 0}});
    EXPECT_TRUE(vault->hasUnsentEvents());
    EXPECT_FALSE(vault->unsentEventsLostAtLock());

    runTask(vault->lock(nullptr));
    EXPECT_EQ(organisationFaultMatches(), 0) << "no synchronisation tried";
    EXPECT_FALSE(noticeLeft(*vault));
    // The next unlock sends them.
    clearOrganisationFaults();
    ASSERT_TRUE(unlock(vault->vaultIndex(), {{kPassword}}));
    runTask(vault->launchFullSynchro(false, false));
    EXPECT_THAT(foldersOnServer(*vault), Contains("Written offline"));
}

TEST_F(UnsentChangesAtLock, TheUsersLockAsksAndCancellingKeepsTheVaultUnlocked)
{
    const auto vault = vaultWithUnsentFolder("asked");
    // Records the order of the callbacks, and whether the vault was still unlocked when the
    // question came. Asking after the lock would leave the user nothing to cancel.
    std::vector<std::string> steps;
    const std::function<void()> beforeLock = [&] { steps.push_back("before lock"); };
    bool answer = false;
    // The answer is captured by reference, so the same callback says no in the first round and yes
    // in the second.
    const ConfirmLosingUnsentChanges confirm = [&]() -> QCoro::Task<bool> {
        steps.push_back(vault->isUnlocked() ? "asked while unlocked" : "asked too late");
        co_return answer;
    };

    runTask(storyLogout(beforeLock, confirm), std::chrono::seconds(30));
    // A refusal stops the story before beforeLock runs. The vault stays unlocked and current, its
    // changes still queued, and no restart is asked for.
    EXPECT_THAT(steps, ElementsAre("asked while unlocked"));
    EXPECT_TRUE(vault->isUnlocked());
    EXPECT_TRUE(vault->unsentEventsLostAtLock());
    ASSERT_TRUE(currentVault().value());
    EXPECT_EQ(restarts, 0);

    answer = true;
    steps.clear();
    runTask(storyLogout(beforeLock, confirm), std::chrono::seconds(30));
    EXPECT_THAT(steps, ElementsAre("asked while unlocked", "before lock"));
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_EQ(restarts, 1);
    // The user knows already: no notice at the next start.
    EXPECT_FALSE(noticeLeft(*vault));
}

TEST_F(UnsentChangesAtLock, ALockThatCameWhileTheUserWasAskedLeavesTheUsersLockNothingToFail)
{
    const auto vault = vaultWithUnsentFolder("locked-while-asked");
    // When this coroutine returns, storyLogout resumes with consent to lock a vault that is
    // already locked.
    const ConfirmLosingUnsentChanges confirm = [&]() -> QCoro::Task<bool> {
        // The auto-lock fires while the question is open.
        co_await vault->lock(nullptr);
        co_return true;
    };
    ScopedRecordingReporter reporter;
    runTask(storyLogout([] {}, confirm), std::chrono::seconds(30));
    EXPECT_FALSE(vault->isUnlocked());
    // Only reports with the context "storyLogout" count as a failure here. Others, such as those
    // about the unreachable server, are tolerated.
    EXPECT_THAT(reporter->reports,
                Not(Contains(Field(&RecordingErrorReporter::Report::context, std::string("storyLogout")))));
}

TEST_F(UnsentChangesAtLock, TheUsersLockAndQuitAskNothingOnceTheChangesReachedTheServer)
{
    const auto vault = vaultWithUnsentFolder("sent");
    clearOrganisationFaults();
    int asked = 0;
    // Answers no on purpose: if the question were asked after all, the quit would be refused and
    // the first expectation would fail along with the counter.
    const ConfirmLosingUnsentChanges confirm = [&]() -> QCoro::Task<bool> {
        ++asked;
        co_return false;
    };
    EXPECT_TRUE(runTask(storyConfirmQuit(confirm), std::chrono::seconds(30)));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(vault->hasUnsentEvents());

    // Agreeing to quit does not lock, so the same vault can queue a second folder, which then
    // takes the path through storyLogout.
    vault->addEvent(FolderCreationEvent(ProVaultOrchestratorTestAccess::content(*vault).nextElementID(), "Second",
                                        "0_0"));
    runTask(storyLogout([] {}, confirm), std::chrono::seconds(30));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_THAT(foldersOnServer(*vault), ::testing::IsSupersetOf({"Written offline", "Second"}));
}

TEST_F(UnsentChangesAtLock, QuittingWithChangesThatCannotBeSentAsksAndTheAnswerDecides)
{
    const auto vault = vaultWithUnsentFolder("quit");
    // One vault serves both rounds. The first answer sends nothing and locks nothing, so the
    // second round has the same unsent folder to ask about.
    for (const bool answer : {false, true}) {
        int asked = 0;
        const ConfirmLosingUnsentChanges confirm = [&]() -> QCoro::Task<bool> {
            ++asked;
            co_return answer;
        };
        EXPECT_EQ(runTask(storyConfirmQuit(confirm), std::chrono::seconds(30)), answer);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(vault->isUnlocked());
    }
    EXPECT_FALSE(noticeLeft(*vault));
}

TEST_F(UnsentChangesAtLock, TheNextStartTellsEachVaultsLossOnce)
{
    // Enrolled first, because vaultWithUnsentFolder leaves the server out of reach. This vault
    // loses nothing and must not be among those told.
    const auto kept = realVault(enrolUnlocked(newEmail("kept")));
    const auto lost = vaultWithUnsentFolder("lost");
    runTask(lost->lock(nullptr), std::chrono::seconds(30));
    ASSERT_TRUE(noticeLeft(*lost));

    std::vector<std::string> told;
    // A coroutine lambda keeps its captures in the closure, not in the coroutine's frame. This
    // named function lives to the end of the test and so outlasts both runs.
    const std::function<QCoro::Task<>(ProVaultPublicDescription)> tell =
        [&](ProVaultPublicDescription vault) -> QCoro::Task<> {
        told.push_back(vault.email());
        co_return;
    };
    // Telling removes the notice, which is why the second run below finds nobody to tell.
    runTask(storyTellLostUnsentChanges(tell));
    EXPECT_THAT(told, ElementsAre(lost->description().email()));
    EXPECT_FALSE(noticeLeft(*lost));
    told.clear();
    runTask(storyTellLostUnsentChanges(tell));
    EXPECT_THAT(told, IsEmpty());
    EXPECT_TRUE(kept->isUnlocked());
}

}  // namespace
}  // namespace tessaly::testing

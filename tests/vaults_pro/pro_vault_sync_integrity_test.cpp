// What a professional vault's queue becomes when the server's copy changes under it: events queued
// while a synchronisation waits, identifiers handed out after the content was replaced, events
// kept across a lock, and uploads whose reply never came back.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/json_read.h"
#include "model/events/all_events.h"
#include "model/views/internet_account_state.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "pro_access_fixture.h"
#include "pro_shared_vaults_fixture.h"
#include "pro_vault_test_access.h"
#include "support/run_task.h"
#include "vaults/pro/pro_vault_offline_cache.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly::testing {
namespace {

using Access = ProVaultOrchestratorTestAccess;

TessalyEvent accountCreation(const std::string& id, const std::string& name)
{
    return InternetAccountCreationEvent(id, name, {}, "login-" + name, "pw-" + name, std::nullopt, std::nullopt, "0_0",
                                        DateTime::now());
}

// The accounts of a content as "<id>:<name>:<password>", in list order.
std::vector<std::string> accounts(const RawProVaultContent& content)
{
    std::vector<std::string> listed;
    for (const InternetAccountDTO& account : content.internetAccountList) {
        listed.push_back(account.id + ":" + account.name + ":" + account.password);
    }
    return listed;
}

class ProVaultSyncIntegrity : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        vaultAppHooks().restartApp = []() -> QCoro::Task<bool> { co_return true; };
    }

    std::shared_ptr<ProVaultOrchestrator> unlockedDevice(std::int64_t index)
    {
        if (!unlock(index, {{kPassword}})) throw std::runtime_error("the vault did not unlock");
        return realVault(index);
    }

    // What the server holds, opened with the password.
    static RawProVaultContent onServer(const ProVaultOrchestrator& vault)
    {
        const ProDataResponse data = runTask(vault.proApi()->getVaultData());
        const DecryptionResult opened = runTask(TessalyCryptographyV2::decryptWithPassword(data.encryptedData, kPassword));
        return RawProVaultContent::fromJson(json::parseObject(opened.value.value()));
    }

    // A synchronisation whose failure the test does not look at: the queue tells what happened.
    static void synchroniseAnyway(ProVaultOrchestrator& vault)
    {
        runTask(attempt(vault.launchFullSynchro(false, false)), std::chrono::seconds(30));
    }

    // A device whose copy is outdated: another device of the same user uploaded account "1".
    std::shared_ptr<ProVaultOrchestrator> outdatedDevice(const std::string& label)
    {
        const std::string email = newEmail(label);
        const auto mine = realVault(enrolUnlocked(email));
        const auto theirs = unlockedDevice(enrolAnotherDevice(email));
        theirs->addEvent(accountCreation(Access::content(*theirs).nextElementID(), "Theirs"));
        synchroniseAnyway(*theirs);
        EXPECT_EQ(accounts(onServer(*theirs)), std::vector<std::string>{"1:Theirs:pw-Theirs"});
        return mine;
    }

    // Everything sent: this device's account "Mine", renamed and its password changed, follows
    // the other device's, and the next identifier is new to the server too.
    static void expectMineRenamedAfterTheirs(ProVaultOrchestrator& mine)
    {
        EXPECT_FALSE(mine.hasUnsentEvents());
        const std::vector<std::string> expected{"1:Theirs:pw-Theirs", "2:Mine renamed:pw-Mine changed"};
        EXPECT_EQ(accounts(onServer(mine)), expected);
        EXPECT_EQ(accounts(mine.content()), expected);
        EXPECT_EQ(Access::content(mine).nextElementID(), "3");
    }

    // Starts a synchronisation and returns once the request a fault holds back reached the server.
    QCoro::Task<> synchroniseHeldAt(ProVaultOrchestrator& vault, const std::string& endpoint)
    {
        addOrganisationFault({{"action", "delay"}, {"endpoint", endpoint}, {"ms", 1500}});
        const std::int64_t before = organisationFaultMatches();
        QCoro::Task<> synchro = vault.launchFullSynchro(false, false);
        spinUntil([&] { return organisationFaultMatches() > before; });
        return synchro;
    }
};

TEST_F(ProVaultSyncIntegrity, EventsQueuedDuringAMergeFollowItsRenumbering)
{
    const auto mine = outdatedDevice("merge");

    // This side's copy is outdated: its run merges, and waits for the server's copy meanwhile.
    QCoro::Task<> merging = synchroniseHeldAt(*mine, "get-vault-data");
    const std::string made = Access::content(*mine).nextElementID();
    mine->addEvent(accountCreation(made, "Mine"));
    mine->editInternetAccountName(made, "Mine renamed");
    runTask(std::move(merging));
    // The merged state shows the account under its new identifier; a later edit names that one.
    const auto shown = viewNamed(mine->unlockedState()->internetAccounts(), std::string("Mine renamed"));
    ASSERT_TRUE(shown);
    runTask(mine->editInternetAccountPassword(shown->id(), "pw-Mine changed", false));
    synchroniseAnyway(*mine);

    expectMineRenamedAfterTheirs(*mine);
}

TEST_F(ProVaultSyncIntegrity, AnIdentifierHandedOutWhileTheCopyIsRefreshedIsNotHandedOutAgain)
{
    const auto vault = realVault(enrolUnlocked(newEmail("refresh")));
    vault->addEvent(accountCreation(Access::content(*vault).nextElementID(), "First"));
    // Uploaded; the copy that replaces the content comes back while a second account is made.
    QCoro::Task<> refreshing = synchroniseHeldAt(*vault, "get-vault-data");
    vault->addEvent(accountCreation(Access::content(*vault).nextElementID(), "Second"));
    runTask(std::move(refreshing));

    const std::string third = Access::content(*vault).nextElementID();
    vault->addEvent(accountCreation(third, "Third"));
    runTask(vault->editInternetAccountPassword(third, "pw-Third changed", false));
    synchroniseAnyway(*vault);

    EXPECT_EQ(third, "3");
    const std::vector<std::string> expected{"1:First:pw-First", "2:Second:pw-Second", "3:Third:pw-Third changed"};
    EXPECT_EQ(accounts(onServer(*vault)), expected);
    EXPECT_EQ(accounts(vault->content()), expected);
}

// Events kept across a lock come back at the next unlock, online or from the offline copy; the
// identifiers handed out after it are new.
TEST_F(ProVaultSyncIntegrity, EventsKeptAcrossALockKeepTheirIdentifiers)
{
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline unlock" : "online unlock");
        const std::int64_t index = enrolUnlocked(newEmail(offline ? "offline" : "online"));
        auto vault = realVault(index);
        addOrganisationFault({{"action", "drop"}, {"endpoint", "update-vault-data"}, {"times", 0}});
        vault->addEvent(accountCreation(Access::content(*vault).nextElementID(), "Kept"));
        synchroniseAnyway(*vault);
        runTask(vault->lock(nullptr));
        clearOrganisationFaults();

        if (offline) {
            vault = std::make_shared<ProVaultOrchestrator>(vault->description());
            vault->proApi()->setMasterPassword(std::string(kPassword));
            const auto cache = runTask(ProVaultOfflineCache::readOfflineCache(index));
            ASSERT_TRUE(cache);
            runTask(vault->initVaultDataOffline(*cache));
        } else {
            ASSERT_TRUE(unlock(index, {{kPassword}}));
        }
        EXPECT_EQ(accounts(vault->content()), std::vector<std::string>{"1:Kept:pw-Kept"});
        const std::string after = Access::content(*vault).nextElementID();
        EXPECT_EQ(after, "2");
        if (offline) continue;
        vault->addEvent(accountCreation(after, "After"));
        runTask(vault->editInternetAccountPassword(after, "pw-After changed", false));
        synchroniseAnyway(*vault);
        EXPECT_EQ(accounts(onServer(*vault)), (std::vector<std::string>{"1:Kept:pw-Kept", "2:After:pw-After changed"}));
    }
}

// The server stored an upload but its reply never arrived; another device changed the vault
// since. The upload sent again must neither duplicate what it created nor undo the other device's
// change, whether it is sent again by the next run or after a lock and an unlock.
TEST_F(ProVaultSyncIntegrity, AnUploadWhoseReplyWasLostIsRecognisedWhenSentAgain)
{
    struct Case {
        const char* name;
        boost::json::object fault;
        bool relock;
    };
    const std::vector<Case> cases{
        {"connection dropped", {{"action", "drop"}, {"endpoint", "update-vault-data"}, {"phase", "after"}}, false},
        {"server error", {{"action", "error"}, {"endpoint", "update-vault-data"}, {"phase", "after"}}, false},
        {"dropped, then locked", {{"action", "drop"}, {"endpoint", "update-vault-data"}, {"phase", "after"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string email = newEmail("lost");
        const std::int64_t index = enrolUnlocked(email);
        auto mine = realVault(index);
        const auto theirs = unlockedDevice(enrolAnotherDevice(email));
        mine->addEvent(accountCreation(Access::content(*mine).nextElementID(), "Shared"));
        synchroniseAnyway(*mine);
        synchroniseAnyway(*theirs);

        addOrganisationFault(c.fault);
        mine->addEvent(accountCreation(Access::content(*mine).nextElementID(), "New"));
        mine->editInternetAccountName("1", "Mine");
        synchroniseAnyway(*mine);
        ASSERT_EQ(mine->eventQueue().size(), 2u) << "the reply was lost: nothing is known to be sent";
        clearOrganisationFaults();
        if (c.relock) runTask(mine->lock(nullptr));

        synchroniseAnyway(*theirs);
        theirs->editInternetAccountName("1", "Theirs");
        synchroniseAnyway(*theirs);

        if (c.relock) {
            ASSERT_TRUE(unlock(index, {{kPassword}}));
        }
        synchroniseAnyway(*mine);
        EXPECT_FALSE(mine->hasUnsentEvents());
        const std::vector<std::string> expected{"1:Theirs:pw-Shared", "2:New:pw-New"};
        EXPECT_EQ(accounts(onServer(*mine)), expected);
        EXPECT_EQ(accounts(mine->content()), expected);
    }
}

// A merge gave this side's new account the number after the other device's; the server stored
// the merged copy but the reply was lost. What is edited next names the account as shown, and
// must reach it, not the other device's account that took its former number.
TEST_F(ProVaultSyncIntegrity, EditsAfterAMergeWhoseReplyWasLostFollowItsRenumbering)
{
    const auto mine = outdatedDevice("merge-lost");

    const std::string made = Access::content(*mine).nextElementID();
    mine->addEvent(accountCreation(made, "Mine"));
    // The first upload is refused as outdated; the merge's upload is stored and its reply lost.
    addOrganisationFault({{"action", "drop"}, {"endpoint", "update-vault-data"}, {"nth", 2}, {"phase", "after"}});
    synchroniseAnyway(*mine);
    clearOrganisationFaults();
    ASSERT_EQ(accounts(onServer(*mine)), (std::vector<std::string>{"1:Theirs:pw-Theirs", "2:Mine:pw-Mine"}));

    const auto shown = viewNamed(mine->unlockedState()->internetAccounts(), std::string("Mine"));
    ASSERT_TRUE(shown);
    mine->editInternetAccountName(shown->id(), "Mine renamed");
    runTask(mine->editInternetAccountPassword(shown->id(), "pw-Mine changed", false));
    synchroniseAnyway(*mine);

    expectMineRenamedAfterTheirs(*mine);
}

}  // namespace
}  // namespace tessaly::testing

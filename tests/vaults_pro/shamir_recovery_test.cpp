/*
 * Plays a whole password recovery by shares against the organisation server, with one test acting
 * as the user and as the colleagues who hold the shares. The usual path is to add a configuration,
 * split the user's password, lock the vault, start a recovery, let holders answer, recompute the
 * status and finish with a new password. A holder acts by becoming the current vault. Results are
 * read from the notifiers of each vault's Shamir state, so a refetch or a recompute has to come
 * before a check on what the server knows.
 */
#include <algorithm>

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include <QTimer>

#include "model/exceptions/shamir_exceptions.h"
#include "model/exceptions/tessaly_exception.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "pro_access_fixture.h"
#include "state/engine/subscriber.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "vaults/pro/pro_shared_vault_orchestrator_interface.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shamir/shamir_approvals.h"
#include "vaults/shamir/shamir_backup.h"
#include "vaults/shamir/shamir_hooks.h"
#include "vaults/shamir/shamir_recovery_stories.h"
#include "vaults/shamir/shamir_screen_hooks.h"
#include "vaults/shamir/shamir_vault_state.h"

namespace tessaly::testing {
namespace {

// Must differ from the password the vaults are enrolled with, since the tests check which of the
// two opens the vault.
constexpr const char* kRecoveredPassword = "Brand new horse 2!";

// How a story ended.
struct ShamirStoryEnd {
    // Counters rather than flags, so that a callback called twice fails the test.
    int successes = 0;
    int errors = 0;
};

QCoro::Task<bool> shamirConfirmed()
{
    co_return true;
}

class ShamirRecoveryTest : public ProAccessTest {
protected:
    // An enrolled vault with its first content, unlocked; its e-mail address in `email`.
    std::int64_t colleague(const std::string& name, std::string& email)
    {
        email = newEmail(name);
        return enrolUnlocked(email);
    }

    // The user and three colleagues, each with an unlocked vault.
    struct Team {
        // The tests unpack this structure by position. Swapping two members of the same type would
        // still compile and would silently exchange two people.
        std::int64_t user, alice, bob, carol;
        std::string aliceEmail, bobEmail, carolEmail;
    };
    Team makeTeam()
    {
        Team team;
        std::string userEmail;
        team.user = colleague("user", userEmail);
        team.alice = colleague("alice", team.aliceEmail);
        team.bob = colleague("bob", team.bobEmail);
        team.carol = colleague("carol", team.carolEmail);
        return team;
    }

    // The organisation's next configuration, with a threshold of two shares.
    static void addShamirConfig(const std::string& name, boost::json::array holders)
    {
        // With a threshold of 2 and one share each, any two of three holders are enough. Each call
        // adds a configuration after the earlier ones, which is how a test builds a chain.
        organisation->control("POST", "shamir-config",
                              {{"name", name}, {"minShares", 2}, {"supportEmail", "help@example.com"},
                               {"creatorEmail", "admin@example.com"}, {"holders", std::move(holders)}});
    }

    // The holder answers the colleague's pending recovery by opening its shares.
    void openSharesAs(std::int64_t holderIndex)
    {
        // The refetch takes no vault, so the holder's must be made current first.
        setCurrentVault(holderIndex, true);
        runTask(refetchShamirRecoveriesToApprove());
        const auto& pending = shamirVaultState(realVault(holderIndex)).shamirRecoveriesToApproveNotifier.value();
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(pending.size(), 1u);
        ShamirStoryEnd end;
        runTask(openRecoveryShares({[&](const TessalyException*) { ++end.errors; }, [&] { ++end.successes; },
                                    pending.front(), &shamirConfirmed}));
        EXPECT_EQ(end.successes, 1);
        EXPECT_EQ(end.errors, 0);
        // Read again from the notifier: an answered request must leave the holder's list.
        EXPECT_TRUE(shamirVaultState(realVault(holderIndex)).shamirRecoveriesToApproveNotifier.value().empty());
    }

    // Runs the last step of a recovery and answers its password question with the entries of
    // `typed`, in order. Each goes through the story's own check, whose result is added to
    // `checks` when given. The first accepted password is returned and the rest are not tried; if
    // none passes, the answer is empty, as if the user gave up.
    ShamirStoryEnd finish(std::int64_t index, const RecoveryReady& ready, std::vector<CheckPasswordResult>* checks = nullptr,
                    std::vector<std::string> typed = {kRecoveredPassword})
    {
        ShamirStoryEnd end;
        FinishShamirRecoveryRequest request;
        request.onError = [&](const TessalyException*) { ++end.errors; };
        request.onSuccess = [&] { ++end.successes; };
        request.openVault = [] {};
        request.status = ready;
        request.vaultIndex = index;
        request.askPassword = [&, typed](ShamirPasswordCheck check) -> QCoro::Task<std::optional<std::string>> {
            for (const std::string& password : typed) {
                const CheckPasswordResult result = co_await check(password);
                if (checks) checks->push_back(result);
                if (std::holds_alternative<CheckPasswordSuccess>(result)) co_return password;
            }
            co_return std::nullopt;
        };
        // The callbacks refer to locals of this function, which is sound because runTask waits for
        // the story before they go out of scope.
        runTask(storyFinishShamirRecoveryProcess(std::move(request)), std::chrono::seconds(30));
        return end;
    }
};

TEST_F(ShamirRecoveryTest, ThreeColleaguesBringAForgottenPasswordBackAndAFailedChangeKeepsTheRecoveryReady)
{
    const Team team = makeTeam();
    const auto& [userIndex, alice, bob, carol, aliceEmail, bobEmail, carolEmail] = team;
    addShamirConfig("Recovery", {{{"email", aliceEmail}, {"nbShares", 1}}, {{"email", bobEmail}, {"nbShares", 1}},
                                 {{"email", carolEmail}, {"nbShares", 1}}});

    // The user's device splits the password among the three and trusts the seed configuration.
    const auto user = realVault(userIndex);
    runTask(setupShamirBackupSilently(user, false, true), std::chrono::seconds(30));
    EXPECT_TRUE(shamirVaultState(user).hasShamirBackupNotifier.value());
    EXPECT_FALSE(shamirVaultState(user).shamirChainIntegrityBrokenNotifier.value());
    ASSERT_TRUE(user->content().shamirTrustedConfigFootprint.has_value());

    // Forgotten: the vault is locked and a recovery starts with a new password.
    runTask(user->lock(nullptr));
    // Locking also drops the password from memory, so the old one can only come back through the
    // shares.
    ASSERT_FALSE(user->proApi()->masterPassword());
    ShamirStoryEnd started;
    runTask(storyStartShamirRecoveryProcess(
                {[&](const TessalyException*) { ++started.errors; }, [&] { ++started.successes; },
                 []() -> QCoro::Task<std::optional<std::string>> { co_return std::string(kRecoveredPassword); },
                 userIndex}),
            std::chrono::seconds(30));
    ASSERT_EQ(started.successes, 1);
    // Refers to the notifier, not to its value, so each later status.value() in this test gives
    // the status of that moment.
    const auto& status = shamirVaultState(user).shamirRecoveryStatusNotifier;
    ASSERT_TRUE(status.value() && std::holds_alternative<MissingShares>(*status.value()));
    // A pending recovery is polled by a timer; the test recomputes the status itself rather than
    // wait for it.
    EXPECT_TRUE(shamirVaultState(user).shamirRecoveryStatusTimer);

    // A share sealed to another key fails the whole opening and nothing is sent.
    setCurrentVault(alice, true);
    runTask(refetchShamirRecoveriesToApprove());
    // A copy, so that the added share stays out of the vault's own list.
    ShamirRecoveryToApprove tampered = shamirVaultState(realVault(alice)).shamirRecoveriesToApproveNotifier.value().at(0);
    // The key pair is thrown away at once, so Alice's key cannot open this share. Her genuine
    // share is still in the list, which makes the case a partial failure.
    tampered.closedShares.push_back(TessalyCryptographyV2::encryptWithPublicKey(
        "share", TessalyCryptographyV2::generateEncryptionKeyPair().publicKey));
    ShamirStoryEnd refused;
    runTask(openRecoveryShares({[&](const TessalyException*) { ++refused.errors; }, [&] { ++refused.successes; },
                                tampered, &shamirConfirmed}));
    EXPECT_EQ(refused.errors, 1);
    EXPECT_EQ(refused.successes, 0);
    // Asks the server again: the local list alone would not show that the request is still waiting
    // there.
    runTask(refetchShamirRecoveriesToApprove());
    EXPECT_EQ(shamirVaultState(realVault(alice)).shamirRecoveriesToApproveNotifier.value().size(), 1u);

    // Two of the three answer; carol's answer is no longer needed.
    openSharesAs(alice);
    openSharesAs(bob);
    setCurrentVault(carol, true);
    runTask(refetchShamirRecoveriesToApprove());
    // The threshold of 2 was reached with Alice and Bob, so Carol has nothing left to approve
    // although she never answered.
    EXPECT_TRUE(shamirVaultState(realVault(carol)).shamirRecoveriesToApproveNotifier.value().empty());
    // Cleared so that the check on the current vault at the end proves that the finishing story
    // set it.
    currentVault().setValue(std::nullopt);

    runTask(recomputeShamirRecoveryStatus(user));
    ASSERT_TRUE(status.value() && std::holds_alternative<RecoveryReady>(*status.value()));
    // A copy, since the notifier's value is replaced by later recomputations.
    const RecoveryReady ready = std::get<RecoveryReady>(*status.value());
    EXPECT_EQ(ready.openShares.size(), 2u);

    // The upload of the re-encrypted vault fails: nothing is consumed and the vault stays locked.
    addOrganisationFault({{"action", "error"}, {"endpoint", "update-vault-data"}, {"times", 0}});
    std::vector<CheckPasswordResult> checks;
    // The first password typed is refused by the check and the second accepted. A refused password
    // is not reported as an error, so the one error counted below comes from the upload.
    const ShamirStoryEnd failed = finish(userIndex, ready, &checks, {"Not the new one", kRecoveredPassword});
    EXPECT_EQ(failed.errors, 1);
    EXPECT_EQ(failed.successes, 0);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<CheckPasswordFailed>(checks[0]));
    EXPECT_TRUE(std::holds_alternative<CheckPasswordSuccess>(checks[1]));
    // No half-way state: neither an open session nor the new password stays behind after the
    // failure.
    EXPECT_FALSE(user->unlockedState());
    EXPECT_FALSE(user->proApi()->masterPassword());
    clearOrganisationFaults();
    // The status comes from the server again, which shows that the opened shares were not used up
    // by the failed attempt.
    runTask(recomputeShamirRecoveryStatus(user));
    ASSERT_TRUE(status.value() && std::holds_alternative<RecoveryReady>(*status.value()));

    // Tried again, with the Shamir steps installed: the new password opens the vault and is split again.
    installShamirHooks();
    const ShamirStoryEnd done = finish(userIndex, std::get<RecoveryReady>(*status.value()));
    EXPECT_EQ(done.errors, 0);
    EXPECT_EQ(done.successes, 1);
    EXPECT_TRUE(user->unlockedState());
    EXPECT_TRUE(user->checkPassword(kRecoveredPassword));
    EXPECT_EQ(currentVault().value(), (CurrentVault{userIndex, true}));
    ASSERT_TRUE(status.value() && std::holds_alternative<RecoveryNotStarted>(*status.value()));
    // The story already reset the local status; this recompute checks that the server agrees the
    // recovery is over.
    runTask(recomputeShamirRecoveryStatus(user));
    EXPECT_TRUE(status.value() && std::holds_alternative<RecoveryNotStarted>(*status.value()));

    // The old password no longer opens the vault on the server.
    auto elsewhere = std::make_shared<ProVaultOrchestrator>(user->description());
    elsewhere->proApi()->setMasterPassword(std::string(kPassword));
    EXPECT_ANY_THROW(runTask(elsewhere->proApi()->fullReauth()));
    elsewhere->proApi()->setMasterPassword(std::string(kRecoveredPassword));
    // The counterpart of the refusal above: the same device is accepted with the new password, so
    // the old password was the reason for the failure.
    EXPECT_NO_THROW(runTask(elsewhere->proApi()->fullReauth()));

    // Neither the old nor the new password reached a log or a report.
    for (const std::string& secret : {std::string(kPassword), std::string(kRecoveredPassword)}) {
        for (const std::string& line : (*reporter)->logs) EXPECT_EQ(line.find(secret), std::string::npos) << line;
        for (const auto& report : (*reporter)->reports) {
            EXPECT_EQ(report.message.find(secret), std::string::npos) << report.message;
        }
    }
    // Shows that the logs were really being captured, without which the search for secrets would
    // prove nothing.
    EXPECT_NE(std::find((*reporter)->logs.begin(), (*reporter)->logs.end(), "storyFinishShamirRecoveryProcess"),
              (*reporter)->logs.end());
}

TEST_F(ShamirRecoveryTest, HoldersApprovalsMoveTheTrustAndAStrangeAnchorRaisesTheAlert)
{
    const Team team = makeTeam();
    const auto& [userIndex, alice, bob, carol, aliceEmail, bobEmail, carolEmail] = team;
    const auto user = realVault(userIndex);
    addShamirConfig("First", {{{"email", aliceEmail}, {"nbShares", 1}}, {{"email", bobEmail}, {"nbShares", 1}}});
    runTask(setupShamirBackupSilently(user, false, true), std::chrono::seconds(30));
    // A copy, to compare with after the content's footprint has moved on.
    const std::optional<std::string> first = user->content().shamirTrustedConfigFootprint;
    ASSERT_TRUE(first.has_value());

    // A change nobody approved yet: the first configuration stays the trusted one, without alert.
    addShamirConfig("Second \"quoted\"", {{{"email", aliceEmail}, {"nbShares", 1}}, {{"email", bobEmail}, {"nbShares", 1}},
                                     {{"email", carolEmail}, {"nbShares", 1}}});
    runTask(setupShamirBackupSilently(user, false, true), std::chrono::seconds(30));
    EXPECT_EQ(user->content().shamirTrustedConfigFootprint, first);
    EXPECT_FALSE(shamirVaultState(user).shamirChainIntegrityBrokenNotifier.value());

    // Alice approves (twice: the second is refused as already signed), then Bob.
    auto approveAs = [&](std::int64_t holder) {
        // Approves the holder's first pending change and returns the successes and errors. With an
        // empty list it returns zero successes and no error, so the caller's check on the count
        // catches a change that never arrived.
        setCurrentVault(holder, true);
        runTask(refetchShamirConfigChangesToApprove());
        const auto& changes = shamirVaultState(realVault(holder)).shamirConfigChangesToApproveNotifier.value();
        std::vector<const TessalyException*> errors;
        int successes = 0;
        if (changes.empty()) return std::make_pair(successes, errors);
        runTask(storyApproveOrDenyShamirConfigChange(
            {true, changes.front(), [&](const TessalyException* e) { errors.push_back(e); }, [&] { ++successes; },
             &shamirConfirmed}));
        return std::make_pair(successes, errors);
    };
    // The approval page of Alice's vault fetches the change when first built.
    EXPECT_FALSE(useIsShamirTrustedPerson(nullptr));
    setCurrentVault(alice, true);
    int screenChanges = 0;
    Subscriber screen([&] { ++screenChanges; });
    ShamirListRefresh refresh;
    // The first call has nothing to show yet. The fetched list is announced to the subscriber,
    // hence the wait before reading it again.
    EXPECT_TRUE(useShamirConfigChangesToApprove(&screen, refresh).empty());
    spinUntil([&] { return screenChanges > 0; });
    EXPECT_EQ(useShamirConfigChangesToApprove(nullptr, refresh).size(), 1u);
    EXPECT_TRUE(useIsShamirTrustedPerson(nullptr));
    EXPECT_FALSE(useShamirChainIntegrityBroken(nullptr));
    // Copied before Alice approves, so that the same change can be sent a second time without the
    // refetch in approveAs.
    const auto pending = shamirVaultState(realVault(alice)).shamirConfigChangesToApproveNotifier.value();
    ASSERT_EQ(pending.size(), 1u);
    auto [aliceSuccesses, aliceErrors] = approveAs(alice);
    EXPECT_EQ(aliceSuccesses, 1);
    EXPECT_TRUE(aliceErrors.empty());
    int refusals = 0;
    bool alreadySigned = false;
    // The current vault is still Alice's, left so by approveAs, so this is a second signature by
    // the same holder.
    runTask(storyApproveOrDenyShamirConfigChange(
        {true, pending.front(),
         [&](const TessalyException* e) {
             ++refusals;
             // The type is checked because another failure, such as a lost connection, would also
             // reach this callback.
             alreadySigned = dynamic_cast<const AlreadySignedException*>(e) != nullptr;
         },
         [] {}, &shamirConfirmed}));
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(alreadySigned);
    auto [bobSuccesses, bobErrors] = approveAs(bob);
    EXPECT_EQ(bobSuccesses, 1);
    EXPECT_TRUE(bobErrors.empty());
    currentVault().setValue(std::nullopt);

    // Approved by holders of two shares: the trust moves on, and the server has the user's shares.
    runTask(setupShamirBackupSilently(user, false, true), std::chrono::seconds(30));
    const std::optional<std::string> second = user->content().shamirTrustedConfigFootprint;
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second, first);
    // The footprint is JSON text, so the quotes in the name appear in it with a backslash before
    // each.
    EXPECT_NE(second->find("Second \\\"quoted\\\""), std::string::npos) << *second;
    const std::vector<ShamirConfigForEndUser> configs = runTask(user->proApi()->getShamirConfigs());
    ASSERT_EQ(configs.size(), 2u);
    // The second configuration no longer waits for shares from this user: the split followed the
    // trust.
    EXPECT_FALSE(configs[1].needsUpdate);
    // A device that opens the vault from the server finds the new anchor.
    auto elsewhere = std::make_shared<ProVaultOrchestrator>(user->description());
    elsewhere->proApi()->setMasterPassword(std::string(kPassword));
    runTask(elsewhere->proApi()->fullReauth());
    runTask(elsewhere->initVaultData(false));
    EXPECT_EQ(elsewhere->content().shamirTrustedConfigFootprint, second);

    // An anchor that is not on the chain: the alert goes out and nothing is split.
    user->setShamirTrustedConfigFootprint("{\"previousShamirConfig\":null}");
    runTask(setupShamirBackupSilently(user, true, false), std::chrono::seconds(30));
    EXPECT_TRUE(shamirVaultState(user).shamirChainIntegrityBrokenNotifier.value());
    const boost::json::array alerts = organisation->control("GET", "security-alerts").as_object().at("alerts").as_array();
    ASSERT_EQ(alerts.size(), 1u);
    // The chain is sent as a string that itself holds JSON, so it is parsed once more. Its two
    // entries match the two configurations added above.
    const boost::json::value sent = boost::json::parse(alerts[0].as_object().at("brokenShamirChain").as_string());
    EXPECT_EQ(sent.as_array().size(), 2u);
}

TEST_F(ShamirRecoveryTest, RefusalsDenialsAbortAndAnUnreachableServer)
{
    const Team team = makeTeam();
    const auto& [userIndex, alice, bob, carol, aliceEmail, bobEmail, carolEmail] = team;
    const auto user = realVault(userIndex);
    runTask(user->lock(nullptr));
    // Kept for the whole test, so the checks below see what each story changed in the same state.
    ShamirVaultState& state = shamirVaultState(user);
    // Locked: no password to split, so no check is even counted.
    runTask(setupShamirBackupSilently(user, true, true));
    EXPECT_FALSE(state.lastShamirConfigsCheck);
    // Starts a recovery and returns the errors, an empty list meaning it was accepted. The vault
    // index is copied under its own name because a structured binding cannot be captured by
    // reference in every language version.
    auto start = [&, userIndex = userIndex] {
        std::vector<const TessalyException*> errors;
        runTask(storyStartShamirRecoveryProcess(
                    {[&](const TessalyException* e) { errors.push_back(e); }, [] {},
                     []() -> QCoro::Task<std::optional<std::string>> { co_return std::string(kRecoveredPassword); },
                     userIndex}),
                std::chrono::seconds(30));
        return errors;
    };

    // No configuration yet.
    std::vector<const TessalyException*> errors = start();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(dynamic_cast<const ShamirConfigNotFoundException*>(errors[0]));
    runTask(restartShamirRecoveryStatusPeriodicFetch(user));
    EXPECT_TRUE(state.shamirRecoveryStatusNotifier.value() &&
                std::holds_alternative<RecoveryNotAvailable>(*state.shamirRecoveryStatusNotifier.value()));
    // Without a configuration there is nothing to wait for, so no poll is started.
    EXPECT_FALSE(state.shamirRecoveryStatusTimer);

    // Alice keeps two shares: the server takes the upload only with two sealed shares for her.
    addShamirConfig("Recovery", {{{"email", aliceEmail}, {"nbShares", 2}}, {{"email", bobEmail}, {"nbShares", 1}},
                                 {{"email", carolEmail}, {"nbShares", 1}}});
    // Splitting needs the password in memory, so the vault is opened for the setup and locked
    // again before the recovery starts.
    ASSERT_TRUE(unlock(userIndex, {{kPassword}}));
    runTask(setupShamirBackupSilently(user, true, true), std::chrono::seconds(30));
    EXPECT_TRUE(state.hasShamirBackupNotifier.value());
    EXPECT_FALSE(runTask(user->proApi()->getShamirConfigs()).front().needsUpdate);
    runTask(user->lock(nullptr));

    EXPECT_TRUE(start().empty());
    // The first request is still open on the server, so a second start is refused with its own
    // exception type.
    errors = start();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(dynamic_cast<const ShamirRecoveryAlreadyPendingException*>(errors[0]));
    ASSERT_TRUE(state.shamirRecoveryStatusTimer);
    // In milliseconds, so five minutes between two polls.
    EXPECT_EQ(state.shamirRecoveryStatusTimer->interval(), 300000);

    // Two of three refuse: two shares can no longer be reached.
    for (const std::int64_t holder : {alice, bob}) {
        // There are 4 shares in all: 2 for Alice, 1 for Bob, 1 for Carol. Alice's refusal alone
        // leaves 2, still enough for the threshold; Bob's leaves 1, and the recovery can no longer
        // succeed.
        setCurrentVault(holder, true);
        runTask(refetchShamirRecoveriesToApprove());
        EXPECT_TRUE(shamirVaultState(realVault(holder)).isShamirTrustedPersonNotifier.value());
        const auto pending = shamirVaultState(realVault(holder)).shamirRecoveriesToApproveNotifier.value();
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending.front().closedShares.size(), holder == alice ? 2u : 1u);
        int successes = 0;
        runTask(storyDenyShamirRequest({[](const TessalyException*) {}, [&] { ++successes; }, pending.front(),
                                        &shamirConfirmed}));
        EXPECT_EQ(successes, 1);
    }
    currentVault().setValue(std::nullopt);
    runTask(storyRefreshShamirRecoveryStatus(userIndex, true));
    ASSERT_TRUE(state.shamirRecoveryStatusNotifier.value());
    // Points into the notifier's value, so it must be read before the status changes again. It is
    // null when the status is of another kind.
    const auto* missing = std::get_if<MissingShares>(&*state.shamirRecoveryStatusNotifier.value());
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->isRefused);

    // The server cannot be reached: no status, the error flag, and the poll goes on.
    addOrganisationFault({{"action", "drop"}, {"endpoint", "get-shamir-recovery-status"}});
    runTask(restartShamirRecoveryStatusPeriodicFetch(user), std::chrono::seconds(30));
    // The earlier refused status is dropped rather than kept: an empty status with the error flag
    // means unknown, which differs from a recovery not started.
    EXPECT_FALSE(state.shamirRecoveryStatusNotifier.value());
    EXPECT_TRUE(state.shamirRecoveryStatusErrorNotifier.value());
    EXPECT_TRUE(state.shamirRecoveryStatusTimer);
    clearOrganisationFaults();

    // Abort: a "no" changes nothing, a "yes" ends the request.
    int aborted = 0;
    runTask(storyAbortShamirRecoveryProcess(
        {[](const TessalyException*) {}, [&] { ++aborted; }, []() -> QCoro::Task<bool> { co_return false; }, userIndex}));
    EXPECT_EQ(aborted, 0);
    runTask(storyAbortShamirRecoveryProcess({[](const TessalyException*) {}, [&] { ++aborted; }, &shamirConfirmed, userIndex}));
    EXPECT_EQ(aborted, 1);
    EXPECT_TRUE(state.shamirRecoveryStatusNotifier.value() &&
                std::holds_alternative<RecoveryNotStarted>(*state.shamirRecoveryStatusNotifier.value()));
    // The abort also clears what the failed fetch left behind, the error flag and the time of the
    // last fetch.
    EXPECT_FALSE(state.shamirRecoveryStatusErrorNotifier.value());
    EXPECT_FALSE(state.shamirRecoveryStatusFetchedAtNotifier.value());
    // Asks the server once more, to show that the request ended there and not only in the local
    // state.
    runTask(recomputeShamirRecoveryStatus(user));
    EXPECT_TRUE(std::holds_alternative<RecoveryNotStarted>(*state.shamirRecoveryStatusNotifier.value()));
}

}  // namespace
}  // namespace tessaly::testing

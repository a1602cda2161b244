/*
 * Exercises what a screen reads about sharing: recipient counts, pending recoveries, the recipient
 * list and the candidate search. Each test adds vaults through the fixture, sets their notifiers
 * or prepared answers, then calls a use function with a Subscriber, whose callback stands for a
 * rebuild of the screen. The callbacks here do no more than count, so a test calls use again to
 * see the new state. The professional vault records its fetches in calls, which shows when a view
 * asked and when it reused what it had.
 */
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/sharing/pending_shamir_status.h"
#include "state/sharing/shared_vault_recipients.h"
#include "state/vaults/current_vault.h"
#include "state_fixture.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using SharingTest = BusinessStateTest;

TEST_F(SharingTest, RecipientCountOfTheElementsSharedVault)
{
    auto perso = addPerso(1, "Perso");
    auto pro = addPro(2, "Acme", "me@acme.test");
    Subscriber screen([] {});
    // No current vault has been chosen yet, and that gives 0, while an unknown shared vault
    // further down gives no value.
    EXPECT_EQ(useSharedVaultRecipientCount("sv12/3_4", screen), 0);

    setCurrentVault(2, true);
    pro->nbRecipientsNotifier.setValue({{12, 3}});
    EXPECT_EQ(useSharedVaultRecipientCount("sv12/3_4", screen), 3);
    // 13 has no entry in the counts, and "3_4" has no shared vault part before a slash. Both give
    // no value rather than 0.
    EXPECT_EQ(useSharedVaultRecipientCount("sv13/3_4", screen), std::nullopt);
    EXPECT_EQ(useSharedVaultRecipientCount("3_4", screen), std::nullopt);

    setCurrentVault(1, false);
    // The same element gets a count of 2 below, once unlock has supplied the shared vaults.
    EXPECT_EQ(useSharedVaultRecipientCount("1_5/2_3", screen), std::nullopt);
    InsertionOrderedMap<SharedVaultDTO> sharedVaults;
    sharedVaults.insertOrAssign(
        "1_5", SharedVaultDTO{"Family", {{1, "Me", "vault-a"}, {2, "Sam", "vault-b"}}, std::nullopt});
    perso->unlock({}, sharedVaults);
    // The part before the slash, "1_5", is the key of the shared vault, and its two recipients
    // make the count.
    EXPECT_EQ(useSharedVaultRecipientCount("1_5/2_3", screen), 2);
    EXPECT_EQ(useSharedVaultRecipientCount("1_6/2_3", screen), std::nullopt);
}

TEST_F(SharingTest, RecipientCountScreenFollowsTheProfessionalCounts)
{
    auto pro = addPro(2, "Acme", "me@acme.test");
    setCurrentVault(2, true);
    int rebuilds = 0;
    Subscriber screen([&] { ++rebuilds; });
    // This read also subscribes the screen, even though there is no count yet. Without it the
    // change below would cause no rebuild.
    EXPECT_EQ(useSharedVaultRecipientCount("sv12/3_4", screen), std::nullopt);
    pro->nbRecipientsNotifier.setValue({{12, 4}});
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(useSharedVaultRecipientCount("sv12/3_4", screen), 4);
}

TEST_F(SharingTest, PendingShamirRecoveriesListWaitingAndReadyVaultsInListOrder)
{
    auto ready = addPro(2, "Acme", "me@acme.test");
    auto notStarted = addPro(3, "Beta", "b@beta.test");
    // Gamma's status is left as it was on creation, and it stays out of the list just as Beta does
    // with a recovery not started.
    auto unknown = addPro(4, "Gamma", "g@gamma.test");
    auto missing = addPro(5, "Delta", "d@delta.test");
    addPerso(1, "Perso");
    RecoveryReady readyStatus;
    readyStatus.supportEmail = "help@acme.test";
    ready->shamirRecoveryStatusNotifier.setValue(readyStatus);
    ready->lastShamirRecoveryStatusCheckNotifier.setValue(DateTime::utc(2024, 3, 1));
    notStarted->shamirRecoveryStatusNotifier.setValue(RecoveryNotStarted{});
    MissingShares missingStatus;
    missingStatus.isRefused = true;
    missing->shamirRecoveryStatusNotifier.setValue(missingStatus);

    int rebuilds = 0;
    Subscriber screen([&] { ++rebuilds; });
    const auto pending = usePendingShamirRecoveryRequests(screen);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].vaultIndex, 2);
    EXPECT_EQ(pending[0].statusInfo.supportEmail, "help@acme.test");
    EXPECT_EQ(pending[0].lastCheck, DateTime::utc(2024, 3, 1));
    EXPECT_EQ(pending[0].vaultLabel, (std::array<std::string, 2>{"Acme", "me@acme.test"}));
    EXPECT_TRUE(pending[0].isReady);
    EXPECT_FALSE(pending[0].isRefused);
    EXPECT_EQ(pending[1].vaultIndex, 5);
    // No check time was set for Delta, and it is listed all the same.
    EXPECT_EQ(pending[1].lastCheck, std::nullopt);
    EXPECT_TRUE(pending[1].isRefused) << "a refusal stays a refusal on the summary";
    EXPECT_FALSE(pending[1].isReady);

    auto& counter = shamirRecoveryRequestsSummaryBuildCounterNotifier();
    // Adding one to the present value makes it a change whatever the counter held before. The
    // screen rebuilds though no vault's status moved.
    counter.setValue(counter.value() + 1);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(SharingTest, RecipientListLoadsThenShowsTheListOrTheErrorWithItsReload)
{
    auto pro = addPro(2, "Acme", "me@acme.test");
    setCurrentVault(2, true);
    pro->recipients = {ProSharedVaultRecipientWithEmail{7, "sam@acme.test"}};
    pro->gate.emplace();
    // A copy of the gate kept by the test, which holds the fetch open until complete is called, so
    // that the loading state can be seen.
    auto gate = *pro->gate;
    ProSharedVaultRecipientList view;
    int rebuilds = 0;
    Subscriber screen([&] { ++rebuilds; });

    EXPECT_TRUE(std::holds_alternative<RecipientListLoading>(view.use(12, screen)));
    gate.complete();
    // The result may arrive some time after the gate opens, so use is polled. The calls checked at
    // the end show that polling starts no further fetch.
    spinUntil([&] { return std::holds_alternative<RecipientList>(view.use(12, screen)); });
    const auto list = std::get<RecipientList>(view.use(12, screen));
    ASSERT_EQ(list.recipients.size(), 1u);
    EXPECT_EQ(list.recipients[0].email, "sam@acme.test");
    // The number of rebuilds is left open; what matters is that the screen hears of the result.
    EXPECT_GE(rebuilds, 1);

    pro->failure = std::make_exception_ptr(std::runtime_error("offline"));
    list.reload();
    const auto failed = view.use(12, screen);
    ASSERT_TRUE(std::holds_alternative<RecipientListError>(failed));
    EXPECT_THAT(reportContexts(*reporter), ElementsAre("useProSharedVaultRecipientList"));

    // The failure is not cleared here, yet this reload succeeds: the prepared failure serves for
    // one fetch.
    std::get<RecipientListError>(failed).reload();
    EXPECT_TRUE(std::holds_alternative<RecipientList>(view.use(12, screen)));
    // Another shared vault is fetched as soon as the screen shows it.
    view.use(13, screen);
    // Vault 12 is fetched by the first use and by the two reloads, and vault 13 by the use that
    // shows it.
    EXPECT_THAT(pro->calls,
                ElementsAre("getRecipientsForSharedVaults 12", "getRecipientsForSharedVaults 12",
                            "getRecipientsForSharedVaults 12", "getRecipientsForSharedVaults 13"));
}

TEST_F(SharingTest, RecipientListWithoutCurrentVaultStaysLoading)
{
    ProSharedVaultRecipientList view;
    Subscriber screen([] {});
    // With no vault to ask, the view reports neither an error nor an empty list.
    EXPECT_TRUE(std::holds_alternative<RecipientListLoading>(view.use(12, screen)));
}

TEST_F(SharingTest, CandidateSearchNeedsThreeCharactersAndKeepsTheLastResult)
{
    auto pro = addPro(2, "Acme", "me@acme.test");
    setCurrentVault(2, true);
    ProSharedVaultRecipientCandidateList view;
    Subscriber screen([] {});

    auto result = view.use(12, "", screen);
    ASSERT_TRUE(std::holds_alternative<RecipientCandidateList>(result));
    EXPECT_THAT(std::get<RecipientCandidateList>(result).candidates, IsEmpty());

    pro->matchingEmails = {"sam@acme.test"};
    view.use(12, "sam", screen);
    pro->matchingEmails = {"other@acme.test"};
    // Two characters start no search, so the answer is still the one found for "sam" and not the
    // new address.
    result = view.use(12, "sa", screen);
    EXPECT_THAT(std::get<RecipientCandidateList>(result).candidates, ElementsAre("sam@acme.test"));
    // Three characters counted as the interface counts them: "é" is one.
    view.use(12, "sé", screen);
    // In UTF-8 "sé" already takes three bytes, so counting bytes would have searched one letter
    // too early. "sél" is the first text here with three characters.
    view.use(12, "sél", screen);
    EXPECT_THAT(pro->calls, ElementsAre("getMatchingEmailAddressesForSharing sam",
                                        "getMatchingEmailAddressesForSharing sél"));
}

TEST_F(SharingTest, CandidateSearchErrorLastsUntilASearchSucceeds)
{
    auto pro = addPro(2, "Acme", "me@acme.test");
    setCurrentVault(2, true);
    ProSharedVaultRecipientCandidateList view;
    Subscriber screen([] {});

    pro->failure = std::make_exception_ptr(std::runtime_error("offline"));
    view.use(12, "sam", screen);
    // Asked again with the same text, the view still gives the error, and the failure has been
    // reported once.
    const auto failed = view.use(12, "sam", screen);
    ASSERT_TRUE(std::holds_alternative<RecipientCandidateListError>(failed));
    EXPECT_THAT(reportContexts(*reporter), ElementsAre("useProSharedVaultRecipientCandidateList"));

    pro->matchingEmails = {"sam@acme.test"};
    // Repeats the search for the text that failed, and its success replaces the error.
    std::get<RecipientCandidateListError>(failed).reload();
    const auto found = view.use(12, "sam", screen);
    ASSERT_TRUE(std::holds_alternative<RecipientCandidateList>(found));
    EXPECT_THAT(std::get<RecipientCandidateList>(found).candidates, ElementsAre("sam@acme.test"));
}

}  // namespace
}  // namespace tessaly::testing

// A colleague holding unsent edits in a professional shared vault when an owner makes them a
// reader, or takes them out of the shared vault: the edits are not kept, the server's copy is,
// and the user is told which changes went and why.
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/views/internet_account_state.h"
#include "pro_shared_vaults_fixture.h"
#include "state/sharing/shared_changes_not_kept.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Alice changes Bob's rights or takes him out of a shared vault, and Bob's next full
// synchronisation settles what becomes of edits he queued but had not sent. Two tests queue those
// edits first and one does not. The results are read from Bob's side, and in the reader case from
// the server too. The record of lost changes comes from takeSharedChangesNotKept(), which empties
// it as it returns it.
class ProSharedChangesNotKept : public ProSharedVaultsTest {
protected:
    void SetUp() override
    {
        ProSharedVaultsTest::SetUp();
        // The record is reached without naming a vault, so entries left by an earlier test would
        // otherwise turn up in this test's expectations.
        takeSharedChangesNotKept();
        team = sharedWithBobAsEditor("Team", "Wiki");
        wiki = viewNamed(bob->unlockedState()->internetAccounts(), "Wiki")->id();
    }
    void TearDown() override
    {
        takeSharedChangesNotKept();
        ProSharedVaultsTest::TearDown();
    }

    // Bob's edits of the shared account, queued for the next synchronisation.
    void bobEditsTheWiki()
    {
        // Two edits of one element: hence the single name and the count of 2 in the expected
        // records. The name reported there is "Wiki", not the unsent "Wiki (Bob)".
        bob->editInternetAccountName(wiki, "Wiki (Bob)");
        bob->editInternetAccountNote(wiki, std::string("Bob's note"));
    }

    std::int64_t team = 0;
    std::string wiki;
};

TEST_F(ProSharedChangesNotKept, AColleagueMadeReaderLosesTheUnsentEditsForTheServersCopyAndIsToldWhich)
{
    bobEditsTheWiki();
    runTask(updateRecipientsRightsOnProSharedVault(alice, {recipientIdOf(team, *bob)}, team, AccessLevel::ReaderAccess),
            kServerDeadline);

    runTask(bob->launchFullSynchro(false, false), kServerDeadline);
    const auto shared = bob->findSharedVaultOrchestrator(team);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->accessLevel(), AccessLevel::ReaderAccess);
    EXPECT_EQ(shared->unsentChangeCount(), 0u);
    EXPECT_EQ(shared->content(), onServer(team));
    const auto shown = viewNamed(bob->unlockedState()->internetAccounts(), "Wiki");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->note(), std::nullopt);
    // The record names the shared vault, the element touched and the number of events dropped, and
    // its reason tells a change of rights from a removal.
    EXPECT_THAT(
        takeSharedChangesNotKept(),
        ElementsAre(SharedChangesNotKept{"Team", false, {"Wiki"}, 2, SharedChangesNotKeptReason::accessChanged}));

    // Nothing is left to fail the next runs.
    runTask(bob->launchFullSynchro(false, false), kServerDeadline);
    // An edit still in the queue would be dropped again by this second run and leave a new record.
    EXPECT_THAT(takeSharedChangesNotKept(), IsEmpty());
    EXPECT_EQ(onServer(team).internetAccountList.front().name, "Wiki");
}

TEST_F(ProSharedChangesNotKept, AColleagueTakenOutOfTheSharedVaultIsToldWhichUnsentEditsWent)
{
    bobEditsTheWiki();
    runTask(removeRecipientsFromProSharedVault(alice, {recipientIdOf(team, *bob)}, team), kServerDeadline);

    runTask(bob->launchFullSynchro(false, false), kServerDeadline);
    EXPECT_FALSE(bob->findSharedVaultOrchestrator(team));
    EXPECT_FALSE(viewNamed(bob->unlockedState()->internetAccounts(), "Wiki"));
    EXPECT_THAT(
        takeSharedChangesNotKept(),
        ElementsAre(SharedChangesNotKept{"Team", false, {"Wiki"}, 2, SharedChangesNotKeptReason::accessRemoved}));
}

TEST_F(ProSharedChangesNotKept, AColleagueWithoutUnsentEditsIsToldNothing)
{
    // The demotion and the removal run one after the other with an empty queue. The record is not
    // read in between, so the one check at the end covers both.
    runTask(updateRecipientsRightsOnProSharedVault(alice, {recipientIdOf(team, *bob)}, team, AccessLevel::ReaderAccess),
            kServerDeadline);
    runTask(bob->launchFullSynchro(false, false), kServerDeadline);
    runTask(removeRecipientsFromProSharedVault(alice, {recipientIdOf(team, *bob)}, team), kServerDeadline);
    runTask(bob->launchFullSynchro(false, false), kServerDeadline);
    EXPECT_FALSE(bob->findSharedVaultOrchestrator(team));
    EXPECT_THAT(takeSharedChangesNotKept(), IsEmpty());
}

}  // namespace
}  // namespace tessaly::testing

// The user's level on an element of the current vault, as a screen reads it, against the local
// organisation server: a level the owner changes reaches the screen with the synchronisation
// that brings it.
#include <string>

#include <gtest/gtest.h>

#include "pro_shared_vaults_fixture.h"
#include "state/engine/subscriber.h"
#include "state/vaults/current_vault.h"
#include "support/run_task.h"
#include "vaults/shared/pro_shared_vault_methods.h"
#include "vaults/use_access_level.h"

namespace tessaly::testing {
namespace {

class UseAccessLevelTest : public ProSharedVaultsTest {};

TEST_F(UseAccessLevelTest, AScreenHearsTheLevelASynchronisationBrings)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    runTask(inviteRecipientToProSharedVault(alice, id, bob->description().email()));
    runTask(bob->launchFullSynchro(false, false));

    const std::string inShared = rootOf(id);
    const std::string unknownShared = "sv999999/3";
    // No vault shown: nothing is allowed.
    currentVault().setValue(std::nullopt);
    EXPECT_EQ(useAccessLevel(inShared, nullptr), AccessLevel(AccessLevel::BlindAccess));
    EXPECT_EQ(useAccessLevel("12", nullptr), AccessLevel(AccessLevel::BlindAccess));

    setCurrentVault(bob->description().index(), true);
    EXPECT_EQ(useAccessLevel("12", nullptr), AccessLevel(AccessLevel::OwnerAccess));
    EXPECT_EQ(useAccessLevel(unknownShared, nullptr), AccessLevel(AccessLevel::BlindAccess));
    int changes = 0;
    Subscriber screen([&changes] { ++changes; });
    EXPECT_EQ(useAccessLevel(inShared, &screen), AccessLevel(AccessLevel::BlindAccess));

    runTask(updateRecipientsRightsOnProSharedVault(alice, {recipientIdOf(id, *bob)}, id,
                                                   AccessLevel(AccessLevel::ReaderAccess)));
    EXPECT_EQ(changes, 0);
    // The current vault stays the same: only the synchronisation's new state tells the screen.
    runTask(bob->launchFullSynchro(false, false));
    EXPECT_GT(changes, 0);
    EXPECT_EQ(useAccessLevel(inShared, nullptr), AccessLevel(AccessLevel::ReaderAccess));
}

}  // namespace
}  // namespace tessaly::testing

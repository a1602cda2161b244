// Personal shared vaults, the trash, trusted contacts and the backups they hold, with two and
// three users' vaults on one local personal server.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/events/all_events.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/perso/data_backup.h"
#include "model/perso/device_pairing_data_to_transfer.h"
#include "model/perso/trusted_contact_message.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "model/elements/element_id.h"
#include "platform/settings/should_force_backup_updates.h"
#include "platform/settings/simple_storage.h"
#include "platform/files/perso_shared_vault_persistor.h"
#include "recording_shared_vault_factory.h"
#include "support/run_task.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/perso/device_master_passwords.h"
#include "vaults/setup/perso_vault_create_method.h"
#include "trusted_contacts_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

// The handshake takes three steps in order: the inviter creates a code, the invitee opens it and
// accepts, and the inviter synchronises. Until that last step the inviter's contact exists without
// a vault id, which is how a pending invitation is told from a confirmed one.
TEST_F(PersoVaultSharing, TheTrustedContactHandshakeRunsEndToEnd)
{
    const PhysicalDataTransferDTO code = runTask(alice->generateTrustedContactInvitation("Alice", "Bob", false));
    const std::vector<std::string> parts = splitCode(code.physicalTransferCodes);
    ASSERT_THAT(parts, SizeIs(3));
    EXPECT_EQ(parts[1].size(), 8u);
    EXPECT_EQ(parts[2].size(), 8u);
    ASSERT_THAT(alice->trustedContacts(), SizeIs(1));
    EXPECT_EQ(alice->trustedContacts()[0].name, "Bob");
    EXPECT_FALSE(alice->trustedContacts()[0].contactVaultId.has_value());

    // A wrong second part opens nothing; a code without three parts asks nothing of the server.
    EXPECT_THROW(runTask(bob->retrieveContactDataFromPairingCode(parts[0] + "-" + parts[1] + "-wrongone")),
                 DecryptionException);
    // A code cut to two parts must be refused too. The check accepts any exception type, because
    // only the wrong-secret case above has a fixed one.
    EXPECT_ANY_THROW(runTask(bob->retrieveContactDataFromPairingCode(parts[0] + "-" + parts[1])));

    // The failed attempts above must not use up the invitation: the full code still opens here.
    const TrustedContactData data = runTask(bob->retrieveContactDataFromPairingCode(code.physicalTransferCodes));
    EXPECT_EQ(data.name, "Alice");
    // Both sides have to hold the same relationship id and secret key, since they address and
    // encrypt everything exchanged later. Names are local instead: the code carries "Alice", yet
    // Bob stores the contact as "Ally".
    EXPECT_EQ(data.contactRelationshipID, alice->trustedContacts()[0].contactRelationshipID);
    EXPECT_EQ(data.secretKey, alice->trustedContacts()[0].secretKey);
    runTask(bob->acceptTrustedContactRelationship(data, "Ally"));
    ASSERT_THAT(bob->trustedContacts(), SizeIs(1));
    EXPECT_EQ(bob->trustedContacts()[0].name, "Ally");
    // The invitee knows the other vault as soon as the acceptance returns, while the inviter has
    // to wait for a synchronisation.
    EXPECT_EQ(bob->trustedContacts()[0].contactVaultId, syncIdOf(*alice));

    // The inviter learns the contact's vault at its next full synchronisation.
    EXPECT_THAT(runTask(alice->launchFullSynchro()), IsEmpty());
    EXPECT_EQ(alice->trustedContacts()[0].contactVaultId, syncIdOf(*bob));

    runTask(bob->editTrustedContact(data.contactRelationshipID, "Alice B."));
    EXPECT_EQ(bob->trustedContacts()[0].name, "Alice B.");
    // The rename is one event in Bob's own log. The empty queue checked next shows that it was
    // already sent and is not waiting for a later synchronisation.
    EXPECT_EQ(countTag(queueAndLog(*bob), "editTrustedContactName"), 1);
    EXPECT_THAT(contentOf(*bob)->eventQueue, IsEmpty());

    // Revoked on one side, the other side's next pull drops the contact and says why.
    runTask(alice->revokeTrustedContact(data.contactRelationshipID));
    EXPECT_THAT(alice->trustedContacts(), IsEmpty());
    // A full synchronisation collects its failures and returns them as exception pointers instead
    // of throwing. A caller that ignores the result would miss the revocation, so the single entry
    // is rethrown here to check its type.
    const auto errors = runTask(bob->launchFullSynchro());
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THROW(std::rethrow_exception(errors[0]), RevokedContactException);
    EXPECT_THAT(bob->trustedContacts(), IsEmpty());
    // The removal is recorded as an event, so rebuilding Bob's state from his log also leaves the
    // contact out.
    EXPECT_EQ(countTag(queueAndLog(*bob), "dropTrustedContact"), 1);
}

TEST_F(PersoVaultSharing, AnAcceptanceThatCannotConfirmKeepsTheContactAndARefusedRevocationQueuesNothing)
{
    const PhysicalDataTransferDTO code = runTask(alice->generateTrustedContactInvitation("Alice", "Bob", false));
    const TrustedContactData data = runTask(bob->retrieveContactDataFromPairingCode(code.physicalTransferCodes));
    // Confirming needs the inviter's vault id, so failing this one endpoint splits the acceptance
    // in two: the contact is added, but its confirmation cannot be written.
    addFault({{"action", "error"}, {"endpoint", "get-contact-vault-id"}, {"status", 500}});
    runTask(bob->acceptTrustedContactRelationship(data, "Alice"));
    // The queue is inspected, not the whole log, because the add event is still waiting there. The
    // acceptance did not throw, so the report checked below is the trace the failure leaves.
    EXPECT_EQ(countTag(contentOf(*bob)->eventQueue, "addTrustedContact"), 1);
    EXPECT_EQ(countTag(contentOf(*bob)->eventQueue, "confirmTrustedContact"), 0);
    EXPECT_THAT(bob->unlockedState()->trustedContacts(), SizeIs(1));
    EXPECT_THAT(reportContexts(), ::testing::Contains("TrustedContactMethods.acceptTrustedContactRelationship"));
    // The next full synchronisation confirms it.
    runTask(bob->launchFullSynchro());
    EXPECT_EQ(bob->trustedContacts()[0].contactVaultId, syncIdOf(*alice));

    addFault({{"action", "error"}, {"endpoint", "revoke-contact-relationship"}, {"status", 403},
              {"body", {{"error", "device_revoked"}}}});
    // The server's refusal has to reach the caller before anything is recorded locally. If the
    // drop event were queued first, Bob would lose a contact whose relationship the server still
    // keeps.
    EXPECT_ANY_THROW(runTask(bob->revokeTrustedContact(data.contactRelationshipID)));
    EXPECT_EQ(countTag(queueAndLog(*bob), "dropTrustedContact"), 0);
    EXPECT_THAT(bob->trustedContacts(), SizeIs(1));
    // An unknown relationship id is rejected before an event is created, so the log never names a
    // contact that does not exist.
    EXPECT_ANY_THROW(runTask(bob->editTrustedContact("no-such-relationship", "Nobody")));
    EXPECT_EQ(countTag(queueAndLog(*bob), "editTrustedContactName"), 0);
}

TEST_F(PersoVaultSharing, APullWithOneBadAndOneGoodMessageQueuesTheGoodOneAndNamesTheContact)
{
    const std::string relationship = becomeContacts(*alice, "Alice", *bob, "Bob");
    const PersoVaultMetadata sender = contentOf(*alice)->metadata;
    // This is a well-formed 32-byte key that differs from the relationship's own. The message
    // therefore travels normally with Alice's real credentials and fails only when Bob decrypts
    // it.
    const std::string otherKey = base64Encode(std::string(32, '\x11'));
    runTask(api().sendMessageToTrustedContact(
        sender.syncID.value(), sender.syncAuthCode, sender.currentDeviceIndex, relationship,
        TessalyCryptographyV2::encryptWithSecretKey(json::serialize(TrustedContactMessage(DataBackupMessage{}).toJson()),
                                                    base64Decode(otherKey))));
    // The good message is sent second on purpose: Bob has to get past the unreadable one to reach
    // it, which shows that one failure does not end the pull.
    runTask(alice->initDataBackupWithTrustedContact(relationship));

    // The pull returns two independent results, whether something was queued and an error if one
    // occurred. Here both are set, so a caller must not take an error to mean that nothing
    // changed.
    const auto [changed, error] = runTask(bob->_pullTrustedContactEvents(relationship));
    EXPECT_TRUE(changed);
    ASSERT_TRUE(error);
    try {
        // Only the expected type is caught. Any other exception leaves the test body and fails the
        // test, so no extra failure line is needed after the rethrow.
        std::rethrow_exception(error);
    } catch (const ContactMessageDecryptionException& failure) {
        EXPECT_EQ(failure.contactName(), "Alice");
    }
    EXPECT_EQ(countTag(contentOf(*bob)->eventQueue, "contactDataBackup"), 1);

    // Both messages were cleaned up: the next pull finds nothing.
    const auto [again, noError] = runTask(bob->_pullTrustedContactEvents(relationship));
    EXPECT_FALSE(again);
    EXPECT_FALSE(noError);
}

TEST_F(PersoVaultSharing, ASharedFolderAndASingleElementVaultStartTheirLogsWithTheirOwnEvents)
{
    const std::string family = runTask(alice->createSharedVault(std::string("Family"), "Alice"));
    const auto shared = sharedVaultOf(*alice, family);
    ASSERT_TRUE(shared);
    // The order matters as well as the content: the name comes first, then the creator as a
    // recipient. The empty queue below shows that both events have already reached the server.
    EXPECT_THAT(tags(shared->allSharedVaultEvents()), ElementsAre("sharedVaultEditName", "sharedVaultAddRecipient"));
    EXPECT_THAT(shared->content().eventQueue, IsEmpty());
    // Recipient indexes start at 1 and the creator takes the first, a fact later tests use when
    // they name the owner by index 1.
    EXPECT_EQ(shared->myRecipientIndex(), 1);
    EXPECT_EQ(alice->accessLevel(family + "/0_0").kind(), AccessLevel::OwnerAccess);
    EXPECT_EQ(alice->accessLevel("0_0").kind(), AccessLevel::OwnerAccess);
    // An id whose shared vault is unknown does not throw; it gets reader access, so an unresolved
    // id never grants owner rights.
    EXPECT_EQ(alice->accessLevel("9_9/0_0").kind(), AccessLevel::ReaderAccess);

    const std::string folder = runTask(alice->createFolder("Bank", "0_0"));
    ASSERT_TRUE(runTask(alice->createInternetAccount("ana", "Bank", std::nullopt, folder, "pw-1", std::nullopt,
                                                     {"bank.example"})));
    const std::string account = alice->unlockedState()->internetAccounts()[0]->id();
    // Sharing one account replaces it: a copy goes into a new shared vault and the personal
    // original disappears. Hence exactly one account is expected afterwards, and the trash must
    // stay empty because the original was moved, not deleted by the user.
    runTask(alice->setupSharedVaultWithUniqueInternetAccount(account, folder, "Alice"));

    const auto state = alice->unlockedState();
    ASSERT_THAT(state->internetAccounts(), SizeIs(1));
    const std::string sharedAccount = state->internetAccounts()[0]->id();
    ASSERT_TRUE(ElementIDX::isShared(sharedAccount));
    const auto single = sharedVaultOf(*alice, ElementIDX::parentSharedVaultID(sharedAccount));
    ASSERT_TRUE(single);
    const std::vector<TessalyEvent> log = single->allSharedVaultEvents();
    // The minimum protects the accesses below, which read the first three entries. A fourth is
    // expected because the account itself must follow the opening events; what comes after the
    // third is left open.
    ASSERT_GE(log.size(), 4u);
    const std::vector<std::string> logTags = tags(log);
    EXPECT_THAT(std::vector<std::string>(logTags.begin(), logTags.begin() + 3),
                ElementsAre("sharedVaultSetUniqueElement", "sharedVaultEditName", "sharedVaultAddRecipient"));
    // A vault made for a single element has no name of its own, so "-" is stored in its place.
    EXPECT_EQ(log[1].as<SharedVaultNameEditionEvent>().name(), "-");
    EXPECT_EQ(log[2].as<SharedVaultRecipientAdditionEvent>().idx(), 1);
    // The parent map goes from a shared vault's key to the personal folder showing it, and the
    // lookup gives null when there is no placement. The account was in the "Bank" folder, so its
    // new vault has to appear there too.
    const std::string* place = state->sharedVaultParentMap().find(ElementIDX::parentSharedVaultID(sharedAccount));
    ASSERT_TRUE(place);
    EXPECT_EQ(*place, folder);
    EXPECT_THAT(state->trashedInternetAccounts(), IsEmpty());
}

TEST_F(PersoVaultSharing, AnInvitedContactSeesTheElementAndLeavingDiffersFromRemovingOthers)
{
    const auto carol = createVault(2, "Carol's vault");
    const std::string withBob = becomeContacts(*alice, "Alice", *bob, "Bob");
    const std::string withCarol = becomeContacts(*alice, "Alice", *carol, "Carol");
    const std::string key = runTask(alice->createSharedVault(std::string("Family"), "Alice"));
    const std::string root = key + "/0_0";
    ASSERT_TRUE(runTask(alice->createInternetAccount("ana", "Streaming", std::nullopt, root, "pw-9", std::nullopt,
                                                     {"tv.example"})));

    // Not confirmed yet: nothing is sent.
    const PhysicalDataTransferDTO pending = runTask(alice->generateTrustedContactInvitation("Alice", "Dave", false));
    // New contacts are appended, so the last one is Dave. He never opens the code, which leaves
    // his contact without a vault id, and the invitation then returns false instead of throwing.
    const std::string withDave = alice->trustedContacts().back().contactRelationshipID;
    EXPECT_FALSE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withDave)));
    (void)pending;

    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withBob)));
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withCarol)));
    // An invitation is delivered as a message, so the recipients see the shared vault only after
    // their own synchronisation.
    runTask(bob->launchFullSynchro());
    runTask(carol->launchFullSynchro());

    for (const auto& recipient : {bob, carol}) {
        const auto state = recipient->unlockedState();
        ASSERT_THAT(state->internetAccounts(), SizeIs(1));
        EXPECT_EQ(state->internetAccounts()[0]->name(), "Streaming");
        EXPECT_EQ(state->internetAccounts()[0]->password(), "pw-9");
        // Each vault files the shared vault under its own key, so Alice's key must not be used in
        // another user's vault. The key is read from the element's id instead: it is the part
        // before the slash, and adding "/0_0" gives the shared root.
        const std::string bobsRoot = ElementIDX::parentSharedVaultID(state->internetAccounts()[0]->id()) + "/0_0";
        EXPECT_EQ(recipient->accessLevel(bobsRoot).kind(), AccessLevel::ReaderAccess);
    }
    const std::string bobsKey = ElementIDX::parentSharedVaultID(bob->unlockedState()->internetAccounts()[0]->id());
    const std::string bobsRoot = bobsKey + "/0_0";
    const std::optional<std::int64_t> bobsIndex = bob->sharedVaultMyRecipientIndex(bobsRoot);
    ASSERT_TRUE(bobsIndex.has_value());

    // A reader may neither exclude others, nor let anybody in, nor change the owners.
    try {
        // Index 1 is Alice, the creator. The failure line after the call is needed because a call
        // that wrongly succeeded would otherwise skip the catch block and let the test pass.
        runTask(bob->removeRecipientFromSharedVault(bobsRoot, 1));
        ADD_FAILURE() << "a reader excluded the owner";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "You must be owner to remove a recipient.");
    }
    const std::string bobsView = bob->trustedContacts()[0].contactRelationshipID;
    EXPECT_ANY_THROW(runTask(bob->inviteConfirmedTrustedContactToShareVault(bobsRoot, bobsView)));
    EXPECT_ANY_THROW(runTask(bob->addRecipientOwnershipOnSharedVault(bobsRoot, *bobsIndex)));
    // Throwing is not enough: the refusal has to come before the event is added, or the ownership
    // change would sit in the shared log and could still be sent.
    EXPECT_EQ(countTag(sharedVaultOf(*bob, bobsKey)->allSharedVaultEvents(), "giveSharedVaultOwnership"), 0);

    // The owner removing Carol queues nothing in its own vault.
    const std::size_t aliceLog = queueAndLog(*alice).size();
    // Recipients are listed in the order they joined, and Carol was invited after Bob, so the last
    // entry is hers.
    const std::int64_t carolsIndex = sharedVaultOf(*alice, key)->recipients().back().index;
    runTask(alice->removeRecipientFromSharedVault(root, carolsIndex));
    // Excluding somebody else is recorded in the shared vault's log, so the size of the owner's
    // personal log must not move. The recipients go from three to two.
    EXPECT_EQ(queueAndLog(*alice).size(), aliceLog);
    EXPECT_THAT(sharedVaultOf(*alice, key)->recipients(), SizeIs(2));

    // Bob leaving drops the shared vault from his own vault only.
    runTask(bob->removeRecipientFromSharedVault(bobsRoot, bobsIndex));
    // Passing one's own index means leaving, which a reader may do. It writes a drop event to the
    // personal log, unlike the exclusion of Carol above.
    EXPECT_EQ(countTag(queueAndLog(*bob), "dropSharedVault"), 1);
    EXPECT_THAT(bob->unlockedState()->internetAccounts(), IsEmpty());
    // The factory records each clean-up as the vault's number on the device, a colon and the
    // shared vault's key; Bob's vault is number 1.
    EXPECT_THAT(factory->cleanedUp, ::testing::Contains("1:" + bobsKey));
    runTask(alice->launchFullSynchro());
    EXPECT_THAT(sharedVaultOf(*alice, key)->recipients(), SizeIs(1));
    EXPECT_THAT(alice->unlockedState()->internetAccounts(), SizeIs(1));
}

TEST_F(PersoVaultSharing, ALogThatCreatesDropsAndCreatesAKeyAgainKeepsOneEntry)
{
    const std::string secret = base64Encode(std::string(32, '\x03'));
    // The events are added by hand so that the refresh has to work from the log alone. Key 1_40 is
    // created, dropped and created again, so its last registration, "server-b", must win. With
    // 1_41 that makes two entries out of four events.
    alice->addEvent(SharedVaultCreationEvent("1_40", "server-a", secret));
    alice->addEvent(SharedVaultDropEvent("1_40"));
    alice->addEvent(SharedVaultCreationEvent("1_40", "server-b", secret));
    alice->addEvent(SharedVaultCreationEvent("1_41", "server-c", secret));
    runTask(alice->_refreshSharedVaultList());

    const PersoSharedVaultMap& map = PersoVaultOrchestratorTestAccess::sharedVaults(*alice);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(sharedVaultOf(*alice, "1_40")->registration().serverId, "server-b");
    EXPECT_TRUE(map.find("1_40")->isInitialized());
    EXPECT_TRUE(map.contains("1_41"));

    // Another refresh keeps the registered orchestrators.
    const auto registered = map.find("1_40");
    // The refresh may run many times, so it must leave existing entries alone. Comparing the
    // entries themselves, not their content, catches a refresh that builds an equal but new
    // orchestrator.
    runTask(alice->_refreshSharedVaultList());
    EXPECT_EQ(PersoVaultOrchestratorTestAccess::sharedVaults(*alice).find("1_40"), registered);
}

TEST_F(PersoVaultSharing, AnUnlockLoadsTheSharedVaultsOfTheLogAndItsContentShows)
{
    const std::string key = runTask(alice->createSharedVault(std::string("Family"), "Alice"));
    ASSERT_TRUE(runTask(alice->createInternetAccount("ana", "Shared", std::nullopt, key + "/0_0", "pw", std::nullopt, {})));
    const std::string serverId = sharedVaultOf(*alice, key)->registration().serverId;
    // This is a second orchestrator for the same stored vault, so whatever it knows was loaded
    // from storage and not left in memory by the first.
    const auto again = reloaded(*alice);
    runTask(again->authWithoutPassword());
    const PersoSharedVaultMap& map = PersoVaultOrchestratorTestAccess::sharedVaults(*again);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_TRUE(map.find(key)->isInitialized());
    // The two orchestrators must not share entries; if they did, the checks above would pass
    // without anything having been loaded.
    EXPECT_NE(map.find(key), PersoVaultOrchestratorTestAccess::sharedVaults(*alice).find(key));
    EXPECT_EQ(sharedVaultOf(*again, key)->registration().serverId, serverId);
    // Its own log comes from the server at the next full synchronisation.
    runTask(again->launchFullSynchro());
    // The id must start with the same key as before the reload, since the key comes from the log
    // and is not assigned again at each unlock.
    ASSERT_THAT(again->unlockedState()->internetAccounts(), SizeIs(1));
    EXPECT_EQ(again->unlockedState()->internetAccounts()[0]->id().substr(0, key.size() + 1), key + "/");
}

TEST_F(PersoVaultSharing, ARestoredFolderBringsBackOnlyWhatWasTrashedWithIt)
{
    // The layout is a folder "Work" holding the account "Earlier", a secure code and a subfolder
    // "Old", which in turn holds the account "Together". The nesting shows that a restore reaches
    // below the first level.
    const std::string folder = runTask(alice->createFolder("Work", "0_0"));
    const std::string sub = runTask(alice->createFolder("Old", folder));
    ASSERT_TRUE(runTask(alice->createInternetAccount("a", "Earlier", std::nullopt, folder, "p1", std::nullopt, {})));
    ASSERT_TRUE(runTask(alice->createInternetAccount("b", "Together", std::nullopt, sub, "p2", std::nullopt, {})));
    runTask(alice->createSecureCode("1234", "Door", std::nullopt, folder));
    const auto accounts = alice->unlockedState()->internetAccounts();
    // The iterator points into the local list, which must stay alive for the later uses of the id.
    // That list is a snapshot, so it still holds the account after the vault has moved it to the
    // trash.
    const auto earlier = std::find_if(accounts.begin(), accounts.end(), [](const auto& a) { return a->name() == "Earlier"; });
    // The account has to be trashed before its folder. Deleted this way it has its own place in
    // the trash, and restoring the folder must not bring it back.
    runTask(alice->deleteInternetAccount((*earlier)->id(), true));
    runTask(alice->deleteFolder(folder, true, false, true));

    runTask(alice->restoreFolderFromTrash(folder, "0_0"));
    const auto state = alice->unlockedState();
    // Both folders, the secure code and "Together" return, and "Together" is still under its
    // subfolder. "Earlier" remains the only trashed account.
    EXPECT_THAT(state->folders(), SizeIs(2));
    ASSERT_THAT(state->internetAccounts(), SizeIs(1));
    EXPECT_EQ(state->internetAccounts()[0]->name(), "Together");
    EXPECT_EQ(state->internetAccounts()[0]->parentID(), sub);
    EXPECT_THAT(state->secureCodes(), SizeIs(1));
    ASSERT_THAT(state->trashedInternetAccounts(), SizeIs(1));
    EXPECT_EQ(state->trashedInternetAccounts()[0].id, (*earlier)->id());
    EXPECT_THAT(contentOf(*alice)->eventQueue, IsEmpty());

    runTask(alice->restoreInternetAccountFromTrash((*earlier)->id(), "0_0"));
    EXPECT_THAT(alice->unlockedState()->trashedInternetAccounts(), IsEmpty());

    // Every trash operation refuses a locked vault.
    runTask(alice->lock());
    EXPECT_THROW(runTask(alice->permanentlyEmptyTrash()), VaultLockedException);
    EXPECT_THROW(runTask(alice->restoreFolderFromTrash(folder, "0_0")), VaultLockedException);
}

TEST_F(PersoVaultSharing, AReaderEmptyingATrashWithASharedVaultLeavesItAndTheOwnerKeepsItsContent)
{
    const std::string relationship = becomeContacts(*alice, "Alice", *bob, "Bob");
    const std::string key = runTask(alice->createSharedVault(std::string("Family"), "Alice"));
    ASSERT_TRUE(runTask(alice->createInternetAccount("ana", "Kept", std::nullopt, key + "/0_0", "pw", std::nullopt, {})));
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(key + "/0_0", relationship)));
    runTask(bob->launchFullSynchro());
    ASSERT_THAT(bob->unlockedState()->internetAccounts(), SizeIs(1));
    const std::string bobsKey = ElementIDX::parentSharedVaultID(bob->unlockedState()->internetAccounts()[0]->id());
    // A personal folder is trashed as well, so that one emptying has to handle both kinds: items
    // deleted through Bob's own log and a shared vault he may only leave.
    const std::string personal = runTask(bob->createFolder("Mine", "0_0"));
    runTask(bob->deleteFolder(personal, true, false, true));

    runTask(bob->putSharedVaultInTrash(bobsKey + "/0_0"));
    ASSERT_FALSE(bob->unlockedState()->trashedFolders().empty());
    runTask(bob->permanentlyEmptyTrash());

    const auto state = bob->unlockedState();
    EXPECT_THAT(state->trashedFolders(), IsEmpty());
    EXPECT_THAT(state->trashedInternetAccounts(), IsEmpty());
    EXPECT_THAT(state->internetAccounts(), IsEmpty());
    EXPECT_EQ(countTag(queueAndLog(*bob), "dropSharedVault"), 1);
    // A reader has no right to delete shared content, so emptying must not write deletions to the
    // shared log. Had it done so, the owner's account checked below would be at risk.
    EXPECT_EQ(countTag(sharedVaultOf(*bob, bobsKey)->allSharedVaultEvents(), "permanentlyDeleteInternetAccountFromTrash"), 0);

    runTask(alice->launchFullSynchro());
    EXPECT_THAT(alice->unlockedState()->internetAccounts(), SizeIs(1));
    EXPECT_THAT(sharedVaultOf(*alice, key)->recipients(), SizeIs(1));
}

TEST_F(PersoVaultSharing, AnOwnerEmptyingTheTrashDeletesTheSharedVaultForAll)
{
    const std::string key = runTask(alice->createSharedVault(std::string("Old"), "Alice"));
    // The steps are the same as for the reader above, but the result depends on the access level:
    // an owner's emptying removes the shared vault itself, including its map entry and local file.
    runTask(alice->putSharedVaultInTrash(key + "/0_0"));
    runTask(alice->permanentlyEmptyTrash());
    EXPECT_FALSE(PersoVaultOrchestratorTestAccess::sharedVaults(*alice).contains(key));
    EXPECT_EQ(countTag(queueAndLog(*alice), "dropSharedVault"), 1);
    // The clean-up acknowledged the removal and deleted the local file.
    EXPECT_FALSE(PersoSharedVaultPersistor::hasFile(0, key));
    EXPECT_THAT(alice->unlockedState()->trashedFolders(), IsEmpty());
}

TEST_F(PersoVaultSharing, EmptyingATrashOfSharedItemsOnlyLeavesThePersonalLogAlone)
{
    ASSERT_TRUE(runTask(alice->createInternetAccount("ana", "Solo", std::nullopt, "0_0", "pw", std::nullopt, {})));
    runTask(alice->setupSharedVaultWithUniqueInternetAccount(alice->unlockedState()->internetAccounts()[0]->id(), "0_0",
                                                             "Alice"));
    const std::string shared = alice->unlockedState()->internetAccounts()[0]->id();
    runTask(alice->deleteInternetAccount(shared, true));
    ASSERT_THAT(alice->unlockedState()->trashedInternetAccounts(), SizeIs(1));
    // The count is taken after the account is already in the trash, so any growth from here on
    // comes from the emptying alone.
    const std::size_t personalOnServer = serverLog(*alice).size();

    runTask(alice->permanentlyEmptyTrash());
    EXPECT_EQ(serverLog(*alice).size(), personalOnServer);
    EXPECT_THAT(contentOf(*alice)->eventQueue, IsEmpty());
    const auto single = sharedVaultOf(*alice, ElementIDX::parentSharedVaultID(shared));
    // The deletion belongs in the log of the vault that owns the element. It appears there once
    // and has been sent, while the personal log gets nothing, not even an empty exchange that adds
    // entries.
    EXPECT_EQ(countTag(single->allSharedVaultEvents(), "permanentlyDeleteInternetAccountFromTrash"), 1);
    EXPECT_THAT(single->content().eventQueue, IsEmpty());
    // Losing its only element does not remove the shared vault: it stays registered, because no
    // one left it or deleted it.
    EXPECT_TRUE(PersoVaultOrchestratorTestAccess::sharedVaults(*alice).contains(ElementIDX::parentSharedVaultID(shared)));
    EXPECT_THAT(alice->unlockedState()->trashedInternetAccounts(), IsEmpty());
}

TEST_F(PersoVaultSharing, APendingInvitationEndsThePullQuietlyAndAReinvitationAddsNoContact)
{
    const PhysicalDataTransferDTO first = runTask(alice->generateTrustedContactInvitation("Alice", "Bob", false));
    const std::size_t logged = queueAndLog(*alice).size();
    // An invitation nobody has answered yet is a normal state, so the synchronisation returns no
    // error, unlike the revoked relationship in the first test.
    EXPECT_THAT(runTask(alice->launchFullSynchro()), IsEmpty());
    EXPECT_FALSE(alice->trustedContacts()[0].contactVaultId.has_value());

    // With the last argument true, the existing contact named "Bob" is invited again. The
    // relationship id is kept and only the code changes, so there is one contact and no new event
    // in the log.
    const PhysicalDataTransferDTO again = runTask(alice->generateTrustedContactInvitation("Alice", "Bob", true));
    EXPECT_NE(again.physicalTransferCodes, first.physicalTransferCodes);
    EXPECT_THAT(alice->trustedContacts(), SizeIs(1));
    EXPECT_EQ(queueAndLog(*alice).size(), logged);
    const TrustedContactData data = runTask(bob->retrieveContactDataFromPairingCode(again.physicalTransferCodes));
    EXPECT_EQ(data.contactRelationshipID, alice->trustedContacts()[0].contactRelationshipID);

    // Neither the code nor the relationship key reaches a log line or a report.
    const std::string secondPart = splitCode(again.physicalTransferCodes)[2];
    // The search covers the code's last part, which the first test shows is needed to open the
    // invitation, and the relationship key.
    for (const auto& log : recorder().logs) {
        EXPECT_THAT(log, Not(HasSubstr(secondPart)));
        EXPECT_THAT(log, Not(HasSubstr(data.secretKey)));
    }
    for (const auto& report : recorder().reports) EXPECT_THAT(report.message, Not(HasSubstr(data.secretKey)));
}

TEST_F(PersoVaultSharing, ASharedVaultIsPlacedOnlyUnderAFolderOtherThanTheRoot)
{
    const std::string folder = runTask(alice->createFolder("Home", "0_0"));
    const std::string atRoot = runTask(alice->createSharedVault(std::string("A"), "Alice", std::string("0_0")));
    const std::string inFolder = runTask(alice->createSharedVault(std::string("B"), "Alice", folder));
    std::vector<std::string> placed;
    // Placement is an event of its own, and the root needs none because it is where an unplaced
    // vault appears. One move event is therefore expected for two creations, naming the vault put
    // in "Home".
    for (const TessalyEvent& event : queueAndLog(*alice)) {
        if (const auto* move = event.getIf<SharedVaultMoveToFolder>()) placed.push_back(move->sharedVaultId());
    }
    EXPECT_THAT(placed, ElementsAre(inFolder));
    EXPECT_NE(atRoot, inFolder);

    // Without synchronisation and rebuild only the shared vault goes to the server.
    const std::size_t stored = contentOf(*alice)->eventList.size();
    // The creation event stays in the personal queue while the shared vault's own queue is already
    // empty. The unlocked state does not list the new vault either, so a caller passing false must
    // synchronise and rebuild later.
    const std::string quiet = runTask(alice->createSharedVault(std::string("C"), "Alice", std::nullopt, false));
    EXPECT_EQ(contentOf(*alice)->eventList.size(), stored);
    EXPECT_EQ(countTag(contentOf(*alice)->eventQueue, "createSharedVault"), 1);
    EXPECT_THAT(sharedVaultOf(*alice, quiet)->content().eventQueue, IsEmpty());
    EXPECT_FALSE(alice->unlockedState()->sharedVaults().contains(quiet));
}

TEST_F(PersoVaultSharing, UnsharingTurnsASharedVaultBackIntoPersonalElements)
{
    const std::string key = runTask(alice->createSharedVault(std::string("Family"), "Alice"));
    const std::string root = key + "/0_0";
    const std::string sub = runTask(alice->createFolder("Papers", root));
    ASSERT_TRUE(runTask(alice->createInternetAccount("ana", "Mail", std::nullopt, root, "pw", std::nullopt, {})));
    // The folder id returned for a shared parent is relative to its vault, so the key and a slash
    // must be put in front before it can serve as a parent.
    runTask(alice->createSecureCode("0000", "Safe", std::nullopt, key + "/" + sub));

    runTask(alice->unshareFolder(root, "0_0"));
    auto state = alice->unlockedState();
    EXPECT_FALSE(PersoVaultOrchestratorTestAccess::sharedVaults(*alice).contains(key));
    // The clean-up acknowledged the removal and deleted the local file.
    EXPECT_FALSE(PersoSharedVaultPersistor::hasFile(0, key));
    // The shared root becomes an ordinary folder and "Papers" stays a second one, which gives two.
    // Every element must have lost the shared prefix, since an id that kept it would point into a
    // vault that is gone.
    ASSERT_THAT(state->folders(), SizeIs(2));
    for (const auto& folder : state->folders()) EXPECT_FALSE(ElementIDX::isShared(folder->id())) << folder->id();
    ASSERT_THAT(state->internetAccounts(), SizeIs(1));
    EXPECT_FALSE(ElementIDX::isShared(state->internetAccounts()[0]->id()));
    ASSERT_THAT(state->secureCodes(), SizeIs(1));
    EXPECT_FALSE(ElementIDX::isShared(state->secureCodes()[0]->id()));
    EXPECT_THAT(contentOf(*alice)->eventQueue, IsEmpty());

    // A single shared account comes back under the chosen folder; its copy was stored first.
    const std::string account = state->internetAccounts()[0]->id();
    runTask(alice->setupSharedVaultWithUniqueInternetAccount(account, "0_0", "Alice"));
    const std::string shared = alice->unlockedState()->internetAccounts()[0]->id();
    ASSERT_TRUE(ElementIDX::isShared(shared));
    runTask(alice->unshareSharedInternetAccount(shared, "0_0"));
    // The unlocked state is a snapshot, so it has to be fetched again after each operation; the
    // earlier one would still show the elements as they were.
    state = alice->unlockedState();
    ASSERT_THAT(state->internetAccounts(), SizeIs(1));
    EXPECT_FALSE(ElementIDX::isShared(state->internetAccounts()[0]->id()));
    EXPECT_EQ(state->internetAccounts()[0]->password(), "pw");
    EXPECT_THAT(contentOf(*alice)->eventQueue, IsEmpty());
}

TEST_F(PersoVaultSharing, AnOwnerMayGiveOwnershipAndTheNewOwnerMayThenExcludeOthers)
{
    const auto carol = createVault(2, "Carol's vault");
    const std::string withBob = becomeContacts(*alice, "Alice", *bob, "Bob");
    const std::string withCarol = becomeContacts(*alice, "Alice", *carol, "Carol");
    const std::string key = runTask(alice->createSharedVault(std::string("Team"), "Alice"));
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(key + "/0_0", withBob)));
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(key + "/0_0", withCarol)));
    runTask(bob->launchFullSynchro());
    runTask(carol->launchFullSynchro());
    // This vault holds no account whose id could reveal Bob's key, so the key is taken from his
    // map. Taking the first entry works because he belongs to a single shared vault.
    const std::string bobsKey = PersoVaultOrchestratorTestAccess::sharedVaults(*bob).begin()->first;
    const std::int64_t bobsIndex = bob->sharedVaultMyRecipientIndex(bobsKey + "/0_0").value();

    // Unlike the vault's key, a recipient index is the same for everybody: the value read in Bob's
    // vault names him in Alice's too.
    runTask(alice->addRecipientOwnershipOnSharedVault(key + "/0_0", bobsIndex));
    EXPECT_EQ(alice->getRecipientAccessLevel(key + "/0_0", bobsIndex).kind(), AccessLevel::OwnerAccess);
    // Alice sees the new right at once, but Bob's own vault still treats him as a reader until he
    // has pulled the event.
    runTask(bob->launchFullSynchro());
    EXPECT_EQ(bob->accessLevel(bobsKey + "/0_0").kind(), AccessLevel::OwnerAccess);
    const std::int64_t carolsIndex = sharedVaultOf(*bob, bobsKey)->recipients().back().index;
    runTask(bob->removeRecipientFromSharedVault(bobsKey + "/0_0", carolsIndex));
    EXPECT_THAT(sharedVaultOf(*bob, bobsKey)->recipients(), SizeIs(2));

    runTask(alice->removeRecipientOwnershipOnSharedVault(key + "/0_0", bobsIndex));
    // Withdrawing ownership leaves Bob in the vault as a reader, and again it takes effect on his
    // side only once he synchronises.
    runTask(bob->launchFullSynchro());
    EXPECT_EQ(bob->accessLevel(bobsKey + "/0_0").kind(), AccessLevel::ReaderAccess);
}

TEST(DeviceMasterPasswords, OneCopyPerDistinctPasswordInDeviceOrderTheLastRecordCounting)
{
    const std::string defaultPassword = defaultMasterPassword();
    const DateTime now = DateTime::now();
    std::vector<TessalyEvent> events = {
        DeviceAdditionEvent(1, "laptop", "7.5.0", now), DeviceAdditionEvent(2, "desk", "7.5.0", now),
        DeviceAdditionEvent(3, "phone", "7.5.0", now),  MasterPasswordUpdate(3, "first-of-three", now),
        MasterPasswordUpdate(3, "third-device", now),
    };
    // Devices 1 and 2 have no password record and count as using the default, which is listed
    // once. Device 3 has two records and the later one wins, giving the default followed by
    // "third-device".
    EXPECT_THAT(distinctDeviceMasterPasswords(events), ElementsAre(defaultPassword, "third-device"));
    events.push_back(MasterPasswordUpdate(1, "third-device", now));
    // Device 1 now shares the password of device 3, so that password moves to the front and is not
    // repeated. The default comes second, from device 2, the only device still without a record.
    EXPECT_THAT(distinctDeviceMasterPasswords(events), ElementsAre("third-device", defaultPassword));
}

TEST_F(PersoVaultBackups, AfterAPairingNoCopyOpensWithTheBuiltInPassword)
{
    const auto laptop = pairAliceDevice();
    // A device without a password record counts as using the default one, and a backup copy would
    // then be made for that password. Both records must therefore be in the log before the backup
    // starts.
    EXPECT_EQ(countTag(queueAndLog(*laptop), "updateMasterPassword"), 2);
    EXPECT_THAT(alice->getDevicesHavingOtherMasterPassword(), IsEmpty());
    EXPECT_THAT(laptop->getDevicesHavingOtherMasterPassword(), IsEmpty());

    runTask(alice->initDataBackupWithTrustedContact(relationship));
    const std::vector<std::string> copies = backupCopies();
    // Two devices with the same password need one copy between them. Opening it with the wrong
    // password gives an empty result and not an exception.
    ASSERT_THAT(copies, SizeIs(1));
    EXPECT_FALSE(openCopy(copies[0], defaultMasterPassword()).has_value());
    const auto opened = openCopy(copies[0], kAlicePassword);
    ASSERT_TRUE(opened.has_value());
    // The copy has to contain the sync key and the auth code of the vault, which are compared with
    // the live values.
    EXPECT_EQ(opened->syncKey, contentOf(*alice)->metadata.syncKey);
    EXPECT_EQ(opened->authCode, contentOf(*alice)->metadata.syncAuthCode);
    expectNoSecretInLogs({kAlicePassword});
}

TEST_F(PersoVaultBackups, ADeviceWithAnotherPasswordAddsItsCopyAndTheSynchronisationRenewsTheBackup)
{
    const auto laptop = pairAliceDevice();
    runTask(alice->initDataBackupWithTrustedContact(relationship));
    // The laptop synchronises before changing its password so that it knows the contact and the
    // backup. Alice synchronises afterwards to learn the new password; each device then lists the
    // other as having a different one.
    runTask(laptop->launchDeviceSynchro());
    runTask(laptop->registerPassword("the-laptop-has-its-own"));
    EXPECT_THAT(laptop->getDevicesHavingOtherMasterPassword(), SizeIs(1));
    runTask(alice->launchDeviceSynchro());
    EXPECT_THAT(alice->getDevicesHavingOtherMasterPassword(), ElementsAre("test-pc"));

    std::vector<std::string> copies = backupCopies();
    ASSERT_THAT(copies, SizeIs(2));
    // Copies follow device order, so Alice's password opens the first and the laptop's the second.
    EXPECT_TRUE(openCopy(copies[0], kAlicePassword).has_value());
    EXPECT_TRUE(openCopy(copies[1], "the-laptop-has-its-own").has_value());

    // The once-per-device renewal of the synchronisation replaces the backup without an error.
    runTask(alice->registerPassword("alice-changed-hers"));
    // The flag saying that the renewal was done is stored per vault number, and Alice's is 0. It
    // has to be cleared, or the next synchronisation could skip the renewal this part checks;
    // afterwards it must be set again.
    clearForcedBackupUpdates(0);
    runTask(alice->launchDeviceSynchro());
    EXPECT_EQ(runTask(ShouldForceBackupUpdates::getForced(0)), true);
    const std::vector<std::string> contexts = reportContexts();
    EXPECT_EQ(std::count(contexts.begin(), contexts.end(), "PersoSynchroMethods._forceUpdateBackupsIfNeeded"), 0);
    copies = backupCopies();
    ASSERT_THAT(copies, SizeIs(2));
    EXPECT_TRUE(openCopy(copies[0], "alice-changed-hers").has_value());
}

TEST_F(PersoVaultBackups, PasswordBackupKeysReachTheContactAndComeBackAsOneKeyOrAll)
{
    runTask(alice->initMasterPasswordBackupWithTrustedContact(relationship));
    ASSERT_TRUE(alice->trustedContacts()[0].hasMyPasswordBackup);
    const std::size_t queued = contentOf(*alice)->eventQueue.size();
    runTask(alice->forceRefreshPasswordBackupOnContactsSide("second-key", relationship, alice->trustedContacts()[0].secretKey));
    // Refreshing the key on the contact's side sends a message without recording anything in
    // Alice's own log, so the queue keeps its size.
    EXPECT_EQ(contentOf(*alice)->eventQueue.size(), queued);
    runTask(alice->cancelMasterPasswordBackupWithTrustedContact(relationship));
    EXPECT_FALSE(alice->trustedContacts()[0].hasMyPasswordBackup);

    // Bob receives the first key, the refreshed key and the cancellation in one synchronisation.
    // The cancellation is logged, yet the calls below still return the keys he received before it.
    runTask(bob->launchFullSynchro());
    const std::string bobsView = bob->trustedContacts()[0].contactRelationshipID;
    EXPECT_EQ(countTag(queueAndLog(*bob), "cancelContactPasswordBackup"), 1);
    const std::string current = alice->_getLastPasswordBackupKey();
    EXPECT_EQ(openTransfer(runTask(bob->sendContactMasterPasswordBackup(bobsView, false)),
                           PhysicalDataTransferType::passwordRecovery),
              "second-key");
    // With false the transfer holds the most recent key as plain text; with true it holds a JSON
    // array of all of them, the oldest first. Here that is Alice's current key, then "second-key".
    const boost::json::value all = json::parse(openTransfer(runTask(bob->sendContactMasterPasswordBackup(bobsView, true)),
                                                            PhysicalDataTransferType::passwordRecovery));
    ASSERT_TRUE(all.is_array());
    ASSERT_EQ(all.as_array().size(), 2u);
    EXPECT_EQ(all.as_array()[0].as_string(), current);
    // Backups go one way: Bob holds Alice's but never gave her his own. Each kind of backup has
    // its own exception, so a caller can tell which one is absent.
    EXPECT_THROW(runTask(alice->sendContactMasterPasswordBackup(relationship, false)),
                 NoMasterPasswordBackupForThisContact);
    EXPECT_THROW(runTask(alice->sendContactDataBackupToRestore(relationship)), NoDataBackupForThisContact);
}

}  // namespace
}  // namespace tessaly::testing

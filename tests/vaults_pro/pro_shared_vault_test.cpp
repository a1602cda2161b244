// The professional shared vault orchestrator against the local organisation server: opening,
// the four combinations of stamp and queue of its synchronisation, and the renumbering of queued
// creations after another device's upload.
#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/json_write.h"
#include "support/freed_memory_watch.h"
#include "model/events/all_events.h"
#include "model/exceptions/sharing_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "pro_access_fixture.h"
#include "pro_shared_vaults_fixture.h"
#include "vaults/perso/perso_shared_vault_orchestrator_interface.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/pro/pro_vault_offline_cache.h"
#include "vaults/shared/pro_shared_vault_methods.h"
#include "vaults/shared/pro_shared_vault_recipient_stories.h"
#include "vaults/shared/shared_vault_stories.h"
#include "model/views/internet_account_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "vaults/shared/pro_shared_vault_orchestrator.h"
#include "vaults/shared/shared_vault_orchestration.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Professional shared vaults are tested at two levels against the local organisation server. The
// synchronisation tests open orchestrators straight from the server's record, queue events and
// check how the held content, the stamp and the queue are reconciled; two orchestrators of one
// shared vault play two devices. The management tests use whole vaults of colleagues and run the
// operations and stories for recipients, rights, leaving and deleting. Uploads are made to fail
// through faults installed on the server, and results are mostly read back by opening its copy
// anew.
RawProSharedVaultContent proContentWithFolder(std::int64_t lastElementID)
{
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
    content.applyEvent(FolderCreationEvent("1", "Clients", "0_0"));
    // The counter is set by hand and need not match the folder "1": with 4, the next number given
    // out is "5", as if 2 to 4 had been used before.
    content.lastElementID = lastElementID;
    return content;
}

// The content as it is proSharedJson (the JSON it was read from is not part of it).
std::string proSharedJson(const RawProSharedVaultContent& content)
{
    return json::serialize(content.toJson());
}

// Puts number, name and parent in one string, such as "1:Clients@0_0", so that a single comparison
// checks identity, text and place, in order.
std::vector<std::string> proFolderNames(const RawProSharedVaultContent& content)
{
    std::vector<std::string> names;
    for (const auto& folder : content.folderList) names.push_back(folder.id + ":" + folder.name + "@" + folder.parentID);
    return names;
}

class ProSharedVaultSync : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        const std::int64_t index = enrol(newEmail("shared"));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null vault or API.
        ASSERT_TRUE(unlock(index, {}, kPassword));
        vault = realVault(index);
        ASSERT_TRUE(vault);
        api = vault->proApi();
    }

    // A shared vault on the organisation server holding `content`, its key sealed to the user.
    std::int64_t newSharedVault(const RawProSharedVaultContent& content, const std::string& name = "Team")
    {
        // Two layers: a random secret key encrypts the content, and the user's public key seals
        // that secret key. Inviting somebody therefore means sealing the same key again, not
        // encrypting the content again.
        secretKey = TessalyCryptographyV2::generateRandomSecretKey();
        const std::string sealedKey =
            TessalyCryptographyV2::encryptWithPublicKey(secretKey, vault->content().sharingKeyPair.publicKey);
        // The key is sealed in its base64 form but decoded before it encrypts. Opening has to do
        // the same in reverse, or the content would not decrypt.
        const std::string data =
            TessalyCryptographyV2::encryptWithSecretKey(json::serialize(content.toJson()), base64Decode(secretKey));
        return runTask(api->createProSharedVault(data, sealedKey, name)).sharedVaultId;
    }
    // One device's orchestrator of it, opened from what the server sends.
    std::shared_ptr<ProSharedVaultOrchestrator> opened(std::int64_t id)
    {
        // Each call builds an independent orchestrator with its own content, stamp and queue. Two
        // calls for one id therefore behave like two devices that know nothing of each other.
        return ProSharedVaultOrchestrator::fromRemoteData(runTask(api->getSharedVaultData(id)),
                                                          vault->content().sharingKeyPair);
    }
    // What the server holds, opened afresh.
    RawProSharedVaultContent onServer(std::int64_t id) { return opened(id)->content(); }
    // Uses the fixture's API, so the server sees the same user whichever orchestrator is passed.
    void synchronise(ProSharedVaultOrchestrator& sharedVault) { runTask(sharedVault.synchroniseSharedVault(api, {})); }
    // Any upload fails from now on: a synchronisation that does not throw uploaded nothing.
    void refuseUploads() const
    {
        addOrganisationFault({{"action", "error"}, {"endpoint", "update-shared-vault-data"}, {"status", 500}, {"times", 0}});
    }

    std::shared_ptr<ProVaultOrchestrator> vault;
    std::shared_ptr<TessalyProApi> api;
    std::string secretKey;
};

TEST_F(ProSharedVaultSync, AnUnchangedStampWithAnEmptyQueueKeepsEverythingAndUploadsNothing)
{
    const std::int64_t id = newSharedVault(proContentWithFolder(1));
    const auto sharedVault = opened(id);
    // Taken before the run, as copies, so that the comparison is with the earlier state and not
    // with the orchestrator itself.
    const RawProSharedVaultContent before = sharedVault->content();
    const std::string stamp = sharedVault->lastUpdatedAt();
    refuseUploads();
    synchronise(*sharedVault);
    EXPECT_EQ(sharedVault->content(), before);
    EXPECT_EQ(sharedVault->lastUpdatedAt(), stamp);
    EXPECT_EQ(sharedVault->name(), "Team");
    EXPECT_EQ(sharedVault->accessLevel(), AccessLevel::OwnerAccess);
}

// Only the shared vault's text holds the code between its JSON quotes: once read, that text is
// wiped before its memory goes back.
TEST_F(ProSharedVaultSync, TheTextInClearIsWipedOnceRead)
{
    const std::string code = "shared-code-3e9b51";
    RawProSharedVaultContent content = proContentWithFolder(1);
    content.applyEvent(SecureCodeCreationEvent("2", "Safe", code, "1", std::nullopt));
    const std::int64_t id = newSharedVault(content);
    std::shared_ptr<ProSharedVaultOrchestrator> sharedVault;
    std::size_t unwiped = 0;
    const std::string quoted = '"' + code + '"';
    {
        // The watch lives only while the shared vault is opened, so blocks freed by the test's own
        // preparation are not counted.
        const FreedMemoryWatch watch(quoted);
        sharedVault = opened(id);
        // Read while the watch is still active. The orchestrator is declared outside the block, so
        // its own memory is not freed during the watch.
        unwiped = watch.blocksHoldingIt();
    }
    // Shows that the code really was read: a count of 0 would mean nothing if the text had never
    // been decrypted.
    ASSERT_THAT(sharedVault->content().secureCodeList, SizeIs(1));
    EXPECT_EQ(sharedVault->content().secureCodeList[0].code, code);
    EXPECT_EQ(unwiped, 0u);
}

TEST_F(ProSharedVaultSync, TheTextInClearIsWipedOnceSentAndOnceCached)
{
    const std::int64_t id = newSharedVault(proContentWithFolder(1));
    const auto sharedVault = opened(id);
    const std::string code = "shared-code-7d0a42";
    // A queued event makes the synchronisation upload, and so write the whole content out as clear
    // JSON before encrypting it.
    sharedVault->addEvent(SecureCodeCreationEvent("2", "Safe", code, "1", std::nullopt));
    const std::string quoted = '"' + code + '"';
    std::size_t afterSending = 0;
    std::size_t afterCaching = 0;
    {
        const FreedMemoryWatch watch(quoted);
        synchronise(*sharedVault);
        afterSending = watch.blocksHoldingIt();
    }
    {
        // A second watch counts the caching path by itself, since it writes the content to JSON
        // separately from the upload.
        const FreedMemoryWatch watch(quoted);
        const ProSharedVaultRemoteData cached = sharedVault->getCachableSharedVaultData();
        afterCaching = watch.blocksHoldingIt();
    }
    // Opened after both watches have ended, because this decrypts the same text again.
    EXPECT_THAT(opened(id)->content().secureCodeList, SizeIs(1));
    EXPECT_EQ(afterSending, 0u);
    EXPECT_EQ(afterCaching, 0u);
}

TEST_F(ProSharedVaultSync, AnUnchangedStampWithAQueuedEditUploadsOnTopOfTheHeldStamp)
{
    const std::int64_t id = newSharedVault(proContentWithFolder(1));
    const auto sharedVault = opened(id);
    const std::string stamp = sharedVault->lastUpdatedAt();
    sharedVault->addEvent(FolderEditionEvent("1", "Customers", DateTime::now()));
    synchronise(*sharedVault);
    EXPECT_THAT(sharedVault->eventQueue(), IsEmpty());
    EXPECT_NE(sharedVault->lastUpdatedAt(), stamp);
    // The orchestrator keeps the stamp of its own upload, so its next run finds the stamp
    // unchanged and does not take its own change for somebody else's.
    EXPECT_EQ(sharedVault->lastUpdatedAt(), runTask(api->getSharedVaultData(id)).lastUpdatedAt);
    EXPECT_THAT(proFolderNames(onServer(id)), ElementsAre("1:Customers@0_0"));
}

TEST_F(ProSharedVaultSync, AChangedStampWithAnEmptyQueueAdoptsTheServersContentWithoutUploading)
{
    const std::int64_t id = newSharedVault(proContentWithFolder(1));
    const auto mine = opened(id);
    // Both are opened before anything changes, so after the upload below mine holds an old stamp.
    const auto theirs = opened(id);
    theirs->addEvent(FolderCreationEvent(theirs->nextElementID(), "Suppliers", "0_0"));
    synchronise(*theirs);
    // The rename goes directly through the API and enters no queue, so mine can learn the name
    // only from the server's record.
    runTask(api->renameSharedVaultData(id, "Team B"));

    refuseUploads();
    synchronise(*mine);
    EXPECT_EQ(proSharedJson(mine->content()), proSharedJson(theirs->content()));
    // Compared with the server and not with theirs, whose stamp was taken before the rename.
    EXPECT_EQ(mine->lastUpdatedAt(), runTask(api->getSharedVaultData(id)).lastUpdatedAt);
    EXPECT_EQ(mine->name(), "Team B");
}

TEST_F(ProSharedVaultSync, QueuedCreationsAreRenumberedAfterTheServersCounterAndTheirEditsFollow)
{
    // The counter starts at 4, so both devices give out "5" next and their new elements collide.
    const std::int64_t id = newSharedVault(proContentWithFolder(4));
    const auto mine = opened(id);
    const auto theirs = opened(id);
    // Another device takes the numbers 5 to 9.
    for (int i = 0; i < 5; ++i) theirs->addEvent(FolderCreationEvent(theirs->nextElementID(), "Theirs", "0_0"));
    synchronise(*theirs);
    ASSERT_EQ(theirs->content().lastElementID, 9);

    // Each call moves the local counter on, giving 5 and 6, which theirs has already used on the
    // server for two of its folders.
    const std::string folder = mine->nextElementID();
    const std::string account = mine->nextElementID();
    ASSERT_EQ(folder, "5");
    ASSERT_EQ(account, "6");
    mine->addEvent(FolderCreationEvent(folder, "Mine", "0_0"));
    // The account names the folder "5" as its parent, so renumbering has to change this reference
    // as well as the ids.
    mine->addEvent(InternetAccountCreationEvent(account, "Mail", {"https://mail.example"}, "me", "pw-1", std::nullopt,
                                                std::nullopt, folder, DateTime::now()));
    mine->addEvent(FolderEditionEvent(folder, "Mine, renamed", DateTime::now()));
    // Folder "1" existed before both devices diverged. An edit of it must keep its number, since
    // only ids created in this queue may shift.
    mine->addEvent(FolderEditionEvent("1", "Customers", DateTime::now()));
    synchronise(*mine);

    EXPECT_THAT(mine->eventQueue(), IsEmpty());
    const RawProSharedVaultContent server = onServer(id);
    // The server's counter stood at 9, and two creations follow: folder 5 becomes 10, account 6
    // becomes 11. Editions take no number.
    EXPECT_EQ(server.lastElementID, 11);
    EXPECT_EQ(proFolderNames(server)[0], "1:Customers@0_0");
    // The rename was queued for "5" and has followed the folder to "10". Left unchanged, it would
    // have renamed one of the other device's folders.
    EXPECT_EQ(proFolderNames(server).back(), "10:Mine, renamed@0_0");
    // Clients, the five folders of the other device, and Mine.
    EXPECT_EQ(server.folderList.size(), 1u + 5u + 1u);
    ASSERT_EQ(server.internetAccountList.size(), 1u);
    EXPECT_EQ(server.internetAccountList[0].id, "11");
    EXPECT_EQ(server.internetAccountList[0].parentID, "10");
    EXPECT_EQ(proSharedJson(mine->content()), proSharedJson(server));
}

TEST_F(ProSharedVaultSync, AnOutdatedUploadKeepsTheQueueAndTheNextRunReplaysIt)
{
    const std::int64_t id = newSharedVault(proContentWithFolder(1));
    const auto mine = opened(id);
    mine->addEvent(FolderCreationEvent(mine->nextElementID(), "Mine", "0_0"));
    // The refusal comes in the body of a reply with status 200, so the client has to read the body
    // to notice it. Without "times" the fault is used up by one call, and the second run goes
    // through.
    addOrganisationFault({{"action", "error"}, {"endpoint", "update-shared-vault-data"}, {"status", 200},
                          {"body", {{"error", "outdated"}}}});
    EXPECT_ANY_THROW(synchronise(*mine));
    EXPECT_EQ(mine->eventQueue().size(), 1u);
    synchronise(*mine);
    EXPECT_THAT(mine->eventQueue(), IsEmpty());
    // The folder is there once, still as "2": the server's counter had stayed at 1, so the replay
    // gave it the same number.
    EXPECT_THAT(proFolderNames(onServer(id)), ElementsAre("1:Clients@0_0", "2:Mine@0_0"));
}

TEST_F(ProSharedVaultSync, AnEventIsAppliedOnceWhateverTheRunsItTakesToUpload)
{
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
    // The password history is what reveals a repeated event: a second application of the same
    // edition could leave the current password as it is but add another entry.
    content.applyEvent(InternetAccountCreationEvent("1", "Mail", {}, "me", "pw-1", std::nullopt, std::nullopt, "0_0",
                                                    DateTime::now()));
    content.lastElementID = 1;
    const std::int64_t id = newSharedVault(content);
    const auto mine = opened(id);
    mine->addEvent(InternetAccountPasswordEditionEvent("1", "pw-2", DateTime::now()));
    addOrganisationFault({{"action", "error"}, {"endpoint", "update-shared-vault-data"}, {"status", 500}});
    EXPECT_ANY_THROW(synchronise(*mine));
    // The first run failed after it had worked with the event. This one must start from content
    // without it, or pw-2 would be applied twice.
    synchronise(*mine);

    std::vector<std::string> history;
    for (const PasswordHistoryEntry& entry : onServer(id).passwordHistory) history.push_back(entry.password);
    // One entry for the creation and one for the edition, although the upload took two runs.
    EXPECT_THAT(history, ElementsAre("pw-1", "pw-2"));
    EXPECT_EQ(proSharedJson(mine->content()), proSharedJson(onServer(id)));
}

TEST_F(ProSharedVaultSync, AnUploadWhoseReplyWasLostIsNotReplayedOverALaterChange)
{
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
    content.applyEvent(FolderCreationEvent("1", "Clients", "0_0"));
    content.lastElementID = 1;
    const std::int64_t id = newSharedVault(content);
    const auto mine = opened(id);
    // The same user on another device: the shared vault opens with the same key pair.
    const std::int64_t otherIndex = enrolAnotherDevice(vault->description().email());
    ASSERT_TRUE(unlock(otherIndex, {{kPassword}}));
    const auto otherApi = realVault(otherIndex)->proApi();
    const auto theirs = ProSharedVaultOrchestrator::fromRemoteData(runTask(otherApi->getSharedVaultData(id)),
                                                                   realVault(otherIndex)->content().sharingKeyPair);

    mine->addEvent(FolderCreationEvent(mine->nextElementID(), "New", "0_0"));
    mine->addEvent(FolderEditionEvent("1", "Mine", DateTime::now()));
    // The connection drops after the server has handled the call. The upload is stored, but the
    // client sees a failure and cannot tell it from one that never arrived.
    addOrganisationFault({{"action", "drop"}, {"endpoint", "update-shared-vault-data"}, {"phase", "after"}});
    EXPECT_ANY_THROW(synchronise(*mine));
    // Not knowing the outcome, the orchestrator keeps both events, which is what makes a harmful
    // replay possible.
    ASSERT_EQ(mine->eventQueue().size(), 2u);

    // This first run brings in the stored upload, so that the rename below is made on top of it
    // and is really the later change.
    runTask(theirs->synchroniseSharedVault(otherApi, {}));
    theirs->addEvent(FolderEditionEvent("1", "Theirs", DateTime::now()));
    runTask(theirs->synchroniseSharedVault(otherApi, {}));

    // The two queued events must be recognised as already contained in the server's copy. A plain
    // replay would turn "Theirs" back into "Mine" and create "New" a second time, as "3".
    synchronise(*mine);
    EXPECT_THAT(mine->eventQueue(), IsEmpty());
    EXPECT_THAT(proFolderNames(onServer(id)), ElementsAre("1:Theirs@0_0", "2:New@0_0"));
    EXPECT_EQ(proSharedJson(mine->content()), proSharedJson(onServer(id)));
}

TEST_F(ProSharedVaultSync, AKeySealedToAnotherUserDoesNotOpenAndIsReportedFirst)
{
    const std::int64_t id = newSharedVault(proContentWithFolder(1));
    ProSharedVaultRemoteData remote = runTask(api->getSharedVaultData(id));
    const Base64KeyPair stranger = TessalyCryptographyV2::generateEncryptionKeyPair();
    // Caught by hand and not with EXPECT_THROW, because the shared vault's number carried by the
    // exception is checked too.
    try {
        ProSharedVaultOrchestrator::fromRemoteData(remote, stranger);
        ADD_FAILURE() << "a key sealed to somebody else opened";
    } catch (const SharedVaultSecretKeyDecryptionError& error) {
        EXPECT_EQ(error.sharedVaultId(), std::to_string(id));
    }
    EXPECT_THAT(reportContexts(), ::testing::Contains("ProSharedVaultOrchestrator.fromRemoteData secret key decryption"));

    // The sealed key is left as it was and opens with the right key pair. Only the content is
    // encrypted under another key, so this reaches the second step of opening, which has its own
    // exception.
    remote.encryptedData = TessalyCryptographyV2::encryptWithSecretKey("{}", base64Decode(TessalyCryptographyV2::generateRandomSecretKey()));
    EXPECT_THROW(ProSharedVaultOrchestrator::fromRemoteData(remote, vault->content().sharingKeyPair),
                 UnableToDecryptProSharedVaultException);
}

TEST_F(ProSharedVaultSync, TheCachedRecordIsEncryptedAfreshEachTimeAndOpensToTheSameContent)
{
    const std::int64_t id = newSharedVault(proContentWithFolder(1));
    const auto sharedVault = opened(id);
    const ProSharedVaultRemoteData first = sharedVault->getCachableSharedVaultData();
    const ProSharedVaultRemoteData second = sharedVault->getCachableSharedVaultData();
    // The content is the same but the ciphertext differs, so equality can be judged only after
    // both records have been opened.
    EXPECT_NE(first.encryptedData, second.encryptedData);
    EXPECT_EQ(proSharedJson(ProSharedVaultOrchestrator::fromRemoteData(first, vault->content().sharingKeyPair)->content()),
              proSharedJson(ProSharedVaultOrchestrator::fromRemoteData(second, vault->content().sharingKeyPair)->content()));
    // The cached record keeps the stamp, so an orchestrator opened from it can still tell whether
    // the server has moved on.
    EXPECT_EQ(first.lastUpdatedAt, sharedVault->lastUpdatedAt());
    EXPECT_EQ(first.id, id);
}

// Two and three colleagues of one organisation.
class ProSharedVaultManagement : public ProSharedVaultsTest {};

TEST_F(ProSharedVaultManagement, AOneElementShareIsNamedDashAndMarkedOneElement)
{
    struct Case {
        std::optional<std::string> name;
        std::string sentName;
        bool oneElement;
    };
    // Leaving out the name is what asks for a one-element share: "-" is sent to the server, and
    // the mark goes into the content. A given name is sent as it is, without the mark.
    const Case cases[] = {{std::nullopt, "-", true}, {std::string("Team"), "Team", false}};
    for (const Case& c : cases) {
        const std::int64_t id = runTask(createProSharedVault(alice, c.name));
        const ProSharedVaultRemoteData onServer = runTask(alice->proApi()->getSharedVaultData(id));
        EXPECT_EQ(onServer.name, c.sentName);
        EXPECT_EQ(onServer.accessLevel, AccessLevel::OwnerAccess);
        const auto held = alice->findSharedVaultOrchestrator(id);
        ASSERT_TRUE(held);
        // The mark is optional in the content, and an absent one counts as false.
        EXPECT_EQ(held->content().isOneElementVault.value_or(false), c.oneElement);
        // What another device opens from the server says the same.
        EXPECT_EQ(ProSharedVaultOrchestrator::fromRemoteData(onServer, alice->content().sharingKeyPair)
                      ->content()
                      .isOneElementVault.value_or(false),
                  c.oneElement);
        // No synchronisation has run since, so creating the shared vault writes the offline copy
        // by itself.
        EXPECT_TRUE(offlineCopyHolds(*alice, id));
    }
}

TEST_F(ProSharedVaultManagement, InvitationsAndExclusionsKeepTheRecipientCount)
{
    const auto carol = unlockedColleague("carol");
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    runTask(inviteRecipientToProSharedVault(alice, id, bob->description().email()));
    // The count includes the owner: Alice and Bob make 2, and Carol brings it to 3 below.
    EXPECT_EQ(recordedCount(*alice, id), 2);
    runTask(inviteRecipientToProSharedVault(alice, id, carol->description().email()));
    EXPECT_EQ(recordedCount(*alice, id), 3);
    // The recorded count is kept on Alice's side, so it is compared with the server's own list of
    // recipients.
    EXPECT_THAT(runTask(alice->proApi()->getRecipientsForSharedVaults(id)), SizeIs(3));

    // The invited colleagues open the shared vault with their own key, blind.
    runTask(bob->launchFullSynchro(false, false));
    const auto bobs = bob->findSharedVaultOrchestrator(id);
    ASSERT_TRUE(bobs);
    // Blind is the level an invitation gives; a higher one takes a separate change of rights.
    EXPECT_EQ(bobs->accessLevel(), AccessLevel::BlindAccess);

    runTask(removeRecipientsFromProSharedVault(alice, {recipientIdOf(id, *carol)}, id));
    EXPECT_EQ(recordedCount(*alice, id), 2);
    EXPECT_THAT(runTask(alice->proApi()->getRecipientsForSharedVaults(id)), SizeIs(2));

    // Without a recorded count, an exclusion records one.
    const std::int64_t other = runTask(createProSharedVault(alice, std::string("Other")));
    // Added through the API and not through the invite operation, so the server has two recipients
    // while Alice's vault has recorded no count to subtract from.
    runTask(alice->proApi()->addRecipientToSharedVault(
        other, runTask(alice->proApi()->getRecipientPublicKey(bob->description().email())).id, "sealed",
        AccessLevel::BlindAccess));
    runTask(removeRecipientsFromProSharedVault(alice, {recipientIdOf(other, *bob)}, other));
    // With nothing to count down from, the exclusion has to record the number that remains, here
    // Alice alone.
    EXPECT_EQ(recordedCount(*alice, other), 1);
}

TEST_F(ProSharedVaultManagement, OnlyAnOwnerChangesRightsAndTheLastOwnerCannotStepDown)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    runTask(inviteRecipientToProSharedVault(alice, id, bob->description().email()));
    // The operations check the level held by the caller's own vault, so Bob has to have opened the
    // shared vault before he can be refused for being blind.
    runTask(bob->launchFullSynchro(false, false));
    ASSERT_TRUE(bob->findSharedVaultOrchestrator(id));

    // A blind recipient is stopped before the server is asked.
    EXPECT_THROW(runTask(inviteRecipientToProSharedVault(bob, id, alice->description().email())), std::runtime_error);
    // Bob tries to make himself an owner: the guard looks at the caller's present level, not at
    // the one asked for.
    EXPECT_THROW(runTask(updateRecipientsRightsOnProSharedVault(bob, {recipientIdOf(id, *bob)}, id,
                                                                AccessLevel::OwnerAccess)),
                 std::runtime_error);
    EXPECT_THAT(runTask(alice->proApi()->getRecipientsForSharedVaults(id)), SizeIs(2));

    runTask(updateRecipientsRightsOnProSharedVault(alice, {recipientIdOf(id, *bob)}, id, AccessLevel::ReaderAccess));
    // The change was for Bob. The held level must follow only when the caller's own recipient is
    // among those changed.
    EXPECT_EQ(alice->findSharedVaultOrchestrator(id)->accessLevel(), AccessLevel::OwnerAccess);

    EXPECT_THROW(runTask(updateRecipientsRightsOnProSharedVault(alice, {recipientIdOf(id, *alice)}, id,
                                                                AccessLevel::ReaderAccess)),
                 LastOwnerException);
    // The refused change leaves the held level alone. Lowering it beforehand would have locked
    // Alice out of managing a shared vault she still owns.
    EXPECT_EQ(alice->findSharedVaultOrchestrator(id)->accessLevel(), AccessLevel::OwnerAccess);

    // Once Bob is an owner too, Alice may step down, and her held level follows.
    runTask(updateRecipientsRightsOnProSharedVault(alice, {recipientIdOf(id, *bob)}, id, AccessLevel::OwnerAccess));
    runTask(updateRecipientsRightsOnProSharedVault(alice, {recipientIdOf(id, *alice)}, id, AccessLevel::EditorAccess));
    EXPECT_EQ(alice->findSharedVaultOrchestrator(id)->accessLevel(), AccessLevel::EditorAccess);
}

TEST_F(ProSharedVaultManagement, LeavingForgetsTheSharedVaultHereAndInTheOfflineCopy)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    runTask(inviteRecipientToProSharedVault(alice, id, bob->description().email()));
    runTask(bob->launchFullSynchro(false, false));
    ASSERT_TRUE(bob->findSharedVaultOrchestrator(id));
    // Both places are checked before leaving, so that their being empty afterwards is the effect
    // of the operation.
    ASSERT_TRUE(offlineCopyHolds(*bob, id));

    runTask(leaveProSharedVault(bob, id));
    EXPECT_FALSE(bob->findSharedVaultOrchestrator(id));
    // The offline copy is cleared by the operation itself; Bob has not synchronised since.
    EXPECT_FALSE(offlineCopyHolds(*bob, id));
    EXPECT_THAT(runTask(alice->proApi()->getRecipientsForSharedVaults(id)), SizeIs(1));

    // Deleting removes it for everyone, here and in the offline copy.
    const std::int64_t other = runTask(createProSharedVault(alice, std::string("Other")));
    runTask(deleteProSharedVault(alice, other));
    EXPECT_FALSE(alice->findSharedVaultOrchestrator(other));
    EXPECT_FALSE(offlineCopyHolds(*alice, other));
}

TEST_F(ProSharedVaultManagement, AddingRecipientsGoesOnPastARefusedAddressAndCompletesOnlyWhenAllWereAdded)
{
    const auto carol = unlockedColleague("carol");
    const auto dave = unlockedColleague("dave");
    setCurrentVault(alice->description().index(), true);
    struct Case {
        const char* refusal;
        bool serverFails;
        std::string second;
    };
    // The addresses go in order; the second is refused by a failing server, or by the server as
    // an address of nobody in the organisation.
    const Case cases[] = {{"server failure", true, carol->description().email()},
                          {"unknown address", false, "carol-unknown@example.com"}};
    for (const Case& c : cases) {
        const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
        if (c.serverFails) {
            // Addresses are looked up one at a time and in order, so the second call is the one
            // for Carol. Bob's lookup comes before it and Dave's after it, and both succeed.
            addOrganisationFault({{"action", "error"}, {"endpoint", "get-recipient-public-key"}, {"nth", 2}, {"status", 500}});
        }
        std::vector<std::string> added;
        std::vector<std::string> refused;
        bool done = false;
        bool failed = false;
        ProSharedVaultAddRecipientsRequest request;
        request.sharedVaultId = id;
        // The refused address stands between two good ones: Dave's being added shows that the loop
        // went on after the failure.
        request.emailAddresses = {bob->description().email(), c.second, dave->description().email()};
        request.onError = [&] { failed = true; };
        request.onRecipientError = [&](const std::string& address, const TessalyException&) { refused.push_back(address); };
        request.onRecipientAdded = [&](const std::string& address) { added.push_back(address); };
        request.onDone = [&] { done = true; };
        runTask(storyProSharedVaultAddRecipients(request));
        // Cleared before the checks and the next round, so that the fault of the first case cannot
        // reach the second.
        clearOrganisationFaults();

        EXPECT_THAT(added, ElementsAre(bob->description().email(), dave->description().email())) << c.refusal;
        EXPECT_THAT(refused, ElementsAre(c.second)) << c.refusal;
        // A refusal is told through onRecipientError alone: onDone is withheld because one address
        // is missing, and onError is not called either.
        EXPECT_FALSE(done) << c.refusal;
        EXPECT_FALSE(failed) << c.refusal;
        // One refused address does not count as a failed synchronisation, since the story itself
        // ran to its end.
        EXPECT_EQ(synchronizationState().value(), SyncState::success) << c.refusal;
        // Alice, Bob and Dave: the refused address must not raise the count.
        EXPECT_EQ(recordedCount(*alice, id), 3) << c.refusal;
        EXPECT_THAT(runTask(alice->proApi()->getRecipientsForSharedVaults(id)), SizeIs(3)) << c.refusal;

        if (c.serverFails) {
            // With no address at all there is none that failed, so the story counts as complete.
            // This is also where onDone is seen to work.
            request.emailAddresses = {};
            runTask(storyProSharedVaultAddRecipients(request));
            EXPECT_TRUE(done);
        }
    }
    EXPECT_THAT(reportContexts(), ::testing::Contains("storyProSharedVaultAddRecipients"));
}

TEST_F(ProSharedVaultManagement, ARightsChangeRefusedAsLastOwnerGivesTheExceptionAndNoVaultEndsSilently)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    // A recipient is known by a number of its own, not by the address, and it is looked up for
    // this shared vault.
    const std::int64_t me = recipientIdOf(id, *alice);
    // Three outcomes are told apart: empty when the callback did not run, false for another error,
    // true for the last-owner refusal.
    std::optional<bool> lastOwner;
    int successes = 0;
    ProSharedVaultUpdateRecipientsAccessLevelRequest request{id, {me}, AccessLevel::ReaderAccess,
                                                             [&](const TessalyException* error) {
                                                                 // The story may pass a null pointer. dynamic_cast
                                                                 // gives null for null, so that case reads as false.
                                                                 lastOwner = dynamic_cast<const LastOwnerException*>(error) != nullptr;
                                                             },
                                                             [&] { ++successes; }};

    // Without a current vault nothing is asked.
    currentVault().setValue(std::nullopt);
    runTask(storyProSharedVaultUpdateRecipientsAccessLevel(request));
    // Without a vault the story ends without an error and without a success, so the screen is told
    // nothing.
    EXPECT_FALSE(lastOwner.has_value());
    EXPECT_EQ(successes, 0);

    setCurrentVault(alice->description().index(), true);
    runTask(storyProSharedVaultUpdateRecipientsAccessLevel(request));
    EXPECT_EQ(lastOwner, true);
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    EXPECT_EQ(successes, 0);
}

TEST_F(ProSharedVaultManagement, TheLeaveStoryRemovesTheUserAndExclusionNeedsACurrentVault)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    runTask(inviteRecipientToProSharedVault(alice, id, bob->description().email()));
    runTask(bob->launchFullSynchro(false, false));

    // Both callbacks raise the same counter, so 0 means that neither was called.
    int outcomes = 0;
    currentVault().setValue(std::nullopt);
    runTask(storyProSharedVaultExcludeRecipients({id, {recipientIdOf(id, *bob)}, [&] { ++outcomes; }, [&] { ++outcomes; }}));
    EXPECT_EQ(outcomes, 0);
    // Bob is still among the recipients, so the exclusion did not reach the server.
    EXPECT_THAT(runTask(alice->proApi()->getRecipientsForSharedVaults(id)), SizeIs(2));

    setCurrentVault(bob->description().index(), true);
    bool left = false;
    // Bob passes his own recipient number, read for this shared vault.
    runTask(storyProSharedVaultLeave({id, recipientIdOf(id, *bob), [] {}, [&] { left = true; }}));
    EXPECT_TRUE(left);
    EXPECT_FALSE(bob->findSharedVaultOrchestrator(id));
    EXPECT_THAT(runTask(alice->proApi()->getRecipientsForSharedVaults(id)), SizeIs(1));
}

TEST_F(ProSharedVaultManagement, TheLeaveStoryTakesTheSharedVaultsNumberFromTheCredential)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::nullopt));
    runTask(inviteRecipientToProSharedVault(alice, id, bob->description().email()));
    runTask(bob->launchFullSynchro(false, false));
    ASSERT_TRUE(offlineCopyHolds(*bob, id));
    setCurrentVault(bob->description().index(), true);

    bool left = false;
    // The story needs only the number between "sv" and "/". No element 3 was created in this test,
    // which shows that the credential itself is not looked up.
    const std::string credential = "sv" + std::to_string(id) + "/3";
    runTask(storyLeaveSharedCredential({credential, "Mail", [] {}, [&] { left = true; }}));
    EXPECT_TRUE(left);
    EXPECT_FALSE(bob->findSharedVaultOrchestrator(id));
    // The story has to clear the offline copy as well, as the leave operation does.
    EXPECT_FALSE(offlineCopyHolds(*bob, id));
    EXPECT_THAT(runTask(alice->proApi()->getRecipientsForSharedVaults(id)), SizeIs(1));
}

TEST_F(ProSharedVaultManagement, TheDeleteStoryRemovesTheSharedVaultOfTheCredentialForEveryone)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::nullopt));
    runTask(inviteRecipientToProSharedVault(alice, id, bob->description().email()));
    setCurrentVault(alice->description().index(), true);
    InternetAccountState::Fields account;
    // As in the leave story, the id carries the shared vault's number. The account exists only as
    // this view, so the deletion works from the id.
    account.id = "sv" + std::to_string(id) + "/1";
    account.name = "Mail";
    bool deleted = false;
    // The confirmation answers yes, which lets the story go on to the deletion; of the outcomes,
    // only success leaves a trace here.
    DeleteSharedVaultRequest request{[] {}, []() -> QCoro::Task<bool> { co_return true; },
                                     [](const TessalyException&) {}, [] {}, [&] { deleted = true; }};
    runTask(storyDeleteSharedCredential(std::make_shared<InternetAccountState>(account), request));
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(alice->findSharedVaultOrchestrator(id));
    EXPECT_FALSE(offlineCopyHolds(*alice, id));
    runTask(bob->launchFullSynchro(false, false));
    EXPECT_FALSE(bob->findSharedVaultOrchestrator(id));
}

}  // namespace
}  // namespace tessaly::testing

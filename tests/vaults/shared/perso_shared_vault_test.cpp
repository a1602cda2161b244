// The personal shared vault orchestrator against the local personal server: its first events,
// identifiers and recipients, its local file, its exchange between two devices of one vault,
// and, with two and three users' vaults, invitation, exclusion, leaving and deletion.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/json_write.h"
#include "model/events/all_events.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/perso_shared_vault_persistor.h"
#include "model/elements/element_id.h"
#include "state/sharing/shared_changes_not_kept.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/freed_memory_watch.h"
#include "support/run_task.h"
#include "model/perso/device_pairing_data_to_transfer.h"
#include "vaults/perso/remote_events.h"
#include "vaults/setup/perso_vault_create_method.h"
#include "vaults/shared/perso_shared_vault_orchestrator.h"
#include "vaults/shared/perso_shared_vault_recipient_stories.h"
#include "vaults/shared/shared_vault_stories.h"
#include "vaults/shared/use_perso_shared_vault.h"
#include "model/views/folder_state.h"
#include "state/engine/subscriber.h"
#include "model/views/internet_account_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "vaults/vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

// Two different 32-byte keys: `onDevice` registers the first, and whatever a test encrypts under
// the second cannot be opened by those orchestrators.
const std::string kSharedKey = base64Encode(std::string(32, '\x05'));
const std::string kOtherKey = base64Encode(std::string(32, '\x06'));
// The element id shows up in the local file's name and in the log lines, which is why the tests
// look for "sharedVault1_20" and "Shared vault 1_20".
constexpr const char* kElId = "1_20";

// All edit times fall on one fixed day, so hour and minute alone decide which of two edits is
// newer.
DateTime at(int hour, int minute)
{
    return DateTime::local(2024, 3, 5, hour, minute);
}

// Keeps the order in which the orchestrator lists its recipients, so an `ElementsAre` on the
// result checks that order too.
std::vector<std::int64_t> recipientIndexes(const PersoSharedVaultOrchestrator& sharedVault)
{
    std::vector<std::int64_t> indexes;
    for (const auto& recipient : sharedVault.recipients()) indexes.push_back(recipient.index);
    return indexes;
}

// Compares ids one by one and gives null when no view has the id.
template <class View>
std::shared_ptr<const View> viewWithId(const std::vector<std::shared_ptr<const View>>& views, const std::string& id)
{
    for (const auto& view : views) {
        if (view->id() == id) return view;
    }
    return nullptr;
}

// Alice's vault sits at index 0 and is registered in the vault list. Tests either drive shared
// vault orchestrators directly, with registrations from `onDevice`, or go through her vault and
// the stories.
class PersoSharedVaultTest : public PersoVaultTest {
protected:
    void SetUp() override
    {
        PersoVaultTest::SetUp();
        // Set before the first vault is created, so that the shared vaults held by the personal
        // vaults are real orchestrators and the cast in `sharedVaultOf` succeeds.
        setPersoSharedVaultFactory(std::make_shared<PersoSharedVaultOrchestratorFactory>());
        alice = createVault(0, "Alice's vault");
        vaultListOrchestrator().registerPersoVault(alice);
    }
    void TearDown() override
    {
        // The factory is global, so it is taken away here or it would stay set for the tests that
        // run next in this process.
        setPersoSharedVaultFactory(nullptr);
        PersoVaultTest::TearDown();
    }

    // A shared vault of Alice's vault on the server, seen from her device `device`; the devices
    // after the first keep their local files under vault indices of their own.
    PersoSharedVaultRegistration onDevice(std::int64_t device, const std::string& serverId) const
    {
        const PersoVaultMetadata& metadata = contentOf(*alice)->metadata;
        // Every device gets the same element id, key and sync identity, so they all count as the
        // same recipient. Only the file index and the device number tell them apart.
        return {fileIndexOf(device), kElId, serverId, kSharedKey, metadata.syncID.value(), metadata.syncAuthCode, device};
    }
    // Device 1 uses index 0, the index of Alice's vault, while devices 2 and 3 use 12 and 13. That
    // keeps their files off indices 1 and 2, which Bob's and Carol's vaults take in the fixture
    // below.
    static std::int64_t fileIndexOf(std::int64_t device) { return device == 1 ? 0 : 10 + device; }
    std::string newServerSharedVault() const
    {
        // Asks the server directly instead of going through Alice's orchestrator, so the tests get
        // a server id for orchestrators they build themselves.
        const PersoVaultMetadata& metadata = contentOf(*alice)->metadata;
        return runTask(api().createSharedVault(metadata.syncID.value(), metadata.syncAuthCode, 1));
    }
    static std::shared_ptr<PersoSharedVaultOrchestrator> opened(PersoSharedVaultRegistration registration)
    {
        // Construction does not read the file. `initFromFile` does, and has to finish before the
        // content, recipients or identifiers are looked at.
        auto sharedVault = std::make_shared<PersoSharedVaultOrchestrator>(std::move(registration));
        runTask(sharedVault->initFromFile());
        return sharedVault;
    }
    // The real orchestrator a personal vault holds under that key.
    static std::shared_ptr<PersoSharedVaultOrchestrator> sharedVaultOf(PersoVaultOrchestrator& vault,
                                                                       const std::string& key)
    {
        // The cast gives null when the shared vault is missing or is of another type, so a test
        // that is not sure of it asserts on the pointer first.
        return std::dynamic_pointer_cast<PersoSharedVaultOrchestrator>(
            PersoVaultOrchestratorTestAccess::sharedVaults(vault).find(key));
    }
    void writeSharedVaultFile(const RawPersoSharedVaultContent& content, const std::string& key,
                              std::int64_t device = 1) const
    {
        // Produces the form `initFromFile` expects, JSON encrypted under the decoded key. Passing
        // a key other than the registered one gives a file that exists but does not open.
        const std::string text =
            TessalyCryptographyV2::encryptWithSecretKey(json::serialize(content.toJson()), base64Decode(key));
        runTask(PersoSharedVaultPersistor::write(fileIndexOf(device), kElId, text));
    }
    // Counts the requests to `endpoint` from now on.
    void countRequests(const std::string& endpoint) const
    {
        // A delay of 0 ms leaves the request's outcome as it is, while each match still raises
        // `faultMatches()`.
        addFault({{"action", "delay"}, {"endpoint", endpoint}, {"ms", 0}, {"times", 0}});
    }

    std::shared_ptr<PersoVaultOrchestrator> alice;
};

TEST_F(PersoSharedVaultTest, ANewSharedVaultQueuesItsFirstEventsAndHandsOutIdentifiersFromZero)
{
    struct Case {
        std::optional<std::string> name;
        std::vector<std::string> tags;
        std::string shownName;
    };
    // Without a name the shared vault is meant for a single element: an extra event says so and
    // goes first, and "-" fills the name event.
    const Case cases[] = {
        {std::nullopt, {"sharedVaultSetUniqueElement", "sharedVaultEditName", "sharedVaultAddRecipient"}, "-"},
        {std::string("Family"), {"sharedVaultEditName", "sharedVaultAddRecipient"}, "Family"},
    };
    for (const Case& c : cases) {
        const auto sharedVault = PersoSharedVaultOrchestrator::create(onDevice(1, "server-id"), c.name, "Alice");
        const std::vector<TessalyEvent> queue = sharedVault->content().eventQueue;
        EXPECT_EQ(tags(queue), c.tags);
        // Counted from the end because the name event comes just before the recipient event in
        // both cases: position 1 of 3 without a name, 0 of 2 with one.
        EXPECT_EQ(queue[queue.size() - 2].as<SharedVaultNameEditionEvent>().name(), c.shownName);
        const auto& me = queue.back().as<SharedVaultRecipientAdditionEvent>();
        EXPECT_EQ(me.idx(), 1);
        EXPECT_EQ(me.serverId(), contentOf(*alice)->metadata.syncID);
        EXPECT_EQ(me.name(), "Alice");
        // The content is usable straight after `create`, with no file read and no exchange with
        // the server. My index and owner access already follow from the queued events.
        EXPECT_TRUE(sharedVault->isInitialized());
        EXPECT_EQ(sharedVault->myRecipientIndex(), 1);
        EXPECT_EQ(sharedVault->myAccessLevel().kind(), AccessLevel::OwnerAccess);
        // The identifier is made of recipient index, device number and counter, here 1, 1 and 0.
        // Each call uses up a number, so asking twice gives two different identifiers.
        EXPECT_EQ(sharedVault->nextSharedElementID(), "1_1_0");
        EXPECT_EQ(sharedVault->nextSharedElementID(), "1_1_1");
    }
}

TEST_F(PersoSharedVaultTest, TheNextElementIdentifierGoesPastEveryCreationUnderMyPrefix)
{
    PersoSharedVaultRegistration registration = onDevice(3, "server-id");
    registration.syncID = "vault-b";
    PersoSharedVaultOrchestrator sharedVault(registration);
    sharedVault.addEvent(SharedVaultRecipientAdditionEvent(1, "vault-a", "Ann"));
    sharedVault.addEvent(SharedVaultRecipientAdditionEvent(2, "vault-b", "Ben"));
    // Only "2_3_7" and "2_3_12" count. "2_3_x" has no number, "12_3_99" merely contains the
    // prefix, "2_4_50" is from another device and "1_3_40" from another recipient. The highest is
    // 12, so 13 comes next.
    for (const char* id : {"2_3_7", "2_3_12", "2_3_x", "12_3_99", "2_4_50", "1_3_40"}) {
        sharedVault.addEvent(folderCreation(id));
    }
    // A rename names an element without creating it.
    sharedVault.addEvent(FolderEditionEvent("2_3_70", "Renamed", at(9, 0)));
    // Works out the recipients from the events added above. My index comes from that list, and the
    // prefix of new identifiers from my index.
    sharedVault._refreshVaultRecipientList();
    ASSERT_EQ(sharedVault.myRecipientIndex(), 2);
    EXPECT_EQ(sharedVault.nextSharedElementID(), "2_3_13");
    EXPECT_EQ(sharedVault.nextSharedElementID(), "2_3_14");
    // The content keeps the last number handed out, not the next one: after "2_3_13" and "2_3_14"
    // it holds 14.
    EXPECT_EQ(sharedVault.content().lastElementIndex, 14);
}

TEST_F(PersoSharedVaultTest, RecipientsOwnersAndTheNextIndexFollowTheLogAndAnIndexIsNeverHandedOutTwice)
{
    PersoSharedVaultOrchestrator sharedVault(onDevice(1, "server-id"));
    const std::string me = contentOf(*alice)->metadata.syncID.value();
    sharedVault.addEvent(SharedVaultRecipientAdditionEvent(1, me, "Alice"));
    sharedVault.addEvent(SharedVaultRecipientAdditionEvent(2, "vault-b", "Bob"));
    sharedVault.addEvent(SharedVaultRecipientAdditionEvent(3, "vault-c", "Carol"));
    // Carol, index 3, becomes an owner so that her removal below has a right to take away.
    sharedVault.addEvent(GiveSharedVaultOwnershipEvent(3));
    sharedVault._refreshVaultRecipientList();
    EXPECT_THAT(recipientIndexes(sharedVault), ElementsAre(1, 2, 3));
    EXPECT_EQ(sharedVault._nextRecipientIndex(), 4);
    EXPECT_EQ(sharedVault.recipientAccessLevel(3).kind(), AccessLevel::OwnerAccess);

    // The highest recipient leaves: its index stays used and its rights go with it.
    sharedVault.addEvent(SharedVaultRecipientRemovalEvent(3));
    sharedVault._refreshVaultRecipientList();
    EXPECT_THAT(recipientIndexes(sharedVault), ElementsAre(1, 2));
    // The next index is one past the highest ever added, not past the highest still present.
    // Reusing 3 would give a newcomer the index that Carol's earlier events name.
    EXPECT_EQ(sharedVault._nextRecipientIndex(), 4);
    // An index that is no longer a recipient reads as a reader and does not throw, so callers
    // cannot take a reader level as proof of membership.
    EXPECT_EQ(sharedVault.recipientAccessLevel(3).kind(), AccessLevel::ReaderAccess);
    // No ownership event names index 1 in this log, yet it reads as owner: the first recipient
    // needs none.
    EXPECT_EQ(sharedVault.recipientAccessLevel(1).kind(), AccessLevel::OwnerAccess);

    // Bob comes back under a new index and is listed once; a taken right is gone.
    sharedVault.addEvent(SharedVaultRecipientRemovalEvent(2));
    sharedVault.addEvent(SharedVaultRecipientAdditionEvent(4, "vault-b", "Bob"));
    // The two events are applied in log order, so the later removal wins and index 4 ends as a
    // reader.
    sharedVault.addEvent(GiveSharedVaultOwnershipEvent(4));
    sharedVault.addEvent(RemoveSharedVaultOwnershipEvent(4));
    sharedVault._refreshVaultRecipientList();
    EXPECT_THAT(recipientIndexes(sharedVault), ElementsAre(1, 4));
    EXPECT_EQ(sharedVault.recipientAccessLevel(4).kind(), AccessLevel::ReaderAccess);
    // Indices 2 and 3 are free now but stay skipped: 4 is the highest ever added, so 5 is next.
    EXPECT_EQ(sharedVault._nextRecipientIndex(), 5);
    EXPECT_EQ(sharedVault.myRecipientIndex(), 1);
}

TEST_F(PersoSharedVaultTest, AMissingFileGivesAnEmptyContentAndOneUnderAnotherKeyIsKeptAsideAndLogged)
{
    // No file is the normal state of a device that has just joined, so it gives an empty content
    // and logs nothing.
    const auto missing = opened(onDevice(1, "server-id"));
    EXPECT_TRUE(missing->isInitialized());
    EXPECT_THAT(missing->allSharedVaultEvents(), IsEmpty());
    EXPECT_THAT(recorder().logs, Not(Contains(::testing::HasSubstr("unreadable"))));

    RawPersoSharedVaultContent content;
    content.eventQueue.push_back(folderCreation("1_1_0", "Only copy"));
    // The registration carries the shared key, so this file is found but cannot be decrypted. It
    // holds a queued creation, which may exist nowhere else.
    writeSharedVaultFile(content, kOtherKey);
    const auto unreadable = opened(onDevice(1, "server-id"));
    EXPECT_TRUE(unreadable->isInitialized());
    EXPECT_THAT(unreadable->allSharedVaultEvents(), IsEmpty());
    // The counter stands at -1 before any identifier is handed out, which makes 0 the first one.
    EXPECT_EQ(unreadable->content().lastElementIndex, -1);
    EXPECT_THAT(recorder().logs, Contains("Shared vault 1_20: local file unreadable, rebuilding it."));
    EXPECT_THAT(reportContexts(), Contains("RawPersoSharedVaultContent.replaceUnreadableFile"));
    // The file that would not open is kept under a name containing "unreadable", exactly once, so
    // its content can still be recovered after the rebuild.
    const auto names = fileNames();
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& name) { return name.find("sharedVault1_20.unreadable") != std::string::npos; }),
              1);

    // A file that opens but does not hold a content is not silently replaced.
    runTask(PersoSharedVaultPersistor::write(
        0, kElId, TessalyCryptographyV2::encryptWithSecretKey("not json", base64Decode(kSharedKey))));
    // Built by hand rather than with `opened`, so that the exception from `initFromFile` is raised
    // inside the expectation. Here decryption succeeds and the parsing fails, which is not treated
    // like a wrong key.
    auto notJson = std::make_shared<PersoSharedVaultOrchestrator>(onDevice(1, "server-id"));
    EXPECT_ANY_THROW(runTask(notJson->initFromFile()));
}

TEST_F(PersoSharedVaultTest, ASynchronisationPublishesTheQueueSavesTheFileAndAnotherDeviceReadsTheLog)
{
    const std::string serverId = newServerSharedVault();
    const auto first = PersoSharedVaultOrchestrator::create(onDevice(1, serverId), std::string("Family"), "Alice");
    // The third event of the queue, after the name and the recipient. They are published in that
    // order, hence indices 0, 1 and 2 below.
    first->addEvent(folderCreation(first->nextSharedElementID(), "Bank"));
    EXPECT_FALSE(runTask(first->synchronizeSharedVault(nullptr)));
    // Publishing moves the events from `eventQueue` to `eventList`, where the key of each one is
    // its index on the server.
    EXPECT_THAT(first->content().eventQueue, IsEmpty());
    EXPECT_THAT(indices(first->content().eventList), ElementsAre(0, 1, 2));

    // Reads device 1's file again without any exchange, so equality here shows that the
    // synchronisation saved what it had received.
    const auto reopened = opened(onDevice(1, serverId));
    EXPECT_EQ(reopened->allSharedVaultEvents(), first->allSharedVaultEvents());
    EXPECT_EQ(reopened->myRecipientIndex(), 1);

    // Device 2 has its own file index and no file there yet, so it starts empty and learns the
    // whole log from the server.
    const auto second = opened(onDevice(2, serverId));
    EXPECT_THAT(second->allSharedVaultEvents(), IsEmpty());
    EXPECT_FALSE(runTask(second->synchronizeSharedVault(nullptr)));
    EXPECT_EQ(second->allSharedVaultEvents(), first->allSharedVaultEvents());
    // The same sync id makes this device the same recipient, an owner with index 1. Only the
    // device part differs, so "1_2_0" cannot clash with an identifier made on device 1.
    EXPECT_EQ(second->myAccessLevel().kind(), AccessLevel::OwnerAccess);
    EXPECT_EQ(second->nextSharedElementID(), "1_2_0");

    // Nothing queued and nothing missing: nothing goes up.
    countRequests("update-shared-vault-events");
    EXPECT_FALSE(runTask(second->synchronizeSharedVault(nullptr)));
    EXPECT_EQ(faultMatches(), 0);
}

TEST_F(PersoSharedVaultTest, ThePasswordsInClearAreWipedAfterTheExchangeAndTheFilesReading)
{
    const std::string serverId = newServerSharedVault();
    const auto sharedVault = PersoSharedVaultOrchestrator::create(onDevice(1, serverId), std::string("Family"), "Alice");
    const std::string password = "pw-4c81e0b7d2";
    const TessalyEvent edition = InternetAccountPasswordEditionEvent("1_1_4", password, at(10, 0));
    sharedVault->addEvent(edition);
    // Only a JSON text holds it between quotes: the events and records that keep it are not counted.
    const std::string quoted = '"' + password + '"';
    std::size_t afterSending = 0;
    {
        // The watch lives only around the exchange and is read before its scope ends, so memory
        // freed by the setup or by the checks does not count.
        const FreedMemoryWatch watch(quoted);
        runTask(sharedVault->synchronizeSharedVault(nullptr));
        afterSending = watch.blocksHoldingIt();
    }
    std::shared_ptr<PersoSharedVaultOrchestrator> reopened;
    std::size_t afterReading = 0;
    {
        const FreedMemoryWatch watch(quoted);
        reopened = opened(onDevice(1, serverId));
        afterReading = watch.blocksHoldingIt();
    }
    // Shows that the password did pass through the file's text. Without this, a count of 0 could
    // just mean that nothing had been read.
    EXPECT_THAT(reopened->allSharedVaultEvents(), Contains(edition));
    EXPECT_EQ(afterSending, 0u) << "the event sent and the file written";
    EXPECT_EQ(afterReading, 0u) << "the file read";
}

TEST_F(PersoSharedVaultTest, AnEventQueuedWhileTheUploadIsAwaitedStaysForTheNextExchange)
{
    const std::string serverId = newServerSharedVault();
    const auto sharedVault = PersoSharedVaultOrchestrator::create(onDevice(1, serverId), std::string("Family"), "Alice");
    // Holds the upload for half a second, long enough to queue another event between the request
    // and its answer.
    addFault({{"action", "delay"}, {"endpoint", "update-shared-vault-events"}, {"ms", 500}});
    // The task starts running at the call and is awaited only further down, which leaves room to
    // act while it is under way.
    auto synchronising = sharedVault->synchronizeSharedVault(nullptr);
    // Waits until the server has met the request. An event added earlier could still be part of
    // this upload and the test would prove nothing.
    spinUntil([this] { return faultMatches() > 0; });
    const TessalyEvent late = folderCreation("1_1_0", "Late");
    sharedVault->addEvent(late);
    runTask(std::move(synchronising));
    // After the upload only the events that were sent may leave the queue. Clearing all of it
    // would lose the late one for good.
    EXPECT_THAT(sharedVault->content().eventQueue, ElementsAre(late));
    EXPECT_THAT(indices(sharedVault->content().eventList), ElementsAre(0, 1));

    runTask(sharedVault->synchronizeSharedVault(nullptr));
    EXPECT_THAT(sharedVault->content().eventQueue, IsEmpty());
    // The name and the recipient took 0 and 1, so the late event gets index 2 from the second
    // exchange.
    EXPECT_EQ(sharedVault->content().eventList.at(2), late);
}

TEST_F(PersoSharedVaultTest, ANewerRemoteEditionDropsTheQueuedOneButNeverAPasswordEdition)
{
    const std::string serverId = newServerSharedVault();
    const auto first = PersoSharedVaultOrchestrator::create(onDevice(1, serverId), std::string("Family"), "Alice");
    runTask(first->synchronizeSharedVault(nullptr));
    const auto second = opened(onDevice(2, serverId));
    // Both devices now hold the same two first events and have empty queues, so what follows
    // differs only by the edits below.
    runTask(second->synchronizeSharedVault(nullptr));

    // Against remote edits made at 10:05, the name is older, the login has the same time and the
    // password is older. Each stands for one branch of the rule.
    const TessalyEvent olderName = InternetAccountNameEditionEvent("1_1_4", "Mine", at(10, 0));
    const TessalyEvent sameTimeLogin = InternetAccountLoginEditionEvent("1_1_4", "me", at(10, 5));
    const TessalyEvent olderPassword = InternetAccountPasswordEditionEvent("1_1_4", "pw-mine", at(10, 0));
    second->addEvent(olderName);
    second->addEvent(sameTimeLogin);
    second->addEvent(olderPassword);
    first->addEvent(InternetAccountNameEditionEvent("1_1_4", "Theirs", at(10, 5)));
    first->addEvent(InternetAccountLoginEditionEvent("1_1_4", "them", at(10, 5)));
    first->addEvent(InternetAccountPasswordEditionEvent("1_1_4", "pw-theirs", at(10, 5)));
    // The first device publishes before the second synchronises, so the second meets the remote
    // edits while its own are still queued.
    runTask(first->synchronizeSharedVault(nullptr));
    runTask(second->synchronizeSharedVault(nullptr));

    const std::vector<TessalyEvent> log = second->allSharedVaultEvents();
    // 10:00 is before 10:05, so the queued name is dropped. The login has an equal time and stays:
    // only a strictly newer remote edit drops one. The password stays although it is older, so
    // neither password is lost from the log.
    EXPECT_THAT(log, Not(Contains(olderName)));
    EXPECT_THAT(log, Contains(sameTimeLogin));
    EXPECT_THAT(log, Contains(olderPassword));
    EXPECT_THAT(second->content().eventQueue, IsEmpty());
    // The name and recipient events, then the first device's three edits, then the login and
    // password the second one kept: 7. The dropped name is not among them.
    EXPECT_EQ(log.size(), 2u + 3u + 2u);
}

TEST_F(PersoSharedVaultTest, AnIndexAnotherDeviceMissesIsSentAgainByTheDeviceThatHoldsIt)
{
    const std::string serverId = newServerSharedVault();
    const auto first = PersoSharedVaultOrchestrator::create(onDevice(1, serverId), std::string("Family"), "Alice");
    first->addEvent(folderCreation("1_1_0", "Bank"));
    first->addEvent(folderCreation("1_1_1", "Home"));
    runTask(first->synchronizeSharedVault(nullptr));
    ASSERT_THAT(indices(first->content().eventList), ElementsAre(0, 1, 2, 3));

    // The second device holds every event but the third.
    RawPersoSharedVaultContent partial;
    partial.eventList = first->content().eventList;
    // Index 2 is the third event, the "Bank" folder. The file is written for device 2 before it
    // opens, so it starts with a gap in the middle and not at the end.
    partial.eventList.erase(2);
    writeSharedVaultFile(partial, kSharedKey, 2);
    const auto second = opened(onDevice(2, serverId));
    runTask(second->synchronizeSharedVault(nullptr));
    // Its own exchange does not fill the gap. Index 2 stays missing until a device that holds the
    // event has synchronised as well.
    EXPECT_THAT(indices(second->content().eventList), ElementsAre(0, 1, 3));

    // The order matters: the first device has to send the event again before the second can read
    // it.
    runTask(first->synchronizeSharedVault(nullptr));
    runTask(second->synchronizeSharedVault(nullptr));
    EXPECT_EQ(second->content().eventList, first->content().eventList);
}

TEST_F(PersoSharedVaultTest, ARemoteEventThatDoesNotOpenIsLoggedAndNotStored)
{
    const std::string serverId = newServerSharedVault();
    const PersoVaultMetadata& metadata = contentOf(*alice)->metadata;
    // Puts an event encrypted under another key at index 0 before the shared vault publishes
    // anything, so the first synchronisation has to read past it.
    runTask(api().updateSharedVaultEvents(metadata.syncID.value(), metadata.syncAuthCode, 1, serverId,
                                          {{0, encryptEvent(folderCreation("9_9_9"), guardedSecretKey(kOtherKey))}},
                                          {}));
    const auto sharedVault = PersoSharedVaultOrchestrator::create(onDevice(1, serverId), std::string("Family"), "Alice");
    runTask(sharedVault->synchronizeSharedVault(nullptr));
    EXPECT_THAT(recorder().logs, Contains("Shared vault 1_20: remote event 0 could not be decrypted."));
    // Index 0 stays a gap and is not given to another event: the two queued ones go up as 1 and 2.
    // One unreadable event does not stop the others.
    EXPECT_THAT(indices(sharedVault->content().eventList), ElementsAre(1, 2));
    EXPECT_THAT(recipientIndexes(*sharedVault), ElementsAre(1));
}

TEST_F(PersoSharedVaultTest, AnIncompleteUploadKeepsTheQueueInTheFileAndTheNextExchangeDropsTheTwins)
{
    const std::string serverId = newServerSharedVault();
    const auto sharedVault = PersoSharedVaultOrchestrator::create(onDevice(1, serverId), std::nullopt, "Alice");
    // The fault replaces the answer after the server has handled the request. The three events are
    // stored there, but the answer confirms only the one at index 0.
    addFault({{"action", "error"}, {"endpoint", "update-shared-vault-events"}, {"phase", "after"}, {"status", 200},
              {"body", {{"insertedEventIdsMap", {{"0", 0}}}}}});
    EXPECT_THROW(runTask(sharedVault->synchronizeSharedVault(nullptr)), IncompleteServerUpdateException);
    EXPECT_THAT(reportContexts(), Contains("synchronizeSharedVault"));
    // An incomplete answer moves nothing, not even the event it does confirm. Keeping all three
    // risks sending twice, where dropping them could lose events.
    EXPECT_THAT(sharedVault->content().eventQueue, SizeIs(3));
    EXPECT_THAT(sharedVault->content().eventList, IsEmpty());
    // Opened from the file: the queue was saved despite the exception, so closing the application
    // at this point loses no change.
    EXPECT_THAT(opened(onDevice(1, serverId))->content().eventQueue, SizeIs(3));

    // The events are already on the server, so this exchange reads them back and must recognise
    // the queued ones as the same. Otherwise the log would hold each of them twice.
    runTask(sharedVault->synchronizeSharedVault(nullptr));
    EXPECT_THAT(sharedVault->content().eventQueue, IsEmpty());
    EXPECT_THAT(tags(sharedVault->allSharedVaultEvents()),
                ElementsAre("sharedVaultSetUniqueElement", "sharedVaultEditName", "sharedVaultAddRecipient"));
}

TEST_F(PersoSharedVaultTest, TheCleanUpAcknowledgesOnceAndAFailedOneIsTriedAgain)
{
    const std::string serverId = newServerSharedVault();
    const auto sharedVault = PersoSharedVaultOrchestrator::create(onDevice(1, serverId), std::string("Family"), "Alice");
    runTask(sharedVault->synchronizeSharedVault(nullptr));
    ASSERT_TRUE(PersoSharedVaultPersistor::hasFile(0, kElId));

    // With the acknowledgement refused, the clean-up reports the error without throwing and leaves
    // the file. That file is what shows later that the clean-up is still to be done.
    addFault({{"action", "error"}, {"endpoint", "acknowledge-shared-vault-revocation"}, {"status", 500}});
    EXPECT_NO_THROW(runTask(sharedVault->cleanUpForRemoval()));
    EXPECT_THAT(reportContexts(), Contains("cleanUpRemovedSharedVault"));
    EXPECT_TRUE(PersoSharedVaultPersistor::hasFile(0, kElId));

    // The static form needs only the registration, so a clean-up that failed can be tried again
    // when no orchestrator is left for the shared vault.
    runTask(PersoSharedVaultOrchestrator::cleanUpRemovedSharedVault(onDevice(1, serverId)));
    EXPECT_FALSE(PersoSharedVaultPersistor::hasFile(0, kElId));
    countRequests("acknowledge-shared-vault-revocation");
    // Earlier faults may already have been matched, so the check compares with this count and not
    // with 0. No file means nothing to acknowledge, and no request goes out.
    const std::int64_t matchesBefore = faultMatches();
    runTask(PersoSharedVaultOrchestrator::cleanUpRemovedSharedVault(onDevice(1, serverId)));
    EXPECT_EQ(faultMatches(), matchesBefore);
}

TEST_F(PersoSharedVaultTest, TheCreationStoryAsksTheFormAndSharesANewFolder)
{
    setCurrentVault(alice->description().index, false);
    std::vector<std::string> calls;
    std::optional<PersoSharedVaultForm> answer;
    CreatePersoSharedVaultFolderRequest request;
    // Captures `answer` by reference, so one request plays both a dismissed form, while it is
    // empty, and a filled one once it is set.
    request.askForm = [&](std::string) -> QCoro::Task<std::optional<PersoSharedVaultForm>> { co_return answer; };
    request.onUserError = [&](const TessalyException&) { calls.push_back("user error"); };
    request.onError = [&] { calls.push_back("error"); };
    request.onSuccess = [&] { calls.push_back("success"); };

    // Dismissing the form is neither a success nor an error: no callback runs and no shared vault
    // is created.
    runTask(storyCreatePersoSharedVaultFolder(request));
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_TRUE(PersoVaultOrchestratorTestAccess::sharedVaults(*alice).empty());

    // The first value names the shared vault and the second names me in it, so the only recipient
    // is called "Ally" whatever the vault's own name is.
    answer = PersoSharedVaultForm{"Family", "Ally"};
    runTask(storyCreatePersoSharedVaultFolder(request));
    EXPECT_THAT(calls, ElementsAre("success"));
    ASSERT_EQ(PersoVaultOrchestratorTestAccess::sharedVaults(*alice).size(), 1u);
    const auto& [key, created] = *PersoVaultOrchestratorTestAccess::sharedVaults(*alice).begin();
    const auto sharedVault = std::dynamic_pointer_cast<PersoSharedVaultOrchestrator>(created);
    ASSERT_TRUE(sharedVault);
    EXPECT_THAT(sharedVault->recipients(), SizeIs(1));
    EXPECT_EQ(sharedVault->recipients()[0].name, "Ally");
    EXPECT_THAT(recorder().logs, Contains("storyCreatePersoSharedVaultFolder: parentID="));
    // The file is stored under index 0, Alice's vault, and under the same key by which her vault
    // holds the shared vault.
    EXPECT_TRUE(PersoSharedVaultPersistor::hasFile(0, key));
}

// Two and three users' vaults, each with its own shared vault orchestrators.
class PersoSharedVaultRecipients : public PersoSharedVaultTest {
protected:
    void SetUp() override
    {
        // Alice's vault and the factory have to exist before the contacts and the shared vault are
        // set up below.
        PersoSharedVaultTest::SetUp();
        bob = createVault(1, "Bob's vault");
        carol = createVault(2, "Carol's vault");
        vaultListOrchestrator().registerPersoVault(bob);
        vaultListOrchestrator().registerPersoVault(carol);
        // Invitations take the id of a confirmed contact relationship, so both contacts are made
        // before any test can invite.
        withBob = becomeContacts(*alice, "Alice", *bob, "Bob");
        withCarol = becomeContacts(*alice, "Alice", *carol, "Carol");
        key = runTask(alice->createSharedVault(std::string("Family"), "Alice"));
        // A shared element is addressed by the shared vault's key, a slash and its id inside.
        // "0_0" is the root folder, so this is the shared folder itself.
        root = key + "/0_0";
        ASSERT_TRUE(runTask(alice->createInternetAccount("ana", "Streaming", std::nullopt, root, "pw-9", std::nullopt,
                                                         {"tv.example"})));
    }

    // The shared vault's root as `vault` addresses it, once its synchronisation joined it.
    static std::string rootIn(PersoVaultOrchestrator& vault)
    {
        // Returns at the first entry, which is enough while a vault holds a single shared vault.
        // With none the result is empty. The key is looked up in each vault because Bob and Carol
        // address the shared vault by their own.
        for (const auto& [candidate, sharedVault] : PersoVaultOrchestratorTestAccess::sharedVaults(vault)) {
            return candidate + "/0_0";
        }
        return {};
    }
    std::shared_ptr<PersoSharedVaultOrchestrator> alicesSharedVault() { return sharedVaultOf(*alice, key); }

    std::shared_ptr<PersoVaultOrchestrator> bob;
    std::shared_ptr<PersoVaultOrchestrator> carol;
    std::string withBob;
    std::string withCarol;
    std::string key;
    std::string root;
};

TEST_F(PersoSharedVaultRecipients, InvitedContactsJoinAsReadersAndAReaderMayLeaveButNotExcludeOthers)
{
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withBob)));
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withCarol)));
    // Alice's list holds all three as soon as the invitations return. Bob and Carol have not
    // synchronised yet, and their vaults get the shared vault only below.
    EXPECT_THAT(recipientIndexes(*alicesSharedVault()), ElementsAre(1, 2, 3));
    runTask(bob->launchFullSynchro());
    runTask(carol->launchFullSynchro());

    const std::string bobsRoot = rootIn(*bob);
    const auto bobsSharedVault = sharedVaultOf(*bob, ElementIDX::parentSharedVaultID(bobsRoot));
    ASSERT_TRUE(bobsSharedVault);
    EXPECT_EQ(bobsSharedVault->myRecipientIndex(), 2);
    EXPECT_EQ(bobsSharedVault->myAccessLevel().kind(), AccessLevel::ReaderAccess);
    EXPECT_THAT(recipientIndexes(*bobsSharedVault), ElementsAre(1, 2, 3));
    ASSERT_THAT(bob->unlockedState()->internetAccounts(), SizeIs(1));
    // Reading the password shows that Bob received the shared vault's key along with the
    // invitation, and not only its list of recipients.
    EXPECT_EQ(bob->unlockedState()->internetAccounts()[0]->password(), "pw-9");

    // Asked of the orchestrator directly, not only through the personal vault.
    try {
        runTask(bobsSharedVault->removeRecipientWithSync(3));
        // Reached only when the call did not throw, which would otherwise let the test pass
        // without any refusal.
        ADD_FAILURE() << "a reader excluded another recipient";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "You must be owner to remove a recipient.");
    }
    EXPECT_THROW(runTask(bobsSharedVault->removeAllRecipients()), std::runtime_error);
    // The refusal comes before anything is queued. A removal left in the queue would go up with
    // the next synchronisation.
    EXPECT_THAT(bobsSharedVault->content().eventQueue, IsEmpty());

    // Index 2 is Bob himself, the one removal a reader may ask for. His vault drops the shared
    // vault at once, and Alice learns of it when she synchronises.
    runTask(bob->removeRecipientFromSharedVault(bobsRoot, 2));
    EXPECT_THAT(bob->unlockedState()->internetAccounts(), IsEmpty());
    EXPECT_TRUE(PersoVaultOrchestratorTestAccess::sharedVaults(*bob).empty());
    runTask(alice->launchFullSynchro());
    EXPECT_THAT(recipientIndexes(*alicesSharedVault()), ElementsAre(1, 3));
    runTask(carol->launchFullSynchro());
    EXPECT_THAT(carol->unlockedState()->internetAccounts(), SizeIs(1));
}

TEST_F(PersoSharedVaultRecipients, ARemovedOwnerInvitedAgainComesBackAsAReaderUnderANewIndex)
{
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withBob)));
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withCarol)));
    // Carol was invited second, so she is recipient 3. As an owner she has a right that must not
    // come back with a new invitation.
    runTask(alice->addRecipientOwnershipOnSharedVault(root, 3));
    EXPECT_EQ(alice->getRecipientAccessLevel(root, 3).kind(), AccessLevel::OwnerAccess);
    runTask(alice->removeRecipientFromSharedVault(root, 3));
    runTask(carol->launchFullSynchro());
    EXPECT_TRUE(PersoVaultOrchestratorTestAccess::sharedVaults(*carol).empty());

    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withCarol)));
    // She returns as 4. With index 3 again, the ownership event already in the log would name her
    // once more.
    EXPECT_THAT(recipientIndexes(*alicesSharedVault()), ElementsAre(1, 2, 4));
    EXPECT_EQ(alice->getRecipientAccessLevel(root, 4).kind(), AccessLevel::ReaderAccess);
    EXPECT_EQ(alice->getRecipientAccessLevel(root, 3).kind(), AccessLevel::ReaderAccess);

    runTask(carol->launchFullSynchro());
    const std::string carolsRoot = rootIn(*carol);
    ASSERT_FALSE(carolsRoot.empty());
    EXPECT_EQ(carol->sharedVaultMyRecipientIndex(carolsRoot), 4);
    EXPECT_EQ(carol->accessLevel(carolsRoot).kind(), AccessLevel::ReaderAccess);
    // The refusal follows the level of her new index: having been an owner under 3 does not help
    // her remove Bob.
    EXPECT_ANY_THROW(runTask(carol->removeRecipientFromSharedVault(carolsRoot, 2)));
}

TEST_F(PersoSharedVaultRecipients, DeletingForEveryoneRemovesTheOthersFirstAndTheirNextSynchronisationDropsIt)
{
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withBob)));
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withCarol)));
    runTask(bob->launchFullSynchro());
    const std::string bobsKey = ElementIDX::parentSharedVaultID(rootIn(*bob));
    ASSERT_TRUE(PersoSharedVaultPersistor::hasFile(1, bobsKey));
    const std::size_t sharedLog = alicesSharedVault()->allSharedVaultEvents().size();
    // Taken now because Alice's vault lets go of the shared vault during the deletion, while its
    // log is still compared afterwards.
    const auto deleted = alicesSharedVault();

    // Were this vault removed first, the server would refuse it the others' removal.
    runTask(alice->deleteSharedVaultForAllRecipients(root));
    // The log has not grown, so the deletion removes the others without writing removal events in
    // it.
    EXPECT_EQ(deleted->allSharedVaultEvents().size(), sharedLog);
    EXPECT_TRUE(PersoVaultOrchestratorTestAccess::sharedVaults(*alice).empty());
    EXPECT_FALSE(PersoSharedVaultPersistor::hasFile(0, key));
    EXPECT_THAT(alice->unlockedState()->internetAccounts(), IsEmpty());

    // Bob's next synchronisation finds the shared vault gone: it is dropped and cleaned up.
    EXPECT_THAT(runTask(bob->launchFullSynchro()), IsEmpty());
    EXPECT_TRUE(PersoVaultOrchestratorTestAccess::sharedVaults(*bob).empty());
    EXPECT_THAT(bob->unlockedState()->internetAccounts(), IsEmpty());
    EXPECT_FALSE(PersoSharedVaultPersistor::hasFile(1, bobsKey));
    // Bob's own vault records the drop in its log, through which his other devices learn of it.
    // The empty queue below shows that this event has already been sent.
    EXPECT_THAT(tags(contentOf(*bob)->eventsInLogOrder()), Contains("dropSharedVault"));
    EXPECT_THAT(contentOf(*bob)->eventQueue, IsEmpty());
}

// What a recipient story told its screen.
struct StoryOutcome {
    // Names the callbacks in the order they ran, so one comparison also catches a callback that
    // ran twice or together with another.
    std::vector<std::string> calls;
    bool appException = false;

    PersoSharedVaultRecipientRequest request(std::string elementId, std::optional<std::int64_t> index)
    {
        // The callbacks keep a pointer to this outcome, so it has to stay in place until the story
        // has finished.
        return {std::move(elementId), index,
                [this](const TessalyException* error) {
                    calls.push_back("error");
                    // A null pointer stands for an error that is not one of the application's own
                    // exceptions, so the flag tells the two kinds apart.
                    appException = error != nullptr;
                },
                [this] { calls.push_back("success"); }};
    }
};

TEST_F(PersoSharedVaultRecipients, TheAddRecipientStoryOffersOnlyContactsNotInTheVaultAndSaysWhenOneIsNotConfirmed)
{
    setCurrentVault(alice->description().index, false);
    // Only the invitation is made and no vault answers it, so Dave stays a pending contact. As the
    // latest one he is at the back of the list.
    runTask(alice->generateTrustedContactInvitation("Alice", "Dave", false));
    const std::string withDave = alice->trustedContacts().back().contactRelationshipID;

    StoryOutcome outcome;
    std::vector<std::string> offered;
    std::optional<std::string> choice;
    PersoSharedVaultAddRecipientRequest request;
    request.elementId = root;
    request.onError = [&](const TessalyException*) { outcome.calls.push_back("error"); };
    request.onNoInvitableContact = [&] { outcome.calls.push_back("none"); };
    request.onContactNotConfirmed = [&] { outcome.calls.push_back("not confirmed"); };
    request.onSuccess = [&] { outcome.calls.push_back("success"); };
    // Records who is offered and then gives the current `choice`. Empty, it plays a user who
    // closes the list, and no callback is expected.
    request.chooseContact = [&](std::vector<TrustedContactState> contacts) -> QCoro::Task<std::optional<std::string>> {
        offered.clear();
        for (const auto& contact : contacts) offered.push_back(contact.id());
        co_return choice;
    };

    runTask(storyPersoSharedVaultAddRecipient(request));
    EXPECT_THAT(offered, ::testing::UnorderedElementsAre(withBob, withCarol, withDave));
    EXPECT_THAT(outcome.calls, IsEmpty());

    choice = withDave;
    runTask(storyPersoSharedVaultAddRecipient(request));
    choice = withBob;
    runTask(storyPersoSharedVaultAddRecipient(request));
    // Dave is turned down and Bob is added. The refusal has its own callback, so the screen can
    // say why nothing was sent.
    EXPECT_THAT(outcome.calls, ElementsAre("not confirmed", "success"));
    EXPECT_THAT(recipientIndexes(*alicesSharedVault()), ElementsAre(1, 2));

    choice = withCarol;
    runTask(storyPersoSharedVaultAddRecipient(request));
    // This is the list shown before Carol was added: Bob has gone from it because he is already a
    // recipient.
    EXPECT_THAT(offered, ::testing::UnorderedElementsAre(withCarol, withDave));
    // Dave is offered while pending: once he is the only one left, choosing him sends nothing.
    outcome.calls.clear();
    choice = withDave;
    runTask(storyPersoSharedVaultAddRecipient(request));
    EXPECT_THAT(offered, ElementsAre(withDave));
    EXPECT_THAT(outcome.calls, ElementsAre("not confirmed"));
    EXPECT_THAT(recipientIndexes(*alicesSharedVault()), ElementsAre(1, 2, 3));
}

TEST_F(PersoSharedVaultRecipients, ThroughTheStoriesAReaderCannotExcludeButCanLeaveAndOwnershipIsGiven)
{
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withBob)));
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withCarol)));
    runTask(bob->launchFullSynchro());
    const std::string bobsRoot = rootIn(*bob);

    setCurrentVault(bob->description().index, false);
    EXPECT_EQ(storyGetMyAccessLevel(bobsRoot).kind(), AccessLevel::ReaderAccess);
    StoryOutcome excluding;
    // Index 3 is Carol. The orchestrator throws a plain runtime error, so the callback gets null
    // and `appException` stays false.
    runTask(storyPersoSharedVaultExcludeRecipient(excluding.request(bobsRoot, 3)));
    EXPECT_THAT(excluding.calls, ElementsAre("error"));
    EXPECT_FALSE(excluding.appException);
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    EXPECT_THAT(reportContexts(), Contains("storyPersoSharedVaultExcludeRecipient"));

    StoryOutcome leaving;
    // The index is Bob's own, read from his vault, which makes this a departure and lets a reader
    // through.
    runTask(storyPersoSharedVaultLeave(leaving.request(bobsRoot, bob->sharedVaultMyRecipientIndex(bobsRoot))));
    EXPECT_THAT(leaving.calls, ElementsAre("success"));
    EXPECT_TRUE(PersoVaultOrchestratorTestAccess::sharedVaults(*bob).empty());

    setCurrentVault(alice->description().index, false);
    StoryOutcome giving;
    // Carol has not synchronised since she was invited. Ownership goes to the index, so it can be
    // given before her vault has joined.
    runTask(storyPersoSharedVaultGiveOwnership(giving.request(root, 3)));
    EXPECT_THAT(giving.calls, ElementsAre("success"));
    EXPECT_EQ(storyGetRecipientAccessLevel(root, 3).kind(), AccessLevel::OwnerAccess);
    EXPECT_THAT(recipientIndexes(*alicesSharedVault()), ElementsAre(1, 3));

    // Without a current vault nothing runs.
    currentVault().setValue(std::nullopt);
    StoryOutcome silent;
    // With no current vault the story ends without a callback, not even an error, and Carol's
    // ownership is unchanged.
    runTask(storyPersoSharedVaultRemoveOwnership(silent.request(root, 3)));
    EXPECT_THAT(silent.calls, IsEmpty());
    EXPECT_EQ(alice->getRecipientAccessLevel(root, 3).kind(), AccessLevel::OwnerAccess);
}

TEST_F(PersoSharedVaultRecipients, TheLeaveStoryRemovesMyIndexThenDropsTheSharedVaultFromMyVault)
{
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withBob)));
    runTask(bob->launchFullSynchro());
    const std::string bobsRoot = rootIn(*bob);
    setCurrentVault(bob->description().index, false);

    std::vector<std::string> calls;
    runTask(storyLeaveSharedVault(
        {bobsRoot, "Family", [&] { calls.push_back("error"); }, [&] { calls.push_back("success"); }}));
    EXPECT_THAT(calls, ElementsAre("success"));
    EXPECT_THAT(recorder().logs, Contains("storyLeaveSharedVault: folderId=" + bobsRoot));
    EXPECT_TRUE(PersoVaultOrchestratorTestAccess::sharedVaults(*bob).empty());
    runTask(alice->launchFullSynchro());
    EXPECT_THAT(recipientIndexes(*alicesSharedVault()), ElementsAre(1));

    // Leaving again: the shared vault is no longer there.
    runTask(storyLeaveSharedCredential({bobsRoot, "Family", [&] { calls.push_back("error"); }, [] {}}));
    EXPECT_THAT(calls, ElementsAre("success", "error"));
    EXPECT_THAT(reportContexts(), Contains("storyLeaveSharedCredential"));
}

TEST_F(PersoSharedVaultRecipients, DeletingForEveryoneRefusesAnAccountWithAOneTimePasswordKeyAndAsksFirst)
{
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withBob)));
    runTask(bob->launchFullSynchro());
    std::vector<std::string> calls;
    bool confirmation = false;
    // Builds a fresh request each time, tied by reference to the same `calls` and `confirmation`,
    // so changing `confirmation` changes the next answer.
    const auto deletion = [&] {
        return DeleteSharedVaultRequest{[&] { calls.push_back("refused"); },
                                        [&]() -> QCoro::Task<bool> {
                                            calls.push_back("asked");
                                            co_return confirmation;
                                        },
                                        [&](const TessalyException&) { calls.push_back("user error"); },
                                        [&] { calls.push_back("error"); }, [&] { calls.push_back("success"); }};
    };
    // This state is built by hand and never stored in Alice's vault. The one-time password key it
    // carries is enough for the refusal, which comes before the question: "asked" is not recorded.
    InternetAccountState::Fields withKey;
    withKey.id = key + "/1_1_0";
    withKey.name = "Bank";
    withKey.totp = TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV");
    setCurrentVault(alice->description().index, false);
    runTask(storyDeleteSharedCredential(std::make_shared<InternetAccountState>(withKey), deletion()));
    EXPECT_THAT(calls, ElementsAre("refused"));

    // Not confirmed: nothing happens.
    calls.clear();
    runTask(storyDeleteSharedFolder(root, deletion()));
    EXPECT_THAT(calls, ElementsAre("asked"));
    EXPECT_FALSE(PersoVaultOrchestratorTestAccess::sharedVaults(*alice).empty());

    // A reader is refused by the orchestrator: a plain error.
    calls.clear();
    // Bob now confirms, so the story goes on to the orchestrator. Its refusal is not an
    // application exception, hence "error" and not "user error".
    confirmation = true;
    setCurrentVault(bob->description().index, false);
    runTask(storyDeleteSharedFolder(rootIn(*bob), deletion()));
    EXPECT_THAT(calls, ElementsAre("asked", "error"));
    EXPECT_THAT(reportContexts(), Contains("storyDeleteSharedFolder"));

    calls.clear();
    setCurrentVault(alice->description().index, false);
    runTask(storyDeleteSharedFolder(root, deletion()));
    EXPECT_THAT(calls, ElementsAre("asked", "success"));
    EXPECT_THAT(recorder().logs, Contains("storyDeleteSharedFolder: folderId=" + root));
    EXPECT_TRUE(PersoVaultOrchestratorTestAccess::sharedVaults(*alice).empty());
    runTask(bob->launchFullSynchro());
    EXPECT_TRUE(PersoVaultOrchestratorTestAccess::sharedVaults(*bob).empty());
}

TEST_F(PersoSharedVaultRecipients, TheRecipientScreenReadsMyIndexAndTheSharedVaultOfTheCurrentVault)
{
    int changes = 0;
    Subscriber screen([&] { ++changes; });
    // Read once before a current vault is set: the values are empty, and the reading subscribes
    // the screen, so the change just below reaches it.
    EXPECT_EQ(useMyRecipientIndex(root, screen), std::nullopt);
    EXPECT_EQ(usePersoSharedVault(root, screen), std::nullopt);

    setCurrentVault(alice->description().index, false);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(useMyRecipientIndex(root, screen), 1);
    const std::optional<SharedVaultDTO> shown = usePersoSharedVault(root, screen);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, "Family");
    ASSERT_THAT(shown->recipients, SizeIs(1));
    EXPECT_EQ(shown->recipients[0].name, "Alice");
    EXPECT_FALSE(shown->deletedAt);

    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withBob)));
    runTask(bob->launchFullSynchro());
    const std::string bobsRoot = rootIn(*bob);
    // A second subscriber stands for Bob's own screen. Both screens read whichever vault is
    // current, so the current vault is changed before each reading.
    Subscriber bobsScreen([] {});
    setCurrentVault(bob->description().index, false);
    EXPECT_EQ(useMyRecipientIndex(bobsRoot, bobsScreen), 2);
    EXPECT_THAT(usePersoSharedVault(bobsRoot, bobsScreen)->recipients, SizeIs(2));
    // An element of the shared vault reads the same as its root.
    EXPECT_EQ(useMyRecipientIndex(ElementIDX::parentSharedVaultID(bobsRoot) + "/1_1_0", bobsScreen), 2);

    // Once Bob has left, the screen still open on it reads nothing.
    runTask(bob->removeRecipientFromSharedVault(bobsRoot, 2));
    EXPECT_EQ(useMyRecipientIndex(bobsRoot, bobsScreen), std::nullopt);
    EXPECT_EQ(usePersoSharedVault(bobsRoot, bobsScreen), std::nullopt);

    // A professional current vault has no personal shared vault.
    currentVault().setValue(CurrentVault{alice->description().index, true});
    EXPECT_EQ(useMyRecipientIndex(root, bobsScreen), std::nullopt);
}

TEST_F(PersoSharedVaultRecipients, TheSharedVaultStoriesRunThePersonalVaultsOwnOperations)
{
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withBob)));
    runTask(bob->launchFullSynchro());
    const std::string archive = runTask(alice->createFolder("Archive", "0_0"));
    Subscriber screen([] {});
    std::vector<std::string> calls;
    const SharedVaultStoryCallbacks told{[&] { calls.push_back("error"); }, [&] { calls.push_back("success"); }};
    // Reads the unlocked state again at every call, as a view kept from before a story would still
    // show the old parent or name.
    const auto rootView = [this] { return viewWithId(alice->unlockedState()->folders(), root); };
    setCurrentVault(alice->description().index, false);

    runTask(storyPutSharedVaultInTrash(rootView(), {[&] { calls.push_back("refused"); },
                                                    []() -> QCoro::Task<bool> { co_return true; }, told.onError,
                                                    told.onSuccess}));
    EXPECT_THAT(calls, ElementsAre("success"));
    ASSERT_TRUE(usePersoSharedVault(root, screen)->deletedAt);
    // Only the id and the name are filled in. Both restores below use this same view, so just the
    // current vault and the target folder differ.
    const auto trashedRoot = std::make_shared<FolderState>(FolderState::Fields{.id = root, .name = "Family"});

    // Bob reads only: his restore ends before anything.
    setCurrentVault(bob->description().index, false);
    runTask(storyRestoreSharedVault(trashedRoot, "0_0", told));
    // Still the single success from the trash story: for a reader no callback runs, and the
    // missing log line shows that the story stopped before its work began.
    EXPECT_THAT(calls, ElementsAre("success"));
    EXPECT_THAT(recorder().logs, Not(Contains(::testing::StartsWith("storyRestoreSharedVault"))));

    setCurrentVault(alice->description().index, false);
    // Restores into "Archive" rather than the root the folder came from, so the parent checked
    // below can only come from the chosen target.
    runTask(storyRestoreSharedVault(trashedRoot, archive, told));
    EXPECT_THAT(calls, ElementsAre("success", "success"));
    EXPECT_FALSE(usePersoSharedVault(root, screen)->deletedAt);
    EXPECT_EQ(rootView()->parentID(), archive);

    runTask(storyRenameSharedVault(root, "Kin", told));
    EXPECT_EQ(usePersoSharedVault(root, screen)->name, "Kin");
    runTask(bob->launchFullSynchro());
    setCurrentVault(bob->description().index, false);
    // Bob reads the new name through his own key and only after synchronising: the rename is in
    // the shared log, not just in Alice's vault.
    EXPECT_EQ(usePersoSharedVault(rootIn(*bob), screen)->name, "Kin");

    setCurrentVault(alice->description().index, false);
    const ChooseFolder toRoot = []() -> QCoro::Task<std::shared_ptr<const FolderForDisplay>> {
        // Plays a user who picks the root, which takes the folder back out of "Archive".
        co_return std::make_shared<FolderForDisplay>(FolderForDisplay::Fields{.id = "0_0", .name = "Root"});
    };
    runTask(storyMoveSharedVault(root, toRoot, told));
    EXPECT_EQ(rootView()->parentID(), "0_0");
    EXPECT_THAT(recorder().logs, Contains("storyMoveSharedVault: folderId=" + root + ", targetFolderId=0_0"));

    runTask(storyUnshareCredential(rootView(), {[]() -> QCoro::Task<bool> { co_return true; },
                                                [&](const TessalyException&) { calls.push_back("user error"); },
                                                told.onError, told.onSuccess}));
    // One success each for trash, restore, rename, move and unshare. Bob's attempt added none.
    EXPECT_THAT(calls, ElementsAre("success", "success", "success", "success", "success"));
    EXPECT_TRUE(PersoVaultOrchestratorTestAccess::sharedVaults(*alice).empty());
    const auto state = alice->unlockedState();
    // Looked up by name because `root` addressed the shared vault, which is gone. What remains is
    // an ordinary folder of Alice's vault with the account inside it.
    const auto kin = std::find_if(state->folders().begin(), state->folders().end(),
                                  [](const auto& folder) { return folder->name() == "Kin"; });
    ASSERT_NE(kin, state->folders().end());
    EXPECT_FALSE((*kin)->isShared());
    ASSERT_THAT(state->internetAccounts(), SizeIs(1));
    EXPECT_EQ(state->internetAccounts()[0]->parentID(), (*kin)->id());
    runTask(bob->launchFullSynchro());
    // Unsharing takes the shared vault from the others too: Bob's next synchronisation drops it.
    EXPECT_TRUE(PersoVaultOrchestratorTestAccess::sharedVaults(*bob).empty());
}

// Alice makes Bob an owner of "Family", then excludes him while he edits its account.
class ExcludedOwner : public PersoSharedVaultRecipients {
protected:
    void SetUp() override
    {
        PersoSharedVaultRecipients::SetUp();
        // The list of changes not kept is shared by the whole process. Taking it empties it, so
        // what an earlier test left cannot be mistaken for this one's.
        takeSharedChangesNotKept();
        ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(root, withBob)));
        runTask(bob->launchFullSynchro());
        // The account's id as Bob's vault addresses it, with his own key in front. His key and his
        // recipient index are both derived from it.
        streaming = bob->unlockedState()->internetAccounts().at(0)->id();
        bobsKey = ElementIDX::parentSharedVaultID(streaming);
        bobsIndex = bob->sharedVaultMyRecipientIndex(bobsKey + "/0_0").value();
        runTask(alice->addRecipientOwnershipOnSharedVault(root, bobsIndex));
        // A second synchronisation is needed for Bob's device to learn that he is an owner now. He
        // has to be one to edit the account.
        runTask(bob->launchFullSynchro());
        ASSERT_EQ(bob->accessLevel(streaming).kind(), AccessLevel::OwnerAccess);
    }
    void TearDown() override
    {
        takeSharedChangesNotKept();
        PersoSharedVaultRecipients::TearDown();
    }

    // Only Alice's side acts here. Bob's device still holds the shared vault and accepts edits
    // until it synchronises.
    void excludeBob() { runTask(alice->removeRecipientFromSharedVault(root, bobsIndex)); }
    // Two edits of the account, queued on Bob's device.
    void bobEdits()
    {
        bob->editInternetAccountName(streaming, "Streaming (Bob)");
        bob->editInternetAccountNote(streaming, std::string("family plan"));
    }
    void expectToldOnceAndAliceUntouched()
    {
        // Two edits of one account give a count of 2 and a single name. It is "Streaming", as
        // stored, and not the "Streaming (Bob)" of the unsent edit.
        const SharedChangesNotKept told{"Family", false, {"Streaming"}, 2, SharedChangesNotKeptReason::accessRemoved};
        // Comparing the whole list also shows that no second entry was added. Taking it empties
        // it, so the check after the next synchronisation starts from nothing.
        EXPECT_EQ(takeSharedChangesNotKept(), std::vector<SharedChangesNotKept>{told});
        EXPECT_FALSE(PersoVaultOrchestratorTestAccess::sharedVaults(*bob).contains(bobsKey));
        EXPECT_THAT(bob->unlockedState()->internetAccounts(), IsEmpty());
        // Told once: nothing is left to tell.
        runTask(bob->launchFullSynchro());
        EXPECT_THAT(sharedChangesNotKept().value(), IsEmpty());
        runTask(alice->launchFullSynchro());
        ASSERT_THAT(alice->unlockedState()->internetAccounts(), SizeIs(1));
        // Alice's account has its old name and no note, so neither edit reached the server after
        // the exclusion.
        EXPECT_EQ(alice->unlockedState()->internetAccounts()[0]->name(), "Streaming");
        EXPECT_EQ(alice->unlockedState()->internetAccounts()[0]->note(), std::nullopt);
    }

    std::string streaming;
    std::string bobsKey;
    std::int64_t bobsIndex = 0;
};

TEST_F(ExcludedOwner, TheSaveThatMeetsTheExclusionTellsWhichFolderAndAccountItsEditsWereAbout)
{
    // The exclusion comes first, so the edits are made on a shared vault Bob has already lost, and
    // the save is the first exchange to find out.
    excludeBob();
    bobEdits();
    runTask(bob->launchFullSynchroAfterChange());
    expectToldOnceAndAliceUntouched();
}

TEST_F(ExcludedOwner, AnotherDeviceOfHisMeetingTheExclusionFirstTellsWhatThisOneHeld)
{
    // The laptop is built from the content of Bob's vault, so it is the same user on another
    // device. It keeps its files under index 5, apart from the three vaults.
    auto pairing = DevicePairingDataToTransfer::fromContentJson(contentOf(*bob)->toJsonString());
    auto laptop = runTask(
        PersoVaultCreateMethod::createPersoVaultFromPairingData({5, "Bob's laptop"}, pairing, std::nullopt));
    vaultListOrchestrator().registerPersoVault(laptop);
    runTask(laptop->launchFullSynchro());
    ASSERT_THAT(laptop->unlockedState()->internetAccounts(), SizeIs(1));
    excludeBob();
    // The laptop drops the shared vault; this device learns it from the vault's own log.
    runTask(laptop->launchFullSynchro());
    EXPECT_THAT(sharedChangesNotKept().value(), IsEmpty()) << "the laptop held nothing unsent";
    // Made after the laptop has dropped the shared vault, while this device still holds it. The
    // next synchronisation brings in the drop event and must tell these two edits before letting
    // go of the queue.
    bobEdits();
    runTask(bob->launchFullSynchroAfterChange());
    expectToldOnceAndAliceUntouched();
}

}  // namespace
}  // namespace tessaly::testing

// Element operations, folders, moves and the trash of a professional vault: the vault's own
// container against the local organisation server, its shared vaults as test doubles.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/events/all_events.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/async/attempt.h"
#include "pro_access_fixture.h"
#include "pro_vault_test_access.h"
#include "state/app/tessaly_connectivity.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "support/test_http_server.h"
#include "vaults/perso/element_routing.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Access = ProVaultOrchestratorTestAccess;

// A shared vault that keeps what it is given: its queue, and each synchronisation in `syncs` of
// the test, with how many events the vault itself still had queued then.
class QueueingSharedVault final : public ProSharedVaultOrchestratorInterface {
public:
    // `syncs` and `vault` are borrowed and must outlive the double. The raw pointer to the vault
    // takes no share in its ownership, although the vault is given the double to hold.
    QueueingSharedVault(std::int64_t id, RawProSharedVaultContent content, std::vector<std::string>* syncs,
                        const ProVaultOrchestrator* vault)
        : m_id(id), m_content(std::move(content)), m_syncs(syncs), m_vault(vault)
    {
    }
    std::int64_t id() const override { return m_id; }
    std::string name() const override { return "Shared " + std::to_string(m_id); }
    std::optional<AccessLevel> accessLevel() const override { return AccessLevel::OwnerAccess; }
    const RawProSharedVaultContent& content() const override { return m_content; }
    // Each call advances the counter of the content: starting from 4, two copies get 5 and then 6.
    std::string nextElementID() override { return m_content.nextElementID(); }
    // Events are kept but not applied to `m_content`, so a test looks for a new element in `queue`
    // and not in the content.
    void addEvent(TessalyEvent event) override { queue.push_back(std::move(event)); }
    void updateFromRemoteData(const ProSharedVaultRemoteData&) override {}
    QCoro::Task<> synchroniseSharedVault(std::shared_ptr<TessalyProApi>, PasswordOccurrences) override
    {
        // The size is read at the moment of the call, which makes the order of uploads visible:
        // "sv7 after 0" means that the vault had nothing of its own waiting when shared vault 7
        // was synchronised. `queue` is left filled for the test to read.
        m_syncs->push_back("sv" + std::to_string(m_id) + " after " + std::to_string(m_vault->eventQueue().size()));
        co_return;
    }
    ProSharedVaultRemoteData getCachableSharedVaultData() const override
    {
        ProSharedVaultRemoteData data;
        data.id = m_id;
        return data;
    }

    std::vector<TessalyEvent> queue;

private:
    std::int64_t m_id;
    RawProSharedVaultContent m_content;
    std::vector<std::string>* m_syncs;
    const ProVaultOrchestrator* m_vault;
};

// Turns events into short texts that a test can compare in order. Creations give tag, id and
// parent, as in "createFolder 2 in 0_0"; the two purges give tag and id; other kinds give the tag
// alone.
std::vector<std::string> kindsAndIds(const std::vector<TessalyEvent>& events)
{
    std::vector<std::string> result;
    for (const TessalyEvent& event : events) {
        std::string text(event.tag());
        if (const auto* creation = event.getIf<SecureCodeCreationEvent>()) {
            text += " " + creation->elId() + " in " + creation->parentID();
        } else if (const auto* account = event.getIf<InternetAccountCreationEvent>()) {
            text += " " + account->elId() + " in " + account->parentID();
        } else if (const auto* folder = event.getIf<FolderCreationEvent>()) {
            text += " " + folder->elId() + " in " + folder->parentID();
        } else if (const auto* purge = event.getIf<InternetAccountPermanentDeletionFromTrashEvent>()) {
            text += " " + purge->elId();
        } else if (const auto* purgedFolder = event.getIf<FolderPermanentDeletionFromTrashEvent>()) {
            text += " " + purgedFolder->elId();
        }
        result.push_back(text);
    }
    return result;
}

class ProVaultElements : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        // The address is derived from the name of the running test, so tests do not enrol under
        // one common address.
        const std::int64_t index = enrolUnlocked(newEmail(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        vault = realVault(index);
        // Shared vaults of the doubles have no recipients on the server.
        addOrganisationFault({{"action", "error"}, {"status", 200}, {"body", {{"recipients", boost::json::array()}}},
                              {"times", 0}, {"endpoint", "get-recipients-for-shared-vault"}});
    }

    void TearDown() override
    {
        // The offline test goes back online itself, but an exception halfway would skip that line,
        // while TearDown still runs.
        connectivity().setValue(true);
        clearOrganisationFaults();
        ProAccessTest::TearDown();
    }

    std::shared_ptr<QueueingSharedVault> addSharedVault(std::int64_t id, RawProSharedVaultContent content = {})
    {
        // The doubles of a test all write to the same `syncs`, so the list also shows the order
        // between different shared vaults.
        auto shared = std::make_shared<QueueingSharedVault>(id, std::move(content), &syncs, vault.get());
        Access::addSharedVault(*vault, shared);
        // The double is put in through the test access, so the state that the views read has to be
        // recomputed here.
        vault->rebuildFullState();
        return shared;
    }

    std::string createAccount(const std::string& name, const std::string& parent = "0_0")
    {
        runTask(vault->createInternetAccount("ada", name, std::nullopt, parent, "pw-" + name, std::nullopt,
                                             {"https://" + name + ".example.com"}, true));
        // The counter holds the id just given. This works only for a parent in the vault itself,
        // since a creation in a shared vault leaves this counter alone.
        return std::to_string(vault->content().lastElementIndex);
    }

    std::vector<std::string> accountNames() const
    {
        std::vector<std::string> names;
        for (const auto& account : vault->unlockedState()->internetAccounts()) names.push_back(account->name());
        return names;
    }

    // Lists folders first, then accounts, then codes, whatever the order of deletion. Accounts
    // carry no prefix. Trashed cards and connector accounts are not included.
    std::vector<std::string> trashedNames() const
    {
        const auto state = vault->unlockedState();
        std::vector<std::string> names;
        for (const auto& folder : state->trashedFolders()) names.push_back("folder " + folder.name);
        for (const auto& account : state->trashedInternetAccounts()) names.push_back(account.name);
        for (const auto& code : state->trashedSecureCodes()) names.push_back("code " + code.name);
        return names;
    }

    // How many requests reached the faults of that endpoint.
    std::int64_t faultSeen(const std::string& endpoint) const
    {
        // The server counts requests per fault, so an endpoint without a fault gives 0 however
        // often it was called. A test that wants a count must add a fault there before it acts.
        std::int64_t seen = 0;
        const boost::json::value faults = organisation->control("GET", "faults");
        for (const boost::json::value& fault : faults.at("faults").as_array()) {
            if (fault.at("endpoint") == endpoint.c_str()) seen += fault.at("seen").as_int64();
        }
        return seen;
    }

    std::shared_ptr<ProVaultOrchestrator> vault;
    std::vector<std::string> syncs;
};

TEST_F(ProVaultElements, AnEqualAccountAnywhereSkipsTheCreationUnlessForced)
{
    const std::string folder = runTask(vault->createFolder("Work", "0_0"));
    runTask(vault->createInternetAccount("ada", "Mail", "note", folder, "secret", std::nullopt,
                                         {"https://mail.example.com", "https://webmail.example.com"}, true));
    // The counter serves twice: it is the id of the account just created, and it shows later
    // whether a skipped creation used up an id.
    const std::int64_t counter = vault->content().lastElementIndex;
    const std::string existing = std::to_string(counter);

    // Another folder, and only some of the addresses: still the same account.
    EXPECT_FALSE(runTask(vault->createInternetAccount("ada", "Mail", "note", "0_0", "secret", std::nullopt,
                                                      {"https://webmail.example.com"})));
    EXPECT_EQ(vault->content().lastElementIndex, counter);
    EXPECT_THAT(vault->eventQueue(), IsEmpty());
    EXPECT_THAT((*reporter)->logs, ::testing::Contains("ProVaultEventsMethods.createInternetAccount: already exists with id " +
                                                       existing + ", creation skipped"));

    // A different password is another account.
    EXPECT_TRUE(runTask(vault->createInternetAccount("ada", "Mail", "note", "0_0", "other", std::nullopt,
                                                     {"https://webmail.example.com"})));
    // The same data as the creation skipped above; only the last argument, now true, makes the
    // difference.
    EXPECT_TRUE(runTask(vault->createInternetAccount("ada", "Mail", "note", "0_0", "secret", std::nullopt,
                                                     {"https://webmail.example.com"}, true)));
    // One id for the account with the other password and one for the forced duplicate. The skipped
    // creation took none.
    EXPECT_EQ(vault->content().lastElementIndex, counter + 2);
    EXPECT_EQ(accountNames().size(), 3u);
}

TEST_F(ProVaultElements, ACreationInASharedVaultTakesItsCounterAndItsInnerParent)
{
    RawProSharedVaultContent content;
    // The next id in this shared vault is 11, which differs from anything the vault's own counter
    // would give here.
    content.lastElementID = 10;
    content.folderList.push_back(FolderDTO{"3", "Team", "0_0"});
    const auto shared = addSharedVault(7, content);
    const std::int64_t counter = vault->content().lastElementIndex;

    // "sv7/3" means folder 3 of shared vault 7. The prefix only chooses the container: the queued
    // event names its parent as plain "3".
    runTask(vault->createSecureCode("1234", "Door", std::nullopt, "sv7/3"));
    EXPECT_THAT(kindsAndIds(shared->queue), ElementsAre("createSecureCode 11 in 3"));
    EXPECT_THAT(syncs, ElementsAre("sv7 after 0"));
    EXPECT_EQ(vault->content().lastElementIndex, counter);
    EXPECT_THAT(vault->eventQueue(), IsEmpty());

    // A shared vault the vault does not hold fails before anything is queued.
    EXPECT_THROW(runTask(vault->createSecureCode("1", "Lost", std::nullopt, "sv9/0_0")), std::exception);
    EXPECT_EQ(shared->queue.size(), 1u);
    EXPECT_EQ(vault->content().lastElementIndex, counter);
}

TEST_F(ProVaultElements, ACrossContainerMoveCopiesIntoTheTargetThenDeletesAndPurgesTheSource)
{
    const std::string id = createAccount("Bank");
    RawProSharedVaultContent content;
    content.lastElementID = 4;
    const auto shared = addSharedVault(4, content);

    // Without synchronisation only the copy is queued: the source stays.
    runTask(vault->moveInternetAccount(id, "sv4/0_0", false));
    EXPECT_THAT(kindsAndIds(shared->queue), ElementsAre("createInternetAccount 5 in 0_0"));
    EXPECT_THAT(accountNames(), ElementsAre("Bank"));

    shared->queue.clear();
    // The double's counter already moved to 5 with the first copy, so this one becomes 6 even
    // though the queue was cleared.
    runTask(vault->moveInternetAccount(id, "sv4/0_0", true));
    EXPECT_THAT(kindsAndIds(shared->queue), ElementsAre("createInternetAccount 6 in 0_0"));
    const auto& copy = shared->queue[0].as<InternetAccountCreationEvent>();
    EXPECT_EQ(copy.pwd(), "pw-Bank");
    EXPECT_EQ(copy.login(), "ada");
    // The first move added no line. "after 0" shows that the copy was sent before any deletion was
    // queued in the vault, so a stop between the two steps leaves the element in both places and
    // not in neither.
    EXPECT_THAT(syncs, ElementsAre("sv4 after 0"));
    // Gone from the vault and from its trash, on the server too.
    EXPECT_THAT(vault->content().internetAccountList, IsEmpty());
    EXPECT_THAT(vault->content().trashedInternetAccountList, IsEmpty());
    EXPECT_THAT(vault->eventQueue(), IsEmpty());
}

// A folder cannot keep its ids in another container, so the move creates the tree again under new
// ids and then removes the old one from the vault and from its trash.
TEST_F(ProVaultElements, AFolderMovedIntoASharedVaultIsRebuiltThereAndPurgedFromTheVault)
{
    const std::string folder = runTask(vault->createFolder("Top", "0_0"));
    const std::string sub = runTask(vault->createFolder("Sub", folder));
    runTask(vault->createFolder("Leaf", sub));
    runTask(vault->createSecureCode("1", "Code", std::nullopt, folder));
    createAccount("Inner", sub);
    createAccount("Outer", folder);
    const std::string before = runTask(vault->createFolder("Trashed before", folder));
    // Trashed on its own before the move. It must be neither copied with the folder nor purged
    // with it.
    runTask(vault->deleteFolder(before, true, false, true, DateTime::local(2026, 1, 2)));
    RawProSharedVaultContent content;
    content.lastElementID = 20;
    const auto shared = addSharedVault(4, content);
    // While this request fails, no copy from the server can take the place of the vault's content,
    // and `shared` stays in it during the whole move.
    addOrganisationFault({{"action", "error"}, {"status", 500}, {"times", 0}, {"endpoint", "get-vault-data"}});

    runTask(vault->moveFolder(folder, "sv4/0_0", true, true));
    // A folder comes before what it holds, because the children name its new id as their parent.
    // Inside a folder the order is accounts, codes, subfolders: Top becomes 21 with 22 and 23 in
    // it, then Sub becomes 24 with 25 and 26.
    EXPECT_THAT(kindsAndIds(shared->queue),
                ElementsAre("createFolder 21 in 0_0", "createInternetAccount 22 in 21", "createSecureCode 23 in 21",
                            "createFolder 24 in 21", "createInternetAccount 25 in 24", "createFolder 26 in 24"));
    EXPECT_THAT(syncs, ElementsAre("sv4 after 0"));
    // The vault keeps only what was in the trash before the move.
    EXPECT_THAT(vault->content().folderList, IsEmpty());
    EXPECT_THAT(vault->content().internetAccountList, IsEmpty());
    EXPECT_THAT(vault->content().secureCodeList, IsEmpty());
    EXPECT_THAT(trashedNames(), ElementsAre("folder Trashed before"));
}

TEST_F(ProVaultElements, AMoveInsideOneSharedVaultIsOneMoveEvent)
{
    RawProSharedVaultContent content;
    content.folderList = {FolderDTO{"2", "A", "0_0"}, FolderDTO{"3", "B", "0_0"}};
    const auto shared = addSharedVault(6, content);
    // Source and target have the same prefix, so nothing is copied: the folder keeps id 2, and
    // both ids are queued without "sv6/".
    runTask(vault->moveFolder("sv6/2", "sv6/3", true, true));
    ASSERT_EQ(shared->queue.size(), 1u);
    const auto& move = shared->queue[0].as<FolderMoveEvent>();
    EXPECT_EQ(move.elId(), "2");
    EXPECT_EQ(move.parentID(), "3");
    EXPECT_THAT(syncs, ElementsAre("sv6 after 0"));
}

TEST_F(ProVaultElements, ASharedVaultIsNeverPlacedInsideASharedVault)
{
    addSharedVault(3);
    // The vault does not hold a shared vault 5, yet the exception is the one about nesting, so the
    // form of the target is enough for the refusal.
    EXPECT_THROW(runTask(vault->moveSharedVaultIntoFolder("sv3/0_0", "sv5/2")),
                 MoveSharedVaultInsideSharedVaultException);
    EXPECT_THAT(vault->eventQueue(), IsEmpty());
}

TEST_F(ProVaultElements, FolderRestoreAndPurgeTakeWhatWasTrashedWithTheFolder)
{
    const std::string folder = runTask(vault->createFolder("Projects", "0_0"));
    const std::string sub = runTask(vault->createFolder("Old", folder));
    createAccount("Alpha", folder);
    createAccount("Beta", sub);
    runTask(vault->createSecureCode("42", "Safe", std::nullopt, folder));
    const std::string alone = createAccount("Gamma", folder);
    // A separate deletion with a date of its own, made before the folder goes. Gamma therefore
    // does not count as trashed with the folder, although the folder was its parent.
    runTask(vault->deleteInternetAccount(alone, true, DateTime::local(2026, 1, 2)));
    const std::string target = runTask(vault->createFolder("Archive", "0_0"));

    // The trash is flat: the subfolder and its account appear next to the folder itself, together
    // with Gamma from before.
    runTask(vault->deleteFolder(folder, true, false, true));
    EXPECT_THAT(trashedNames(), UnorderedElementsAre("folder Projects", "folder Old", "Alpha", "Beta", "Gamma",
                                                     "code Safe"));

    // Only the restored folder gets the new parent. The subfolder still points to the folder, so
    // the inner structure comes back as it was.
    runTask(vault->restoreFolderFromTrash(folder, target));
    EXPECT_THAT(trashedNames(), ElementsAre("Gamma"));
    EXPECT_THAT(accountNames(), UnorderedElementsAre("Alpha", "Beta"));
    const auto state = vault->unlockedState();
    for (const auto& f : state->folders()) {
        if (f->id() == folder) {
            EXPECT_EQ(f->parentID(), target);
        }
        if (f->id() == sub) {
            EXPECT_EQ(f->parentID(), folder);
        }
    }

    // The second round starts from the new place under Archive. The purge takes what this deletion
    // brought in and again leaves Gamma.
    runTask(vault->deleteFolder(folder, true, false, true));
    runTask(vault->permanentlyDeleteFolderFromTrash(folder));
    EXPECT_THAT(trashedNames(), ElementsAre("Gamma"));
    EXPECT_THAT(accountNames(), IsEmpty());
    // Archive, which was never deleted, is the one folder left.
    EXPECT_THAT(vault->content().folderList.size(), 1u);
}

TEST_F(ProVaultElements, EmptyingTheTrashSyncsTheVaultOnceThenEachSharedVaultInFirstSeenOrder)
{
    const std::string own = createAccount("Own");
    runTask(vault->deleteInternetAccount(own, true));
    // One moment for all the trashed items, so the order checked below cannot come from their
    // dates.
    const DateTime when = DateTime::now();
    auto trashed = [&](const std::string& id) {
        RawProSharedVaultContent content;
        content.trashedInternetAccountList.push_back(TrashedInternetAccountDTO{id, "0_0", "T" + id, {}, "", "", {}, {}, when});
        return content;
    };
    // Two items in shared vault 8 must give two events but a single synchronisation.
    RawProSharedVaultContent eight = trashed("1");
    eight.trashedInternetAccountList.push_back(TrashedInternetAccountDTO{"2", "0_0", "T2", {}, "", "", {}, {}, when});
    const auto sharedEight = addSharedVault(8, eight);
    const auto sharedFive = addSharedVault(5, trashed("3"));

    // The server lists none of the doubles: its copy must not replace them after the upload.
    addOrganisationFault({{"action", "error"}, {"status", 500}, {"times", 0}, {"endpoint", "get-vault-data"}});
    // A delay of 0 ms does not hold up the upload; it is there so that faultSeen has something to
    // count.
    addOrganisationFault({{"action", "delay"}, {"ms", 0}, {"times", 0}, {"endpoint", "update-vault-data"}});
    runTask(vault->permanentlyEmptyTrash());
    EXPECT_EQ(faultSeen("update-vault-data"), 1);
    // 8 comes before 5, so the order is that in which the containers were met and not that of
    // their ids. "after 0" shows that the vault's own purge had left its queue before the first
    // shared vault was synchronised.
    EXPECT_THAT(syncs, ElementsAre("sv8 after 0", "sv5 after 0"));
    EXPECT_THAT(kindsAndIds(sharedEight->queue), ElementsAre("permanentlyDeleteInternetAccountFromTrash 1",
                                                             "permanentlyDeleteInternetAccountFromTrash 2"));
    EXPECT_THAT(kindsAndIds(sharedFive->queue), ElementsAre("permanentlyDeleteInternetAccountFromTrash 3"));
    EXPECT_THAT(vault->content().trashedInternetAccountList, IsEmpty());
}

TEST_F(ProVaultElements, ATrashOfSharedVaultItemsOnlyLeavesTheVaultUnsynchronised)
{
    RawProSharedVaultContent content;
    content.trashedSecureCodeList.push_back(TrashedSecureCodeDTO::fromLive(SecureCodeDTO{"4", "0_0", "Pin", "0000"}, DateTime::now()));
    const auto shared = addSharedVault(2, content);
    addOrganisationFault({{"action", "delay"}, {"ms", 0}, {"times", 0}, {"endpoint", "update-vault-data"}});
    runTask(vault->permanentlyEmptyTrash());
    // The vault has no trashed item of its own, so no upload is made for it.
    EXPECT_EQ(faultSeen("update-vault-data"), 0);
    EXPECT_THAT(syncs, ElementsAre("sv2 after 0"));
    ASSERT_EQ(shared->queue.size(), 1u);
    EXPECT_EQ(shared->queue[0].as<SecureCodePermanentDeletionFromTrashEvent>().elId(), "4");
}

TEST_F(ProVaultElements, AConnectorAccountThePartnerDidNotDeleteStaysAndMovesToTheRootWhenAsked)
{
    struct Case {
        int status;
        QByteArray body;
        bool askPartner;
        DeletionStatus expected;
        bool removed;
    };
    // An account is removed when the partner is not asked, or when it answers 200 or 202 with
    // DONE. In the first case the result is `canceled` although the account goes, and the prepared
    // reply is not used. In the last case the status outweighs the body: DONE with a 401 is still
    // an error.
    const Case cases[] = {
        {200, R"({"deletionStatus":"DONE"})", false, DeletionStatus::canceled, true},
        {202, R"({"deletionStatus":"DONE"})", true, DeletionStatus::done, true},
        {200, R"({"deletionStatus":"PENDING"})", true, DeletionStatus::pending, false},
        // The partner did not recognise the user: the account may still exist there.
        {401, R"({"deletionStatus":"DONE"})", true, DeletionStatus::error, false},
    };
    const std::string folder = runTask(vault->createFolder("Partners", "0_0"));
    for (const Case& c : cases) {
        // A new server for each case, so the number of requests at the end belongs to this case
        // alone.
        TestHttpServer partner([&c](const ReceivedRequest&) { return TestHttpServer::reply(c.status, c.body); });
        const std::string url = "http://127.0.0.1:" + std::to_string(partner.port());
        runTask(vault->createConnectorAccount({}, "user-1", "Partner", "pw", url));
        const std::string id = std::to_string(vault->content().lastElementIndex);
        EXPECT_EQ(vault->content().connectorAccountList.back().parentID, "0_0");
        // The account starts at the root, so it is first moved into a folder; otherwise its return
        // to the root could not be seen.
        runTask(vault->moveConnectorAccount(id, folder, true));
        const auto account = findView(vault->unlockedState()->connectorAccounts(), id);
        ASSERT_EQ(account->parentID(), folder);

        EXPECT_EQ(runTask(vault->deleteConnectorAccount(account, true, true, c.askPartner)), c.expected) << c.status;
        const auto& list = vault->content().connectorAccountList;
        // Searched by id because accounts kept by earlier cases are still in the list: the pending
        // one is there when the 401 case runs.
        const auto kept = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.id == id; });
        EXPECT_EQ(kept == list.end(), c.removed) << c.status;
        if (kept != list.end()) {
            EXPECT_EQ(kept->parentID, "0_0") << c.status;
        }
        // Exactly one request when the partner is to be asked, with no second try after a failure,
        // and none otherwise.
        EXPECT_EQ(partner.requests().size(), c.askPartner ? 1u : 0u) << c.status;
    }
}

TEST_F(ProVaultElements, PaymentTextsAndAddressesAreKeptAsGivenAndCardsNeedAnUnlockedVault)
{
    // The number mixes spaces and a hyphen, so any clean-up before storing would change it.
    runTask(vault->createCreditCard("4111 1111-1111 1111", "Visa", std::nullopt, DateTime::local(2030, 5), "Ada",
                                    "75001"));
    EXPECT_EQ(vault->content().creditCardList.back().cardNumber, "4111 1111-1111 1111");
    const std::string id = createAccount("Site");
    runTask(vault->addInternetAccountUrl(id, ""));
    EXPECT_THAT(vault->eventQueue(), IsEmpty());
    runTask(vault->addInternetAccountUrl(id, "https://"));
    // Stored as given; only the view leaves a bare "https://" out.
    const auto& accounts = vault->content().internetAccountList;
    const auto stored = std::find_if(accounts.begin(), accounts.end(), [&](const auto& a) { return a.id == id; });
    ASSERT_NE(stored, accounts.end());
    EXPECT_THAT(stored->urls, ElementsAre("https://Site.example.com", "https://"));

    runTask(vault->lock());
    // Thrown by the call itself, with no task to run.
    EXPECT_THROW(vault->editCreditCardTitle("1", "Mine"), VaultLockedException);
    // Unlike the card edit, this call on a locked vault does not throw: an exception escaping here
    // would fail the test.
    runTask(vault->addInternetAccountUrl(id, "https://late.example.com"));
}

TEST_F(ProVaultElements, RenamingASharedVaultRootRenamesTheSharedVaultWithoutAnEvent)
{
    // The hooks outlive the test, and the replacement refers to the local `renamed`, so they must
    // be put back before the test returns.
    const auto saved = proVaultOrchestrationHooks();
    std::vector<std::string> renamed;
    proVaultOrchestrationHooks().renameSharedVault = [&](std::shared_ptr<ProVaultOrchestrator>, std::int64_t sharedVaultId,
                                                         std::string name) -> QCoro::Task<> {
        renamed.push_back(std::to_string(sharedVaultId) + " " + name);
        co_return;
    };
    RawProSharedVaultContent content;
    content.folderList.push_back(FolderDTO{"2", "Inside", "0_0"});
    const auto shared = addSharedVault(3, content);
    // "sv3/0_0" is the root of shared vault 3 and goes to the hook. "sv3/2" is a folder inside it
    // and becomes an ordinary event in its queue.
    runTask(vault->editFolderName("sv3/0_0", "Team"));
    runTask(vault->editFolderName("sv3/2", "Renamed"));
    // Put back before the checks, because a failing ASSERT leaves the function at once.
    proVaultOrchestrationHooks() = saved;
    EXPECT_THAT(renamed, ElementsAre("3 Team"));
    ASSERT_EQ(shared->queue.size(), 1u);
    EXPECT_EQ(shared->queue[0].as<FolderEditionEvent>().elId(), "2");
    EXPECT_EQ(shared->queue[0].as<FolderEditionEvent>().name(), "Renamed");
}

// Folder sharing with the shared vault creation of the test: a double, created empty.
class ProFolderSharing : public ProVaultElements {
protected:
    void SetUp() override
    {
        // Must come first: it sets `vault`, which addSharedVault needs when the hook below is
        // called.
        ProVaultElements::SetUp();
        saved = proVaultOrchestrationHooks();
        // Stands in for the creation on the server. The id returned must be that of the double
        // just added, so that the copy which follows finds its target. `shared` is kept for the
        // test to read its queue.
        proVaultOrchestrationHooks().createSharedFolder = [this](std::shared_ptr<ProVaultOrchestrator>,
                                                                 std::string name) -> QCoro::Task<std::int64_t> {
            created.push_back(name);
            shared = addSharedVault(12);
            co_return 12;
        };
        // The server lists none of the doubles: its copy must not replace them.
        addOrganisationFault({{"action", "error"}, {"status", 500}, {"times", 0}, {"endpoint", "get-vault-data"}});
    }
    void TearDown() override
    {
        // The replaced hook captures this fixture, so it must be gone before the fixture is
        // destroyed.
        proVaultOrchestrationHooks() = saved;
        ProVaultElements::TearDown();
    }

    ProVaultOrchestrationHooks saved;
    std::vector<std::string> created;
    std::shared_ptr<QueueingSharedVault> shared;
};

TEST_F(ProFolderSharing, AFolderHoldingASharedVaultIsRefusedBeforeAnythingIsCreated)
{
    const std::string folder = runTask(vault->createFolder("Team", "0_0"));
    const std::string middle = runTask(vault->createFolder("Clients", folder));
    const std::string deep = runTask(vault->createFolder("Acme", middle));
    addSharedVault(9);
    // The shared vault sits three levels down, in Team, Clients, Acme. A check of the direct
    // children of Team would miss it.
    runTask(vault->moveSharedVaultIntoFolder("sv9/0_0", deep));
    ASSERT_TRUE(vault->unlockedState()->hasSharedVaultChild(folder));

    EXPECT_THROW(runTask(vault->makeFolderShared(folder, "Team", "0_0")),
                 CannotShareAFolderAlreadyContainingASharedFolder);
    // No shared vault was created, no event waits and all three folders remain, so the refusal
    // comes before the first change.
    EXPECT_THAT(created, IsEmpty());
    EXPECT_THAT(vault->eventQueue(), IsEmpty());
    EXPECT_EQ(vault->content().folderList.size(), 3u);

    // A folder of a shared vault is not shared again either.
    EXPECT_THROW(runTask(vault->makeFolderShared("sv9/2", "Inner", "sv9/0_0")), std::runtime_error);
    EXPECT_THAT(created, IsEmpty());
}

TEST_F(ProFolderSharing, TheContentIsCopiedIntoTheNewSharedVaultPlacedWhereTheFolderWas)
{
    const std::string parent = runTask(vault->createFolder("Parent", "0_0"));
    const std::string folder = runTask(vault->createFolder("Team", parent));
    const std::string sub = runTask(vault->createFolder("Codes", folder));
    createAccount("Wiki", folder);
    runTask(vault->createSecureCode("0000", "Alarm", std::nullopt, sub));

    // `parent` is where the new shared vault will stand, here the place of the folder it replaces.
    runTask(vault->makeFolderShared(folder, "Team", parent));
    EXPECT_THAT(created, ElementsAre("Team"));
    // The folder itself is not copied, since the shared vault takes its place: its direct children
    // go to the root "0_0". Ids start at 1 because the double is created empty, and Alarm follows
    // its folder, now 2.
    EXPECT_THAT(kindsAndIds(shared->queue),
                ElementsAre("createInternetAccount 1 in 0_0", "createFolder 2 in 0_0", "createSecureCode 3 in 2"));
    // One event of the vault is still waiting when the shared vault is synchronised, unlike in a
    // move, where the count is 0. The queue is empty again by the end.
    EXPECT_THAT(syncs, ElementsAre("sv12 after 1"));
    // The folder went for good with what it held, and the new shared vault stands where it was.
    EXPECT_THAT(accountNames(), IsEmpty());
    EXPECT_THAT(trashedNames(), IsEmpty());
    // Only Parent is left: both Team and its subfolder are gone.
    EXPECT_EQ(vault->content().folderList.size(), 1u);
    ASSERT_TRUE(vault->content().sharedVaultParentMap.has_value());
    // The map goes from the id of a shared vault, as text and without "sv", to the id of the
    // folder that holds it.
    const std::string* placed = findIn(*vault->content().sharedVaultParentMap, "12");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(*placed, parent);
    EXPECT_THAT(vault->eventQueue(), IsEmpty());
}

TEST_F(ProVaultElements, MovesRefuseOfflineBeforeTheLockCheck)
{
    // Locked and offline at once, so the type of the exception tells which check comes first. The
    // ids need not exist, because neither check gets as far as looking them up.
    runTask(vault->lock());
    connectivity().setValue(false);
    EXPECT_THROW(runTask(vault->moveInternetAccount("1", "0_0", true)), ForbiddenOperationWhenOffline);
    EXPECT_THROW(runTask(vault->moveSecureCode("1", "0_0", true)), ForbiddenOperationWhenOffline);
    EXPECT_THROW(runTask(vault->moveConnectorAccount("1", "0_0", true)), ForbiddenOperationWhenOffline);
    EXPECT_THROW(runTask(vault->moveFolder("1", "0_0", true, true)), ForbiddenOperationWhenOffline);
    EXPECT_THROW(runTask(vault->makeFolderShared("1", "x", "0_0")), ForbiddenOperationWhenOffline);
    connectivity().setValue(true);
    // The same call as the first one above, now online: the lock is the reason left.
    EXPECT_THROW(runTask(vault->moveInternetAccount("1", "0_0", true)), VaultLockedException);
    EXPECT_THROW(runTask(vault->createSecureCode("1", "x", std::nullopt, "0_0")), VaultLockedException);
}

}  // namespace
}  // namespace tessaly::testing

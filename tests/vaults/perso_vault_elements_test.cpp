// Element operations, moves and folder deletion of a personal vault, against the local personal
// server; its shared vaults are held in memory.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/state_error.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/elements/element_id.h"
#include "model/events/all_events.h"
#include "platform/async/attempt.h"
#include "support/import_of_codes.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "support/run_task.h"
#include "vaults/perso/shared_vault_creation.h"
#include "vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs element operations of a personal vault and compares what they leave in three places: the
// server's log, the logs of shared vaults held in memory, and the unlocked state that shows both.
// An identifier such as "1_9/0_0" sends an event to shared vault 1_9 as "0_0", while a plain one
// sends it through the personal queue, which synchronisation empties. An empty queue can mean sent
// or never queued, so tests note the log's length before an operation and read what was added
// after it. The sharing fixture further down replaces the creation of shared vaults with one in
// memory.
class PersoVaultElements : public PersoVaultTest {
protected:
    // The events of the server's log since `from` entries, in order.
    std::vector<TessalyEvent> serverEventsFrom(const PersoVaultOrchestrator& vault, std::size_t from)
    {
        std::vector<TessalyEvent> events;
        const auto log = serverLog(vault);
        for (std::size_t position = from; position < log.size(); ++position) {
            // An entry without an event fails the test but does not stop the loop, and the check
            // below keeps the empty optional from being read. The returned list is then shorter
            // than the part of the log it covers.
            EXPECT_TRUE(log[position].second.has_value());
            if (log[position].second) events.push_back(*log[position].second);
        }
        return events;
    }

    // The current device's index as text, the first part of the identifiers this device gives out
    // in the personal log.
    std::string device(const PersoVaultOrchestrator& vault)
    {
        return std::to_string(contentOf(vault)->metadata.currentDeviceIndex);
    }

    // The parent and the URLs are taken by value, so they live in the coroutine's frame; `vault`
    // is a reference and has to outlive the task. Login, name and password are fixed, so two calls
    // differ only in parent, URLs and `force`. The result is false when the account was refused as
    // a duplicate.
    QCoro::Task<bool> createAccount(PersoVaultOrchestrator& vault, std::string parent, std::vector<std::string> urls,
                                    bool force = false)
    {
        co_return co_await vault.createInternetAccount("ana", "Bank", std::nullopt, std::move(parent), "pw-1",
                                                       std::nullopt, std::move(urls), force);
    }
};

TEST_F(PersoVaultElements, NewElementsTakeTheDeviceIndexAndTheNextCounterWhichSurvivesARestart)
{
    const auto vault = createVault(0, "Personal");
    // With the last index at -1 the next one is 0, the number the first folder is expected to get.
    ASSERT_EQ(contentOf(*vault)->metadata.lastElementIndex, -1);
    const std::string d = device(*vault);
    const std::size_t before = serverLog(*vault).size();

    const std::string folder = runTask(vault->createFolder("Bank", "0_0"));
    runTask(vault->createSecureCode("1234", "Door", std::nullopt, folder));

    EXPECT_EQ(folder, d + "_0");
    const auto sent = serverEventsFrom(*vault, before);
    ASSERT_THAT(tags(sent), ElementsAre("createFolder", "createSecureCode"));
    // Folder and code draw from one counter, whatever their kind: the folder took 0, so the code
    // gets 1.
    EXPECT_EQ(sent[1].as<SecureCodeCreationEvent>().elId(), d + "_1");
    EXPECT_EQ(sent[1].as<SecureCodeCreationEvent>().parentID(), d + "_0");
    ASSERT_EQ(vault->unlockedState()->secureCodes().size(), 1u);

    // The counter went to the file with the synchronisation.
    const auto again = reloaded(*vault);
    // The second orchestrator starts locked and has to be opened before it can create anything.
    runTask(again->authWithoutPassword());
    // 0 and 1 are used, so the next counter is 2. Had it started again from 0, this folder would
    // share the identifier of "Bank".
    EXPECT_EQ(runTask(again->createFolder("Taxes", "0_0")), d + "_2");
}

TEST_F(PersoVaultElements, AParentInsideASharedVaultRoutesTheEventToItsLogWithInnerIdentifiers)
{
    const auto vault = createVault(0, "Personal");
    const auto shared = addSharedVault(*vault, "1_9");
    const std::size_t before = serverLog(*vault).size();

    EXPECT_TRUE(runTask(createAccount(*vault, "1_9/0_0", {"https://bank.example"})));
    const std::string folder = runTask(vault->createFolder("Cards", "1_9/0_0"));

    ASSERT_THAT(tags(shared->events), ElementsAre("createInternetAccount", "createFolder"));
    const auto& account = shared->events[0].as<InternetAccountCreationEvent>();
    // Inside the shared vault an identifier has three parts, the last being that vault's own
    // counter: 0 for the account, 1 for the folder. The personal vault shows the same account as
    // "1_9/1_3_0", with the shared vault's identifier in front.
    EXPECT_EQ(account.elId(), "1_3_0");
    EXPECT_EQ(account.parentID(), "0_0");
    // `createFolder` answers the inner identifier. A caller that wants to use the folder from the
    // personal vault has to put "1_9/" in front, as later tests do.
    EXPECT_EQ(folder, "1_3_1");
    // One synchronisation for each of the two creations.
    EXPECT_EQ(shared->synchronisations, 2);
    EXPECT_THAT(contentOf(*vault)->eventQueue, IsEmpty());
    // Nothing may go to the personal log: its length is unchanged, which the empty queue alone
    // would not prove.
    EXPECT_EQ(serverLog(*vault).size(), before);
    ASSERT_EQ(vault->unlockedState()->internetAccounts().size(), 1u);
    EXPECT_EQ(vault->unlockedState()->internetAccounts()[0]->id(), "1_9/1_3_0");

    // Editions name the element inside the shared vault; the shared vault's root renames it.
    vault->editInternetAccountName("1_9/1_3_0", "Bank 2");
    runTask(vault->editFolderName("1_9/1_3_1", "Debit cards"));
    runTask(vault->editFolderName("1_9/0_0", "Family"));
    ASSERT_THAT(tags(shared->events), ElementsAre("createInternetAccount", "createFolder", "editInternetAccountName",
                                                  "editFolder", "sharedVaultEditName"));
    EXPECT_EQ(shared->events[2].as<InternetAccountNameEditionEvent>().elId(), "1_3_0");
    EXPECT_EQ(shared->events[3].as<FolderEditionEvent>().elId(), "1_3_1");
    EXPECT_EQ(shared->events[4].as<SharedVaultNameEditionEvent>().name(), "Family");
    EXPECT_THAT(contentOf(*vault)->eventQueue, IsEmpty());

    // An unknown shared vault changes nothing.
    EXPECT_THROW(runTask(createAccount(*vault, "7_7/0_0", {"https://other.example"})), StateError);
    EXPECT_THROW(vault->editInternetAccountName("7_7/1_1", "x"), StateError);
    // Still the five events compared above: neither refused operation fell back to a vault that is
    // known.
    EXPECT_EQ(shared->events.size(), 5u);
    EXPECT_THAT(contentOf(*vault)->eventQueue, IsEmpty());
}

// One candidate, tried against an existing account with URLs a and b. `created` is the expected
// answer and also tells whether one event and one account are added.
struct DuplicateCase {
    const char* name;
    std::vector<std::string> urls;
    bool forceCreation;
    bool created;
};

class PersoVaultDuplicates : public PersoVaultElements, public ::testing::WithParamInterface<DuplicateCase> {};

// A candidate is a duplicate when the existing account already holds all its URLs: {a} is covered
// by {a, b}, while {a, b, c} is not, because of c. Login and name are the same in both accounts.
TEST_P(PersoVaultDuplicates, AnAccountWhoseUrlsCoverTheCandidatesIsADuplicate)
{
    const DuplicateCase& c = GetParam();
    const auto vault = createVault(0, "Personal");
    ASSERT_TRUE(runTask(createAccount(*vault, "0_0", {"https://a.example", "https://b.example"})));
    const std::size_t before = serverLog(*vault).size();

    EXPECT_EQ(runTask(createAccount(*vault, "0_0", c.urls, c.forceCreation)), c.created);

    // A refusal must leave no trace in the log, so the length is compared as well as the answer.
    EXPECT_EQ(serverLog(*vault).size(), before + (c.created ? 1 : 0));
    EXPECT_EQ(vault->unlockedState()->internetAccounts().size(), c.created ? 2u : 1u);
    EXPECT_THAT(contentOf(*vault)->eventQueue, IsEmpty());
}

// ForcedDuplicate has the URLs of FewerUrlsThanTheExisting, so the flag alone makes the
// difference.
INSTANTIATE_TEST_SUITE_P(
    Cases, PersoVaultDuplicates,
    ::testing::Values(DuplicateCase{"SameUrls", {"https://a.example", "https://b.example"}, false, false},
                      DuplicateCase{"FewerUrlsThanTheExisting", {"https://a.example"}, false, false},
                      DuplicateCase{"MoreUrlsThanTheExisting",
                                    {"https://a.example", "https://b.example", "https://c.example"},
                                    false,
                                    true},
                      DuplicateCase{"ForcedDuplicate", {"https://a.example"}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The two vaults have separate logs, so no single event can move an account across. The copy is
// written to the shared log, then the source is deleted and purged in the personal one.
TEST_F(PersoVaultElements, AnAccountMovedIntoASharedVaultIsCopiedThenDeletedAndPurged)
{
    const auto vault = createVault(0, "Personal");
    const auto shared = addSharedVault(*vault, "1_9");
    ASSERT_TRUE(runTask(createAccount(*vault, "0_0", {"https://bank.example"})));
    const std::string source = vault->unlockedState()->internetAccounts()[0]->id();
    const std::size_t before = serverLog(*vault).size();

    runTask(vault->moveInternetAccount(source, "1_9/0_0", true));

    ASSERT_THAT(tags(shared->events), ElementsAre("createInternetAccount"));
    EXPECT_EQ(shared->events[0].as<InternetAccountCreationEvent>().parentID(), "0_0");
    // The password has to travel with the copy, since the source is purged afterwards.
    EXPECT_EQ(shared->events[0].as<InternetAccountCreationEvent>().pwd(), "pw-1");
    const auto sent = serverEventsFrom(*vault, before);
    // Deletion alone would leave the source in the trash, from where it could come back beside its
    // copy.
    ASSERT_THAT(tags(sent), ElementsAre("deleteInternetAccount", "permanentlyDeleteInternetAccountFromTrash"));
    EXPECT_EQ(sent[0].as<InternetAccountDeletionEvent>().elId(), source);
    EXPECT_EQ(sent[1].as<InternetAccountPermanentDeletionFromTrashEvent>().elId(), source);
    const auto state = vault->unlockedState();
    ASSERT_EQ(state->internetAccounts().size(), 1u);
    // The copy has a new identifier, given by the shared vault; the old one is no longer valid
    // after the move.
    EXPECT_EQ(state->internetAccounts()[0]->id(), "1_9/1_3_0");
    EXPECT_THAT(state->trashedInternetAccounts(), IsEmpty());

    // Inside one shared vault a move is one event there, nothing in the personal log.
    const std::string folder = runTask(vault->createFolder("Inner", "1_9/0_0"));
    const std::size_t personalBefore = serverLog(*vault).size();
    runTask(vault->moveInternetAccount("1_9/1_3_0", "1_9/" + folder, true));
    ASSERT_THAT(tags(shared->events), ElementsAre("createInternetAccount", "createFolder", "moveInternetAccount"));
    EXPECT_EQ(shared->events[2].as<InternetAccountMoveEvent>().elId(), "1_3_0");
    EXPECT_EQ(shared->events[2].as<InternetAccountMoveEvent>().parentID(), folder);
    EXPECT_EQ(serverLog(*vault).size(), personalBefore);
}

TEST_F(PersoVaultElements, ACrossingMoveWithoutSynchronisationOnlyWritesTheCopy)
{
    const auto vault = createVault(0, "Personal");
    const auto shared = addSharedVault(*vault, "1_9");
    runTask(vault->createSecureCode("1234", "Door", std::nullopt, "0_0"));
    const std::string source = vault->unlockedState()->secureCodes()[0]->id();

    // The last argument turns synchronisation off. On this path the source is neither deleted nor
    // purged, so the state shows the code twice: at its old place and in the shared vault.
    runTask(vault->moveSecureCode(source, "1_9/0_0", false));

    EXPECT_THAT(tags(shared->events), ElementsAre("createSecureCode"));
    EXPECT_EQ(shared->synchronisations, 0);
    EXPECT_THAT(contentOf(*vault)->eventQueue, IsEmpty());
    EXPECT_EQ(vault->unlockedState()->secureCodes().size(), 2u);
}

TEST_F(PersoVaultElements, AFolderWithTwoSubFoldersMovedIntoASharedVaultGivesThreeNewFolders)
{
    const auto vault = createVault(0, "Personal");
    const auto shared = addSharedVault(*vault, "1_9");
    const std::string top = runTask(vault->createFolder("Top", "0_0"));
    const std::string left = runTask(vault->createFolder("Left", top));
    const std::string right = runTask(vault->createFolder("Right", top));
    runTask(vault->createSecureCode("1234", "Door", std::nullopt, left));
    const std::size_t before = serverLog(*vault).size();

    runTask(vault->moveFolder(top, "1_9/0_0", true, true));

    std::vector<std::string> created = createdFolders(shared->events);
    ASSERT_EQ(created.size(), 3u);
    // Three created folders and three distinct identifiers: no copy was given one already used by
    // another.
    EXPECT_EQ(std::set<std::string>(created.begin(), created.end()).size(), 3u);
    // A folder has to exist before its children can name it as parent, so the copy of Top is the
    // first event. Its identifier is new, and the copies of Left and Right must refer to it and
    // not to the old one.
    const auto& topCopy = shared->events[0].as<FolderCreationEvent>();
    EXPECT_EQ(topCopy.parentID(), "0_0");
    std::vector<std::string> subFolderParents;
    std::vector<std::string> subFolderNames;
    for (const TessalyEvent& event : shared->events) {
        // Leaves out the copy of Top and events of other kinds, so the two lists hold the
        // sub-folders alone, in log order.
        if (const auto* folder = event.getIf<FolderCreationEvent>(); folder && folder->elId() != topCopy.elId()) {
            subFolderParents.push_back(folder->parentID());
            subFolderNames.push_back(folder->name());
        }
    }
    EXPECT_THAT(subFolderParents, ElementsAre(topCopy.elId(), topCopy.elId()));
    EXPECT_THAT(subFolderNames, ElementsAre("Left", "Right"));
    const std::vector<std::string> sharedTags = tags(shared->events);
    // The code must be copied once, although it sits one level down. Its place among the other
    // events is left open.
    EXPECT_EQ(std::count(sharedTags.begin(), sharedTags.end(), "createSecureCode"), 1);

    // Multisets, so that a folder deleted or purged twice shows up as an extra entry; a set would
    // hide it.
    std::multiset<std::string> deleted;
    std::multiset<std::string> purged;
    for (const TessalyEvent& event : serverEventsFrom(*vault, before)) {
        if (const auto* deletion = event.getIf<FolderDeletionEvent>()) deleted.insert(deletion->elId());
        if (const auto* purge = event.getIf<FolderPermanentDeletionFromTrashEvent>()) purged.insert(purge->elId());
    }
    // The outer parentheses are needed: without them the preprocessor would split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(deleted, (std::multiset<std::string>{top, left, right}));
    EXPECT_EQ(purged, (std::multiset<std::string>{top, left, right}));
    const auto state = vault->unlockedState();
    EXPECT_THAT(state->trashedFolders(), IsEmpty());
    EXPECT_THAT(state->trashedSecureCodes(), IsEmpty());
    // The shared vault's root and the three copies.
    EXPECT_EQ(state->folders().size(), 4u);
}

TEST_F(PersoVaultElements, AFolderDeletionGivesEveryDescendantTheSameDeletedAt)
{
    const auto vault = createVault(0, "Personal");
    const std::string top = runTask(vault->createFolder("Top", "0_0"));
    const std::string sub = runTask(vault->createFolder("Sub", top));
    ASSERT_TRUE(runTask(createAccount(*vault, top, {"https://bank.example"})));
    runTask(vault->createSecureCode("1234", "Door", std::nullopt, sub));
    ASSERT_TRUE(runTask(vault->createInternetAccount("bo", "Mail", std::nullopt, sub, "pw-2", std::nullopt,
                                                     {"https://mail.example"})));
    const std::size_t before = serverLog(*vault).size();

    runTask(vault->deleteFolder(top, true, false, true));

    // Dates are collected as text in a set, so five events with one common date give a size of 1,
    // and a single differing date makes it 2.
    std::set<std::string> dates;
    std::vector<std::string> kinds;
    for (const TessalyEvent& event : serverEventsFrom(*vault, before)) {
        kinds.emplace_back(event.tag());
        if (const auto* e = event.getIf<InternetAccountDeletionEvent>()) dates.insert(e->deletedAt().toIso8601String());
        if (const auto* e = event.getIf<SecureCodeDeletionEvent>()) dates.insert(e->deletedAt().toIso8601String());
        if (const auto* e = event.getIf<FolderDeletionEvent>()) dates.insert(e->deletedAt().toIso8601String());
    }
    // Elements of both levels come first, then the folders, so no folder is deleted in the log
    // while something in it is not.
    EXPECT_THAT(kinds, ElementsAre("deleteInternetAccount", "deleteInternetAccount", "deleteSecureCode",
                                   "deleteFolder", "deleteFolder"));
    EXPECT_EQ(dates.size(), 1u);
    const auto state = vault->unlockedState();
    EXPECT_EQ(state->trashedFolders().size(), 2u);
    EXPECT_EQ(state->trashedInternetAccounts().size(), 2u);
    EXPECT_EQ(state->trashedSecureCodes().size(), 1u);
    // The sub-folder has to go too; left behind, it would name a parent that is in the trash.
    EXPECT_THAT(state->folders(), IsEmpty());
}

TEST_F(PersoVaultElements, PurgingAFolderTakesWhatWasTrashedWithItInItsOwnLog)
{
    const auto vault = createVault(0, "Personal");
    const auto shared = addSharedVault(*vault, "1_9");
    const std::string top = runTask(vault->createFolder("Top", "1_9/0_0"));
    // `createFolder` answered the identifier without its vault, so the prefix is added to address
    // the folder from the personal vault.
    runTask(vault->createSecureCode("1234", "Door", std::nullopt, "1_9/" + top));
    runTask(vault->deleteFolder("1_9/" + top, true, false, true));
    const std::string untrashed = runTask(vault->createFolder("Kept", "0_0"));
    const std::size_t before = serverLog(*vault).size();

    runTask(vault->permanentlyDeleteFolderFromTrash("1_9/" + top));
    runTask(vault->permanentlyDeleteFolderFromTrash(untrashed));

    const std::vector<std::string> sharedTags = tags(shared->events);
    // Fatal, because `end() - 2` below is only valid with two elements or more.
    ASSERT_GE(sharedTags.size(), 2u);
    // The log also holds the creations and deletions made during the setup, so only its last two
    // events are compared.
    EXPECT_THAT(std::vector<std::string>(sharedTags.end() - 2, sharedTags.end()),
                ElementsAre("permanentlyDeleteFolderFromTrash", "permanentlyDeleteSecureCodeFromTrash"));
    // The folder took counter 0 in the shared vault and the code 1, so this is the code that was
    // trashed with the folder.
    EXPECT_EQ(shared->events.back().as<SecureCodePermanentDeletionFromTrashEvent>().elId(), "1_3_1");
    // A folder that is not in the trash takes only itself.
    EXPECT_THAT(tags(serverEventsFrom(*vault, before)), ElementsAre("permanentlyDeleteFolderFromTrash"));
    const auto state = vault->unlockedState();
    EXPECT_THAT(state->trashedFolders(), IsEmpty());
    EXPECT_THAT(state->trashedSecureCodes(), IsEmpty());
}

TEST_F(PersoVaultElements, ASharedVaultIsNeverPlacedInsideAnother)
{
    const auto vault = createVault(0, "Personal");
    addSharedVault(*vault, "1_9");
    // Vault 1_8 was never added, and the exception is still the one about placement: the refusal
    // rests on the target and does not need the moved vault to exist.
    EXPECT_THROW(runTask(vault->moveSharedVaultIntoFolder("1_8/0_0", "1_9/0_0")),
                 MoveSharedVaultInsideSharedVaultException);
    EXPECT_THAT(contentOf(*vault)->eventQueue, IsEmpty());

    const std::size_t before = serverLog(*vault).size();
    runTask(vault->moveSharedVaultIntoFolder("1_9/0_0", "0_0"));
    const auto sent = serverEventsFrom(*vault, before);
    ASSERT_THAT(tags(sent), ElementsAre("moveSharedVaultIntoFolder"));
    // The event names the shared vault by "1_9" alone, without the root part "0_0" that the call
    // was given.
    EXPECT_EQ(sent[0].as<SharedVaultMoveToFolder>().sharedVaultId(), "1_9");
}

TEST_F(PersoVaultElements, LockedVaultsRefuseOperationsBeforeChangingAnything)
{
    const auto vault = createVault(0, "Personal");
    runTask(vault->lock());
    EXPECT_THROW(runTask(vault->createFolder("Bank", "0_0")), VaultLockedException);
    // A plain call, so the exception comes straight from it and not through a task.
    EXPECT_THROW(vault->editCreditCardTitle("1_1", "Visa"), VaultLockedException);
    // The editions without lock check fail with an internal error instead.
    EXPECT_THROW(vault->editIbanTitle("1_1", "Main"), StateError);
    // Unlike the calls above, this one ends without an exception on a locked vault, so a caller
    // cannot learn from it that the vault was locked.
    EXPECT_NO_THROW(runTask(vault->addInternetAccountUrl("1_1", "https://x.example")));
}

TEST_F(PersoVaultElements, CardNumbersKeepTheirDigitsAndEmptyAddressesAreDropped)
{
    const auto vault = createVault(0, "Personal");
    // Spaces and dashes are both used as separators here, and both have to be gone from the stored
    // number.
    runTask(vault->createCreditCard("4970 1012-3456 7890", "Visa", "123", DateTime::local(2030, 1), "Ana", "75001"));
    ASSERT_TRUE(runTask(createAccount(*vault, "0_0", {"https://bank.example"})));
    const std::string account = vault->unlockedState()->internetAccounts()[0]->id();
    runTask(vault->editInternetAccountUrls(account, {"https://", "https://new.example"}, true));
    runTask(vault->addInternetAccountUrl(account, ""));

    const auto state = vault->unlockedState();
    ASSERT_EQ(state->creditCards().size(), 1u);
    EXPECT_EQ(state->creditCards()[0].cardNumber, "4970101234567890");
    EXPECT_THAT(state->internetAccounts()[0]->urls(), ElementsAre("https://new.example"));
}

TEST_F(PersoVaultElements, PasswordHistoryHoldsTheCreationAndEveryEditionWithAPassword)
{
    const auto vault = createVault(0, "Personal");
    ASSERT_TRUE(runTask(createAccount(*vault, "0_0", {"https://bank.example"})));
    const std::string account = vault->unlockedState()->internetAccounts()[0]->id();
    runTask(vault->editInternetAccountPassword(account, "pw-2", true));
    // An edition to an empty password changes the account but leaves no entry in the history.
    runTask(vault->editInternetAccountPassword(account, "", true));
    // Without synchronisation the edition only waits in the queue. The history lists it all the
    // same, so it is read from the events and not from the state shown.
    runTask(vault->editInternetAccountPassword(account, "pw-3", false));

    std::vector<std::string> passwords;
    for (const auto& entry : vault->getPasswordEditionHistory(account)) passwords.push_back(entry.password);
    EXPECT_THAT(passwords, ElementsAre("pw-1", "pw-2", "pw-3"));
    // pw-3 is only queued: the state and the reuse count still show the empty password.
    EXPECT_EQ(vault->getPasswordOccurencesCount(""), 0);
    // "pw-2" is in the history but no longer in use, since the empty password replaced it.
    EXPECT_EQ(vault->getPasswordOccurencesCount("pw-2"), 0);
}

TEST_F(PersoVaultElements, PasswordReuseCountsFollowEveryNewStateAndEndAtLock)
{
    const auto vault = createVault(0, "Personal");
    // Creation is forced because all three have the same URL: the second would be refused as a
    // duplicate otherwise.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(runTask(createAccount(*vault, "0_0", {"https://bank.example"}, true)));
    const std::string first = vault->unlockedState()->internetAccounts()[0]->id();
    const std::string second = vault->unlockedState()->internetAccounts()[1]->id();
    EXPECT_EQ(vault->getPasswordOccurencesCount("pw-1"), 3);

    runTask(vault->editInternetAccountPassword(first, "pw-2", true));
    runTask(vault->editInternetAccountPassword(second, "", true));
    struct Case {
        std::string password;
        std::int64_t count;
    };
    // After the two editions one account has pw-1, one has pw-2 and one has none. The empty
    // password counts 0 although an account holds it. "pw-" and "pw-1 " show that the whole text
    // must match, with no prefix search and no trimming.
    for (const Case& c : std::vector<Case>{{"pw-1", 1}, {"pw-2", 1}, {"", 0}, {"pw-", 0}, {"pw-1 ", 0}}) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(vault->getPasswordOccurencesCount(c.password), c.count);
    }

    runTask(vault->lock());
    // After the lock the count answers 0 and does not throw; the earlier figures must not stay
    // readable.
    EXPECT_EQ(vault->getPasswordOccurencesCount("pw-1"), 0);
}

TEST_F(PersoVaultElements, TheExportLeavesOutSharedVaultsIOnlyRead)
{
    const auto vault = createVault(0, "Personal");
    const auto owned = addSharedVault(*vault, "1_8");
    const auto read = addSharedVault(*vault, "1_9");
    read->accessLevel = AccessLevel::ReaderAccess;
    const std::string folder = runTask(vault->createFolder("Home", "0_0"));
    runTask(vault->createSecureCode("1234", "Door", std::nullopt, folder));
    ASSERT_TRUE(runTask(createAccount(*vault, "1_8/0_0", {"https://owned.example"})));
    // The in-memory vault takes the event in spite of its reader level, so there is an account the
    // export has to leave out.
    ASSERT_TRUE(runTask(vault->createInternetAccount("x", "Read", std::nullopt, "1_9/0_0", "pw-9", std::nullopt,
                                                     {"https://read.example"})));

    const std::vector<ExportStructure> rows = vault->generateExport();
    // Bank from the owned shared vault and Door from the personal one; "Read" is missing.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Bank");
    EXPECT_THAT(rows[0].urls, ElementsAre("https://owned.example"));
    // Compares the whole row: a code has no URLs, and its folder is given by the name "Home", not
    // by identifier. The parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(rows[1], (ExportStructure{"Door", {}, "", "1234", "", "Home", "", true}));
}

TEST_F(PersoVaultElements, AnImportQueuesItsEventsWithoutSynchronising)
{
    const auto vault = createVault(0, "Personal");
    const std::size_t before = serverLog(*vault).size();
    // Takes the folder's identifier first, so that the code can name it as parent before either
    // event is in the vault. Both events are handed over in one call, and the number returned
    // comes back from `importDataFromFile`.
    ImportDataHelper helper = [](ImportTarget target) -> QCoro::Task<std::int64_t> {
        const std::string folder = target.nextElementID();
        std::vector<TessalyEvent> events;
        events.emplace_back(FolderCreationEvent(folder, "Imported", "0_0"));
        events.emplace_back(SecureCodeCreationEvent(target.nextElementID(), "Safe", "0000", folder, std::nullopt));
        target.addEvents(std::move(events));
        co_return 1;
    };

    EXPECT_EQ(runTask(vault->importDataFromFile(helper)), 1);
    EXPECT_THAT(tags(contentOf(*vault)->eventQueue), ElementsAre("createFolder", "createSecureCode"));
    // The imported code is already shown while its event still waits: the state covers the queue
    // too.
    EXPECT_EQ(vault->unlockedState()->secureCodes().size(), 1u);
    EXPECT_EQ(serverLog(*vault).size(), before);

    runTask(vault->syncAfterImport());
    EXPECT_THAT(contentOf(*vault)->eventQueue, IsEmpty());
    // The separate synchronisation sends what the import queued, two events.
    EXPECT_EQ(serverLog(*vault).size(), before + 2);
}

// An import's events are queued together or not at all: memory that runs out at any block the
// import asks for of the vault fails it, the queue and what is shown left as they were, or lets it
// end, its events all queued (shown by the next state built when this one could not be).
TEST_F(PersoVaultElements, AnImportThatRunsOutOfMemoryQueuesAllOrNoneOfItsEvents)
{
    constexpr int kCodes = 40;
    const auto vault = createVault(0, "Personal");
    // A change already waits: the import's events join a queue that has to grow.
    vault->addEvent(FolderCreationEvent("1_90", "Waiting", "0_0"));
    // A copy, so that it keeps the queue as it was before the imports: it is what each failure is
    // compared with, and what the queue is restored from.
    const std::vector<TessalyEvent> queued = contentOf(*vault)->eventQueue;
    const ImportDataHelper helper = importOfCodes(kCodes);
    bool reached = true;
    // Refuses the first block, then the second, and so on. The loop ends once `reached` reports
    // that the import finished without asking for block n, so each block it does ask for has been
    // refused once.
    for (std::size_t n = 1; reached; ++n) {
        const auto shown = vault->unlockedState();
        // The import runs to its end in the call: nothing in it waits.
        const std::exception_ptr failure = runRefusingBlock(n, [&] { return vault->importDataFromFile(helper); }, reached);
        if (failure) {
            EXPECT_NE(failureAs<std::bad_alloc>(failure), nullptr) << "block " << n;
            EXPECT_EQ(contentOf(*vault)->eventQueue, queued) << "block " << n;
            // Compares with the state taken before the import, so a failed import may not even
            // publish a new one with the same content.
            EXPECT_EQ(vault->unlockedState(), shown) << "block " << n;
        } else {
            EXPECT_EQ(contentOf(*vault)->eventQueue.size(), queued.size() + kCodes) << "block " << n;
            // An unchanged state after a success means that the events were queued but no new
            // state was built. It is built here, so that the count below sees all forty codes.
            if (vault->unlockedState() == shown) vault->_rebuildFullState();
            EXPECT_EQ(vault->unlockedState()->secureCodes().size(), shown->secureCodes().size() + kCodes) << "block " << n;
        }
        // As it was, room included, for the next block.
        PersoVaultOrchestratorTestAccess::eventQueue(*vault) = std::vector<TessalyEvent>(queued);
        // The state has to follow the restored queue, or the next round would take this round's
        // codes as its starting point.
        vault->_rebuildFullState();
    }
}

// Installs its own creation of shared vaults, so that `makeFolderShared` runs in full while the
// new vault stays in memory, where its events can be read.
class PersoVaultFolderSharing : public PersoVaultElements {
protected:
    void SetUp() override
    {
        PersoVaultElements::SetUp();
        // Does what the sharing relies on: queues the creation event in the personal vault,
        // attaches vault 1_50, names it and answers its identifier. The hook is not tied to one
        // vault and captures this fixture, so it must be removed before the fixture ends.
        setCreateSharedVault([this](std::shared_ptr<PersoVaultOrchestrator> vault, std::string name,
                                    std::string) -> QCoro::Task<std::string> {
            // Counted before anything else, so a test can prove that a refusal came before the
            // creation.
            ++creations;
            vault->addEvent(SharedVaultCreationEvent("1_50", "server-50", base64Encode(std::string(32, '\x05'))));
            created = addSharedVault(*vault, "1_50");
            // This naming is why "sharedVaultEditName" is the first event in the new vault, ahead
            // of the copies.
            created->addEvent(SharedVaultNameEditionEvent(name));
            co_return "1_50";
        });
    }
    void TearDown() override
    {
        // Removed first, while the fixture captured by the hook is still whole.
        setCreateSharedVault(nullptr);
        PersoVaultElements::TearDown();
    }

    int creations = 0;
    // Null until the hook has run, so it may be read only after a successful `makeFolderShared`.
    std::shared_ptr<TestSharedVault> created;
};

TEST_F(PersoVaultFolderSharing, ASharedFolderIsCopiedUnderNewIdentifiersAndTheFolderPurged)
{
    const auto vault = createVault(0, "Personal");
    const std::string family = runTask(vault->createFolder("Family", "0_0"));
    const std::string sub = runTask(vault->createFolder("Sub", family));
    ASSERT_TRUE(runTask(createAccount(*vault, family, {"https://bank.example"})));
    runTask(vault->createSecureCode("1234", "Door", std::nullopt, sub));
    const std::size_t before = serverLog(*vault).size();

    runTask(vault->makeFolderShared(family, "Family", "Ana", "0_0"));

    // There is a single createFolder, for Sub. Family gets no folder of its own, because the root
    // of the new vault takes its place.
    ASSERT_THAT(tags(created->events),
                ElementsAre("sharedVaultEditName", "createInternetAccount", "createFolder", "createSecureCode"));
    // The account lay directly in Family, so its copy lies at the root "0_0" of the shared vault.
    EXPECT_EQ(created->events[1].as<InternetAccountCreationEvent>().parentID(), "0_0");
    const auto& folderCopy = created->events[2].as<FolderCreationEvent>();
    EXPECT_EQ(folderCopy.parentID(), "0_0");
    // The code has to follow the copy of Sub under its new identifier; the old one means nothing
    // in the shared log.
    EXPECT_EQ(created->events[3].as<SecureCodeCreationEvent>().parentID(), folderCopy.elId());
    EXPECT_GE(created->synchronisations, 1);

    const auto sent = serverEventsFrom(*vault, before);
    const std::vector<std::string> sentTags = tags(sent);
    ASSERT_FALSE(sent.empty());
    // The creation has to be the first event, because the move right after it refers to the new
    // vault 1_50.
    EXPECT_EQ(sentTags[0], "createSharedVault");
    EXPECT_EQ(sent[1].as<SharedVaultMoveToFolder>().sharedVaultId(), "1_50");
    // The new vault takes the place given as the last argument of `makeFolderShared`, here the
    // root.
    EXPECT_EQ(sent[1].as<SharedVaultMoveToFolder>().elId(), "0_0");
    // One purge for Family and one for Sub, so the originals do not stay in the trash next to
    // their copies.
    EXPECT_EQ(std::count(sentTags.begin(), sentTags.end(), "permanentlyDeleteFolderFromTrash"), 2);
    const auto state = vault->unlockedState();
    // The personal folders are gone, so each folder still shown must belong to a shared vault.
    for (const auto& folder : state->folders()) EXPECT_TRUE(ElementIDX::isShared(folder->id())) << folder->id();
    ASSERT_EQ(state->internetAccounts().size(), 1u);
    EXPECT_EQ(state->internetAccounts()[0]->id(), "1_50/1_3_0");
    EXPECT_THAT(state->trashedFolders(), IsEmpty());
    EXPECT_THAT(state->trashedInternetAccounts(), IsEmpty());
    EXPECT_THAT(state->trashedSecureCodes(), IsEmpty());
}

TEST_F(PersoVaultFolderSharing, FoldersInOrAboveASharedVaultAreRefusedBeforeAnyChange)
{
    const auto vault = createVault(0, "Personal");
    const auto shared = addSharedVault(*vault, "1_9");
    shared->addEvent(SharedVaultNameEditionEvent("Holiday"));
    const std::string top = runTask(vault->createFolder("Top", "0_0"));
    const std::string middle = runTask(vault->createFolder("Middle", top));
    const std::string bottom = runTask(vault->createFolder("Bottom", middle));
    // The shared vault is placed three levels below the root, under Bottom. Sharing Top has to be
    // refused although Top does not hold it directly, so the search must go through all levels.
    runTask(vault->moveSharedVaultIntoFolder("1_9/0_0", bottom));
    const std::size_t before = serverLog(*vault).size();

    EXPECT_THROW(runTask(vault->makeFolderShared(top, "Top", "Ana", "0_0")),
                 CannotShareAFolderAlreadyContainingASharedFolder);
    // Written as try and catch because the message is compared as well. ADD_FAILURE is needed:
    // without it a call that did not throw would pass unnoticed.
    try {
        runTask(vault->makeFolderShared("1_9/0_0", "Again", "Ana", bottom));
        ADD_FAILURE() << "a folder of a shared vault was shared";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot share a folder that is already in a shared vault");
    }
    // Zero shows that both refusals came before a shared vault was created, so there is nothing to
    // undo.
    EXPECT_EQ(creations, 0);
    EXPECT_THAT(contentOf(*vault)->eventQueue, IsEmpty());
    EXPECT_EQ(serverLog(*vault).size(), before);
}

TEST_F(PersoVaultElements, DevicesAreBehindOnlyWhenBelowTheHighestIndexAndMissingEvents)
{
    const auto vault = createVault(0, "Personal");
    const std::vector<DeviceStatus> statuses = runTask(vault->getDeviceSyncStatuses());
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_TRUE(vault->isCurrentDevice(statuses[0].deviceIndex));
    EXPECT_FALSE(statuses[0].isBehind);

    // The highest index in the table is 10. Device 2 misses an event but has reached 10, device 4
    // is at 7 but misses none, and neither is behind. Device 3 is at 7 and misses event 8, so it
    // alone meets both conditions.
    const std::vector<DeviceStatus> table = DeviceStatus::fromResponses({
        {1, "7.5.0", 10, {}, {}, {}},
        {2, "7.5.0", 10, {3}, {}, {}},
        {3, "7.5.0", 7, {8}, {}, {}},
        {4, "7.5.0", 7, {}, {}, {}},
    });
    std::vector<bool> behind;
    for (const DeviceStatus& status : table) behind.push_back(status.isBehind);
    EXPECT_THAT(behind, ElementsAre(false, false, true, false));

    runTask(vault->lock());
    // The same index was the current device before the lock; a locked vault answers false and does
    // not throw.
    EXPECT_FALSE(vault->isCurrentDevice(statuses[0].deviceIndex));
}

TEST_F(PersoVaultElements, ARevokedDeviceLearnsOfItThroughTheLogAndTheServer)
{
    const auto vault = createVault(0, "Personal");
    const PersoVaultMetadata metadata = contentOf(*vault)->metadata;
    runTask(vault->revokeDevice(7));
    const auto log = serverLog(*vault);
    ASSERT_TRUE(log.back().second.has_value());
    EXPECT_EQ(log.back().second->as<DeviceRemovalEvent>().index(), 7);
    // The request is made in the name of device 7, with the vault's own credentials, so the
    // refusal is due to the revoked index.
    EXPECT_THROW(runTask(api().getPersoVaultEvents(metadata.syncID.value(), metadata.syncAuthCode, -1, 7)),
                 PersoDeviceRevokedException);
}

TEST_F(PersoVaultElements, ARevokedDeviceSaysHowManyOfItsChangesWillNeverBeSent)
{
    // The number of waiting changes also serves as the vault index, so the two rounds use separate
    // vaults, 0 and 2.
    for (const std::size_t waiting : {std::size_t{0}, std::size_t{2}}) {
        SCOPED_TRACE(waiting);
        const auto vault = createVault(static_cast<std::int64_t>(waiting), "Personal");
        const PersoVaultMetadata metadata = contentOf(*vault)->metadata;
        // Revoked on the server, as another device of the vault does.
        runTask(api().revokeDevice(metadata.currentDeviceIndex, metadata.currentDeviceIndex, metadata.syncAuthCode,
                                   metadata.syncID.value()));
        for (std::size_t i = 0; i < waiting; ++i) {
            // `addEvent` only queues, so the server has not seen these changes when the
            // synchronisation is refused.
            vault->addEvent(FolderCreationEvent(vault->_nextElementID(), "Waiting", "0_0"));
        }

        // `attempt` turns the failure into a value, so the test can read the count the exception
        // carries and not just its type.
        const Attempt<> synchronised = runTask(attempt(vault->launchDeviceSynchro()));
        const auto* revoked = synchronised.failureAs<PersoDeviceRevokedException>();
        ASSERT_NE(revoked, nullptr);
        EXPECT_EQ(revoked->unsentChanges(), waiting);
        EXPECT_EQ(contentOf(*vault)->eventQueue.size(), waiting) << "still shown, never sent";
    }
}

}  // namespace
}  // namespace tessaly::testing

// Rebuilding a personal vault state from its main log and its shared vaults' logs.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json_write.h"
#include "model/perso/perso_vault_state.h"
#include "model/queries/credential_queries.h"
#include "perso_event_builders.h"
#include "support/recording_error_reporter.h"

namespace tessaly {
namespace {

using namespace testing::perso;
using State = std::shared_ptr<const PersoVaultStateUnlocked>;

// Replays the main log together with the shared vaults' logs; leaving out the second argument
// tests the main log alone.
State rebuild(const std::vector<TessalyEvent>& mainLog,
              const std::vector<PersoSharedVaultLog>& sharedLogs = {})
{
    return PersoVaultStateUnlocked::initWithEvents(mainLog, sharedLogs);
}

// Collects identifiers in list order, so comparing the result checks the order and the duplicates
// as well as the content. It serves both lists of pointers to views and lists of plain records.
template <class List>
std::vector<std::string> idsOf(const List& list)
{
    std::vector<std::string> ids;
    for (const auto& item : list) {
        // The choice is made at compile time for each list type: a record has no arrow operator,
        // so the condition is false and the accessor call is never compiled for it.
        if constexpr (requires { item->id(); }) {
            ids.push_back(item->id());
        } else {
            ids.push_back(item.id);
        }
    }
    return ids;
}

// Reads the parents in the same way; position n here belongs to position n of idsOf on the same
// list.
template <class List>
std::vector<std::string> parentsOf(const List& list)
{
    std::vector<std::string> parents;
    for (const auto& item : list) {
        if constexpr (requires { item->parentID(); }) {
            parents.push_back(item->parentID());
        } else {
            parents.push_back(item.parentID);
        }
    }
    return parents;
}

using Strings = std::vector<std::string>;

// An empty log still gives an unlocked state, not a null pointer or a locked one.
TEST(PersoVaultState, StartsLockedAndTellsItsKind)
{
    const PersoVaultStateLocked locked;
    EXPECT_FALSE(locked.isUnlocked());
    EXPECT_TRUE(rebuild({})->isUnlocked());
}

// For codes and accounts a second creation with the same identifier takes the old element out and
// appends the new one at the end, so it changes the order too.
TEST(PersoVaultState, CreationReplacesCodesAndAccountsButAddsOtherElements)
{
    const State state = rebuild({createCode("1_1", "0_0", "first"), createCode("1_2"),
                                 createCode("1_1", "0_0", "second"), createAccount("1_1"),
                                 createAccount("1_2"), createAccount("1_1", "0_0", {}, "again")});
    // After the creations of 1_1, 1_2 and 1_1 again, the first 1_1 is gone and the new one stands
    // behind 1_2.
    EXPECT_EQ(idsOf(state->secureCodes()), (Strings{"1_2", "1_1"}));
    EXPECT_EQ(state->secureCodes()[1]->name(), "second");
    EXPECT_EQ(idsOf(state->internetAccounts()), (Strings{"1_2", "1_1"}));
    EXPECT_EQ(state->internetAccounts()[1]->name(), "again");
}

// Two creations with one identifier leave two elements; an edit changes both and a deletion
// removes both.
TEST(PersoVaultState, AppendedElementsWithOneIdentifierAreEditedAndRemovedTogether)
{
    using Read = std::function<Strings(const PersoVaultStateUnlocked&)>;
    // One row per element kind. The creation is replayed twice, the edit changes the text from "a"
    // to "b", and the reader returns that text for each element left, so one list shows both the
    // count and the values.
    struct Case {
        const char* kind;
        TessalyEvent create;
        TessalyEvent edit;
        TessalyEvent remove;
        Read read;
    };
    // Two rows hold markers instead of real steps: the device row uses an unknown event because it
    // has no edit to try, and the folder row uses a permanent deletion that names no existing
    // folder, since folder deletion is checked separately below.
    const Case cases[] = {
        {"credit card",
         CreditCardCreationEvent("1_1", "a", "4111", "ANN", kDate, "75001", std::nullopt),
         CreditCardTitleEditionEvent("1_1", "b", kDate), CreditCardDeletionEvent("1_1"),
         [](const auto& s) {
             Strings out;
             for (const auto& c : s.creditCards()) out.push_back(c.cardTitle);
             return out;
         }},
        {"iban", IbanCreationEvent("1_1", "a", "FR76", "BIC", "Ann"),
         IbanTitleEditionEvent("1_1", "b", kDate), IbanDeletionEvent("1_1"),
         [](const auto& s) {
             Strings out;
             for (const auto& i : s.ibans()) out.push_back(i.ibanTitle);
             return out;
         }},
        {"folder", FolderCreationEvent("1_1", "a", "0_0"), FolderEditionEvent("1_1", "b", kDate),
         FolderPermanentDeletionFromTrashEvent("none"),
         [](const auto& s) {
             Strings out;
             for (const auto& f : s.folders()) out.push_back(f->name());
             return out;
         }},
        {"connector account",
         ConnectorAccountCreationEvent("1_1", "a", "u", "l", "p", std::nullopt, "0_0", kDate, {}),
         ConnectorAccountNameEditionEvent("1_1", "b", kDate), ConnectorAccountDeletionEvent("1_1"),
         [](const auto& s) {
             Strings out;
             for (const auto& c : s.connectorAccounts()) out.push_back(c->name());
             return out;
         }},
        {"device", DeviceAdditionEvent(3, "a", "1.0", kDate), UnknownEvent({}),
         DeviceRemovalEvent(3),
         [](const auto& s) {
             Strings out;
             for (const auto& d : s.devices()) out.push_back(d.name);
             return out;
         }},
        {"trusted contact", TrustedContactAdditionEvent("rel", "a", "S3CRET"),
         TrustedContactNameEditionEvent("rel", "b"), TrustedContactDropEvent("rel"),
         [](const auto& s) {
             Strings out;
             for (const auto& c : s.trustedContacts()) out.push_back(c.name);
             return out;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A marker edit changes nothing, so for devices the expected texts stay "a", "a" after it.
        const bool hasEdit = c.edit.kind() != EventKind::unknownEvent;
        // Two entries here prove that creation appends; a kind that replaced its element would
        // give a single "a".
        EXPECT_EQ(c.read(*rebuild({c.create, c.create})), (Strings{"a", "a"}));
        const Strings edited = hasEdit ? Strings{"b", "b"} : Strings{"a", "a"};
        EXPECT_EQ(c.read(*rebuild({c.create, c.create, c.edit})), edited);
        // The folder marker removes nothing live, so expecting an empty list would fail for that
        // row.
        if (c.remove.kind() != EventKind::permanentlyDeleteFolderFromTrash) {
            EXPECT_EQ(c.read(*rebuild({c.create, c.create, c.edit, c.remove})), Strings{});
        }
    }
    // A folder deletion trashes the first folder and drops the others.
    const State folders = rebuild({createFolder("1_1", "0_0", "a"), createFolder("1_1", "1_5", "b"),
                                   deleteFolder("1_1")});
    EXPECT_TRUE(folders->folders().empty());
    ASSERT_EQ(folders->trashedFolders().size(), 1u);
    EXPECT_EQ(folders->trashedFolders()[0].name, "a");
}

// Follows an account and a code through the trash: what edits do there, where a restored element
// ends up, and which record remains when one identifier is trashed twice.
TEST(PersoVaultState, TrashAndRestoreOrder)
{
    const DateTime first = DateTime::local(2024, 1, 1);
    const DateTime second = DateTime::local(2024, 2, 1);
    // The address edit falls between deletion and restoration, so it meets an account that is only
    // in the trash. The code 1_3 is trashed, created anew and trashed again with a later date.
    const State state = rebuild({
        createAccount("1_1", "1_8", {"https://", "https://real.example"}),
        createAccount("1_2"),
        deleteAccount("1_1", first),
        InternetAccountUrlsEditionEvent("1_1", {"x"}, kDate),
        restoreAccount("1_1", "1_9"),
        createCode("1_3"),
        deleteCode("1_3", first),
        createCode("1_3", "0_0", "again"),
        deleteCode("1_3", second),
    });
    // Restoration appends: 1_1 was created first but comes back behind 1_2, under the parent given
    // by the restore event.
    EXPECT_EQ(idsOf(state->internetAccounts()), (Strings{"1_2", "1_1"}));
    EXPECT_EQ(state->internetAccounts()[1]->parentID(), "1_9");
    // The bare scheme was already dropped at creation, and the edit to "x" left the trashed
    // account as it was.
    EXPECT_EQ(state->internetAccounts()[1]->urls(), Strings{"https://real.example"});
    EXPECT_TRUE(state->trashedInternetAccounts().empty());
    // The second deletion replaces the record of the first, so one record remains, with the later
    // name and date.
    ASSERT_EQ(state->trashedSecureCodes().size(), 1u);
    EXPECT_EQ(state->trashedSecureCodes()[0].name, "again");
    EXPECT_EQ(state->trashedSecureCodes()[0].deletedAt, second);
}

// Edits, moves, deletions, restores and confirmations that name a missing element are passed over
// without an exception, and they neither create an element nor leave a trash record.
TEST(PersoVaultState, EventsForAbsentIdentifiersChangeNothing)
{
    const std::vector<TessalyEvent> log = {
        createCode("1_1"),
        SecureCodeNameEditionEvent("9_9", "x", kDate),
        InternetAccountMoveEvent("9_9", "1_1", kDate),
        deleteAccount("9_9"),
        deleteFolder("9_9"),
        restoreCode("9_9", "0_0"),
        FolderRestoreFromTrashEvent("9_9", "0_0"),
        InternetAccountPermanentDeletionFromTrashEvent("9_9"),
        CreditCardCvvEditionEvent("9_9", kDate, std::nullopt),
        TrustedContactConfirmationEvent("9_9", "v"),
        MyDataBackup("9_9"),
        DeviceRemovalEvent(9),
        unknown(),
    };
    const State state = rebuild(log);
    EXPECT_EQ(idsOf(state->secureCodes()), Strings{"1_1"});
    EXPECT_TRUE(state->trashedFolders().empty());
    EXPECT_TRUE(state->trashedInternetAccounts().empty());
    EXPECT_TRUE(state->internetAccounts().empty());
}

TEST(PersoVaultState, BareSchemeAddressesAreDropped)
{
    const State state = rebuild({createAccount("1_1", "0_0", {"https://", "https://a.example"}),
                                 createAccount("1_2"),
                                 InternetAccountUrlsEditionEvent(
                                     "1_2", {"https://", "https://b.example", "https://x"}, kDate)});
    EXPECT_EQ(state->internetAccounts()[0]->urls(), Strings{"https://a.example"});
    EXPECT_EQ(state->internetAccounts()[1]->urls(), (Strings{"https://b.example", "https://x"}));
}

// An edit without a value means "clear this field", not "leave it unchanged". The creations supply
// values first, so the empty fields at the end come from the edits.
TEST(PersoVaultState, AbsentValuesClearTheirFields)
{
    const State state = rebuild({
        createCode("1_1", "0_0", "code", "note"),
        SecureCodeNoteEditionEvent("1_1", std::nullopt, kDate),
        InternetAccountCreationEvent("1_2", "n", {}, "l", "p", "note", TotpUrlDescriptor{"S"},
                                     "0_0", kDate),
        InternetAccountNoteEditionEvent("1_2", std::nullopt, kDate),
        InternetAccountTotpEditionEvent("1_2", std::nullopt, kDate),
        CreditCardCreationEvent("1_3", "t", "4111", "ANN", kDate, "75001", "123"),
        CreditCardCvvEditionEvent("1_3", kDate, std::nullopt),
        createConnector("1_4", "0_0", "note"),
        ConnectorAccountNoteEditionEvent("1_4", std::nullopt, kDate),
    });
    EXPECT_FALSE(state->secureCodes()[0]->note());
    EXPECT_FALSE(state->internetAccounts()[0]->note());
    EXPECT_FALSE(state->internetAccounts()[0]->totp());
    EXPECT_FALSE(state->creditCards()[0].cvv);
    // An absent connector note removes it as well, as the event means.
    EXPECT_FALSE(state->connectorAccounts()[0]->note());
}

// Deleting a folder does not cascade. The account, the code and the subfolder stay live, and their
// parent identifier still names 1_1, which by then is only in the trash.
TEST(PersoVaultState, FolderDeletionTrashesTheFolderAlone)
{
    const State state = rebuild({createFolder("1_1"), createAccount("1_2", "1_1"),
                                 createCode("1_3", "1_1"), createFolder("1_4", "1_1"),
                                 deleteFolder("1_1")});
    EXPECT_EQ(idsOf(state->trashedFolders()), Strings{"1_1"});
    EXPECT_EQ(parentsOf(state->internetAccounts()), Strings{"1_1"});
    EXPECT_EQ(parentsOf(state->secureCodes()), Strings{"1_1"});
    EXPECT_EQ(idsOf(state->folders()), Strings{"1_4"});
}

// Replays device and contact events in one log. Removing device 1 leaves device 2 as it was added,
// and the later master password event does not alter its record.
TEST(PersoVaultState, DevicesAndTrustedContacts)
{
    const State state = rebuild({
        DeviceAdditionEvent(1, "Laptop", "3.0", kDate),
        DeviceAdditionEvent(2, "Phone", "3.1", kDate),
        DeviceRemovalEvent(1),
        MasterPasswordUpdate(2, "S3CRET", kDate),
        TrustedContactAdditionEvent("rel", "Bob", "S3CRET"),
        TrustedContactConfirmationEvent("rel", "vault-9"),
        MyDataBackup("rel"),
        ContactPasswordBackup("rel", "S3CRET"),
        ContactDataBackup("rel"),
        ContactDataBackupCancellation("rel"),
    });
    ASSERT_EQ(state->devices().size(), 1u);
    EXPECT_EQ(state->devices()[0], (DeviceDTO{2, "Phone", "3.1", kDate}));
    ASSERT_EQ(state->trustedContacts().size(), 1u);
    // The whole record is compared, so a backup event that touched the wrong flag would show up.
    // The value "vault-9" arrives with the confirmation, not with the addition.
    EXPECT_EQ(state->trustedContacts()[0],
              (TrustedContactDTO{"rel", "Bob", "vault-9", false, true, false, false, true}));
}

// The main log knows which shared vaults exist, whether they are trashed and which folder they sit
// in. Names and recipients come from each vault's own log, so here they stay empty.
TEST(PersoVaultState, SharedVaultsOfTheMainLog)
{
    const DateTime at = DateTime::local(2024, 6, 1);
    // The log mixes known vaults with the unknown 9_8 and 9_9, and it restores 1_2 although that
    // vault was never trashed.
    const State state = rebuild({
        createSharedVault("1_1"),
        createSharedVault("1_2"),
        SharedVaultTrashEvent("1_1", at),
        SharedVaultTrashEvent("9_9", at),
        SharedVaultRestoreFromTrashEvent("9_9", "1_5"),
        SharedVaultMoveToFolder("9_8", "1_6"),
        SharedVaultRestoreFromTrashEvent("1_2", "1_7"),
        GiveSharedVaultOwnershipEvent(1),
        SharedVaultUniqueElementSet(),
        createSharedVault("1_3"),
        SharedVaultDropEvent("1_3"),
        createSharedVault("1_1"),
    });
    std::vector<std::string> keys;
    for (const auto& [key, vault] : state->sharedVaults()) {
        keys.push_back(key);
        EXPECT_EQ(vault.name, "");
        EXPECT_TRUE(vault.recipients.empty());
        // The second creation of 1_1 took it out of the trash.
        EXPECT_FALSE(vault.deletedAt);
    }
    // Creating 1_1 again keeps its first position, unlike codes and accounts, which move to the
    // end; 1_3 is gone after its drop.
    EXPECT_EQ(keys, (Strings{"1_1", "1_2"}));
    std::vector<std::pair<std::string, std::string>> parents(
        state->sharedVaultParentMap().begin(), state->sharedVaultParentMap().end());
    // A move is recorded even for the unknown 9_8, while a restore of the unknown 9_9 leaves no
    // entry. Restoring 1_2 sets its parent although it was not in the trash.
    EXPECT_EQ(parents, (std::vector<std::pair<std::string, std::string>>{{"9_8", "1_6"},
                                                                         {"1_2", "1_7"}}));

    // The same trash event without a second creation keeps its date, which shows that the creation
    // above is what cleared it.
    const State trashed = rebuild({createSharedVault("1_1"), SharedVaultTrashEvent("1_1", at)});
    EXPECT_EQ(trashed->sharedVaults().find("1_1")->deletedAt, at);
}

// Dropping a shared vault also removes the trash records of its elements, recognised by the
// vault's identifier in front of the slash.
TEST(PersoVaultState, DroppingASharedVaultEmptiesItsTrash)
{
    // The identifiers are written with their prefix because the main log adds none. 1_10/2_1
    // starts with the characters 1_1 but not with "1_1/", so its record has to survive the drop of
    // 1_1.
    const State state = rebuild({
        createSharedVault("1_1"),
        createAccount("1_1/2_1"),
        createAccount("1_10/2_1"),
        createCode("1_1/2_2"),
        createFolder("1_1/2_3"),
        deleteAccount("1_1/2_1"),
        deleteAccount("1_10/2_1"),
        deleteCode("1_1/2_2"),
        deleteFolder("1_1/2_3"),
        SharedVaultDropEvent("1_1"),
    });
    EXPECT_TRUE(state->sharedVaults().empty());
    EXPECT_EQ(idsOf(state->trashedInternetAccounts()), Strings{"1_10/2_1"});
    EXPECT_TRUE(state->trashedSecureCodes().empty());
    EXPECT_TRUE(state->trashedFolders().empty());
}

// In the main log these kinds abort the whole rebuild with an exception. In a shared vault's log
// the same kinds are ordinary events that set its name and recipients.
TEST(PersoVaultState, RecipientEventsInTheMainLogFailTheRebuild)
{
    for (const TessalyEvent& event :
         {TessalyEvent(SharedVaultNameEditionEvent("n")),
          TessalyEvent(SharedVaultRecipientAdditionEvent(1, "v", "n")),
          TessalyEvent(SharedVaultRecipientRemovalEvent(1))}) {
        try {
            // A valid creation comes first, which shows that one such event discards the whole
            // rebuild and not just itself.
            rebuild({createCode("1_1"), event});
            // Reached only when nothing was thrown; the tag tells which of the three events was
            // accepted.
            ADD_FAILURE() << event.tag();
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Cannot add a shared vault event to a regular vault");
        }
    }
}

// --- Shared vault logs ----------------------------------------------------------------------

TEST(PersoSharedVaultLogs, ElementsArePrefixedAndShownUnderTheRootFolder)
{
    // Every identifier read from the log of 1_12 gets that vault's prefix: 3_7 becomes 1_12/3_7,
    // and its parent 0_0 becomes 1_12/0_0, the folder that stands for the vault. The log of 1_13
    // holds only an unknown event, which is still enough for its folder to appear.
    const State state = rebuild({createSharedVault("1_12"), createSharedVault("1_13"),
                                 SharedVaultMoveToFolder("1_13", "1_4")},
                                {{"1_12", {createAccount("3_7", "0_0"), createFolder("3_8", "0_0"),
                                           createCode("3_9", "3_8")}},
                                 {"1_13", {unknown()}}});
    EXPECT_EQ(idsOf(state->internetAccounts()), Strings{"1_12/3_7"});
    EXPECT_EQ(parentsOf(state->internetAccounts()), Strings{"1_12/0_0"});
    EXPECT_EQ(parentsOf(state->secureCodes()), Strings{"1_12/3_8"});
    // A vault's root folder is appended after the folders from its own log, and the vaults follow
    // one another in the order of their logs.
    EXPECT_EQ(idsOf(state->folders()), (Strings{"1_12/3_8", "1_12/0_0", "1_13/0_0"}));
    // Without a move the root folder hangs under 0_0; 1_13 was moved, so its root hangs under 1_4.
    EXPECT_EQ(parentsOf(state->folders()), (Strings{"1_12/0_0", "0_0", "1_4"}));
    for (const auto& folder : state->folders()) {
        EXPECT_EQ(folder->isSharedVault(), folder->id().ends_with("/0_0"));
    }
    // A vault whose log gives no name is shown as "...", both on its root folder and in the vault
    // record.
    EXPECT_EQ(state->folders()[1]->name(), "...");
    const SharedVaultDTO* vault = state->sharedVaults().find("1_13");
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(vault->name, "...");
    EXPECT_TRUE(vault->recipients.empty());
}

TEST(PersoSharedVaultLogs, NameAndRecipients)
{
    // Recipient index 2 is added twice, and the single removal of index 2 takes out both entries,
    // leaving Ann. Of the two names the later one wins, and the ownership events leave the
    // remaining recipient alone.
    const State state = rebuild(
        {createSharedVault("1_1")},
        {{"1_1",
          {nameSharedVault("One"), SharedVaultRecipientAdditionEvent(1, "v-1", "Ann"),
           SharedVaultRecipientAdditionEvent(2, "v-2", "Bob"),
           SharedVaultRecipientAdditionEvent(2, "v-3", "Carl"), nameSharedVault("Two"),
           GiveSharedVaultOwnershipEvent(2), SharedVaultRecipientRemovalEvent(2),
           RemoveSharedVaultOwnershipEvent(1)}}});
    EXPECT_EQ(state->folders()[0]->name(), "Two");
    const SharedVaultDTO& vault = *state->sharedVaults().find("1_1");
    EXPECT_EQ(vault.name, "Two");
    ASSERT_EQ(vault.recipients.size(), 1u);
    EXPECT_EQ(vault.recipients[0].name, "Ann");
    EXPECT_EQ(vault.recipients[0].serverId, "v-1");
}

// The same two events in either order give different results, because each element takes its
// parent and its flag from what the log has said up to that point.
TEST(PersoSharedVaultLogs, UniqueElementAppliesToTheEventsAfterIt)
{
    const std::vector<TessalyEvent> main = {createSharedVault("1_1"),
                                            SharedVaultMoveToFolder("1_1", "1_5")};
    // With the marker first, the code goes straight into the vault's own place, 1_5, carries the
    // flag, and no root folder is added.
    const State before = rebuild(main, {{"1_1", {SharedVaultUniqueElementSet(), createCode("2_1")}}});
    ASSERT_EQ(before->secureCodes().size(), 1u);
    EXPECT_EQ(before->secureCodes()[0]->parentID(), "1_5");
    EXPECT_TRUE(before->secureCodes()[0]->isOneElementSharedVault());
    EXPECT_TRUE(before->folders().empty());

    // With the marker last, the code keeps the prefixed parent 1_1/0_0 and has no flag. The root
    // folder is still left out, as that depends on the state at the end of the log.
    const State after = rebuild(main, {{"1_1", {createCode("2_1"), SharedVaultUniqueElementSet()}}});
    EXPECT_EQ(after->secureCodes()[0]->parentID(), "1_1/0_0");
    EXPECT_FALSE(after->secureCodes()[0]->isOneElementSharedVault());
    EXPECT_TRUE(after->folders().empty());

    // Folders inside keep their prefixed parent.
    const State folder = rebuild({}, {{"1_1", {SharedVaultUniqueElementSet(), createFolder("2_2")}}});
    // The single entry is the inner folder itself; no root folder joins it, and its parent is not
    // replaced by the vault's place.
    EXPECT_EQ(parentsOf(folder->folders()), Strings{"1_1/0_0"});
}

TEST(PersoSharedVaultLogs, SameRulesAsTheMainLogWithTwoDifferences)
{
    // Both folders 2_1 are kept, while the second code 2_2 replaces the first. Code 2_4 is trashed
    // and created again, so a trash record and a live code exist together when the permanent
    // deletion arrives. The move target 2_1 is prefixed like any other identifier.
    const State state = rebuild(
        {createSharedVault("1_1")},
        {{"1_1",
          {createFolder("2_1"), createFolder("2_1"), createCode("2_2"), createCode("2_2", "0_0", "b"),
           createConnector("2_3", "0_0", "kept"),
           ConnectorAccountNoteEditionEvent("2_3", std::nullopt, kDate), createCode("2_4"),
           deleteCode("2_4"), createCode("2_4"),
           // Unlike the main log, a permanent deletion also removes the live element.
           SecureCodePermanentDeletionFromTrashEvent("2_4"), createAccount("2_5"),
           InternetAccountMoveEvent("2_5", "2_1", kDate)}}});
    EXPECT_EQ(idsOf(state->folders()), (Strings{"1_1/2_1", "1_1/2_1", "1_1/0_0"}));
    EXPECT_EQ(idsOf(state->secureCodes()), Strings{"1_1/2_2"});
    EXPECT_EQ(state->secureCodes()[0]->name(), "b");
    EXPECT_FALSE(state->connectorAccounts()[0]->note());
    EXPECT_TRUE(state->trashedSecureCodes().empty());
    EXPECT_EQ(parentsOf(state->internetAccounts()), Strings{"1_1/2_1"});

    // The same four steps in the main log clear only the trash record, so the live code 2_4
    // remains.
    const State main = rebuild({createCode("2_4"), deleteCode("2_4"), createCode("2_4"),
                                SecureCodePermanentDeletionFromTrashEvent("2_4")});
    EXPECT_EQ(idsOf(main->secureCodes()), Strings{"2_4"});
}

// When the main log has trashed a shared vault, the elements of its log are no longer live:
// folders, accounts and codes become trash records that carry the vault's deletion date.
TEST(PersoSharedVaultLogs, TrashedSharedVault)
{
    const DateTime at = DateTime::local(2024, 6, 1, 10);
    // The code 1_9 belongs to the main log and is created after the trashing, so it must stay
    // live.
    const State state = rebuild(
        {createSharedVault("1_1"), SharedVaultMoveToFolder("1_1", "1_5"),
         SharedVaultTrashEvent("1_1", at), createCode("1_9")},
        {{"1_1",
          {nameSharedVault("Family"), createFolder("2_1"), createAccount("2_2", "2_1"),
           createCode("2_3"), createConnector("2_4")}}});
    EXPECT_TRUE(state->internetAccounts().empty());
    EXPECT_TRUE(state->connectorAccounts().empty());
    EXPECT_TRUE(state->folders().empty());
    EXPECT_EQ(idsOf(state->secureCodes()), Strings{"1_9"});

    // The inner folder comes first, then the vault's root folder, which takes the vault's name and
    // keeps the parent 1_5 set by the move. The last value is true for the root folder alone.
    EXPECT_EQ(state->trashedFolders(),
              (std::vector<TrashedFolderDTO>{{"1_1/2_1", "folder", "1_1/0_0", at, false},
                                             {"1_1/0_0", "Family", "1_5", at, true}}));
    ASSERT_EQ(state->trashedInternetAccounts().size(), 1u);
    EXPECT_EQ(state->trashedInternetAccounts()[0].parentID, "1_1/2_1");
    EXPECT_EQ(state->trashedInternetAccounts()[0].deletedAt, at);
    EXPECT_FALSE(state->trashedInternetAccounts()[0].isOneElementSharedVault);
    EXPECT_EQ(state->trashedSecureCodes(),
              (std::vector<TrashedSecureCodeDTO>{{"1_1/2_3", "1_1/0_0", "code", "1234",
                                                  std::nullopt, at, false}}));
    // Trashing keeps the vault's own entry: it is still found by key, now with the date, and still
    // receives its name from the log.
    EXPECT_EQ(state->sharedVaults().find("1_1")->deletedAt, at);
    EXPECT_EQ(state->sharedVaults().find("1_1")->name, "Family");
}

// Account 2_2 was trashed inside the vault and then created again, so it has an older trash record
// and a live element when the trashed vault is processed. One record may remain, and it must come
// from the live element.
TEST(PersoSharedVaultLogs, TrashedOneElementSharedVaultReplacesItsTrashRecord)
{
    const DateTime earlier = DateTime::local(2024, 1, 1);
    const DateTime at = DateTime::local(2024, 6, 1);
    const State state = rebuild(
        {createSharedVault("1_1"), SharedVaultMoveToFolder("1_1", "1_5"),
         SharedVaultTrashEvent("1_1", at)},
        {{"1_1",
          {SharedVaultUniqueElementSet(), createAccount("2_2"), deleteAccount("2_2", earlier),
           createAccount("2_2")}}});
    EXPECT_TRUE(state->internetAccounts().empty());
    ASSERT_EQ(state->trashedInternetAccounts().size(), 1u);
    const TrashedInternetAccountDTO& trashed = state->trashedInternetAccounts()[0];
    EXPECT_EQ(trashed.id, "1_1/2_2");
    // A one-element vault has no root folder, so the record names the folder holding the vault,
    // 1_5, and not 1_1/0_0.
    EXPECT_EQ(trashed.parentID, "1_5");
    // The date is that of the vault's trashing in June, not that of the January deletion inside
    // its log.
    EXPECT_EQ(trashed.deletedAt, at);
    EXPECT_TRUE(trashed.isOneElementSharedVault);
    EXPECT_TRUE(state->trashedFolders().empty());
}

// Other participants write a shared vault's log: an event it may not hold is reported and
// skipped, and everything else still opens.
TEST(PersoSharedVaultLogs, RefusedKindsAreReportedAndSkipped)
{
    // Each row pairs an event with the exact message its report must carry. Some values contain
    // the marker text S3CRET, which the last check of the loop looks for in the report.
    const std::pair<TessalyEvent, const char*> cases[] = {
        {IbanCreationEvent("2_1", "t", "n", "b", "h"), "Iban cannot be shared"},
        {IbanBicEditionEvent("2_1", "b", kDate), "Iban cannot be shared"},
        {CreditCardDeletionEvent("2_1"), "Credit card cannot be shared"},
        {CreditCardCvvEditionEvent("2_1", kDate, std::nullopt), "Credit card cannot be shared"},
        {DeviceAdditionEvent(2, "d", "1", kDate), "Cannot add device on a shared vault"},
        {DeviceRemovalEvent(2), "Cannot remove device on a shared vault"},
        {TrustedContactDropEvent("rel"), "No trusted contacts on a shared vault"},
        {TrustedContactAdditionEvent("rel", "n", "S3CRET"), "No trusted contacts on a shared vault"},
        {createSharedVault("2_1"), "Cannot create a shared vault in a shared vault"},
        {SharedVaultDropEvent("2_1"), "Cannot drop a shared vault in a shared vault"},
        {SharedVaultTrashEvent("2_1", kDate), "Cannot put a shared vault in trash from within itself"},
        {SharedVaultRestoreFromTrashEvent("2_1", "0_0"),
         "Cannot restore a shared vault from trash from within itself"},
        {MasterPasswordUpdate(1, "S3CRET", kDate), "UnimplementedError"},
        {PasswordBackupKeyGenerationEvent("S3CRET"), "UnimplementedError"},
        {ContactPasswordBackup("rel", "S3CRET"), "UnimplementedError"},
        {MyDataBackupCancellation("rel"), "UnimplementedError"},
        {SharedVaultMoveToFolder("1_1", "0_0"), "UnimplementedError"},
    };
    for (const auto& [event, message] : cases) {
        SCOPED_TRACE(event.tag());
        // A fresh reporter for each row makes the report count start at zero, and it has to exist
        // before the rebuild that reports to it.
        testing::ScopedRecordingReporter reporter;
        // The refused event sits between two valid creations and another vault follows, so the
        // checks show that replay goes on both within the same log and into the next one.
        const State state = rebuild({createSharedVault("1_1"), createSharedVault("1_2")},
                                    {{"1_1", {createCode("2_1"), event, createAccount("2_2")}},
                                     {"1_2", {createCode("2_3")}}});
        EXPECT_EQ(idsOf(state->secureCodes()), (Strings{"1_1/2_1", "1_2/2_3"}));
        EXPECT_EQ(idsOf(state->internetAccounts()), Strings{"1_1/2_2"});
        // The refused event must leave no trace either: no card, no device and no vault placement.
        EXPECT_TRUE(state->creditCards().empty());
        EXPECT_TRUE(state->devices().empty());
        EXPECT_TRUE(state->sharedVaultParentMap().empty());
        // A fatal check, because the next line reads the first report and must not run on an empty
        // list.
        ASSERT_EQ(reporter->reports.size(), 1u);
        const auto& report = reporter->reports[0];
        EXPECT_EQ(report.message, message);
        EXPECT_EQ(report.context, "PersoVaultStateUnlocked.applyShareVaultEvents");
        EXPECT_EQ(std::string(report.hints.at("sharedVault").as_string()), "1_1");
        EXPECT_EQ(std::string(report.hints.at("event").as_string()), event.tag());
        // The hints are searched as one serialized text, so the marker would be found at any
        // depth. The event's tag may be reported, but not its confidential values.
        EXPECT_EQ(json::serialize(report.hints).find("S3CRET"), std::string::npos);
    }
}

TEST(PersoSharedVaultLogs, EmptyLogsAndLogsWithoutASharedVault)
{
    // An empty log gives no root folder and leaves the name "", not "...". A log for 1_2, which
    // the main log never created, still opens its elements and root folder but adds no vault
    // entry.
    const State state = rebuild({createSharedVault("1_1")},
                                {{"1_1", {}}, {"1_2", {createCode("2_1")}}});
    EXPECT_EQ(state->sharedVaults().find("1_1")->name, "");
    EXPECT_FALSE(state->sharedVaults().contains("1_2"));
    EXPECT_EQ(idsOf(state->folders()), Strings{"1_2/0_0"});
    EXPECT_EQ(idsOf(state->secureCodes()), Strings{"1_2/2_1"});
}

// --- Queries ----------------------------------------------------------------------------------

TEST(PersoVaultStateQueries, ListsByParent)
{
    const State state = rebuild({createFolder("1_1"), createFolder("1_2", "1_1"),
                                 createFolder("1_3"), createCode("1_4", "1_1"),
                                 createAccount("1_5", "1_1"), createAccount("1_6"),
                                 createAccount("1_7", "1_1"), createConnector("1_8", "1_1")});
    // Only direct children are listed, in creation order: 1_2 lies under 1_1 and is left out.
    EXPECT_EQ(idsOf(state->listFoldersWithParentID("0_0")), (Strings{"1_1", "1_3"}));
    EXPECT_EQ(idsOf(state->listInternetAccountsWithParentID("1_1")), (Strings{"1_5", "1_7"}));
    EXPECT_EQ(idsOf(state->listCodesWithParentID("1_1")), Strings{"1_4"});
    EXPECT_EQ(idsOf(state->listConnectorAccountsWithParentID("1_1")), Strings{"1_8"});
    // Parents are matched in full, so "1_" does not find the children of 1_1.
    EXPECT_TRUE(state->listFoldersWithParentID("1_").empty());
    // Clearing the returned list must leave the state's three folders in place.
    auto list = state->listFoldersWithParentID("0_0");
    list.clear();
    EXPECT_EQ(state->folders().size(), 3u);
}

TEST(PersoVaultStateQueries, SharedVaultBelowAFolder)
{
    // Folders 1_1 to 1_4 form a chain with the shared vault at its end, 1_5 holds only an ordinary
    // folder, and 1_7 is empty. The pair 1_8 and 1_10 forms a loop, which the search has to leave
    // without running forever.
    const State state = rebuild(
        {createFolder("1_1"), createFolder("1_2", "1_1"), createFolder("1_3", "1_2"),
         createFolder("1_4", "1_3"), createSharedVault("1_9"), SharedVaultMoveToFolder("1_9", "1_4"),
         createFolder("1_5"), createFolder("1_6", "1_5"), createFolder("1_7"),
         // Two folders that name each other as parent.
         createFolder("1_8", "1_10"), createFolder("1_10", "1_8")},
        {{"1_9", {unknown()}}});
    // The vault is found directly below 1_4 and, through the chain, below each folder above it up
    // to the root 0_0.
    EXPECT_TRUE(state->hasSharedVaultChild("1_4"));
    EXPECT_TRUE(state->hasSharedVaultChild("1_1"));
    EXPECT_TRUE(state->hasSharedVaultChild("0_0"));
    EXPECT_FALSE(state->hasSharedVaultChild("1_5"));
    EXPECT_FALSE(state->hasSharedVaultChild("1_7"));
    EXPECT_FALSE(state->hasSharedVaultChild("1_8"));
    // The vault's own root folder does not count as its own child; only what lies below it is
    // searched.
    EXPECT_FALSE(state->hasSharedVaultChild("1_9/0_0"));

    // Folders in the set count as already searched. With 1_3 in it, the walk from 1_1 enters 1_2
    // and stops there, so the vault is missed. A full answer therefore needs an empty set, and the
    // call adds the folders it visits.
    std::unordered_set<std::string> checked{"1_3"};
    EXPECT_FALSE(state->hasSharedVaultChild("1_1", checked));
    EXPECT_TRUE(checked.contains("1_2"));
}

// A chain of folders far deeper than any call stack allows.
TEST(PersoVaultStateQueries, DeepFolderChains)
{
    // The list is built by hand and given to the free function, so the test covers the search
    // alone and not the replay of a log.
    std::vector<std::shared_ptr<const FolderState>> folders;
    std::string parent = "0_0";
    for (int i = 0; i < 100'000; ++i) {
        std::string id = "1_" + std::to_string(i);
        folders.push_back(std::make_shared<const FolderState>(
            FolderState::Fields{.id = id, .name = "f", .parentID = parent}));
        // The identifier becomes the parent of the next folder, giving 1_0, 1_1, 1_2 and so on,
        // each inside the one before. It may be moved only here, after the folder has copied it.
        parent = std::move(id);
    }
    std::unordered_set<std::string> checked;
    // Without a shared vault no early answer is possible, so the walk has to go through all
    // 100,000 levels.
    EXPECT_FALSE(hasSharedVaultBelow(folders, "0_0", checked));
    // The only shared vault hangs below the deepest folder, so the search can succeed only by
    // reaching the very end of the chain.
    folders.push_back(std::make_shared<const FolderState>(
        FolderState::Fields{.id = "1_9/0_0", .name = "f", .parentID = parent, .isSharedVault = true}));
    // The first search left its visited folders in the set; kept, they would cut the second walk
    // short before it reached the vault.
    checked.clear();
    EXPECT_TRUE(hasSharedVaultBelow(folders, "0_0", checked));
}

}  // namespace
}  // namespace tessaly

// The item menus' entries by access level, and the texts and figures the credential list
// computes without a window.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/pages/vault/credentials/credential_actions.h"
#include "app/pages/vault/credentials/credential_list_model.h"
#include "app/pages/vault/credentials/credential_menus.h"
#include "app/pages/vault/credentials/credentials_view.h"
#include "model/views/empty_list_element_state.h"
#include "ui/l10n/language.h"
#include "model/views/folder_for_display.h"
#include "model/views/internet_account_state.h"

namespace tessaly::testing {
namespace {

// Checks the functions that decide, from plain values and element states, which entries an item
// menu offers, which menu a row carries, which rows are open, and what the counts and deletion
// questions say. Most tests run a table of cases through one function and compare the whole
// ordered result, so an entry that is added, dropped or moved fails a case. The two helpers below
// reduce menu entries to bare action lists for those comparisons. The language is set by a static
// call and outlasts a test, so the French test has to put English back for the tests that compare
// English text.
const AccessLevel owner = AccessLevel::OwnerAccess;
const AccessLevel editor = AccessLevel::EditorAccess;
const AccessLevel reader = AccessLevel::ReaderAccess;
const AccessLevel blind = AccessLevel::BlindAccess;

// Keeps the order and any duplicates but drops the flags, so tests that care about destructive,
// enabled or dividerBefore look at the entries themselves.
template <class A>
std::vector<A> actionsOf(const std::vector<MenuEntry<A>>& entries)
{
    std::vector<A> actions;
    for (const auto& entry : entries) actions.push_back(entry.action);
    return actions;
}

// Names the entries that open a new group. Two actions in the result mean a menu drawn in three
// groups, unless the first entry is itself divided.
template <class A>
std::vector<A> dividedOf(const std::vector<MenuEntry<A>>& entries)
{
    std::vector<A> actions;
    for (const auto& entry : entries)
        if (entry.dividerBefore) actions.push_back(entry.action);
    return actions;
}

TEST(CredentialMenu, EntriesFollowTheAccessLevelTheTrashAndTheSelection)
{
    using A = CredentialAction;
    struct Case {
        const char* what;
        bool inTrash;
        AccessLevel level;
        bool shared;
        bool selected;
        std::vector<A> expected;
    };
    // Rights shrink down the table: sharing goes once the element lies in a shared folder, even
    // for its owner, then deletion goes for the editor, then selection for the reader. Selecting
    // only swaps select for unselect in the same place. In the trash nothing but the trash
    // matters: the last row is a selected, shared element seen by a reader and still gets the same
    // two entries as the owner.
    const Case cases[] = {
        {"own element", false, owner, false, false, {A::edit, A::move, A::select, A::share, A::delete_}},
        {"own element selected", false, owner, false, true, {A::edit, A::move, A::unselect, A::share, A::delete_}},
        {"owner in a shared folder", false, owner, true, false, {A::edit, A::move, A::select, A::delete_}},
        {"editor in a shared folder", false, editor, true, false, {A::edit, A::move, A::select}},
        {"reader in a shared folder", false, reader, true, false, {A::edit, A::move}},
        {"in the trash, owner", true, owner, false, false, {A::restore, A::deletePermanently}},
        {"in the trash, reader", true, reader, true, true, {A::restore, A::deletePermanently}},
    };
    for (const Case& c : cases) {
        const auto entries = credentialMenuEntries(c.inTrash, c.level, c.shared, c.selected);
        EXPECT_EQ(actionsOf(entries), c.expected) << c.what;
        for (const auto& entry : entries) {
            // Both flags are expected on exactly the deleting entries. In the trash, for example,
            // restore must have neither and deletePermanently both.
            const bool red = entry.action == A::delete_ || entry.action == A::deletePermanently;
            EXPECT_EQ(entry.destructive, red) << c.what;
            EXPECT_EQ(entry.dividerBefore, red) << c.what;
        }
    }
}

TEST(SharedCredentialMenu, AnOwnerManagesWhileOthersMayOnlyLeave)
{
    using A = SharedCredentialAction;
    struct Case {
        AccessLevel level;
        bool inTrash;
        std::vector<A> expected;
    };
    // The last entry changes with the right to manage: putToTrash for the owner, leave for the
    // other levels, deletePermanently in the trash. The loop relies on this when it checks only
    // the last entry for the destructive flag and the divider. Edit separates the editor from the
    // reader and blind levels, which share one menu.
    const Case cases[] = {
        {owner, false, {A::edit, A::move, A::select, A::unshare, A::manageAccesses, A::putToTrash}},
        {editor, false, {A::edit, A::move, A::select, A::leave}},
        {reader, false, {A::move, A::select, A::leave}},
        {blind, false, {A::move, A::select, A::leave}},
        {reader, true, {A::restore, A::deletePermanently}},
    };
    for (const Case& c : cases) {
        const auto entries = sharedCredentialMenuEntries(c.inTrash, c.level, false);
        EXPECT_EQ(actionsOf(entries), c.expected) << c.level.toString();
        EXPECT_TRUE(entries.back().destructive) << c.level.toString();
        EXPECT_TRUE(entries.back().dividerBefore) << c.level.toString();
    }
    // The reader's menu is move, select, leave, so index 1 is the selection entry. With the last
    // argument true it must turn into unselect without changing place.
    EXPECT_EQ(actionsOf(sharedCredentialMenuEntries(false, reader, true))[1], A::unselect);
}

TEST(FolderMenu, EntriesFollowTheAccessLevelAndTheFolderPlace)
{
    using A = FolderAction;
    struct Case {
        const char* what;
        AccessLevel level;
        bool inSharedVault;
        bool canShare;
        std::vector<A> expected;
    };
    // The first two rows differ only in canShare, which removes share and nothing else. The third
    // shows that addSharedFolder is for folders outside a shared vault, whatever the level, since
    // the owner loses it there too. The editor then loses delete_, and the reader keeps rename
    // alone.
    const Case cases[] = {
        {"own folder",
         owner,
         false,
         true,
         {A::rename, A::move, A::share, A::addInternetAccount, A::addSecureCode, A::addFolder, A::addSharedFolder,
          A::delete_}},
        {"own folder holding a shared element",
         owner,
         false,
         false,
         {A::rename, A::move, A::addInternetAccount, A::addSecureCode, A::addFolder, A::addSharedFolder, A::delete_}},
        {"owner inside a shared vault",
         owner,
         true,
         false,
         {A::rename, A::move, A::addInternetAccount, A::addSecureCode, A::addFolder, A::delete_}},
        {"editor inside a shared vault",
         editor,
         true,
         false,
         {A::rename, A::move, A::addInternetAccount, A::addSecureCode, A::addFolder}},
        {"reader inside a shared vault", reader, true, false, {A::rename}},
    };
    for (const Case& c : cases) {
        const auto entries = folderMenuEntries(false, c.level, c.inSharedVault, c.canShare, false);
        EXPECT_EQ(actionsOf(entries), c.expected) << c.what;
    }
    // The owner's eight entries fall into three groups: rename, move and share, then the four add
    // entries, then delete_ by itself.
    const auto own = folderMenuEntries(false, owner, false, true, false);
    EXPECT_EQ(dividedOf(own), (std::vector<A>{A::addInternetAccount, A::delete_}));
    // The trash overrides the other inputs: even with inSharedVault and canShare both true, each
    // level gets the same two entries.
    for (AccessLevel level : {owner, editor, reader, blind})
        EXPECT_EQ(actionsOf(folderMenuEntries(true, level, true, true, false)),
                  (std::vector<A>{A::restore, A::deletePermanently}));
}

TEST(FolderMenu, AFolderOnACycleCannotBePutToTheTrash)
{
    // The entry stays in the menu and is merely disabled, so the list of actions is the same with
    // or without a cycle. The assertion on the last action comes first because the checks after it
    // take the last entry to be delete_.
    for (bool cycle : {false, true}) {
        const auto entries = folderMenuEntries(false, owner, false, true, cycle);
        ASSERT_EQ(entries.back().action, FolderAction::delete_);
        EXPECT_EQ(entries.back().enabled, !cycle);
        // Writing i + 1 < size() leaves out the last entry and avoids size() - 1, which would wrap
        // to a huge unsigned value for an empty list.
        for (std::size_t i = 0; i + 1 < entries.size(); ++i) EXPECT_TRUE(entries[i].enabled);
    }
}

TEST(SharedFolderMenu, EntriesFollowTheAccessLevel)
{
    using A = SharedFolderAction;
    struct Case {
        AccessLevel level;
        std::vector<A> expected;
    };
    // An editor may add content but not rename, unshare or manage accesses. Reader and blind get
    // the same two entries. The owner ends with putToTrash where the others end with leave, and
    // the loop expects either one to be destructive.
    const Case cases[] = {
        {owner,
         {A::move, A::unshare, A::rename, A::manageAccesses, A::addInternetAccount, A::addSecureCode, A::addFolder,
          A::putToTrash}},
        {editor, {A::move, A::addInternetAccount, A::addSecureCode, A::addFolder, A::leave}},
        {reader, {A::move, A::leave}},
        {blind, {A::move, A::leave}},
    };
    for (const Case& c : cases) {
        const auto entries = sharedFolderMenuEntries(false, c.level);
        EXPECT_EQ(actionsOf(entries), c.expected) << c.level.toString();
        EXPECT_TRUE(entries.back().destructive);
        EXPECT_EQ(actionsOf(sharedFolderMenuEntries(true, c.level)),
                  (std::vector<A>{A::restore, A::deletePermanently}));
    }
    // A divider stands before the add entries only when there are some: the reader has just the
    // one before leave, while the editor has two.
    EXPECT_EQ(dividedOf(sharedFolderMenuEntries(false, reader)), std::vector<A>{A::leave});
    EXPECT_EQ(dividedOf(sharedFolderMenuEntries(false, editor)), (std::vector<A>{A::addInternetAccount, A::leave}));
}

// Only the id and the one-element flag vary. The parent stays "0_0" even for ids that start with
// "sv1/", so the cases below differ by id, flag and level and not by parent.
std::shared_ptr<const InternetAccountState> account(std::string id, bool oneElementSharedVault = false)
{
    InternetAccountState::Fields fields;
    fields.id = std::move(id);
    fields.name = "Mail";
    fields.parentID = "0_0";
    fields.isOneElementSharedVault = oneElementSharedVault;
    return std::make_shared<const InternetAccountState>(std::move(fields));
}

// Like account, it fixes the name and parent so that the id and the shared vault flag are the only
// differences between folders.
std::shared_ptr<const FolderForDisplay> folder(std::string id, bool sharedVault = false)
{
    FolderForDisplay::Fields fields;
    fields.id = std::move(id);
    fields.name = "Work";
    fields.parentID = "0_0";
    fields.isSharedVault = sharedVault;
    return std::make_shared<const FolderForDisplay>(std::move(fields));
}

TEST(CredentialRows, WhichMenuEachRowCarriesAndWhatMaySelect)
{
    struct Case {
        const char* what;
        std::shared_ptr<const InternetAccountState> element;
        AccessLevel level;
        CredentialRowMenu menu;
        bool canSelect;
    };
    // In a shared folder, reader and blind get no menu and cannot select. The last row keeps the
    // same id and the reader level but sets the one-element flag, which alone brings back a menu,
    // the shared one, and the right to select.
    const Case cases[] = {
        {"own account", account("a1"), owner, CredentialRowMenu::credential, true},
        {"editor in a shared folder", account("sv1/a1"), editor, CredentialRowMenu::credential, true},
        {"reader in a shared folder", account("sv1/a1"), reader, CredentialRowMenu::none, false},
        {"blind in a shared folder", account("sv1/a1"), blind, CredentialRowMenu::none, false},
        {"one-element shared vault, reader", account("sv1/a1", true), reader, CredentialRowMenu::sharedCredential,
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(credentialRowMenu(*c.element, c.level), c.menu) << c.what;
        EXPECT_EQ(canSelectCredential(*c.element, c.level), c.canSelect) << c.what;
    }
    EXPECT_EQ(folderRowMenu(*folder("f1"), owner), FolderRowMenu::folder);
    // A reader still gets a menu on the shared vault's own folder, but none on a folder inside it,
    // where the editor has the ordinary folder menu.
    EXPECT_EQ(folderRowMenu(*folder("sv1/0_0", true), reader), FolderRowMenu::sharedFolder);
    EXPECT_EQ(folderRowMenu(*folder("sv1/f2"), editor), FolderRowMenu::folder);
    EXPECT_EQ(folderRowMenu(*folder("sv1/f2"), reader), FolderRowMenu::none);
}

TEST(CredentialRows, OnlyTheExpandedOrForcedCredentialIsOpen)
{
    const auto first = account("a1");
    const auto second = account("a2");
    // The last element stands for an empty list and must come out as its own kind of row, neither
    // folder nor credential.
    const std::vector<CredentialElementWithDepthAndFoldState> flat{
        {folder("f1"), 0, false, false},
        {first, 1, false, false},
        {second, 1, false, false},
        {std::make_shared<const EmptyListElementState>("__empty__", "__empty__", "f2"), 1, false, false},
    };
    const auto none = makeCredentialListRows(flat, std::nullopt, false);
    // Stops the test here on a wrong size, because the following lines index up to row 3.
    ASSERT_EQ(none.size(), 4u);
    EXPECT_EQ(none[0].kind, CredentialListRow::Kind::folder);
    EXPECT_EQ(none[3].kind, CredentialListRow::Kind::empty);
    for (const auto& row : none) EXPECT_FALSE(row.isOpen);
    // The expanded credential is matched by id: "a2" opens row 2 and leaves its sibling "a1" at
    // row 1 closed.
    const auto opened = makeCredentialListRows(flat, std::string("a2"), false);
    EXPECT_FALSE(opened[1].isOpen);
    EXPECT_TRUE(opened[2].isOpen);
    // The fourth field set to true opens the row by itself, with no expanded id given.
    const std::vector<CredentialElementWithDepthAndFoldState> forced{{first, 0, false, true}};
    EXPECT_TRUE(makeCredentialListRows(forced, std::nullopt, false)[0].isOpen);
    for (const auto& row : none) EXPECT_TRUE(row.trashDetails.isEmpty());
}

TEST(AccessesEntry, TheBadgeWarnsOfALoneRecipientAndTheCountNamesTheOthers)
{
    struct Case {
        std::optional<std::int64_t> count;
        AccessesDecoration expected;
    };
    // No count and a count of zero are different: without a count there is neither badge nor text,
    // while 0 and 1 both warn. From 2 upwards the text is the count less one, so 4 gives "+3".
    const Case cases[] = {
        {std::nullopt, {false, {}}},        {0, {true, {}}}, {1, {true, {}}}, {2, {false, QStringLiteral("+1")}},
        {4, {false, QStringLiteral("+3")}},
    };
    // An absent count is printed as -1, so that a failure message can tell it from the case of 0.
    for (const Case& c : cases) EXPECT_EQ(accessesDecoration(c.count), c.expected) << (c.count ? *c.count : -1);
}

TEST(ShieldStatistics, SegmentsAreHundredthsOfTheTotalWithRemaindersDropped)
{
    struct Case {
        std::int64_t weak, medium, strong;
        std::array<int, 3> expected;
    };
    // Each share is rounded down: 2 of 3 gives 200 / 3 = 66 and 1 of 3 gives 33. The parts may
    // therefore add up to 99, as they do for 1, 1, 1. A total of zero must give three zeros and
    // not a division by zero.
    const Case cases[] = {
        {3, 1, 0, {75, 25, 0}}, {1, 1, 1, {33, 33, 33}}, {0, 0, 5, {0, 0, 100}},
        {2, 0, 1, {66, 0, 33}}, {0, 0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shieldFlexFactors(c.weak, c.medium, c.strong), c.expected) << c.weak << c.medium << c.strong;
}

TEST(SelectionDeletion, TheQuestionCountsTheItems)
{
    EXPECT_EQ(deleteSelectionQuestion(1), QStringLiteral("Delete this item?"));
    EXPECT_EQ(deleteSelectionQuestion(3), QStringLiteral("Delete these 3 items?"));
    // Only a count of exactly one takes the singular, so zero reads as a plural.
    EXPECT_EQ(deleteSelectionQuestion(0), QStringLiteral("Delete these 0 items?"));
}

TEST(SelectionDeletion, SpeaksFrenchWithItsNoBreakSpaces)
{
    Language::install(QStringLiteral("fr"));
    // The no-break space keeps the question mark on the same line as the word before it. An
    // ordinary space here would make the comparison fail.
    EXPECT_EQ(deleteSelectionQuestion(1), QStringLiteral("Supprimer cet élément\u00a0?"));
    EXPECT_EQ(deleteSelectionQuestion(3), QStringLiteral("Supprimer ces 3 éléments\u00a0?"));
    // The line break is part of the label, so the entry takes two lines.
    EXPECT_EQ(menuEntryText(SharedCredentialAction::leave), QStringLiteral("Ne plus recevoir\ncet élément"));
    Language::install(QStringLiteral("en"));
}

TEST(SharedFolderDeletion, TheMessageListsWhatTheTrashAlsoHolds)
{
    const QString first = QStringLiteral(
        "This item and all its content will be permanently deleted for all recipients.\nThis action cannot be undone.");
    // With no names the message must end after the warning, with no empty list or heading behind
    // it.
    EXPECT_EQ(sharedFolderDeletionMessage({}), first);
    // Names keep the order they are given in: "Old" stays before "Bank", so they are not sorted.
    EXPECT_EQ(sharedFolderDeletionMessage({"Old", "Bank"}),
              first + QStringLiteral("\n\nThe following items already in the trash also belong to this shared folder "
                                     "and will be permanently deleted too:\n• Old\n• Bank"));
}

}  // namespace
}  // namespace tessaly::testing

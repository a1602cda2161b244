// The recipients page of a professional shared vault and the addition of colleagues, clicked
// through as owners and recipients against the local organisation server.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "app/pages/pro_recipients/recipient_addition_screen.h"
#include "app/pages/pro_recipients/shared_vault_infos_screen.h"
#include "pro_pages_fixture.h"
#include "state/app/loading_state.h"
#include "state/vaults/current_vault.h"
#include "ui/l10n/language.h"
#include "ui/widgets/labels/labels.h"
#include "vaults/shared/pro_shared_vault_methods.h"

namespace tessaly::testing {
namespace {

// Alice owns "Team" and Bob is invited without a level, which places him in the blind group. The
// tests act through the page and then ask the server, so that what is shown and what was really
// changed are checked separately.
class RecipientPagesTest : public ProPagesTest {
protected:
    void SetUp() override
    {
        ProPagesTest::SetUp();
        setCurrentVault(alice->description().index(), true);
        sharedVaultId = runTask(createProSharedVault(alice, std::string("Team")));
        runTask(inviteRecipientToProSharedVault(alice, sharedVaultId, bob->description().email()));
    }

    // Goes straight to the server as Alice, whichever vault is current, so a test can prepare
    // levels without using the page.
    void setLevel(const ProVaultOrchestrator& member, AccessLevel::Kind level)
    {
        runTask(updateRecipientsRightsOnProSharedVault(alice, {recipientIdOf(sharedVaultId, member)}, sharedVaultId,
                                                       AccessLevel(level)));
    }
    // Also asks as Alice, which still works after the member has left. An empty result means that
    // the member is not a recipient at all, as opposed to one with a low level.
    std::optional<AccessLevel> levelOnServer(const ProVaultOrchestrator& member)
    {
        for (const auto& recipient : runTask(alice->proApi()->getRecipientsForSharedVaults(sharedVaultId))) {
            if (recipient.email == member.description().email()) return recipient.accessLevel;
        }
        return std::nullopt;
    }

    ProSharedVaultInfosScreen* openInfos()
    {
        openProSharedVaultInfosScreen(QString::fromStdString(rootOf(sharedVaultId)), QStringLiteral("Team"));
        // A first line on screen means the recipients have loaded. A test that makes the load fail
        // must therefore open the page without this helper.
        waitFor(QStringLiteral("recipientLine"));
        return qobject_cast<ProSharedVaultInfosScreen*>(navigator().top());
    }
    // The line of that member, waiting for it to show in that group.
    QWidget* lineOf(const ProVaultOrchestrator& member, const char* group)
    {
        const QString email = QString::fromStdString(member.description().email());
        QWidget* found = nullptr;
        spinUntil([&] {
            // Cleared on each poll, because the lines may have been rebuilt since the last one and
            // an old pointer must not be returned.
            found = nullptr;
            auto* box = window->findChild<QWidget*>(QString::fromLatin1(group));
            if (!box || !box->isVisible()) return false;
            for (QWidget* line : box->findChildren<QWidget*>(QStringLiteral("recipientLine"))) {
                // The line carries the member's e-mail as its accessible name, which is what tells
                // two lines of a group apart.
                if (line->accessibleName() == email && line->isVisible()) found = line;
            }
            return found != nullptr;
        });
        return found;
    }
    QAction* menuAction(QWidget* line, const char* name)
    {
        // The action is reached through the line's menu without opening it. A line without a menu
        // gives null.
        auto* menu = line->findChild<QMenu*>(QStringLiteral("recipientMenu"));
        return menu ? menu->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
    }
    void toggle(QWidget* line)
    {
        auto* box = line->findChild<QCheckBox*>(QStringLiteral("recipientCheckBox"));
        ASSERT_NE(box, nullptr);
        // A check box reacts on its indicator and label, not on its whole width, so the click
        // lands near the left edge where the indicator is, rather than in the centre.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QTest::qWait(0);
    }

    std::int64_t sharedVaultId = 0;
};

// With Alice as sole owner, any change to her own line would leave the vault without an owner, so
// her line has a dot in place of a check box and a menu.
TEST_F(RecipientPagesTest, TheSoleOwnerCannotTouchTheirOwnLineNorLeaveButChangesOthersWithoutConfirmation)
{
    openInfos();
    QWidget* own = lineOf(*alice, "ownersGroup");
    EXPECT_EQ(own->findChild<QCheckBox*>(), nullptr);
    EXPECT_EQ(own->findChild<QToolButton*>(QStringLiteral("recipientMenuButton")), nullptr);
    EXPECT_NE(own->findChild<QWidget*>(QStringLiteral("ownRecipientDot")), nullptr);
    // Alice is in the owners group and Bob in the blind one, which leaves these two empty: they
    // show "None" and no line.
    for (const char* empty : {"editorsGroup", "readersGroup"}) {
        auto* box = window->findChild<QWidget*>(QString::fromLatin1(empty));
        ASSERT_NE(box->findChild<QLabel*>(QStringLiteral("emptyGroup")), nullptr) << empty;
        EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("emptyGroup"))->text(), QStringLiteral("None"));
        EXPECT_TRUE(box->findChildren<QWidget*>(QStringLiteral("recipientLine")).isEmpty()) << empty;
    }
    EXPECT_EQ(waitFor(QStringLiteral("pageTitle"))->property("text").toString().isEmpty(), false);

    click(QStringLiteral("leaveSharedVaultButton"));
    waitForToast(QStringLiteral("You are the last owner of this shared vault."));
    // The refusal comes before any question: the toast is shown and no dialog was opened.
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("confirmationDialog")), nullptr);

    QWidget* bobLine = lineOf(*bob, "blindGroup");
    ASSERT_NE(bobLine->findChild<QCheckBox*>(), nullptr);
    EXPECT_TRUE(menuAction(bobLine, "makeOwnerAction")->isEnabled());
    EXPECT_TRUE(menuAction(bobLine, "makeEditorAction")->isEnabled());
    EXPECT_TRUE(menuAction(bobLine, "makeReaderAction")->isEnabled());
    EXPECT_FALSE(menuAction(bobLine, "makeBlindAction")->isEnabled()) << "the current level";
    EXPECT_TRUE(menuAction(bobLine, "excludeAction")->isEnabled());
    EXPECT_EQ(menuAction(bobLine, "excludeAction")->text(), QStringLiteral("Delete"));

    // No dialog is answered between this and the toast, which is how the test shows that a change
    // to one person runs without confirmation.
    menuAction(bobLine, "makeReaderAction")->trigger();
    waitForToast(QStringLiteral("Done"));
    EXPECT_EQ(levelOnServer(*bob), AccessLevel(AccessLevel::ReaderAccess));
    // The line is looked up again in its new group, as the one held before belongs to the old
    // level.
    QWidget* moved = lineOf(*bob, "readersGroup");
    // The disabled entry has moved with the level: reader is now the current one and blind can be
    // chosen again.
    EXPECT_FALSE(menuAction(moved, "makeReaderAction")->isEnabled());
    EXPECT_TRUE(menuAction(moved, "makeBlindAction")->isEnabled());
}

TEST_F(RecipientPagesTest, TwoOwnersAreNeverBothSelectedAndTheBulkReaderChangeRunsAtOnce)
{
    // Bob becomes an owner before the page opens, so it loads with two owners and Alice's line can
    // be selected too.
    setLevel(*bob, AccessLevel::OwnerAccess);
    ProSharedVaultInfosScreen* page = openInfos();
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("editRecipientsButton")), nullptr);

    toggle(lineOf(*bob, "ownersGroup"));
    EXPECT_EQ(page->selection(), std::vector<std::int64_t>{recipientIdOf(sharedVaultId, *bob)});
    // Bob is already selected, so adding Alice would select 2 owners out of 2. The page refuses,
    // and the selection stays at Bob alone.
    toggle(lineOf(*alice, "ownersGroup"));
    waitForToast(QStringLiteral("You cannot select all the owners."));
    EXPECT_EQ(page->selection(), std::vector<std::int64_t>{recipientIdOf(sharedVaultId, *bob)});
    // The refused box must also be shown unchecked again, so that what the user sees agrees with
    // the selection.
    EXPECT_FALSE(lineOf(*alice, "ownersGroup")->findChild<QCheckBox*>()->isChecked());
    EXPECT_TRUE(lineOf(*bob, "ownersGroup")->findChild<QCheckBox*>()->isChecked());

    auto* edit = waitFor<QPushButton>(QStringLiteral("editRecipientsButton"));
    EXPECT_EQ(edit->text(), QStringLiteral("Edit 1 recipient"));

    // A cancelled dialog changes nothing.
    click(edit);
    QWidget* dialog = waitFor(QStringLiteral("accessLevelDialog"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("accessLevelPrompt"))->text(),
              QStringLiteral("Chose the access level to give to this recipient."));
    dialog->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([&] { return window->findChild<QWidget*>(QStringLiteral("accessLevelDialog")) == nullptr; });
    // Cancelling the dialog keeps the selection, which the second attempt below uses.
    EXPECT_EQ(page->selection().size(), 1u);

    // The refusal toast from above is already recorded, so the check below is on the difference
    // and not on the total.
    const int toastsBefore = toastsShown.texts.size();
    click(waitFor<QPushButton>(QStringLiteral("editRecipientsButton")));
    click(waitFor(QStringLiteral("accessLevelDialog"))->findChild<QAbstractButton*>(QStringLiteral("readerChoice")));
    waitForToast(QStringLiteral("Done"));
    EXPECT_EQ(toastsShown.texts.size(), toastsBefore + 1) << "no confirmation, one toast";
    EXPECT_EQ(levelOnServer(*bob), AccessLevel(AccessLevel::ReaderAccess));
    EXPECT_TRUE(page->selection().empty());
    // Called for its wait alone: it returns once Bob shows among the readers, after which the edit
    // button must be gone with the selection.
    lineOf(*bob, "readersGroup");
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("editRecipientsButton")), nullptr);
}

TEST_F(RecipientPagesTest, BulkChangesAskFirstAndARefusalChangesNothingAndAnExclusionEmptiesTheSelection)
{
    const auto carol = unlockedColleague("carol");
    // Alice's vault is made current after the colleague is unlocked, so that the page opens as the
    // owner.
    setCurrentVault(alice->description().index(), true);
    runTask(inviteRecipientToProSharedVault(alice, sharedVaultId, carol->description().email()));
    ProSharedVaultInfosScreen* page = openInfos();
    toggle(lineOf(*bob, "blindGroup"));
    toggle(lineOf(*carol, "blindGroup"));
    EXPECT_EQ(waitFor<QPushButton>(QStringLiteral("editRecipientsButton"))->text(), QStringLiteral("Edit 2 recipients"));

    const int toastsBefore = toastsShown.texts.size();
    click(QStringLiteral("editRecipientsButton"));
    QWidget* dialog = waitFor(QStringLiteral("accessLevelDialog"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("accessLevelPrompt"))->text(),
              QStringLiteral("Chose the access level to give to these 2 recipients."));
    click(dialog->findChild<QAbstractButton*>(QStringLiteral("editorChoice")));
    // Raising two people to editor asks first, unlike the change to reader in the test above,
    // which ran at once.
    EXPECT_EQ(answerConfirmation(false), QStringLiteral("Give editor access level to these recipients?"));
    // Nothing is expected to happen, so there is no event to wait for; a short pause gives a wrong
    // toast or change time to appear.
    QTest::qWait(50);
    EXPECT_EQ(toastsShown.texts.size(), toastsBefore);
    EXPECT_EQ(levelOnServer(*bob), AccessLevel(AccessLevel::BlindAccess));
    // Refusing keeps both people selected, so the exclusion below starts from the same selection.
    EXPECT_EQ(page->selection().size(), 2u);

    click(QStringLiteral("editRecipientsButton"));
    click(waitFor(QStringLiteral("accessLevelDialog"))->findChild<QAbstractButton*>(QStringLiteral("excludeChoice")));
    EXPECT_EQ(answerConfirmation(true), QStringLiteral("This action cannot be undone."));
    waitForToast(QStringLiteral("Contact exluded"));
    // An excluded member is no longer listed for the vault, so the level is empty rather than low.
    EXPECT_FALSE(levelOnServer(*bob));
    EXPECT_FALSE(levelOnServer(*carol));
    EXPECT_TRUE(page->selection().empty());
    // The page catches up with the server after the toast, so the empty label is waited for.
    spinUntil([&] {
        auto* box = window->findChild<QWidget*>(QStringLiteral("blindGroup"));
        return box && box->findChild<QLabel*>(QStringLiteral("emptyGroup"));
    });
}

TEST_F(RecipientPagesTest, AnEditorSeesNoControlsButLeaves)
{
    setLevel(*bob, AccessLevel::EditorAccess);
    // The page now opens as Bob, while the helpers that ask the server go on doing so as Alice.
    setCurrentVault(bob->description().index(), true);
    openInfos();
    QWidget* own = lineOf(*bob, "editorsGroup");
    EXPECT_NE(own->findChild<QWidget*>(QStringLiteral("ownRecipientDot")), nullptr);
    EXPECT_TRUE(window->findChildren<QCheckBox*>(QStringLiteral("recipientCheckBox")).isEmpty());
    EXPECT_TRUE(window->findChildren<QToolButton*>(QStringLiteral("recipientMenuButton")).isEmpty());
    // Unlike the check boxes and menu buttons, which are not created for an editor, the add button
    // exists and is hidden.
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("addRecipientsFab"))->isVisible());

    click(QStringLiteral("leaveSharedVaultButton"));
    EXPECT_EQ(answerConfirmation(true), QStringLiteral("You will not be able to access it anymore."));
    waitForToast(QStringLiteral("Shared vault left"));
    // Leaving also closes the page, as Bob can no longer read the recipients; the navigator is
    // back to its first page.
    spinUntil([&] { return navigator().depth() == 1; });
    EXPECT_FALSE(levelOnServer(*bob));
}

TEST_F(RecipientPagesTest, AddingThreeWithTheSecondRefusedKeepsThePageAndTheWholeSelection)
{
    const auto carol = unlockedColleague("carol");
    const auto dave = unlockedColleague("dave");
    const auto erin = unlockedColleague("erin");
    setCurrentVault(alice->description().index(), true);
    openInfos();
    click(QStringLiteral("addRecipientsFab"));
    auto* page = qobject_cast<ProSharedVaultRecipientAdditionScreen*>(navigator().top());
    ASSERT_NE(page, nullptr);
    auto* search = waitFor<QLineEdit>(QStringLiteral("recipientSearchField"));
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Type an email"));
    // Gives an empty text while the label is hidden or missing, so the waits below see just what
    // the user can read.
    const auto emptyText = [&] {
        auto* label = window->findChild<QLabel*>(QStringLiteral("candidateEmptyText"));
        return label && label->isVisible() ? label->text() : QString();
    };

    // Two characters are too few to search, so the hint is shown. The longer text after it does
    // search and finds nobody.
    type(search, QStringLiteral("ca"));
    spinUntil([&] { return page->searchText() == "ca" && !emptyText().isEmpty(); });
    EXPECT_EQ(emptyText(), QStringLiteral("Please type more than 3 characters"));
    type(search, QStringLiteral("nobody-here"));
    spinUntil([&] { return emptyText() == QStringLiteral("No result."); });

    // Bob is already a recipient: shown, greyed, not selectable.
    type(search, QString::fromStdString(bob->description().email()));
    auto* bobRow = waitFor<QPushButton>(QStringLiteral("candidateRow"));
    EXPECT_EQ(bobRow->text(), QString::fromStdString(bob->description().email()));
    EXPECT_FALSE(bobRow->isEnabled());

    for (const auto& colleague : {carol, dave, erin}) {
        const QString email = QString::fromStdString(colleague->description().email());
        type(search, email);
        QPushButton* row = nullptr;
        spinUntil([&] {
            // Results of the previous search may still be on screen, so the row is matched by its
            // address and the pointer is cleared on each poll.
            row = nullptr;
            for (auto* candidate : window->findChildren<QPushButton*>(QStringLiteral("candidateRow")))
                if (candidate->text() == email && candidate->isVisible()) row = candidate;
            return row != nullptr;
        });
        click(row);
        // Choosing a candidate empties the field, ready for the next address.
        EXPECT_TRUE(search->text().isEmpty());
    }
    EXPECT_TRUE(waitFor(QStringLiteral("clearSearchButton"))->isVisible()) << "the search text stays";
    const auto visibleRows = [&](const char* name) {
        QStringList texts;
        for (auto* row : window->findChildren<QPushButton*>(QString::fromLatin1(name)))
            if (row->isVisible()) texts << row->text();
        return texts;
    };
    spinUntil([&] { return visibleRows("selectedRow").size() == 3; });
    const QStringList selected = visibleRows("selectedRow");
    EXPECT_EQ(selected, (QStringList{QString::fromStdString(carol->description().email()),
                                     QString::fromStdString(dave->description().email()),
                                     QString::fromStdString(erin->description().email())}))
        << "in selection order";
    EXPECT_EQ(waitFor<QPushButton>(QStringLiteral("addRecipientsButton"))->text(), QStringLiteral("Add 3 users"));

    // People are added in the order they were selected, so the second key request is the one for
    // Dave. The reply has status 200 and an error in its body: the refusal is the server's answer
    // for one person, not a failed connection.
    addOrganisationFault({{"action", "error"}, {"endpoint", "get-recipient-public-key"}, {"nth", 2}, {"status", 200},
                          {"body", {{"error", "unknown_user"}}}});
    click(QStringLiteral("addRecipientsButton"));
    const QString message = answerConfirmation(true);
    EXPECT_TRUE(message.startsWith(QStringLiteral("You are about to give :\n\n"))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("\n\n access to Team. Proceed?"))) << message.toStdString();
    const QString daveEmail = QString::fromStdString(dave->description().email());
    // Erin is the last of the three, so her toast means that the refusal of Dave did not stop the
    // rest. The other toasts can be checked after it.
    waitForToast(QStringLiteral("Access granted to ") + QString::fromStdString(erin->description().email()));
    settle();
    EXPECT_TRUE(toastsShown.texts.contains(QStringLiteral("Access granted to ") +
                                           QString::fromStdString(carol->description().email())));
    EXPECT_TRUE(toastsShown.texts.contains(QStringLiteral("Cannot give access to %1 : Team").arg(daveEmail)));
    EXPECT_EQ(navigator().top(), page) << "a partial failure keeps the page";
    // The selection keeps all three, including the two who were granted access, and so is not
    // reduced to the one who failed.
    EXPECT_EQ(page->selection().size(), 3u);
    // These check that a level is present, whatever it is: Carol and Erin are recipients, Dave is
    // not.
    EXPECT_TRUE(levelOnServer(*carol));
    EXPECT_FALSE(levelOnServer(*dave));
    EXPECT_TRUE(levelOnServer(*erin));

    // Unselecting puts the address back among the candidates.
    clearOrganisationFaults();
    type(search, daveEmail);
    spinUntil([&] { return page->searchText() == daveEmail.toStdString(); });
    // An empty list proves that Dave is left out only when the search has ended, so the spinner
    // must be gone before the rows are read.
    spinUntil([&] { return !window->findChild<QWidget*>(QStringLiteral("candidateSpinner")); });
    QTest::qWait(0);
    EXPECT_TRUE(visibleRows("candidateRow").isEmpty()) << "dave is selected";
    for (auto* row : window->findChildren<QPushButton*>(QStringLiteral("selectedRow")))
        if (row->isVisible() && row->text() == daveEmail) click(row);
    // Unselecting has two effects to wait for: the selection drops from 3 to 2, and the address
    // returns to the results of the search already typed.
    spinUntil([&] { return page->selection().size() == 2 && !visibleRows("candidateRow").isEmpty(); });
    EXPECT_EQ(visibleRows("candidateRow"), QStringList{daveEmail});
}

TEST_F(RecipientPagesTest, AFailedLoadOffersRetryAndNoCurrentVaultShowsNothing)
{
    addOrganisationFault({{"action", "error"}, {"endpoint", "get-recipients-for-shared-vault"}, {"status", 500}});
    // Opened directly because openInfos() waits for a recipient line, which a failed load does not
    // show.
    openProSharedVaultInfosScreen(QString::fromStdString(rootOf(sharedVaultId)), QStringLiteral("Team"));
    EXPECT_EQ(waitFor<QLabel>(QStringLiteral("recipientListError"))->text(), QStringLiteral("An error occured."));
    // The fault is not cleared before the retry, so the test counts on it striking the first
    // request alone.
    click(QStringLiteral("recipientListRetryButton"));
    lineOf(*bob, "blindGroup");

    // With no vault open there is nobody to show the recipients to, so the bar, the groups and the
    // add button must all disappear while the page itself stays in place.
    currentVault().setValue(std::nullopt);
    spinUntil([&] { return !window->findChild<QWidget*>(QStringLiteral("pageAppBar"))->isVisible(); });
    // The old rows are deleted later, once the event loop gets to it: hidden at once.
    const auto* owners = window->findChild<QWidget*>(QStringLiteral("ownersGroup"));
    // Either outcome is accepted, already deleted or still there but hidden, since the deletion
    // comes later.
    EXPECT_TRUE(!owners || !owners->isVisible());
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("addRecipientsFab"))->isVisible());
}

TEST_F(RecipientPagesTest, AFailedSearchOffersRetryAndKeepsTheSelection)
{
    const auto carol = unlockedColleague("carol");
    const auto dave = unlockedColleague("dave");
    setCurrentVault(alice->description().index(), true);
    openInfos();
    click(QStringLiteral("addRecipientsFab"));
    auto* page = qobject_cast<ProSharedVaultRecipientAdditionScreen*>(navigator().top());
    auto* search = waitFor<QLineEdit>(QStringLiteral("recipientSearchField"));
    type(search, QString::fromStdString(carol->description().email()));
    click(waitFor<QPushButton>(QStringLiteral("candidateRow")));
    ASSERT_EQ(page->selection().size(), 1u);

    // Set after Carol has been found and selected, so that her search succeeds and the one for
    // Dave is the one that fails.
    addOrganisationFault({{"action", "error"}, {"endpoint", "get-matching-email-addresses-for-sharing"}, {"status", 500}});
    const QString daveEmail = QString::fromStdString(dave->description().email());
    type(search, daveEmail);
    EXPECT_EQ(waitFor<QLabel>(QStringLiteral("candidateError"))->text(), QStringLiteral("An error occured."));
    click(QStringLiteral("candidateRetryButton"));
    // The retry repeats the search without the address being typed again, so Dave's row must
    // appear from the text the page kept.
    spinUntil([&] {
        for (auto* row : window->findChildren<QPushButton*>(QStringLiteral("candidateRow")))
            if (row->isVisible() && row->text() == daveEmail) return true;
        return false;
    });
    // Neither the failure nor the retry touches the selection made before them.
    EXPECT_EQ(page->selection(), std::vector<std::string>{carol->description().email()});
    EXPECT_EQ(page->searchText(), daveEmail.toStdString());
}

TEST_F(RecipientPagesTest, AFullySuccessfulAdditionClosesThePageAndTheRecipientsShowTheNewcomer)
{
    const auto carol = unlockedColleague("carol");
    setCurrentVault(alice->description().index(), true);
    openInfos();
    click(QStringLiteral("addRecipientsFab"));
    auto* search = waitFor<QLineEdit>(QStringLiteral("recipientSearchField"));
    type(search, QString::fromStdString(carol->description().email()));
    click(waitFor<QPushButton>(QStringLiteral("candidateRow")));
    EXPECT_EQ(waitFor<QPushButton>(QStringLiteral("addRecipientsButton"))->text(), QStringLiteral("Add 1 user"));
    click(QStringLiteral("addRecipientsButton"));
    answerConfirmation(true);
    // With nobody refused, the addition page closes and the recipients page below it is on top
    // again, in contrast to the partial failure above.
    spinUntil([&] { return topPage() == QStringLiteral("proSharedVaultInfosPage"); });
    // The recipients page must have loaded its list again, as Carol was not in it when the
    // addition page was opened.
    lineOf(*carol, "blindGroup");
    EXPECT_EQ(levelOnServer(*carol), AccessLevel(AccessLevel::BlindAccess));
}

}  // namespace
}  // namespace tessaly::testing

namespace tessaly::testing {
namespace {

TEST_F(RecipientPagesTest, SpeaksFrenchWithTheCountedFormsAndTheNoBreakSpaceOfTheQuestions)
{
    const auto carol = unlockedColleague("carol");
    setCurrentVault(alice->description().index(), true);
    runTask(inviteRecipientToProSharedVault(alice, sharedVaultId, carol->description().email()));
    // Installed before the page opens, so that its texts are built in French from the start.
    Language::install(QStringLiteral("fr"));
    // The destructor puts English back on any way out of the test, including a failed assertion or
    // a wait that throws.
    struct BackToEnglish {
        ~BackToEnglish() { Language::install(QStringLiteral("en")); }
    } restore;
    openInfos();
    // The title may be shortened to fit the window, so the full text is compared rather than the
    // one drawn.
    EXPECT_EQ(waitFor<ElidedLabel>(QStringLiteral("pageTitle"))->fullText(), QStringLiteral("Accès de Team"));
    EXPECT_EQ(waitFor<QPushButton>(QStringLiteral("leaveSharedVaultButton"))->text(), QStringLiteral(" Quitter le dossier partagé"));
    toggle(lineOf(*bob, "blindGroup"));
    EXPECT_EQ(waitFor<QPushButton>(QStringLiteral("editRecipientsButton"))->text(), QStringLiteral("Modifier 1 destinataire"));
    toggle(lineOf(*carol, "blindGroup"));
    // The button is already visible with the singular "1 destinataire", so waiting for it to show
    // would end too early. The wait is for the plural text.
    spinUntil([&] {
        auto* edit = window->findChild<QPushButton*>(QStringLiteral("editRecipientsButton"));
        return edit && edit->isVisible() && edit->text() == QStringLiteral("Modifier 2 destinataires");
    });
    click(QStringLiteral("editRecipientsButton"));
    click(waitFor(QStringLiteral("accessLevelDialog"))->findChild<QAbstractButton*>(QStringLiteral("ownerChoice")));
    QWidget* dialog = waitFor(QStringLiteral("confirmationDialog"));
    // French puts a space before the question mark; it must be the no-break one, so that the mark
    // cannot wrap onto a line of its own.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("Donner les droits d'administration à ces destinataires\u00a0?"));
    EXPECT_EQ(dialog->findChild<QAbstractButton*>(QStringLiteral("confirmButton"))->text(),
              QStringLiteral("DONNER LES DROITS D'ADMINISTRATION"));
    // Cancelled, so that neither colleague becomes an owner and the dialog is closed before the
    // language changes back.
    answerConfirmation(false);
}

}  // namespace
}  // namespace tessaly::testing

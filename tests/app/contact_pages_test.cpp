// The trusted-contact screens offscreen against the local personal server: one user invites,
// another accepts with the code, and both lists show the other; the tile's menu and its questions.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/pages/contacts/contact_list_view.h"
#include "app/pages/contacts/new_contact_pages.h"
#include "app/pages/shared_accesses/perso_shared_vault_infos_screen.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/shared/shared_vault_orchestration.h"
#include "state/vaults/vault_lookups.h"
#include "stories/contacts/contact_protocol_links.h"
#include "ui/widgets/banners/advice_tile.h"
#include "ui/widgets/dialogs/qr_code.h"
#include "ui/widgets/nav/tab_nav.h"
#include "vault_pages_fixture.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;

// Runs the picker as a coroutine and leaves its result in `answer`, which has three states: outer
// optional empty while the dialog is open, outer set with an empty inner one after a cancel, and
// both set once a contact is confirmed. The shared pointer is taken by value, so the coroutine
// holds its own reference across the suspension.
QCoro::Task<> pickInto(QWidget* context, std::shared_ptr<std::optional<std::optional<std::string>>> answer)
{
    // The order matters to the test using this: index 1 of the picker's combo box is Carol, so
    // confirming that choice must answer "r2".
    std::vector<TrustedContactState> contacts{TrustedContactState({.id = "r1", .name = "Bob"}),
                                              TrustedContactState({.id = "r2", .name = "Carol"})};
    QCoro::Task<std::optional<std::string>> picking = showTrustedContactPicker(context, std::move(contacts));
    *answer = co_await std::move(picking);
}

// Drives the contact screens as a user would, on top of the vault fixture. Most helpers look
// widgets up by object name on the navigator's top page, so they depend on which page is showing:
// `invite` and `accept`, for example, start from an open contacts tab.
class ContactPagesTestBase : public testing::VaultPagesTest {
protected:
    // Gives the list's widget, or null when the tab is missing. The check is an EXPECT because a
    // fatal ASSERT can't be used in a function that returns a value, so callers must test the
    // result themselves.
    QWidget* openContactsTab()
    {
        auto* tab = onTop<NavTab>(QStringLiteral("vaultTab_contacts"));
        EXPECT_NE(tab, nullptr);
        if (!tab) return nullptr;
        QTest::mouseClick(tab, Qt::LeftButton);
        return onTop(QStringLiteral("contactListView"));
    }

    // On the page on top (pages that left may linger until deleted), else in a dialog.
    template <class T = QWidget>
    T* onTop(const QString& name)
    {
        // Kept outside the lambda so that the last lookup survives the wait. The result of
        // `spinUntil` isn't examined, so a caller may receive null, or a widget that is there but
        // hidden, when the wait ends without success.
        T* widget = nullptr;
        spinUntil([&] {
            // The lookup restarts on each round because the top page can change while events run.
            // `find` takes over when the top page has no such widget or has it hidden, which is
            // how buttons inside dialogs are reached.
            widget = navigator().top() ? navigator().top()->findChild<T*>(name) : nullptr;
            if (!widget || !widget->isVisible()) widget = find<T>(name);
            return widget && widget->isVisible();
        });
        return widget;
    }

    // Goes through `onTop`, so pressing a button on a page or dialog that is still opening waits
    // for it first.
    void press(const QString& name) { testing::clickAsUser(onTop<QAbstractButton>(name), name); }

    // Searches all descendants of `parent`, which must not be null. No match gives an empty list,
    // so tests can check with one comparison both that a label exists and what it says.
    QStringList labelsNamed(QWidget* parent, const char* name) const
    {
        QStringList texts;
        for (auto* label : parent->findChildren<QLabel*>(QString::fromLatin1(name))) texts << label->text();
        return texts;
    }

    // The names of the listed contacts, in order.
    QStringList contactNames()
    {
        // Reads the list as it stands, without waiting, so that it can serve as the condition
        // inside `spinUntil`. A page without a contact list gives no names, which looks the same
        // as an empty list.
        QWidget* list = navigator().top() ? navigator().top()->findChild<QWidget*>(QStringLiteral("contactListView")) : nullptr;
        if (!list) return {};
        QStringList names;
        // Tiles are numbered from 0 without gaps, so the first missing number ends the list: with
        // contactTile_0 and contactTile_1 present, the lookup of contactTile_2 fails and two names
        // are returned.
        for (int i = 0;; ++i) {
            auto* tile = list->findChild<TrustedContactTile*>(QStringLiteral("contactTile_%1").arg(i));
            if (!tile) break;
            names << tile->findChild<QLabel*>(QStringLiteral("contactName"))->text();
        }
        return names;
    }

    // The button's object name is the entry's name plus "Button": "scanInvitationEntry" presses
    // "scanInvitationEntryButton". The menu must be opened first, since `press` waits for a
    // visible button.
    void openSpeedDialEntry(const char* entry)
    {
        press(QStringLiteral("addContactSpeedDial"));
        press(QString::fromLatin1(entry) + QStringLiteral("Button"));
    }


    // Needs a page on top. An empty string means either that the field has no error or that the
    // page has no such field, so tests compare with the exact message they expect.
    QString fieldErrorOnTop() const
    {
        auto* field = navigator().top()->findChild<FreezeSafeTextFormField*>();
        return field ? field->errorText() : QString();
    }

    // From the contacts tab: an invitation for `contact`; the QR page is left open.
    QString invite(const QString& contact)
    {
        // Starts from the add menu, so the contacts tab must be showing. A caller already on the
        // invitation page has to go back first.
        openSpeedDialEntry("generateInvitationEntry");
        EXPECT_EQ(topPage(), QStringLiteral("newContactPage"));
        typeOnTop(QStringLiteral("newContactNameField"), contact);
        press(QStringLiteral("nextButton"));
        // The code page doesn't appear within the click itself, so the wait lets the event loop
        // run until it does. The check that follows is what reports a failure.
        spinUntil([&] { return topPage() == QStringLiteral("newContactQrPage"); });
        EXPECT_EQ(topPage(), QStringLiteral("newContactQrPage"));
        // The code is read from the label's accessible name, not from its displayed text. A
        // missing label gives an empty string, which callers can catch by checking the code's
        // format.
        auto* code = navigator().top()->findChild<QLabel*>(QStringLiteral("contactCode"));
        return code ? code->accessibleName() : QString();
    }

    // From the contacts tab of the invitee's vault: the code accepted under `name`.
    void accept(const QString& code, const QString& name)
    {
        // Expects the invitee's vault to be the open one, with its contacts tab showing, since the
        // code is accepted on behalf of whichever vault is current.
        openSpeedDialEntry("scanInvitationEntry");
        typeOnTop(QStringLiteral("transferCodeField"), code);
        press(QStringLiteral("validateButton"));
        // The naming page comes only after the code has been processed, so typing the name before
        // this wait would look for a field that isn't there yet.
        spinUntil([&] { return topPage() == QStringLiteral("newContactSetNamePage"); });
        // Replaces the name the page suggests, so the contact is saved under exactly `name`.
        typeOnTop(QStringLiteral("newContactNameField"), name);
        press(QStringLiteral("validateButton"));
        spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    }

    // Alice invites Bob, Bob's vault accepts, and Alice's vault page is shown again once it knows;
    // Alice's vault index.
    std::int64_t aliceAndBobAreContacts()
    {
        // Leaves Alice's vault open on return, with one accepted contact in
        // `trustedContactListState`. Tests that act as Bob must first switch with `openVaultPage`.
        openNewVault(QStringLiteral("Alice"));
        // Taken while Alice's vault is the only one in the list, so the front entry is certainly
        // hers. The index is kept because Bob's vault joins the list afterwards.
        const std::int64_t alicesVault = vaultIndex(vaultListOrchestrator().value().front());
        EXPECT_NE(openContactsTab(), nullptr);
        const QString code = invite(QStringLiteral("Bob"));
        press(QStringLiteral("finishButton"));
        // Back to the vault list, from where a second vault can be created.
        navigator().popToRoot();
        openNewVault(QStringLiteral("Bob's vault"));
        EXPECT_NE(openContactsTab(), nullptr);
        accept(code, QStringLiteral("Alice"));
        openVaultPage(alicesVault);
        spinUntil([] {
            // The optional is empty until the contacts are loaded, so it is tested before the
            // size. Waiting for `invitationPending` to clear matters because Alice's vault knew
            // the contact from the moment she invited him, but learns of his acceptance only by
            // synchronising.
            const auto& contacts = trustedContactListState().value();
            return contacts && contacts->size() == 1 && !contacts->front().invitationPending();
        });
        // Lets the running synchronisation end, so that the calling test starts from a settled
        // state instead of competing with updates still arriving.
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
        return alicesVault;
    }

    // The vault of the list that is not `vault`.
    static std::int64_t otherVault(std::int64_t vault)
    {
        // Meant for a list of two vaults, where the first index that differs is the other one:
        // given Alice's it returns Bob's, and the reverse. With no other vault the result is -1.
        for (const auto& other : vaultListOrchestrator().value()) {
            if (vaultIndex(other) != vault) return vaultIndex(other);
        }
        return -1;
    }

    // From wherever the user is, through the vault list, to that vault's page.
    void openVaultPage(std::int64_t vault)
    {
        // The vault tiles are on the root page, so any pages above it have to go before the click.
        navigator().popToRoot();
        click(QStringLiteral("vaultTile_%1").arg(vault));
        spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    }

    // Opens nothing on screen: the actions are read from the button's menu object. Separators are
    // included, so callers comparing texts filter them out. A missing button fails the test and
    // gives an empty list.
    QList<QAction*> menuOf(int tile)
    {
        auto* button = onTop<QToolButton>(QStringLiteral("contactMenuButton_%1").arg(tile));
        EXPECT_NE(button, nullptr);
        return button ? button->menu()->actions() : QList<QAction*>{};
    }

    // Matches the action's object name, so a change of wording or language doesn't affect it. The
    // result is null when the menu lacks the entry, and callers that trigger it directly rely on
    // the entry being there.
    QAction* menuAction(int tile, const char* name)
    {
        for (QAction* action : menuOf(tile)) {
            if (action->objectName() == QLatin1String(name)) return action;
        }
        return nullptr;
    }
};

// Adds nothing to the base, but gives these tests a suite of their own, apart from the shared
// access tests that build on the same helpers.
class ContactPagesTest : public ContactPagesTestBase {};

// Follows one invitation through both vaults in turn. The single code Alice obtains is reused in
// every later step, so the order can't change: refused empty name, invitation, pending tile,
// acceptance by Bob, then Alice's synchronised view.
TEST_F(ContactPagesTest, AnInvitationAcceptedWithItsCodeShowsTheContactOnBothSides)
{
    openNewVault(QStringLiteral("Alice"));
    QWidget* list = openContactsTab();
    ASSERT_NE(list, nullptr);
    // An empty list of a vault on the built-in password: no master-password warning.
    EXPECT_TRUE(list->findChild<QLabel*>(QStringLiteral("contactListIntroduction"))->text().startsWith(QStringLiteral("This page displays your trusted contacts.\n\nYou can share secrets")));
    // The warning is found first and its text checked inside it, because the page can hold several
    // advice tiles.
    auto* dataWarning = list->findChild<QWidget*>(QStringLiteral("dataBackupWarning"));
    ASSERT_NE(dataWarning, nullptr);
    EXPECT_EQ(dataWarning->findChild<AdviceTile*>()->text(),
              QStringLiteral("DANGER! You have not set up a backup of your vault with a trusted contact. If you lose all your devices, your data will be lost."));
    // The warning must be absent from the widget tree, not merely hidden: `findChild` would still
    // find a hidden one.
    EXPECT_EQ(list->findChild<QWidget*>(QStringLiteral("masterPasswordBackupWarning")), nullptr);
    EXPECT_EQ(labelsNamed(list, "noTrustedContacts"), QStringList{QStringLiteral("No trusted contacts.")});

    openSpeedDialEntry("generateInvitationEntry");
    ASSERT_EQ(topPage(), QStringLiteral("newContactPage"));
    EXPECT_EQ(navigator().top()->findChild<QLineEdit*>(QStringLiteral("inviterNameField"))->text(), QStringLiteral("Alice"))
        << "the inviter's name starts as the vault's";
    // Validation waits for the submission: an empty name is refused only then, and nothing is sent.
    press(QStringLiteral("nextButton"));
    EXPECT_EQ(fieldErrorOnTop(), QStringLiteral("This field is required"));
    EXPECT_EQ(topPage(), QStringLiteral("newContactPage"));
    // Returns to the contacts tab, since `invite` begins by opening the add menu again.
    navigator().pop();

    const QString code = invite(QStringLiteral("Bob"));
    // Fatal on failure, because the links compared below and Bob's acceptance all depend on this
    // code.
    ASSERT_TRUE(isWellFormedInvitationCode(code.toStdString())) << code.toStdString();
    QWidget* qrPage = navigator().top();
    EXPECT_EQ(qrPage->findChild<QLabel*>(QStringLiteral("contactQrExplanation"))->text(),
              QStringLiteral("If Bob is next to you, show him/her this QR code to scan or copy."));
    // The picture is compared with one generated here from the expected link, so a difference in
    // the scheme, the inviter's name or the code shows up without decoding the image.
    EXPECT_EQ(qrPage->findChild<QrCodeView*>(QStringLiteral("contactQrCode"))->image(),
              qrCodeImage(QStringLiteral("tessaly://contact-protocol?name=Alice&code=") + code));
    const QString message = qrPage->findChild<QLabel*>(QStringLiteral("invitationMessage"))->text();
    // The expected text has a space between the code and the full stop, which keeps the
    // punctuation from running into the link.
    EXPECT_TRUE(message.contains(QStringLiteral("/contact-protocol?name=Alice&code=") + code + QStringLiteral(" .")))
        << message.toStdString();
    press(QStringLiteral("finishButton"));
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    // Two pages remain, the vault list and the vault page: finishing removes both the code page
    // and the names page below it.
    EXPECT_EQ(navigator().depth(), 2);

    // `spinUntil` is used only to wait. The same condition is asserted afterwards, so a list that
    // never gets there fails with its actual content printed.
    spinUntil([&] { return contactNames() == QStringList{QStringLiteral("Bob")}; });
    ASSERT_EQ(contactNames(), QStringList{QStringLiteral("Bob")});
    EXPECT_EQ(labelsNamed(onTop(QStringLiteral("contactTile_0")), "invitationPending"), QStringList{QStringLiteral("Invitation pending")});
    // Separators are left out so that only the texts are compared. While the invitation is
    // pending, the menu has "Reinvite" and none of the backup entries.
    QStringList pendingMenu;
    for (QAction* action : menuOf(0)) {
        if (!action->isSeparator()) pendingMenu << action->text();
    }
    EXPECT_EQ(pendingMenu, (QStringList{"Reinvite", "Other actions", "Edit name", "Delete"}));

    // A second user's vault on this computer accepts the code.
    navigator().popToRoot();
    openNewVault(QStringLiteral("Bob's vault"));
    ASSERT_NE(openContactsTab(), nullptr);
    openSpeedDialEntry("scanInvitationEntry");
    ASSERT_EQ(topPage(), QStringLiteral("newContactScanPage"));
    // One character short of the valid code: the page must refuse it by its form and stay open, so
    // that the full code can be typed next.
    typeOnTop(QStringLiteral("transferCodeField"), code.left(code.size() - 1));
    press(QStringLiteral("validateButton"));
    EXPECT_EQ(fieldErrorOnTop(), QStringLiteral("Wrong format"));
    typeOnTop(QStringLiteral("transferCodeField"), code);
    press(QStringLiteral("validateButton"));
    spinUntil([&] { return topPage() == QStringLiteral("newContactSetNamePage"); });
    ASSERT_EQ(topPage(), QStringLiteral("newContactSetNamePage"));
    // Bob typed only the code, so the suggested "Alice" has to come from the invitation itself.
    EXPECT_EQ(navigator().top()->findChild<QLineEdit*>(QStringLiteral("newContactNameField"))->text(), QStringLiteral("Alice"));
    typeOnTop(QStringLiteral("newContactNameField"), QStringLiteral("My friend Alice"));
    press(QStringLiteral("validateButton"));
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    // As on Alice's side, the pages of the exchange are gone and only the list and the vault page
    // remain.
    EXPECT_EQ(navigator().depth(), 2);
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Trusted contact My friend Alice added"))) << toastTexts().join(QLatin1Char('|')).toStdString();
    spinUntil([&] { return contactNames() == QStringList{QStringLiteral("My friend Alice")}; });
    EXPECT_EQ(contactNames(), QStringList{QStringLiteral("My friend Alice")});
    // The invitee's side has nothing left to wait for: the contact is confirmed as soon as the
    // code is accepted.
    EXPECT_TRUE(labelsNamed(onTop(QStringLiteral("contactTile_0")), "invitationPending").isEmpty());

    // Alice's vault learns at its next synchronisation that Bob accepted.
    navigator().popToRoot();
    // Alice's vault was created first and is expected at the front of the list, ahead of Bob's.
    const std::int64_t alicesVault = vaultIndex(vaultListOrchestrator().value().front());
    click(QStringLiteral("vaultTile_%1").arg(alicesVault));
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    ASSERT_NE(openContactsTab(), nullptr);
    // Both conditions are needed. The name "Bob" was already there when the invitation was sent,
    // so only the disappearance of the pending label shows that the acceptance has arrived.
    spinUntil([&] { return contactNames() == QStringList{QStringLiteral("Bob")} && labelsNamed(onTop(QStringLiteral("contactTile_0")), "invitationPending").isEmpty(); });
    EXPECT_EQ(contactNames(), QStringList{QStringLiteral("Bob")});
    // Acceptance changes the menu: "Reinvite" gives way to the entries for backups, while renaming
    // and deleting stay.
    QStringList acceptedMenu;
    for (QAction* action : menuOf(0)) {
        if (!action->isSeparator()) acceptedMenu << action->text();
    }
    EXPECT_EQ(acceptedMenu, (QStringList{"My data", "Entrust data backup", "Send a backup of my master password", "My contact's data",
                                         "Other actions", "Edit name", "Delete"}));
}

// Visits four pages of the exchange on a window much wider than their content. A real invitation
// is needed, because the naming page opens only for a code the server knows.
TEST_F(ContactPagesTest, OnAWideWindowTheInvitationPagesKeepTheirContentInACentredColumn)
{
    window->resize(1100, 720);
    openNewVault(QStringLiteral("Alice"));
    ASSERT_NE(openContactsTab(), nullptr);
    // `outsideCentredColumn` returns the offenders as strings, so comparing with an empty list
    // names any misplaced widget in the failure. `what` says which page was being checked.
    const auto expectCentred = [&](const char* what) {
        // Geometry is only worth measuring once the page is shown, so the check waits for that.
        spinUntil([&] { return navigator().top() && navigator().top()->isVisible(); });
        EXPECT_EQ(testing::outsideCentredColumn(navigator().top()), QStringList()) << what;
    };
    const QString code = invite(QStringLiteral("Bob"));
    expectCentred("the invitation's code");
    // Steps back from the code to the names page beneath it, which lets one invitation serve for
    // checking both pages.
    navigator().maybePop();
    ASSERT_EQ(topPage(), QStringLiteral("newContactPage"));
    expectCentred("the names of an invitation");
    navigator().popToRoot();
    openNewVault(QStringLiteral("Bob's vault"));
    ASSERT_NE(openContactsTab(), nullptr);
    openSpeedDialEntry("scanInvitationEntry");
    expectCentred("the code to type");
    typeOnTop(QStringLiteral("transferCodeField"), code);
    press(QStringLiteral("validateButton"));
    spinUntil([&] { return topPage() == QStringLiteral("newContactSetNamePage"); });
    ASSERT_EQ(topPage(), QStringLiteral("newContactSetNamePage"));
    expectCentred("the name of the new contact");
}

// Opened from the add menu, the invitation page has the caret in the contact's name: what the user
// types next is that name, and Enter sends the invitation.
TEST_F(ContactPagesTest, TheInvitationPageOpensWithTheCaretInTheContactsName)
{
    openNewVault(QStringLiteral("Alice"));
    ASSERT_NE(openContactsTab(), nullptr);
    // The vault's dialogs took the activation with them.
    window->activateWindow();
    // Qt reports no focus widget while none of the application's windows is active, so without
    // this wait the checks below could fail for a reason unrelated to the page.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    openSpeedDialEntry("generateInvitationEntry");
    ASSERT_EQ(topPage(), QStringLiteral("newContactPage"));
    spinUntil([&] { return navigator().top()->isVisible(); });
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("newContactNameField"));
    // The keys go to whichever widget has the focus, not to a field looked up by name. That is
    // what proves the user can type straight away.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Bob"));
    // Enter stands in for the "Next" button: reaching the code page shows that the name was
    // accepted and the invitation sent.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    spinUntil([&] { return topPage() == QStringLiteral("newContactQrPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("newContactQrPage"));
}

// Covers three cases on one list: the exact name again is refused, "bob" beside "Bob" is accepted,
// and a page opened for "Bob" itself may keep that name.
TEST_F(ContactPagesTest, ANameTakenIsRefusedUnlessOtherwiseCasedOrTheContactReinvited)
{
    openNewVault(QStringLiteral("Alice"));
    ASSERT_NE(openContactsTab(), nullptr);
    invite(QStringLiteral("Bob"));
    press(QStringLiteral("finishButton"));
    // The first contact has to be in the list before its name is tried again, as the refusal
    // depends on the names already taken.
    spinUntil([&] { return contactNames().size() == 1; });

    openSpeedDialEntry("generateInvitationEntry");
    typeOnTop(QStringLiteral("newContactNameField"), QStringLiteral("Bob"));
    press(QStringLiteral("nextButton"));
    EXPECT_EQ(fieldErrorOnTop(), QStringLiteral("Name already taken"));
    EXPECT_EQ(topPage(), QStringLiteral("newContactPage"));
    // Clears the suggested "Alice", so the same submission also tests an invitation without an
    // inviter's name. The link then carries an empty `name=` parameter instead of leaving it out.
    typeOnTop(QStringLiteral("inviterNameField"), QString());
    // The page is still open after the refusal, so correcting the name and pressing again is
    // enough.
    typeOnTop(QStringLiteral("newContactNameField"), QStringLiteral("bob"));
    press(QStringLiteral("nextButton"));
    spinUntil([&] { return topPage() == QStringLiteral("newContactQrPage"); });
    ASSERT_EQ(topPage(), QStringLiteral("newContactQrPage"));
    const QString code = navigator().top()->findChild<QLabel*>(QStringLiteral("contactCode"))->accessibleName();
    EXPECT_EQ(navigator().top()->findChild<QrCodeView*>(QStringLiteral("contactQrCode"))->image(),
              qrCodeImage(QStringLiteral("tessaly://contact-protocol?name=&code=") + code))
        << "an empty inviter's name is allowed";
    press(QStringLiteral("finishButton"));
    spinUntil([&] { return contactNames().size() == 2; });
    // Two separate contacts whose names differ only in case, listed in the order they were
    // invited.
    EXPECT_EQ(contactNames(), (QStringList{"Bob", "bob"}));

    // Opened for an existing contact, the page takes that very name and renews its invitation.
    navigator().push(new NewContactScreen(QStringLiteral("Bob")));
    // Opened directly with the contact's name, not through the add menu: the given name is what
    // sets this case apart from the refused duplicate above.
    ASSERT_EQ(topPage(), QStringLiteral("newContactPage"));
    EXPECT_EQ(navigator().top()->findChild<QLineEdit*>(QStringLiteral("newContactNameField"))->text(), QStringLiteral("Bob"));
    press(QStringLiteral("nextButton"));
    spinUntil([&] { return topPage() == QStringLiteral("newContactQrPage"); });
    ASSERT_EQ(topPage(), QStringLiteral("newContactQrPage"));
    EXPECT_NE(navigator().top()->findChild<QLabel*>(QStringLiteral("contactCode"))->accessibleName(), code);
    press(QStringLiteral("finishButton"));
    EXPECT_EQ(contactNames(), (QStringList{"Bob", "bob"})) << "no new contact";
}

// Takes one pending contact through rename, new invitation and deletion. Each step works on the
// result of the last: the new code must be shown for "Robert", and it is "Robert" that gets
// deleted.
TEST_F(ContactPagesTest, TheTileRenamesReinvitesAndDeletesAfterItsQuestions)
{
    openNewVault(QStringLiteral("Alice"));
    ASSERT_NE(openContactsTab(), nullptr);
    const QString firstCode = invite(QStringLiteral("Bob"));
    press(QStringLiteral("finishButton"));
    spinUntil([&] { return contactNames().size() == 1; });

    // Cancelling the name question changes nothing and says nothing.
    ToastHost::current()->clearAll();
    menuAction(0, "ContactTileAction.edit")->trigger();
    // The dialog opens through the event loop after the action is triggered, so it is awaited and
    // not looked up at once.
    QWidget* edition = waitFor(QStringLiteral("textEditionDialog"));
    ASSERT_NE(edition, nullptr);
    auto* field = edition->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Bob"));
    edition->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    // Waiting for the dialog to be gone ensures that the cancel has been handled before the
    // checks, and that the next `waitFor` can't pick up this old dialog.
    spinUntil([&] { return !find(QStringLiteral("textEditionDialog")); });
    // Meaningful only because the toasts were cleared before the action; otherwise an earlier
    // message would be counted here.
    EXPECT_TRUE(toastTexts().isEmpty());
    EXPECT_EQ(contactNames(), QStringList{QStringLiteral("Bob")});

    menuAction(0, "ContactTileAction.edit")->trigger();
    // The second question is a new dialog, so both pointers are fetched again. Those from the
    // cancelled one must not be used any more.
    edition = waitFor(QStringLiteral("textEditionDialog"));
    field = edition->findChild<QLineEdit*>();
    // Selects the suggested "Bob" so that the typed text replaces it. Without this the keys would
    // be added to the old name.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Robert"));
    edition->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    spinUntil([&] { return contactNames() == QStringList{QStringLiteral("Robert")}; });
    EXPECT_EQ(contactNames(), QStringList{QStringLiteral("Robert")});
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Contact updated")); });

    // A new code for the pending invitation, shown under the vault's name.
    menuAction(0, "ContactTileAction.reinvite")->trigger();
    spinUntil([&] { return topPage() == QStringLiteral("newContactQrPage"); });
    ASSERT_EQ(topPage(), QStringLiteral("newContactQrPage"));
    const QString secondCode = navigator().top()->findChild<QLabel*>(QStringLiteral("contactCode"))->accessibleName();
    EXPECT_TRUE(isWellFormedInvitationCode(secondCode.toStdString()));
    // A new invitation must bring a new code, not show the first one again.
    EXPECT_NE(secondCode, firstCode);
    // The text uses the new name, which shows that the rename reached the contact and not just its
    // tile.
    EXPECT_EQ(navigator().top()->findChild<QLabel*>(QStringLiteral("contactQrExplanation"))->text(),
              QStringLiteral("If Robert is next to you, show him/her this QR code to scan or copy."));
    press(QStringLiteral("finishButton"));

    // Deletion: "Cancel" keeps the contact, "Delete" removes it.
    ToastHost::current()->clearAll();
    menuAction(0, "ContactTileAction.delete")->trigger();
    QWidget* question = waitFor(QStringLiteral("confirmationDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Delete this trusted contact ?"));
    question->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([&] { return !find(QStringLiteral("confirmationDialog")); });
    // Checked after the dialog has closed, so the contact is still there once the cancel has been
    // dealt with.
    EXPECT_EQ(contactNames(), QStringList{QStringLiteral("Robert")});
    EXPECT_TRUE(toastTexts().isEmpty());
    menuAction(0, "ContactTileAction.delete")->trigger();
    question = waitFor(QStringLiteral("confirmationDialog"));
    question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    spinUntil([&] { return contactNames().isEmpty(); });
    EXPECT_TRUE(contactNames().isEmpty());
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Contact deleted")); });
    // With its last contact gone, the page returns to its empty state and shows the notice again.
    EXPECT_NE(onTop(QStringLiteral("noTrustedContacts")), nullptr);
}

// Uses the picker by itself with the two contacts of `pickInto`, so no invitation is needed. The
// vault is opened only to have the window in its usual state.
TEST_F(ContactPagesTest, ThePickersOkStaysDisabledUntilAContactIsChosen)
{
    openNewVault(QStringLiteral("Alice"));
    auto answer = std::make_shared<std::optional<std::optional<std::string>>>();
    // A QCoro task starts running when it is called, so the dialog opens without being awaited
    // here. The test keeps the task in a local and follows its progress through `answer`.
    auto task = pickInto(window.get(), answer);
    auto* dialog = waitFor(QStringLiteral("trustedContactPickerDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_FALSE(ok->isEnabled());
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("trustedContactCombo"));
    // No contact is preselected. Index -1 is the combo box's empty state, and it is the reason OK
    // is disabled.
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->setCurrentIndex(1);
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
    spinUntil([&] { return answer->has_value(); });
    ASSERT_TRUE(answer->has_value());
    // The first star goes through the shared pointer and the second through the outer optional,
    // which leaves the picker's own answer: index 1 is Carol, hence "r2".
    EXPECT_EQ(**answer, std::optional<std::string>("r2"));

    // Emptied before the second run; otherwise the wait for an answer would end at once on
    // Carol's.
    answer->reset();
    auto cancelled = pickInto(window.get(), answer);
    dialog = waitFor(QStringLiteral("trustedContactPickerDialog"));
    dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([&] { return answer->has_value(); });
    ASSERT_TRUE(answer->has_value());
    // The outer optional is set and the inner one empty: the picker did answer, and the answer is
    // that nobody was chosen.
    EXPECT_EQ(**answer, std::nullopt);
}


// Bob sends the backup and Alice gives it back, so the vault is switched twice. Both sides read
// the state through synchronisation, which is why each switch is surrounded by waits.
TEST_F(ContactPagesTest, AMasterPasswordBackupIsGivenBackAfterTheIdentityWarningAndTheVersionQuestion)
{
    const std::int64_t alicesVault = aliceAndBobAreContacts();
    const std::int64_t bobsVault = otherVault(alicesVault);
    openVaultPage(bobsVault);
    ASSERT_NE(openContactsTab(), nullptr);
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    // Bob's vault needs a master password of its own before there is one to back up. `runTask`
    // finishes the registration before the menu is used.
    runTask(personalVault<PersoVaultOrchestrator>(bobsVault)->registerPassword("Bob-has-a-long-master-password"));
    ToastHost::current()->clearAll();
    menuAction(0, "ContactTileAction.giveBackupOfMyMasterPassword")->trigger();
    spinUntil([&] { return !toastTexts().isEmpty(); });
    // Compared with the whole list, so any additional message would fail the test too.
    ASSERT_EQ(toastTexts(), QStringList{QStringLiteral("Forgotten password procedure activated")});
    spinUntil([&] { return labelsNamed(onTop(QStringLiteral("contactTile_0")), "contactSubtitleLine") == QStringList{"My master password backup"}; });
    // Bob's changes have to be sent before his vault is left, as Alice's vault can only receive
    // them from the server.
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });

    openVaultPage(alicesVault);
    ASSERT_NE(openContactsTab(), nullptr);
    // The same backup seen from the other end: "My master password backup" in Bob's vault is
    // "Their master password backup" in Alice's.
    spinUntil([&] { return labelsNamed(onTop(QStringLiteral("contactTile_0")), "contactSubtitleLine") == QStringList{"Their master password backup"}; });
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    ToastHost::current()->clearAll();
    menuAction(0, "ContactTileAction.generateMasterPasswordBackupCode")->trigger();
    // Confirms the first of two questions. Both dialogs have the object name "confirmationDialog",
    // so the name alone can't tell them apart.
    waitFor(QStringLiteral("confirmationDialog"))->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    // The version question comes next; dismissing it answers "7.0 to 7.3".
    spinUntil([&] {
        // The first dialog may still exist at this moment, so the second is recognised by its
        // cancel button. Visibility is tested as well, so that Escape reaches a dialog already on
        // screen.
        QWidget* dialog = find(QStringLiteral("confirmationDialog"));
        return dialog && dialog->isVisible() && dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text() == QStringLiteral("7.0 to 7.3");
    });
    QWidget* version = find(QStringLiteral("confirmationDialog"));
    EXPECT_EQ(version->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(), QStringLiteral("What version of the app is your contact using?"));
    EXPECT_EQ(version->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("7.4 or higher"));
    // Escape must count as an answer here: it gives the cancel button's choice and the procedure
    // goes on to the code page, where in other questions a cancel stops everything.
    QTest::keyClick(version, Qt::Key_Escape);
    spinUntil([&] { return topPage() == QStringLiteral("contactMasterPasswordToRestorePage"); });
    ASSERT_EQ(topPage(), QStringLiteral("contactMasterPasswordToRestorePage"));
    const QString code = navigator().top()->findChild<QLabel*>(QStringLiteral("contactCode"))->accessibleName();
    // This link has its own path, password-backup-protocol, distinct from that of invitations and
    // that of data backups.
    EXPECT_EQ(navigator().top()->findChild<QrCodeView*>(QStringLiteral("contactQrCode"))->image(),
              qrCodeImage(QStringLiteral("tessaly://password-backup-protocol?code=") + code));
    EXPECT_EQ(navigator().top()->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Send master password backup to restore"));
}

// Adds helpers that turn the recipients page into plain strings, so tests can compare all rows or
// a whole menu at once. Recipients are addressed by a number starting at 1, unlike contact tiles,
// which start at 0.
class SharedAccessesPageTest : public ContactPagesTestBase {
protected:
    // The base fixture is set up first. The shared vault part is then installed explicitly,
    // because no start-up code runs in a test.
    void SetUp() override
    {
        ContactPagesTestBase::SetUp();
        // As the program's start-up does.
        installSharedVaultOrchestration();
    }

    // Reads without waiting and gives an empty list when the page isn't there, so it can be
    // polled. Each row becomes its name plus an ownership mark, such as "Alice (me) [Owner]" or
    // "Bob".
    QStringList recipientRows()
    {
        QStringList rows;
        QWidget* page = find(QStringLiteral("persoSharedVaultInfosPage"));
        if (!page) return rows;
        for (QLabel* name : page->findChildren<QLabel*>(QStringLiteral("recipientName"))) {
            // The mark is searched in the name's own parent, so one recipient's ownership isn't
            // attributed to another row.
            const bool owner = name->parentWidget()->findChild<QLabel*>(QStringLiteral("recipientOwner")) != nullptr;
            rows << name->text() + (owner ? QStringLiteral(" [Owner]") : QString());
        }
        return rows;
    }

    // The row's menu as it reads: labels, "—" for a divider, " (disabled)" after a disabled entry.
    QStringList recipientMenu(std::int64_t index)
    {
        // A missing button gives an empty list, the same as an empty menu. A row that must have no
        // menu is therefore checked by looking for the button itself.
        QStringList text;
        auto* button = find<QToolButton>(QStringLiteral("recipientMenu_%1").arg(index));
        if (!button) return text;
        for (QAction* action : button->menu()->actions())
            text << (action->isSeparator() ? QStringLiteral("—") : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
        return text;
    }

    // Expected for a single owner: both ways out are disabled and a last entry, itself disabled,
    // gives the explanation. The space before "Leave" is part of the entry's text. It is used both
    // before a second owner exists and after that owner is excluded.
    static QStringList soleOwnersMenu()
    {
        return {"Remove ownership (disabled)", "—", " Leave shared vault (disabled)", "—",
                "You are the only owner of this shared vault: make another recipient owner first. (disabled)"};
    }

    // Finds the entry by object name among the menu's children and returns null if the button or
    // the entry is missing. Callers trigger it directly, so the row must already show that entry.
    QAction* recipientAction(std::int64_t index, const char* name)
    {
        auto* button = find<QToolButton>(QStringLiteral("recipientMenu_%1").arg(index));
        return button ? button->menu()->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
    }
};

// Walks through the owner's whole range of actions on one shared vault. Alice's menu is the
// thread: restricted while she is the only owner, open once Bob is one too, and restricted again
// after he is excluded.
TEST_F(SharedAccessesPageTest, TheOwnerAddsAContactMakesItOwnerThenExcludesIt)
{
    const std::int64_t alicesVault = aliceAndBobAreContacts();
    auto alice = personalVault<PersoVaultOrchestrator>(alicesVault);
    ASSERT_TRUE(alice);
    // The returned key identifies the new shared vault, and the path passed to the page is built
    // from it.
    const std::string key = runTask(alice->createSharedVault(std::string("Family"), "Alice"));
    const std::string root = key + "/0_0";
    openPersoSharedVaultInfos(root, QStringLiteral("Family"));
    ASSERT_EQ(topPage(), QStringLiteral("persoSharedVaultInfosPage"));
    EXPECT_EQ(navigator().top()->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Family accesses"));
    spinUntil([&] { return recipientRows() == QStringList{QStringLiteral("Alice (me) [Owner]")}; });
    // The recipients are filled in after the page opens, hence the wait before. The exact row is
    // asserted because the menu lookups below count on Alice being number 1.
    ASSERT_EQ(recipientRows(), QStringList{QStringLiteral("Alice (me) [Owner]")});
    // The only owner can neither give up ownership nor leave, and the menu says why.
    EXPECT_EQ(recipientMenu(1), soleOwnersMenu());
    auto* add = find<QToolButton>(QStringLiteral("addRecipientButton"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->toolTip(), QStringLiteral(" Add a recipient"));

    // Cancelling the picker changes nothing and says nothing.
    ToastHost::current()->clearAll();
    QTest::mouseClick(add, Qt::LeftButton);
    QWidget* picker = waitFor(QStringLiteral("trustedContactPickerDialog"));
    ASSERT_NE(picker, nullptr);
    picker->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([&] { return !find(QStringLiteral("trustedContactPickerDialog")); });
    EXPECT_TRUE(toastTexts().isEmpty());
    // Still Alice alone: opening the picker invites nobody by itself.
    EXPECT_EQ(recipientRows().size(), 1);

    QTest::mouseClick(add, Qt::LeftButton);
    picker = waitFor(QStringLiteral("trustedContactPickerDialog"));
    auto* combo = picker->findChild<QComboBox*>(QStringLiteral("trustedContactCombo"));
    // The picker offers Alice's contacts who aren't recipients yet, which here means Bob alone.
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Bob"));
    combo->setCurrentIndex(0);
    picker->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    // The message and the new row are awaited separately, since either may come first.
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Successfully invited contact")); });
    spinUntil([&] { return recipientRows().size() == 2; });
    EXPECT_EQ(recipientRows(), (QStringList{"Alice (me) [Owner]", "Bob"}));
    // Bob is recipient 2 and not an owner, so Alice may promote or exclude him, and there is no
    // ownership to remove.
    EXPECT_EQ(recipientMenu(2), (QStringList{"Make owner", "—", " Exclude from shared vault"}));

    // Every contact is a recipient now.
    ToastHost::current()->clearAll();
    QTest::mouseClick(add, Qt::LeftButton);
    spinUntil([&] { return !toastTexts().isEmpty(); });
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("No trusted contact to invite")});
    // With nobody left to invite, the message replaces the picker: no empty dialog may open.
    EXPECT_EQ(find(QStringLiteral("trustedContactPickerDialog")), nullptr);

    recipientAction(2, "PersoContactAction.makeOwner")->trigger();
    QWidget* question = waitFor(QStringLiteral("confirmationDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Make Bob owner of this shared vault?"));
    EXPECT_EQ(question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("MAKE OWNER"));
    question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Done")); });
    // The page updates its rows by itself after the change, and it isn't reopened.
    spinUntil([&] { return recipientRows() == QStringList{"Alice (me) [Owner]", "Bob [Owner]"}; });
    EXPECT_EQ(recipientRows(), (QStringList{"Alice (me) [Owner]", "Bob [Owner]"}));
    // With another owner, both entries of my own row open up.
    EXPECT_EQ(recipientMenu(1), (QStringList{"Remove ownership", "—", " Leave shared vault"}));
    // The last entry depends on whose row it is: Alice leaves on her own row, but excludes on
    // Bob's.
    EXPECT_EQ(recipientMenu(2), (QStringList{"Remove ownership", "—", " Exclude from shared vault"}));

    // Excluding asks first; "Cancel" keeps the recipient and says nothing.
    ToastHost::current()->clearAll();
    recipientAction(2, "PersoContactAction.exclude")->trigger();
    question = waitFor(QStringLiteral("confirmationDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Remove Family access to Bob ?"));
    EXPECT_EQ(question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("EXCLUDE"));
    question->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([&] { return !find(QStringLiteral("confirmationDialog")); });
    EXPECT_TRUE(toastTexts().isEmpty());
    EXPECT_EQ(recipientRows().size(), 2);
    recipientAction(2, "PersoContactAction.exclude")->trigger();
    waitFor(QStringLiteral("confirmationDialog"))->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Contact exluded")); });
    spinUntil([&] { return recipientRows().size() == 1; });
    EXPECT_EQ(recipientRows(), QStringList{QStringLiteral("Alice (me) [Owner]")});
    // Excluding Bob removed the second owner, so the restrictions have to come back and not stay
    // as they were.
    EXPECT_EQ(recipientMenu(1), soleOwnersMenu());
}


// Checks the entry points that carry a code or a name from outside. No invitation is made: the
// codes only have to reach the field and are never submitted.
TEST_F(ContactPagesTest, ALinkOrAScanFillsTheCodeAndAnotherLinkLeavesItAlone)
{
    openNewVault(QStringLiteral("Alice"));
    openContactInvitationCode(QStringLiteral("inv12345-ABCDEFGH-12345678"));
    ASSERT_EQ(topPage(), QStringLiteral("newContactScanPage"));
    // `onScanned` belongs to the concrete page class, so the top widget is cast to it and the
    // scans can be simulated without a camera.
    auto* page = qobject_cast<NewContactScanScreen*>(navigator().top());
    ASSERT_NE(page, nullptr);
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("transferCodeField"));
    EXPECT_EQ(field->text(), QStringLiteral("inv12345-ABCDEFGH-12345678"));

    // Each case gives a scanned link and what the field must contain afterwards. The cases share
    // one page and run in order: the last two expect the code left by the first, so moving the
    // first would change their expected values.
    const struct {
        const char* link;
        const char* field;
    } cases[] = {
        {"tessaly://contact-protocol?name=Bo%20%26%20Co&code=abc12345-QWERTYUI-87654321", "abc12345-QWERTYUI-87654321"},
        // Not a contact-protocol link: the field keeps what it had.
        {"tessaly://backup-protocol?code=zzz12345-QWERTYUI-87654321", "abc12345-QWERTYUI-87654321"},
        {"https://example.com/contact-protocol?code=zzz12345-QWERTYUI-87654321", "abc12345-QWERTYUI-87654321"},
    };
    for (const auto& c : cases) {
        // In the first link the name contains an encoded ampersand, %26. It must not be taken for
        // a parameter separator, or the code after it could be missed.
        page->onScanned(QString::fromUtf8(c.link));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.field)) << c.link;
    }

    TrustedContactData data;
    data.name = "Alice & Co";
    openNewContactSetName(data);
    ASSERT_EQ(topPage(), QStringLiteral("newContactSetNamePage"));
    // The ampersand must arrive in the field as typed, since the name is shown as editable text.
    EXPECT_EQ(navigator().top()->findChild<QLineEdit*>(QStringLiteral("newContactNameField"))->text(), QStringLiteral("Alice & Co"));
}

// Uses the same open list before and after the password is registered, so the warning has to
// appear on a page already displayed.
TEST_F(ContactPagesTest, TheMasterPasswordWarningShowsOnlyForAVaultWithItsOwnPassword)
{
    openNewVault(QStringLiteral("Alice"));
    QWidget* list = openContactsTab();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->findChild<QWidget*>(QStringLiteral("masterPasswordBackupWarning")), nullptr);
    runTask(personalVault<PersoVaultOrchestrator>(onlyVault())->registerPassword("Alice-has-a-long-master-password"));
    // The lookup goes through the original `list` pointer: the list is expected to update itself
    // in place and not be replaced.
    spinUntil([&] { return list->findChild<QWidget*>(QStringLiteral("masterPasswordBackupWarning")) != nullptr; });
    auto* warning = list->findChild<QWidget*>(QStringLiteral("masterPasswordBackupWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->findChild<AdviceTile*>()->text(),
              QStringLiteral("DANGER! You have not set up a backup of your master password with a trusted contact. You will not be able to use the forgotten password procedure. Go to \"menu\" > \"Vault's password & biometry\" to active the backup."));
    // The new warning comes in addition to what was shown: the data backup warning and the empty
    // notice must both remain.
    EXPECT_NE(list->findChild<QWidget*>(QStringLiteral("dataBackupWarning")), nullptr);
    EXPECT_NE(list->findChild<QWidget*>(QStringLiteral("noTrustedContacts")), nullptr);
}

// The counterpart of the master password test for data: Bob entrusts, then Alice returns. Here one
// question precedes the code, without asking for the contact's version.
TEST_F(ContactPagesTest, ADataBackupEntrustedByOneIsGivenBackWithARecoveryCodeAfterTheIdentityWarning)
{
    const std::int64_t alicesVault = aliceAndBobAreContacts();
    const std::int64_t bobsVault = otherVault(alicesVault);
    // Bob entrusts his data to Alice; "Cancel" first changes nothing.
    openVaultPage(bobsVault);
    ASSERT_NE(openContactsTab(), nullptr);
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    ToastHost::current()->clearAll();
    menuAction(0, "ContactTileAction.initDataBackup")->trigger();
    QWidget* question = waitFor(QStringLiteral("confirmationDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Entrust data backup"));
    EXPECT_EQ(question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("PROCEED"));
    question->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([&] { return !find(QStringLiteral("confirmationDialog")); });
    EXPECT_TRUE(toastTexts().isEmpty());
    // After the cancel no backup exists, so the warning about missing ones must still be on the
    // page.
    EXPECT_NE(onTop(QStringLiteral("dataBackupWarning")), nullptr);

    menuAction(0, "ContactTileAction.initDataBackup")->trigger();
    waitFor(QStringLiteral("confirmationDialog"))->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    // The message uses Bob's own name for the contact, the "Alice" he typed when accepting.
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Encrypted copy of your data sent to Alice")); });
    spinUntil([&] { return labelsNamed(onTop(QStringLiteral("contactTile_0")), "contactSubtitleLine") == QStringList{"My data backup"}; });
    EXPECT_EQ(labelsNamed(onTop(QStringLiteral("contactTile_0")), "contactSubtitleLine"), QStringList{QStringLiteral("My data backup")});
    // One entrusted backup is enough to remove the warning. It is looked up on the top page
    // directly, because `onTop` waits for a widget to be visible and here its absence is awaited.
    spinUntil([&] { return navigator().top()->findChild<QWidget*>(QStringLiteral("dataBackupWarning")) == nullptr; });
    EXPECT_EQ(navigator().top()->findChild<QWidget*>(QStringLiteral("dataBackupWarning")), nullptr);
    // Bob's side has to finish synchronising before the switch, or Alice's vault might not find
    // the backup yet.
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });

    // Alice holds it and gives it back with a one-time code once she said who asks.
    openVaultPage(alicesVault);
    ASSERT_NE(openContactsTab(), nullptr);
    spinUntil([&] { return labelsNamed(onTop(QStringLiteral("contactTile_0")), "contactSubtitleLine") == QStringList{"Their data backup"}; });
    ASSERT_EQ(labelsNamed(onTop(QStringLiteral("contactTile_0")), "contactSubtitleLine"), QStringList{QStringLiteral("Their data backup")});
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    ToastHost::current()->clearAll();
    menuAction(0, "ContactTileAction.generateDataBackupCode")->trigger();
    question = waitFor(QStringLiteral("confirmationDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("With great power comes great responsibility"));
    // The contact's name is part of the button, in capitals like the rest: "Bob" becomes "BOB".
    // Confirming amounts to stating who is asking.
    EXPECT_EQ(question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("THIS IS BOB, PROCEED"));
    question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    spinUntil([&] { return topPage() == QStringLiteral("contactBackupToRestorePage"); });
    ASSERT_EQ(topPage(), QStringLiteral("contactBackupToRestorePage"));
    const QString code = navigator().top()->findChild<QLabel*>(QStringLiteral("contactCode"))->accessibleName();
    // Only the structure is checked, three parts joined by two dashes, because the code differs on
    // every run.
    EXPECT_EQ(code.split(QLatin1Char('-')).size(), 3) << code.toStdString();
    EXPECT_EQ(navigator().top()->findChild<QrCodeView*>(QStringLiteral("contactQrCode"))->image(),
              qrCodeImage(QStringLiteral("tessaly://backup-protocol?code=") + code));
    // The sentence ends with an expiry date that changes from run to run, so only its fixed
    // beginning is compared.
    EXPECT_TRUE(navigator().top()->findChild<QLabel*>(QStringLiteral("restoreCodeExplanation"))->text().startsWith(
        QStringLiteral("Send or show this code to Bob for scanning or copying. This code will expire on ")));
    press(QStringLiteral("finishButton"));
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    // The toasts were cleared before the code was requested, so this covers the whole way from the
    // question to the finish button.
    EXPECT_TRUE(toastTexts().isEmpty()) << toastTexts().join(QLatin1Char('|')).toStdString();
}

// A recovery code starts with the server's 32-character transfer identifier: on a window 420
// pixels wide, in both languages, the code breaks inside it and shows whole beside its copy
// button, and nothing of the page lies beyond the window's right edge.
TEST_F(ContactPagesTest, OnANarrowWindowARecoveryCodeShowsWholeBesideItsCopyButton)
{
    const testing::AppTheme theme;
    // 50 characters in all: 32 for the identifier, then two groups of 8, each after a dash. The
    // long first part offers no dash to break at, which makes it the hard case on a narrow window.
    const QString code = QStringLiteral("3f2a9c1e7b4d4e0f9a8b6c5d4e3f2a1b-K7QP2XMA-9WTR4BNE");
    window->resize(420, 720);
    for (const char* language : {"en", "fr"}) {
        // Adds the language to every failure message in this pass, since the same checks run for
        // both.
        SCOPED_TRACE(language);
        // Set before the pages are built, so that they are created with this language's texts and
        // the layout is measured with the right lengths.
        Language::install(QString::fromLatin1(language));
        for (const bool data : {true, false}) {
            // The two page classes are unrelated pointer types to the conditional operator, so one
            // side is cast to QWidget* to give both a common type.
            QWidget* page = data ? static_cast<QWidget*>(new ContactBackupToRestoreScreen(QStringLiteral("Bob"), DateTime::now(), code))
                                 : new ContactMasterPasswordToRestoreScreen(QStringLiteral("Bob"), DateTime::now(), code);
            navigator().push(page);
            spinUntil([&] { return page->isVisible(); });
            // A page whose minimum width exceeded 420 would push the window wider, and the later
            // comparisons with the window's width would then pass for nothing.
            EXPECT_EQ(window->width(), 420) << "the page lets the window be that narrow";
            EXPECT_EQ(testing::sidewaysScrolling(page), QStringList());
            auto* shown = page->findChild<QLabel*>(QStringLiteral("contactCode"));
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->text(), code);
            // A label's minimum hint is the narrowest it can be without cutting its content. Were
            // it larger than the actual width, some unbreakable piece of the code would be
            // clipped.
            EXPECT_LE(shown->minimumSizeHint().width(), shown->width()) << "no part of it wider than its room";
            // `heightForWidth` gives the height the wrapped text needs at the present width, so a
            // smaller label would hide its last lines.
            EXPECT_GE(shown->height(), shown->heightForWidth(shown->width())) << "every line within the label";
            auto* copy = page->findChild<QWidget*>(QStringLiteral("copyCodeButton"));
            // The button's right edge is converted to window coordinates, because its own position
            // is relative to its parent and can't be compared with the window's width.
            EXPECT_LE(copy->mapTo(window.get(), QPoint(copy->width(), 0)).x(), window->width()) << "the copy button within the window";
            navigator().pop();
            // Carries out pending deferred deletions now, so that a page just left isn't still
            // around when the next one is measured.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The installed language isn't tied to this test, and the other tests compare English texts,
    // so it is put back.
    Language::install(QStringLiteral("en"));
}

// Shows the same page from the side of a recipient who isn't an owner. The sharing is done through
// Alice's orchestrator directly, as the screens for it have their own test.
TEST_F(SharedAccessesPageTest, AReaderSeesOnlyLeaveOnItsOwnRowAndLeaves)
{
    const std::int64_t alicesVault = aliceAndBobAreContacts();
    auto alice = personalVault<PersoVaultOrchestrator>(alicesVault);
    ASSERT_TRUE(alice);
    const std::string key = runTask(alice->createSharedVault(std::string("Family"), "Alice"));
    // Works because `aliceAndBobAreContacts` leaves Alice's vault open with a single contact, so
    // the front entry is Bob. Read after switching vaults, this state would belong to Bob's side.
    const std::string bobsContact = trustedContactListState().value()->front().id();
    ASSERT_TRUE(runTask(alice->inviteConfirmedTrustedContactToShareVault(key + "/0_0", bobsContact)));
    // Sends the invitation to the server before the switch, so that Bob's vault has something to
    // receive.
    runTask(alice->launchFullSynchro());

    const std::int64_t bobsVault = otherVault(alicesVault);
    openVaultPage(bobsVault);
    auto bob = personalVault<PersoVaultOrchestrator>(bobsVault);
    // The unlocked state may still be null while the vault is opening, so it is tested before its
    // shared vaults are read.
    spinUntil([&] { return bob->unlockedState() && !bob->unlockedState()->sharedVaults().empty(); });
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    // The key comes from Bob's own state and not from Alice's `key`, so the page is opened through
    // the entry Bob's vault actually holds.
    const std::string bobsRoot = bob->unlockedState()->sharedVaults().entries().front().first + "/0_0";

    openPersoSharedVaultInfos(bobsRoot, QStringLiteral("Family"));
    spinUntil([&] { return recipientRows().size() == 2; });
    EXPECT_EQ(recipientRows(), (QStringList{"Alice [Owner]", "Bob (me)"}));
    // Looks for the button itself, because `recipientMenu` would give an empty list both for no
    // button and for an empty menu.
    EXPECT_EQ(find<QToolButton>(QStringLiteral("recipientMenu_1")), nullptr) << "no menu on another's row";
    EXPECT_EQ(recipientMenu(2), QStringList{QStringLiteral(" Leave shared vault")});
    // The add button exists for a reader too, but hidden, so its visibility is checked and not its
    // absence.
    EXPECT_FALSE(find<QToolButton>(QStringLiteral("addRecipientButton"))->isVisible());

    ToastHost::current()->clearAll();
    recipientAction(2, "PersoContactAction.leave")->trigger();
    QWidget* question = waitFor(QStringLiteral("confirmationDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Leave this shared vault?"));
    EXPECT_EQ(question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("LEAVE"));
    question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Shared vault left")); });
    // After leaving, the page has nothing left to show and must close by itself, back to the vault
    // page and not to the list.
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_EQ(navigator().depth(), 2);
    // The shared vault is gone from Bob's data as well, not just from the screen.
    EXPECT_TRUE(bob->unlockedState()->sharedVaults().empty());
}

// Simulates a vault closing while its recipients page is open. The page can't go back to the vault
// page in that case, so it has to return to the root.
TEST_F(SharedAccessesPageTest, AVaultNoLongerOpenTakesThePageBackToTheVaultList)
{
    openNewVault(QStringLiteral("Alice"));
    auto alice = personalVault<PersoVaultOrchestrator>(onlyVault());
    ASSERT_TRUE(alice);
    const std::string key = runTask(alice->createSharedVault(std::string("Family"), "Alice"));
    openPersoSharedVaultInfos(key + "/0_0", QStringLiteral("Family"));
    spinUntil([&] { return recipientRows().size() == 1; });
    ASSERT_EQ(topPage(), QStringLiteral("persoSharedVaultInfosPage"));
    // Clearing the current vault directly reproduces the closing without involving any lock screen
    // or timer.
    currentVault().setValue(std::nullopt);
    // Depth 1 means that only the root is left: both the recipients page and the vault page under
    // it must have been removed.
    spinUntil([&] { return navigator().depth() == 1; });
    EXPECT_EQ(topPage(), QStringLiteral("vaultListPage"));
}

}  // namespace
}  // namespace tessaly

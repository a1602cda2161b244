// The payment tab against the local personal server and the real stories: cards and IBANs
// created, shown, copied, edited and deleted as a user would.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "../vault_pages_fixture.h"
#include "app/pages/payments/credit_card_pages.h"
#include "app/pages/payments/iban_pages.h"
#include "app/pages/payments/payments_view.h"
#include "stories/credentials/credential_stories.h"
#include "app/pages/vault/vault_tabs.h"
#include "state/credentials/element_lists.h"
#include "state/credentials/payment_search.h"
#include "model/views/credit_card_state.h"
#include "model/views/iban_state.h"
#include "state/credentials/search_state.h"
#include "ui/widgets/buttons/speed_dial.h"
#include "ui/widgets/buttons/speed_dial_child.h"
#include "ui/widgets/inputs/search_footer.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/nav/tab_nav.h"
#include "ui/widgets/tiles/clickable_area.h"

namespace tessaly::testing {
namespace {

// Every test starts on the payment tab of a new, empty vault and drives the widgets by object
// name. Results are read in two places: on screen (labels, tiles, toasts, the top page) and in the
// filtered payment list behind the tab, through items().
class PaymentPagesTest : public VaultPagesTest {
protected:
    // The base SetUp runs first because the lines below use its window. The window is made active
    // so that key and focus tests work. A failed ASSERT here makes the test framework skip the
    // test body, so no test runs without the payment tab on screen.
    void SetUp() override
    {
        VaultPagesTest::SetUp();
        QApplication::setActiveWindow(window.get());
        openNewVault(QStringLiteral("Home"));
        QTest::mouseClick(waitFor<NavTab>(QStringLiteral("vaultTab_payment")), Qt::LeftButton);
        ASSERT_NE(waitFor(QStringLiteral("paymentsView")), nullptr);
    }

    void TearDown() override
    {
        // The search query is set through a free function and does not belong to the window, so it
        // is cleared here. A query left by a search test could otherwise filter items() in the
        // next one.
        storySetPaymentSearchQuery(std::string());
        VaultPagesTest::TearDown();
    }

    // Sets the open state directly instead of clicking the add button, whose own behaviour has a
    // separate test. The click goes to the round button inside the entry, not to the entry widget.
    // A failed ASSERT only leaves this helper and the calling test goes on, which is why several
    // callers check topPage() next.
    void openAddMenuEntry(const QString& entry)
    {
        auto* view = find<PaymentsView>(QStringLiteral("paymentsView"));
        view->addMenuOpen().setValue(true);
        auto* item = waitFor(entry);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(item->findChild<QToolButton*>(QStringLiteral("speedDialButton")), Qt::LeftButton);
    }

    // Types into the named form field, then saves and waits for the story to end.
    void fill(const std::vector<std::pair<const char*, QString>>& fields)
    {
        // A form field and its line edit share a stem: "cardTitleField" is typed into through
        // "cardTitleFieldInput". Nothing is submitted here; the caller follows with save(), a
        // click on the save button or the Enter key.
        for (const auto& [name, text] : fields) type(QString::fromLatin1(name) + QStringLiteral("Input"), text);
    }

    // Used when the form is expected to be accepted: the wait lets the story finish before the
    // caller looks at toasts, pages or items. The tests of refused forms click the button
    // themselves and read the errors straight away.
    void save()
    {
        click(QStringLiteral("paymentSaveButton"));
        waitIdle();
    }

    // Takes the name without the "Input" suffix, since the error belongs to the form field around
    // the line edit. An empty string means no error. The field must be on screen, because the
    // result of find is used unchecked.
    QString fieldError(const char* name) const { return find<FreezeSafeTextFormField>(QString::fromLatin1(name))->errorText(); }

    // Returns the list after the search filter, in display order. A list that has no value yet
    // also gives an empty vector, so emptiness alone does not prove that loading has ended. The
    // vector is a copy of shared pointers, so an element taken from it outlives its removal from
    // the vault.
    std::vector<std::shared_ptr<const PaymentElement>> items() const
    {
        const auto& list = filteredPaymentListState().value();
        return list ? *list : std::vector<std::shared_ptr<const PaymentElement>>{};
    }

    // Reads the full text because the label may show a shortened one when space is tight. The tile
    // must exist, so callers that wait for a change look the tile up first.
    QString tileTitle(const std::string& id) const
    {
        return find(QStringLiteral("paymentTile_%1").arg(QString::fromStdString(id)))
            ->findChild<ElidedLabel*>(QStringLiteral("paymentTitle"))
            ->fullText();
    }

    // Clicks near the top left corner instead of the default centre of the header. The click
    // toggles: on a tile that is already open it closes it.
    void openTile(const std::string& id)
    {
        auto* header = waitFor<ClickableArea>(QStringLiteral("paymentHeader_%1").arg(QString::fromStdString(id)));
        ASSERT_NE(header, nullptr);
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(10, 10));
    }

    // Triggers the action without showing the menu on screen. The aboutToShow signal is emitted by
    // hand so that entries set up in response to it are there before the lookup by name.
    void menuAction(const std::string& id, const char* action)
    {
        auto* menuButton = waitFor<QToolButton>(QStringLiteral("paymentMenu_%1").arg(QString::fromStdString(id)));
        ASSERT_NE(menuButton, nullptr);
        QMenu* menu = menuButton->menu();
        emit menu->aboutToShow();
        auto* entry = menu->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(entry, nullptr);
        entry->trigger();
    }

    QString shownText(const char* name) { return waitFor<QLabel>(QString::fromLatin1(name))->text(); }

    // Fills all five card fields and saves. The name goes in lower case and the expiry as bare
    // digits, so the tests that read them back also cover the upper-casing and the date parsing.
    void addCard(const QString& title, const QString& number)
    {
        openAddMenuEntry(QStringLiteral("addCreditCardEntry"));
        ASSERT_EQ(topPage(), QStringLiteral("creditCardCreationPage"));
        fill({{"cardTitleField", title}, {"cardNumberField", number}, {"nameOnCardField", QStringLiteral("m doe john")},
              {"expiryDateField", QStringLiteral("1230")}, {"cvvField", QStringLiteral("123")}});
        save();
    }
};

TEST_F(PaymentPagesTest, ACardIsAddedMaskedCopiedInClearEditedThenDeletedAfterACancelledQuestion)
{
    // The empty state's button opens the footer's add menu.
    click(QStringLiteral("addFirstPaymentButton"));
    EXPECT_TRUE(find<PaymentsView>(QStringLiteral("paymentsView"))->addMenuOpen().value());
    EXPECT_NE(waitFor(QStringLiteral("addIbanEntry")), nullptr);
    // Closed again by hand, so that addCard opens the menu from a closed state as in the other
    // tests.
    find<PaymentsView>(QStringLiteral("paymentsView"))->addMenuOpen().setValue(false);

    addCard(QStringLiteral("Ma carte Visa"), QStringLiteral("4111111111111111"));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Credit card saved")));
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    ASSERT_EQ(items().size(), 1u);
    // This pointer keeps the card as first saved. The rest of the test needs only its id from it
    // and reads fresh data through items() after the edit.
    const auto card = std::dynamic_pointer_cast<const CreditCardState>(items().front());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cardNumber(), "4111111111111111");
    EXPECT_EQ(card->nameOnCard(), "M DOE JOHN") << "upper-cased as typed";
    // The typed digits 1230 are read as month 12 and year 30, then stored as the first day of that
    // month in local time: 1 December 2030.
    EXPECT_EQ(card->expiryDate(), DateTime::local(2030, 12, 1));

    openTile(card->id());
    // The mask keeps the last four digits and the grouping by four, while the expiry date and the
    // CVV are hidden entirely.
    EXPECT_EQ(shownText("cardNumberText"), QStringLiteral("**** **** **** 1111"));
    EXPECT_EQ(shownText("expiryDateText"), QStringLiteral("**/**"));
    EXPECT_EQ(shownText("cvvText"), QStringLiteral("•••"));
    // Showing one value leaves the others hidden.
    click(QStringLiteral("cardNumberObscure"));
    // The label changes some time after the click, so the test waits first. The same comparison is
    // then repeated as an EXPECT, which prints both texts when they differ.
    spinUntil([&] { return shownText("cardNumberText") == QStringLiteral("4111 1111 1111 1111"); });
    EXPECT_EQ(shownText("cardNumberText"), QStringLiteral("4111 1111 1111 1111"));
    EXPECT_EQ(shownText("expiryDateText"), QStringLiteral("**/**"));
    // Hidden again, so that the copy below is made while the tile shows only the mask.
    click(QStringLiteral("cardNumberObscure"));

    // The copy gives the clear digits, marked secret, whatever the card shows.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    click(QStringLiteral("cardNumberCopy"));
    // The clipboard was set to a known text just before, so any other content means the copy has
    // happened. Without that marker, text left from earlier could pass for the result.
    spinUntil([] { return QGuiApplication::clipboard()->text() != QStringLiteral("before"); });
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4111111111111111"));
    // This MIME type with the value "secret" is the convention by which clipboard managers such as
    // KDE's know not to keep the content in their history.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
              QByteArray("secret"));
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Card number copied to clipboard")); });
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Card number copied to clipboard")));

    // Edit: the form starts filled; a new title is saved.
    menuAction(card->id(), "paymentEditAction");
    ASSERT_EQ(topPage(), QStringLiteral("creditCardEditionPage"));
    // The stored values come back in different shapes: the number as sixteen bare digits, without
    // the blanks the field adds to typed input, and the date as month and year, 12/30.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("cardNumberFieldInput"))->text(), QStringLiteral("4111111111111111"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("expiryDateFieldInput"))->text(), QStringLiteral("12/30"));
    // Only the title is typed; the other fields are saved as the form prefilled them. The check on
    // the card number after the save shows that they survive the round trip.
    fill({{"cardTitleField", QStringLiteral("Travel card")}});
    save();
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    // The tile is looked up before its title is read, because it may be missing for a moment while
    // the list is refreshed, and tileTitle uses it unchecked.
    spinUntil([&] { return find(QStringLiteral("paymentTile_%1").arg(QString::fromStdString(card->id()))) &&
                           tileTitle(card->id()) == QStringLiteral("Travel card"); });
    EXPECT_EQ(tileTitle(card->id()), QStringLiteral("Travel card"));
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<const CreditCardState>(items().front())->cardNumber(), "4111111111111111");

    // Delete: refused first, then confirmed.
    ToastHost::current()->clearAll();
    menuAction(card->id(), "paymentDeleteAction");
    click(QStringLiteral("cancelButton"));
    waitIdle();
    EXPECT_EQ(items().size(), 1u);
    // The toasts were cleared just before the first delete, so an empty list here shows that the
    // cancelled question raised none.
    EXPECT_TRUE(toastTexts().isEmpty());
    menuAction(card->id(), "paymentDeleteAction");
    click(QStringLiteral("confirmButton"));
    // The item's disappearance is awaited first, then the end of the work in progress, so that the
    // toast checked below has had time to appear.
    spinUntil([&] { return items().empty(); });
    waitIdle();
    EXPECT_TRUE(items().empty());
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Credit card deleted")));
    EXPECT_NE(waitFor(QStringLiteral("addFirstPaymentButton")), nullptr) << "the empty state again";

    // The card's secrets never reached the log or a report.
    for (const std::string& line : reporter->logs) {
        // The number is searched for in both its forms, the bare digits as stored and copied and
        // the grouped digits as shown on the tile.
        EXPECT_EQ(line.find("4111111111111111"), std::string::npos) << line;
        EXPECT_EQ(line.find("4111 1111"), std::string::npos) << line;
    }
    // Stricter than the check on the logs: the first four digits alone are enough to fail.
    for (const auto& report : reporter->reports) EXPECT_EQ(report.message.find("4111"), std::string::npos) << report.message;
}

TEST_F(PaymentPagesTest, TheAddMenuUnfoldsInsideTheWindowAndClosesOnAPressElsewhereOrAfterAnEntry)
{
    auto* view = find<PaymentsView>(QStringLiteral("paymentsView"));
    auto* dial = view->findChild<SpeedDial*>();
    ASSERT_NE(dial, nullptr);
    // A guarded pointer, which becomes null if the menu is destroyed. The test checks it after an
    // entry has been pressed, before touching the menu again.
    QPointer<QWidget> menu = dial->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
    // The real button is clicked here, unlike in openAddMenuEntry, so the path from the press to
    // the visible menu is covered as well.
    QTest::mouseClick(dial, Qt::LeftButton);
    spinUntil([&] { return menu->isVisible(); });
    ASSERT_TRUE(menu->isVisible());
    // Drawn by the window itself: a window of its own shows a black background without a compositor.
    EXPECT_FALSE(menu->isWindow());
    EXPECT_EQ(menu->window(), window.get());
    EXPECT_FALSE(menu->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(menu->autoFillBackground());
    // Over the add button, right edges aligned, whole inside the window.
    const QRect menuRect(menu->mapTo(window.get(), QPoint()), menu->size());
    // Both rectangles are in window coordinates, otherwise they could not be compared.
    // QRect::bottom() is the last row inside the rectangle: a menu at y 300 with height 100 ends
    // at 399, so a button starting at 400 touches it without overlap and passes.
    const QRect dialRect(dial->mapTo(window.get(), QPoint()), dial->size());
    EXPECT_LT(menuRect.bottom(), dialRect.top());
    EXPECT_EQ(menuRect.right(), dialRect.right());
    EXPECT_TRUE(window->rect().contains(menuRect));
    QToolButton* iban = menu->findChild<TessalySpeedDialChild*>(QStringLiteral("addIbanEntry"))->iconButton();
    // childAt returns the deepest visible widget at a point, so it gives this button only if
    // nothing in the window covers its centre.
    EXPECT_EQ(window->childAt(iban->mapTo(window.get(), iban->rect().center())), iban)
        << "the menu lies above the rest of the tab";

    // A press elsewhere in the window closes it.
    QTest::mouseClick(find(QStringLiteral("paymentSearchFooter")), Qt::LeftButton, {}, QPoint(4, 4));
    spinUntil([&] { return !menu->isVisible(); });
    EXPECT_FALSE(menu->isVisible());
    // The open state must follow the menu when it closes by itself; otherwise the state would say
    // open while nothing is shown.
    EXPECT_FALSE(view->addMenuOpen().value());

    // The button opens it again; an entry closes it at once and opens its page.
    QTest::mouseClick(dial, Qt::LeftButton);
    spinUntil([&] { return menu->isVisible(); });
    ASSERT_TRUE(menu->isVisible());
    auto* entry = find<TessalySpeedDialChild>(QStringLiteral("addIbanEntry"));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry->iconButton(), Qt::LeftButton);
    ASSERT_FALSE(menu.isNull());
    // Checked without a wait: the menu has to be hidden by the time the click returns. Only the
    // new page is given time to appear.
    EXPECT_FALSE(menu->isVisible()) << "an entry closes the menu";
    EXPECT_FALSE(view->addMenuOpen().value());
    spinUntil([&] { return topPage() == QStringLiteral("ibanCreationPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("ibanCreationPage"));
}

TEST_F(PaymentPagesTest, AnEditionPageWhoseItemLeftTheVaultSaysSoInsteadOfAForm)
{
    // These ids were never in the vault, which to the page is the same as an item that has left
    // it. Both kinds of edition page go through the same checks.
    for (QWidget* page : std::vector<QWidget*>{new CreditCardEditionScreen("gone-card"), new IbanEditionScreen("gone-iban")}) {
        navigator().push(page);
        spinUntil([&] { return topPage() == page->objectName(); });
        EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("paymentGoneText")), nullptr) << page->objectName().toStdString();
        // The notice replaces the form: with no save button there is no way to submit an edit for
        // an item that does not exist.
        EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("paymentSaveButton")), nullptr);
        navigator().pop();
    }
}

TEST_F(PaymentPagesTest, AnEditionWithoutChangeMakesNoToastAndReturnsToTheVaultPage)
{
    addCard(QStringLiteral("Visa"), QStringLiteral("4111111111111111"));
    // addCard leaves its own "Credit card saved" toast. Without this call the check for no toast
    // at the end would fail whatever the edition did.
    ToastHost::current()->clearAll();
    menuAction(items().front()->id(), "paymentEditAction");
    ASSERT_EQ(topPage(), QStringLiteral("creditCardEditionPage"));
    // In an edition form, Enter in the title saves.
    QTest::keyClick(waitFor<QLineEdit>(QStringLiteral("cardTitleFieldInput")), Qt::Key_Return);
    waitIdle();
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    EXPECT_TRUE(toastTexts().isEmpty());
    EXPECT_EQ(items().size(), 1u);
}

// Stands in for the user's answer to the delete question. It agrees at once, so the deletion runs
// with no dialog on top of the edition page.
QCoro::Task<bool> agree()
{
    co_return true;
}

TEST_F(PaymentPagesTest, AnEditionPageWhoseCardIsDeletedMeanwhileShowsTheNoticeInsteadOfItsForm)
{
    addCard(QStringLiteral("Visa"), QStringLiteral("4111111111111111"));
    const auto card = items().front();
    menuAction(card->id(), "paymentEditAction");
    auto* page = find(QStringLiteral("creditCardEditionPage"));
    ASSERT_NE(page, nullptr);
    // Makes sure the form was there to begin with, so that its absence later is a real change and
    // not a page that never had one.
    EXPECT_NE(page->findChild<QPushButton*>(QStringLiteral("paymentSaveButton")), nullptr);
    DeletePaymentSecretRequest request;
    request.payment = card;
    request.requestConfirmation = agree;
    // Calls the story directly, because the delete entry of the tile is out of reach while the
    // edition page lies on top.
    runTask(storyDeletePaymentSecret(std::move(request)));
    spinUntil([&] { return page->findChild<QLabel*>(QStringLiteral("paymentGoneText")) != nullptr; });
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("paymentGoneText"))->text(),
              QStringLiteral("This credit card is no longer in the vault."));
    // Waited for separately from the notice, since the old form's widgets may go a moment after
    // the new text arrives. The page itself stays on top; the user is not sent back to the vault.
    spinUntil([&] { return page->findChild<QPushButton*>(QStringLiteral("paymentSaveButton")) == nullptr; });
    EXPECT_EQ(topPage(), QStringLiteral("creditCardEditionPage"));
}

// Every field is empty here, so Enter only moves the focus. The next test covers the other half of
// the rule: once the required fields are filled, Enter saves from whichever field it is pressed
// in.
TEST_F(PaymentPagesTest, EnterInACreationFormMovesToTheNextFieldAndSubmitsNothing)
{
    openAddMenuEntry(QStringLiteral("addCreditCardEntry"));
    auto* title = waitFor<QLineEdit>(QStringLiteral("cardTitleFieldInput"));
    // The add menu's popup took the activation with it: focus moves are read on the active window.
    QApplication::setActiveWindow(window.get());
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("cardNumberFieldInput"))->hasFocus());
    // The title is required and still empty, so a validation would have left an error on it.
    EXPECT_EQ(fieldError("cardTitleField"), QString()) << "nothing was validated";
    EXPECT_EQ(topPage(), QStringLiteral("creditCardCreationPage"));
}

TEST_F(PaymentPagesTest, EnterInAnyFieldSavesACreationFormWhoseRequiredFieldsAreFilledItsOptionalOnesEmpty)
{
    // The names in required lack the "Input" suffix because fill adds it. The name in enterIn is
    // that of the line edit itself and must include it.
    struct Case {
        const char* entry;
        std::vector<std::pair<const char*, QString>> required;
        const char* enterIn;
        QString toast;
    };
    // The CVV is left out because it is optional. The IBAN list below likewise leaves out the BIC
    // and the holder name.
    const std::vector<std::pair<const char*, QString>> card{{"cardTitleField", QStringLiteral("Visa")},
                                                            {"cardNumberField", QStringLiteral("4111111111111111")},
                                                            {"nameOnCardField", QStringLiteral("m doe john")},
                                                            {"expiryDateField", QStringLiteral("1230")}};
    const std::vector<std::pair<const char*, QString>> iban{{"ibanTitleField", QStringLiteral("Compte courant")},
                                                            {"ibanField", QStringLiteral("DE89370400440532013000")}};
    // Enter is pressed in the first field and in the last required one for the card, to show that
    // the position does not matter.
    const std::vector<Case> cases{
        {"addCreditCardEntry", card, "cardTitleFieldInput", QStringLiteral("Credit card saved")},
        {"addCreditCardEntry", card, "expiryDateFieldInput", QStringLiteral("Credit card saved")},
        {"addIbanEntry", iban, "ibanTitleFieldInput", QStringLiteral("IBAN created")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enterIn);
        // The cases share one vault and their items add up, so each case compares with the count
        // taken just before it. Clearing the toasts matters for the same reason: two cases expect
        // the same text.
        const std::size_t before = items().size();
        ToastHost::current()->clearAll();
        openAddMenuEntry(QString::fromLatin1(c.entry));
        fill(c.required);
        auto* field = find<QLineEdit>(QString::fromLatin1(c.enterIn));
        ASSERT_NE(field, nullptr);
        QApplication::setActiveWindow(window.get());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        waitIdle();
        spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
        EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
        EXPECT_EQ(items().size(), before + 1);
        EXPECT_TRUE(toastTexts().contains(c.toast)) << toastTexts().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(PaymentPagesTest, TheCardFormRefusesWhatTheRulesRefuse)
{
    openAddMenuEntry(QStringLiteral("addCreditCardEntry"));
    struct Case {
        QString number;
        QString expiry;
        QString cvv;
        QString numberError;
        QString expiryError;
        QString cvvError;
    };
    const QString digits = QStringLiteral("Card number should contain between 12 and 19 digits.");
    const QString format = QStringLiteral("Invalid format");
    // Row by row: 11 digits (one under the minimum), month 13 and a two-digit CVV; month 00 with
    // an empty CVV, which is allowed; both required fields empty, with five CVV digits typed and
    // no error expected; then 19 digits, the maximum, with every value accepted.
    const std::vector<Case> cases{
        {QStringLiteral("41111111111"), QStringLiteral("1325"), QStringLiteral("12"), digits, format, format},
        {QStringLiteral("4111111111111111"), QStringLiteral("0025"), QString(), QString(), format, QString()},
        {QString(), QString(), QStringLiteral("12345"), QStringLiteral("This field is required"),
         QStringLiteral("This field is required"), QString()},
        {QStringLiteral("1234567890123456789"), QStringLiteral("1225"), QStringLiteral("1234"), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        // Typing replaces what the field held, so an empty value in a row clears the one before.
        // The title and the name on the card are never filled, which keeps even the last, fully
        // valid row from being submitted.
        fill({{"cardNumberField", c.number}, {"expiryDateField", c.expiry}, {"cvvField", c.cvv}});
        click(QStringLiteral("paymentSaveButton"));
        EXPECT_EQ(fieldError("cardNumberField"), c.numberError) << c.number.toStdString();
        EXPECT_EQ(fieldError("expiryDateField"), c.expiryError) << c.expiry.toStdString();
        EXPECT_EQ(fieldError("cvvField"), c.cvvError) << c.cvv.toStdString();
    }
    // Letters never enter the number; 19 digits fill the 23 characters with their blanks.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("cardNumberFieldInput"))->text(), QStringLiteral("1234 5678 9012 3456 789"));
    type(QStringLiteral("cardNumberFieldInput"), QStringLiteral("12ab34"));
    // The letters are dropped and the four digits left are shown without a trailing blank: the
    // separator comes only between groups.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("cardNumberFieldInput"))->text(), QStringLiteral("1234"));
    EXPECT_EQ(topPage(), QStringLiteral("creditCardCreationPage")) << "nothing was submitted";
    EXPECT_TRUE(items().empty());
}

TEST_F(PaymentPagesTest, TheIbanFieldGivesOneMessagePerFault)
{
    openAddMenuEntry(QStringLiteral("addIbanEntry"));
    ASSERT_EQ(topPage(), QStringLiteral("ibanCreationPage"));
    struct Case {
        QString iban;
        QString bic;
        QString ibanError;
        QString bicError;
    };
    // Each IBAN gets one message. Lower-case "fr" fails on its characters although the country is
    // supported. The third has 23 characters where Germany uses 22. The fourth has the right
    // length but ends in 1 instead of 0, so its control digits 89 no longer match. A BIC has 8 or
    // 11 characters once blanks are removed: 9 and 7 are refused, and an empty one passes.
    const std::vector<Case> cases{
        {QStringLiteral("fr7630006000011234567890189"), QString(), QStringLiteral("Invalid characters"), QString()},
        {QStringLiteral("US64SVBKUS6S3300958879"), QStringLiteral("DEUTDEFF"), QStringLiteral("This country code is not supported"), QString()},
        {QStringLiteral("DE893704004405320130001"), QStringLiteral("DEUT DEFF 500"), QStringLiteral("Not the right length for this country code"), QString()},
        {QStringLiteral("DE89370400440532013001"), QStringLiteral("DEUTDEFF5"), QStringLiteral("Invalid IBAN (control key)"), QStringLiteral("Invalid BIC")},
        {QString(), QStringLiteral("DEUTDEFF500"), QStringLiteral("This field is required"), QString()},
        {QStringLiteral("DE89 3704 0044 0532 0130 00"), QStringLiteral("DEUTDEF"), QString(), QStringLiteral("Invalid BIC")},
    };
    // The title is filled once so that it cannot be what blocks the form. Every row then holds at
    // least one fault in the IBAN or the BIC, so no click may create an item.
    fill({{"ibanTitleField", QStringLiteral("Compte courant")}});
    for (const Case& c : cases) {
        fill({{"ibanField", c.iban}, {"bicField", c.bic}});
        click(QStringLiteral("paymentSaveButton"));
        EXPECT_EQ(fieldError("ibanField"), c.ibanError) << c.iban.toStdString();
        EXPECT_EQ(fieldError("bicField"), c.bicError) << c.bic.toStdString();
    }
    EXPECT_EQ(topPage(), QStringLiteral("ibanCreationPage"));
    EXPECT_TRUE(items().empty());
}

TEST_F(PaymentPagesTest, AValidIbanTypedInGroupsIsStoredWithoutBlanksAndShownGroupedOrHidden)
{
    openAddMenuEntry(QStringLiteral("addIbanEntry"));
    fill({{"ibanTitleField", QStringLiteral("Compte courant")}, {"ibanField", QStringLiteral("FR76 3000 6000 0112 3456 7890 189")},
          {"bicField", QStringLiteral("AGRI FRPP 882")}, {"holderNameField", QStringLiteral("jean dupont")}});
    save();
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("IBAN created")));
    ASSERT_EQ(items().size(), 1u);
    const auto iban = std::dynamic_pointer_cast<const IbanState>(items().front());
    ASSERT_NE(iban, nullptr);
    // The blanks are removed before storage: the 33 characters typed become 27. The BIC loses its
    // blanks too, and the holder name is upper-cased.
    EXPECT_EQ(iban->ibanNumber(), "FR7630006000011234567890189");
    EXPECT_EQ(iban->bic(), "AGRIFRPP882");
    EXPECT_EQ(iban->holderName(), "JEAN DUPONT");

    openTile(iban->id());
    const QString grouped = QStringLiteral("FR76 3000 6000 0112 3456 7890 189");
    // The hidden text is as long as the grouped one, 27 characters and 6 blanks, hence 33 bullets.
    EXPECT_EQ(shownText("ibanText"), QString(grouped.size(), QChar(0x2022))) << "one bullet per character, blanks included";
    click(QStringLiteral("ibanObscure"));
    spinUntil([&] { return shownText("ibanText") == grouped; });
    EXPECT_EQ(shownText("ibanText"), grouped);
    // The BIC and the holder name are read in clear although no button was pressed for them; only
    // the IBAN was revealed.
    EXPECT_EQ(shownText("bicText"), QStringLiteral("AGRIFRPP882"));
    EXPECT_EQ(shownText("holderNameText"), QStringLiteral("JEAN DUPONT"));
}

TEST_F(PaymentPagesTest, SearchLooksAtTitlesOnlyAndCardsComeBeforeIbans)
{
    // The IBAN is created first and its title sorts before the card's, so neither creation order
    // nor alphabetical order would put the card in front. Only the rule on kinds does.
    openAddMenuEntry(QStringLiteral("addIbanEntry"));
    fill({{"ibanTitleField", QStringLiteral("A bank")}, {"ibanField", QStringLiteral("DE89370400440532013000")}});
    save();
    addCard(QStringLiteral("Ma carte Visa"), QStringLiteral("4111111111111111"));
    ASSERT_EQ(items().size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<const CreditCardState>(items().front()), nullptr) << "the card first";

    struct Case {
        QString query;
        std::size_t count;
    };
    auto* footer = find<SearchFooter>(QStringLiteral("paymentSearchFooter"));
    // "VISA" and "visa" both find "Ma carte Visa", whatever the case and the position in the
    // title. "4111" and "DE89" begin the stored numbers and find nothing. The empty query brings
    // back both items.
    for (const Case& c : std::vector<Case>{{QStringLiteral("VISA"), 1}, {QStringLiteral("visa"), 1}, {QStringLiteral("4111"), 0},
                                           {QStringLiteral("DE89"), 0}, {QString(), 2}}) {
        footer->field()->setFocus();
        footer->field()->selectAll();
        // Removes the previous query. For the empty case this key press is the whole input, since
        // keyClicks then types nothing.
        QTest::keyClick(footer->field(), Qt::Key_Backspace);
        QTest::keyClicks(footer->field(), c.query);
        // The field passes its text on after a delay. The test waits for the query to arrive and
        // for the delay to have run out, so that no late update changes the list during the
        // checks.
        spinUntil([&] { return paymentSearchQueryState().value() == c.query.toStdString() && !footer->debouncePending(); });
        EXPECT_EQ(items().size(), c.count) << c.query.toStdString();
        const auto noMatchShown = [&] {
            // The label may not exist at all while there are matches, so a missing one counts as
            // not shown.
            auto* noMatch = find<QLabel>(QStringLiteral("paymentNoMatchText"));
            return noMatch != nullptr && noMatch->isVisible();
        };
        spinUntil([&] { return noMatchShown() == (c.count == 0); });
        EXPECT_EQ(noMatchShown(), c.count == 0) << c.query.toStdString();
    }
}

TEST_F(PaymentPagesTest, OneTileIsOpenAtATime)
{
    addCard(QStringLiteral("First"), QStringLiteral("4111111111111111"));
    addCard(QStringLiteral("Second"), QStringLiteral("5500000000000004"));
    ASSERT_EQ(items().size(), 2u);
    const std::string first = items()[0]->id();
    const std::string second = items()[1]->id();
    // The tile is looked up by name at each call instead of being kept, so the check holds even if
    // the list replaces its widgets.
    const auto isOpen = [&](const std::string& id) {
        QWidget* tile = find(QStringLiteral("paymentTile_%1").arg(QString::fromStdString(id)));
        return tile && tile->property("expanded").toBool();
    };
    openTile(first);
    spinUntil([&] { return isOpen(first); });
    openTile(second);
    spinUntil([&] { return isOpen(second); });
    EXPECT_TRUE(isOpen(second));
    // No separate wait for the first tile: it must already be closed by the time the second one is
    // open.
    EXPECT_FALSE(isOpen(first));
    // A click on the open tile closes it, and the first must not open again in its place.
    openTile(second);
    spinUntil([&] { return !isOpen(second); });
    EXPECT_FALSE(isOpen(first));
    EXPECT_FALSE(isOpen(second));
}

TEST_F(PaymentPagesTest, OnAWideWindowTheHintAndTheTilesKeepToACentredColumn)
{
    addCard(QStringLiteral("First"), QStringLiteral("4111111111111111"));
    ASSERT_EQ(items().size(), 1u);
    const QString tileName = QStringLiteral("paymentTile_%1").arg(QString::fromStdString(items()[0]->id()));
    openTile(items()[0]->id());
    spinUntil([&] {
        QWidget* tile = find(tileName);
        return tile && tile->property("expanded").toBool();
    });
    auto* hint = waitFor(QStringLiteral("safetyHintTile"));
    ASSERT_NE(hint, nullptr);
    QTest::mouseClick(hint, Qt::LeftButton, {}, QPoint(10, 10));
    auto* answer = find<QLabel>(QStringLiteral("safetyHintAnswer"));
    // Asks whether the answer is unfolded within the hint, independently of whether the widgets
    // around the hint are on screen.
    ASSERT_TRUE(answer->isVisibleTo(hint));
    auto* view = find(QStringLiteral("paymentsView"));
    const auto inView = [&](QWidget* widget) { return QRect(widget->mapTo(view, QPoint()), widget->size()); };
    // One window width for a roomy layout and one for a narrow one. The same widgets go from the
    // first to the second, so the layout must also adapt while the tile and the hint are open.
    for (const int width : {1100, 420}) {
        window->resize(width, 720);
        // Both in the column, as wide as it, centred; the unfolded answer shown whole at that width.
        const auto placed = [&](QWidget* shown) {
            const QRect area = inView(shown);
            // The width may not exceed the column's maximum and may fall short of the view by at
            // most 48 px in all. In a 420 px view with a larger maximum, that means at least 372
            // px. The centre may be up to 16 px off the middle.
            return area.width() <= kMaxContentWidth && area.width() >= std::min(kMaxContentWidth, view->width() - 48) &&
                   std::abs(area.center().x() - view->width() / 2) <= 16;
        };
        const auto laidOut = [&] {
            QWidget* tile = find(tileName);
            // A wrapped text needs more height as it gets narrower. The label must be at least as
            // high as its text requires at the present width, or the last lines would be cut off.
            return tile && placed(tile) && placed(hint) && answer->height() >= answer->heightForWidth(answer->width());
        };
        try {
            // The layout settles some time after the resize. A wait that runs out ends in an
            // exception, which would stop the test here; catching it lets the checks below print
            // the real positions.
            spinUntil(laidOut, 3s);
        } catch (const std::exception&) {
            // The checks below say what is off.
        }
        QWidget* tile = find(tileName);
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(placed(hint)) << width << " px: the hint at " << inView(hint).x() << "+" << inView(hint).width();
        EXPECT_TRUE(placed(tile)) << width << " px: the tile at " << inView(tile).x() << "+" << inView(tile).width();
        EXPECT_GE(answer->height(), answer->heightForWidth(answer->width())) << width;
    }
}

}  // namespace
}  // namespace tessaly::testing

// The keyboard's walk through the pages and dialogs of a personal vault: Tab visits each stop of
// the page or dialog in front in the order they show, scrolls each one into sight, and each stop
// shows that it holds the focus; Enter presses a focused button and saves a complete form. (The
// vault page's own walk is with the credential list's tests, on a vault with folders.)
#include <functional>

#include <QDialog>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "app/pages/accounts/internet_account_pages.h"
#include "app/pages/codes/secure_code_pages.h"
#include "app/pages/contacts/new_contact_pages.h"
#include "app/pages/folders/folder_picker.h"
#include "app/pages/folders/folder_tile.h"
#include "app/pages/import/import_credentials_screen.h"
#include "app/pages/payments/credit_card_pages.h"
#include "app/pages/payments/iban_pages.h"
#include "focus_chain.h"
#include "state/credentials/element_lists.h"
#include "stories/folders/folder_stories.h"
#include "support/run_task.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "vault_pages_fixture.h"

namespace tessaly::testing {
namespace {

class KeyboardFocusTest : public VaultPagesTest {
protected:
    void SetUp() override
    {
        VaultPagesTest::SetUp();
        theme.emplace();
    }

    void TearDown() override
    {
        theme.reset();
        VaultPagesTest::TearDown();
    }

    // Every stop of `window` shows the focus, in sight once Tab reached it; the stops, for what the
    // caller checks of them.
    QStringList expectEveryStopShowsTheFocus(QWidget* shown, const QString& what)
    {
        QStringList stops;
        QStringList outOfSight;
        EXPECT_EQ(stopsShowingNoFocus(shown, &stops, 120, nullptr, &outOfSight), QStringList())
            << what.toStdString() << ": " << stops.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(outOfSight, QStringList()) << what.toStdString() << ": out of sight once reached";
        return stops;
    }

    // Focus moves are read on the active window.
    void activate()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The page on top once it shows, walked from where it puts the focus.
    QStringList walkPage(const QString& page)
    {
        spinUntil([&] { return topPage() == page && navigator().top()->isVisible(); });
        EXPECT_EQ(topPage(), page);
        return expectEveryStopShowsTheFocus(window.get(), page);
    }

    // The dialog of that name once it shows, walked, then closed.
    void walkDialog(const QString& name)
    {
        auto* dialog = waitFor<QDialog>(name);
        ASSERT_NE(dialog, nullptr) << name.toStdString();
        expectEveryStopShowsTheFocus(dialog, name);
        dialog->done(QDialog::Rejected);
        spinUntil([&] { return find(name) == nullptr || !find(name)->isVisible(); });
    }

    // Tab once round the page on top, which shows every stop without scrolling: each step goes
    // down the page or right along a row, but the one from the last stop back to the first. The
    // stops, for what the caller checks of them.
    QStringList expectTabInScreenOrder(const QString& page)
    {
        SCOPED_TRACE(page.toStdString());
        spinUntil([&] { return topPage() == page && navigator().top()->isVisible(); });
        QCoreApplication::processEvents();
        const TabWalk walk = walkTabOnce(window.get());
        EXPECT_EQ(walk.problems, QStringList());
        EXPECT_LE(walk.againstScreenOrder.size(), 1) << walk.told();
        return walk.stops;
    }

    std::optional<AppTheme> theme;
};

// A creation form filled in from the keyboard: its page, how it opens, its one-line fields in the
// order they show with what goes in them, and the toast of its save.
struct FilledForm {
    QString page;
    std::function<void()> open;
    std::vector<std::pair<QString, QString>> fields;
    QString saved;
};

std::vector<FilledForm> creationForms()
{
    return {
        {QStringLiteral("internetAccountCreationPage"), [] { openInternetAccountCreation(); },
         {{QStringLiteral("titleFieldInput"), QStringLiteral("Forum")},
          {QStringLiteral("loginFieldInput"), QStringLiteral("ann@example.com")},
          {QStringLiteral("passwordFieldInput"), QStringLiteral("first-Secret-1")},
          {QStringLiteral("urlFieldInput_0"), QStringLiteral("https://forum.example")}},
         QStringLiteral("Account created")},
        {QStringLiteral("secureCodeCreationPage"), [] { openSecureCodeCreation(); },
         {{QStringLiteral("codeTitleFieldInput"), QStringLiteral("Bike")}, {QStringLiteral("codeFieldInput"), QStringLiteral("4321")}},
         QStringLiteral("Code created")},
        {QStringLiteral("creditCardCreationPage"), [] { openCreditCardCreation(); },
         {{QStringLiteral("cardTitleFieldInput"), QStringLiteral("Visa")},
          {QStringLiteral("cardNumberFieldInput"), QStringLiteral("4111111111111111")},
          {QStringLiteral("nameOnCardFieldInput"), QStringLiteral("ANN DOE")},
          {QStringLiteral("expiryDateFieldInput"), QStringLiteral("1230")},
          {QStringLiteral("cvvFieldInput"), QStringLiteral("123")},
          {QStringLiteral("postalCodeFieldInput"), QStringLiteral("75001")}},
         QStringLiteral("Credit card saved")},
        {QStringLiteral("ibanCreationPage"), [] { openIbanCreation(); },
         {{QStringLiteral("ibanTitleFieldInput"), QStringLiteral("Bank")},
          {QStringLiteral("ibanFieldInput"), QStringLiteral("FR7630006000011234567890189")},
          {QStringLiteral("bicFieldInput"), QStringLiteral("AGRIFRPP882")},
          {QStringLiteral("holderNameFieldInput"), QStringLiteral("ANN DOE")}},
         QStringLiteral("IBAN created")},
    };
}

TEST_F(KeyboardFocusTest, EveryTabStopOfTheVaultListAndTheCreationPagesShowsTheFocus)
{
    EXPECT_TRUE(walkPage(QStringLiteral("vaultListPage")).contains(QStringLiteral("tessaly::FilledPurpleButton addVaultButton")));
    click(QStringLiteral("addVaultButton"));
    walkPage(QStringLiteral("createVaultPage"));
    click(QStringLiteral("creationContinueButton"));
    walkPage(QStringLiteral("createPersoVaultPage"));
    QTest::mouseClick(navigator().top()->findChild<QAbstractButton*>(QStringLiteral("creationContinueButton")), Qt::LeftButton);
    walkPage(QStringLiteral("createVirginVaultPage"));
    navigator().popToRoot();
    // The pages that left go, as the event loop would delete them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    openNewVault(QStringLiteral("Home"));
    navigator().popToRoot();
    const QStringList stops = walkPage(QStringLiteral("vaultListPage"));
    EXPECT_TRUE(stops.contains(QStringLiteral("QToolButton vaultTileMenu_%1").arg(onlyVault()))) << stops.join(u',').toStdString();
}

TEST_F(KeyboardFocusTest, EveryTabStopOfTheFormsAndSettingsShowsTheFocus)
{
    openNewVault(QStringLiteral("Home"));
    const std::pair<QString, std::function<void()>> pages[] = {
        {QStringLiteral("importCredentialsPage"), [] { openImportCredentialsScreen(); }},
        {QStringLiteral("internetAccountCreationPage"), [] { openInternetAccountCreation(); }},
        {QStringLiteral("secureCodeCreationPage"), [] { openSecureCodeCreation(); }},
        {QStringLiteral("creditCardCreationPage"), [] { openCreditCardCreation(); }},
        {QStringLiteral("ibanCreationPage"), [] { openIbanCreation(); }},
        {QStringLiteral("newContactPage"), [this] { navigator().push(new NewContactScreen); }},
    };
    for (const auto& [name, open] : pages) {
        open();
        const QStringList stops = walkPage(name);
        if (name == QLatin1String("importCredentialsPage")) {
            EXPECT_TRUE(stops.contains(QStringLiteral("tessaly::PasswordManagerCard passwordManagerCard_6"))) << "the tiles are stops";
        }
        navigator().maybePop();
        spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    }
    click(QStringLiteral("vaultSettingsButton"));
    walkPage(QStringLiteral("vaultSettingsPage"));
    QTest::mouseClick(waitFor(QStringLiteral("vaultPasswordRow")), Qt::LeftButton, {}, QPoint(8, 8));
    walkPage(QStringLiteral("vaultPasswordPage"));
    click(QStringLiteral("defineMasterPasswordButton"));
    walkPage(QStringLiteral("createMasterPasswordPage"));
}

TEST_F(KeyboardFocusTest, EveryTabStopOfTheDialogsShowsTheFocus)
{
    openNewVault(QStringLiteral("Home"));
    click(QStringLiteral("filterButton"));
    walkDialog(QStringLiteral("credentialFiltersDialog"));
    showDeletionConfirmationDialog(window.get(), QStringLiteral("Delete?"));
    walkDialog(QStringLiteral("confirmationDialog"));
    showTextEditionDialog(window.get(), QStringLiteral("Name"));
    walkDialog(QStringLiteral("textEditionDialog"));
    showFolderPicker(window.get(), {});
    walkDialog(QStringLiteral("folderPicker"));
}

// Tab goes through a form as it shows, top to bottom and left to right, the folder field and the
// note included, from the back arrow to Save and back.
TEST_F(KeyboardFocusTest, TabFollowsTheOrderOnScreenOfEveryForm)
{
    openNewVault(QStringLiteral("Home"));
    runTask(storyCreateFolder({.folderName = "Box", .parentID = "0_0"}));
    // Every stop in sight at once: its place on screen is where the page lays it.
    window->resize(1100, 1600);
    for (const FilledForm& form : creationForms()) {
        SCOPED_TRACE(form.page.toStdString());
        form.open();
        spinUntil([&] { return topPage() == form.page && navigator().top()->isVisible(); });
        ASSERT_EQ(topPage(), form.page);
        // The note, where the form has one, shows before the walk.
        for (QAction* entry : navigator().top()->findChildren<QAction*>(QStringLiteral("addNoteEntry"))) entry->trigger();
        const QStringList stops = expectTabInScreenOrder(form.page);
        for (const auto& [field, text] : form.fields)
            EXPECT_TRUE(stops.contains(QStringLiteral("QLineEdit ") + field)) << field.toStdString();
        if (form.page == QLatin1String("internetAccountCreationPage") || form.page == QLatin1String("secureCodeCreationPage")) {
            EXPECT_TRUE(stops.contains(QStringLiteral("QLineEdit folderPickerFieldText"))) << stops.join(u',').toStdString();
            EXPECT_TRUE(stops.contains(QStringLiteral("QPlainTextEdit noteField"))) << stops.join(u',').toStdString();
        }
        navigator().maybePop();
        spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    }
}

// Tab goes through the other pages as they show too. (The master password page keeps its own
// order: from the password to its repetition, the eyes after both.)
TEST_F(KeyboardFocusTest, TabFollowsTheOrderOnScreenOfThePages)
{
    openNewVault(QStringLiteral("Home"));
    window->resize(1100, 1600);
    openImportCredentialsScreen();
    expectTabInScreenOrder(QStringLiteral("importCredentialsPage"));
    navigator().maybePop();
    navigator().push(new NewContactScreen);
    expectTabInScreenOrder(QStringLiteral("newContactPage"));
    navigator().maybePop();
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    click(QStringLiteral("vaultSettingsButton"));
    expectTabInScreenOrder(QStringLiteral("vaultSettingsPage"));
    QTest::mouseClick(waitFor(QStringLiteral("vaultPasswordRow")), Qt::LeftButton, {}, QPoint(8, 8));
    expectTabInScreenOrder(QStringLiteral("vaultPasswordPage"));
}

// The folder field, reached by Tab, opens the picker on Enter; what is picked is the form's folder,
// and the focus comes back to the field.
TEST_F(KeyboardFocusTest, TheFolderFieldOpensItsPickerFromTheKeyboard)
{
    openNewVault(QStringLiteral("Home"));
    runTask(storyCreateFolder({.folderName = "Box", .parentID = "0_0"}));
    openSecureCodeCreation();
    auto* folder = waitFor<QLineEdit>(QStringLiteral("folderPickerFieldText"));
    ASSERT_NE(folder, nullptr);
    activate();
    onTop<QLineEdit>(QStringLiteral("codeFieldInput"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), folder) << "the folder field follows the code";
    QCoreApplication::processEvents();
    EXPECT_EQ(folder->selectedText(), QString()) << "a name to read, not to edit";
    QTest::keyClick(folder, Qt::Key_Return);
    auto* picker = waitFor<QDialog>(QStringLiteral("folderPicker"));
    ASSERT_NE(picker, nullptr);
    FolderTile* box = nullptr;
    for (FolderTile* row : picker->findChildren<FolderTile*>()) {
        if (row->nameText() == QLatin1String("Box")) box = row;
    }
    ASSERT_NE(box, nullptr);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Return);
    // "Pick folder "Box"?", answered from the keyboard too.
    ASSERT_NO_FATAL_FAILURE(pressEnterInDialog(QStringLiteral("confirmationDialog")));
    spinUntil([&] { return find(QStringLiteral("folderPicker")) == nullptr || !find(QStringLiteral("folderPicker"))->isVisible(); });
    EXPECT_EQ(folder->text(), QStringLiteral("Box"));
    // The desktop gives the window back its activation, and the window its focus.
    activate();
    EXPECT_EQ(QApplication::focusWidget(), folder) << "the keyboard goes on from the field";
}

// Enter presses the button that holds the focus: Save reached by Tab from the last field saves,
// as Space does.
TEST_F(KeyboardFocusTest, EnterPressesTheFocusedSaveButton)
{
    openNewVault(QStringLiteral("Home"));
    activate();
    for (const FilledForm& form : creationForms()) {
        SCOPED_TRACE(form.page.toStdString());
        ToastHost::current()->clearAll();
        form.open();
        spinUntil([&] { return topPage() == form.page && navigator().top()->isVisible(); });
        activate();
        for (const auto& [field, text] : form.fields) typeOnTop(field, text);
        onTop<QLineEdit>(form.fields.back().first)->setFocus(Qt::TabFocusReason);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        const auto onSave = [] {
            return QApplication::focusWidget() && QApplication::focusWidget()->objectName().endsWith(QLatin1String("SaveButton"));
        };
        for (int i = 0; i < 4 && !onSave(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* save = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_TRUE(save && onSave()) << "Tab from the last field reaches Save, not " << stopName(QApplication::focusWidget()).toStdString();
        QTest::keyClick(save, Qt::Key_Return);
        waitForToast(form.saved);
        EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
        waitIdle();
    }
    EXPECT_EQ(internetAccountListState().value()->size(), 1u);
    EXPECT_EQ(secureCodeListState().value()->size(), 1u);

    // A tool button too: the back arrow.
    openImportCredentialsScreen();
    spinUntil([&] { return topPage() == QStringLiteral("importCredentialsPage") && navigator().top()->isVisible(); });
    auto* back = onTop<QWidget>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    back->setFocus(Qt::TabFocusReason);
    QTest::keyClick(back, Qt::Key_Return);
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
}

// Enter in any one-line field of a complete form saves it; until it is complete, Enter in a
// creation form goes on to the next field, and the last one's shows what is missing.
TEST_F(KeyboardFocusTest, EnterInAOneLineFieldOfACompleteFormSavesIt)
{
    openNewVault(QStringLiteral("Home"));
    activate();
    for (const FilledForm& form : creationForms()) {
        for (const bool first : {true, false}) {
            SCOPED_TRACE(form.page.toStdString() + (first ? " first field" : " last field"));
            ToastHost::current()->clearAll();
            form.open();
            spinUntil([&] { return topPage() == form.page && navigator().top()->isVisible(); });
            activate();
            for (const auto& [field, text] : form.fields) typeOnTop(field, text);
            QLineEdit* pressed = onTop<QLineEdit>(first ? form.fields.front().first : form.fields.back().first);
            pressed->setFocus(Qt::TabFocusReason);
            QTest::keyClick(pressed, Qt::Key_Return);
            waitForToast(form.saved);
            EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
            waitIdle();
        }
    }

    // Incomplete: the title moves on to the code, the code, last, says what is missing.
    openSecureCodeCreation();
    spinUntil([&] { return topPage() == QStringLiteral("secureCodeCreationPage") && navigator().top()->isVisible(); });
    typeOnTop(QStringLiteral("codeTitleFieldInput"), QStringLiteral("Gate"));
    QTest::keyClick(onTop<QLineEdit>(QStringLiteral("codeTitleFieldInput")), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), onTop<QLineEdit>(QStringLiteral("codeFieldInput")));
    QTest::keyClick(onTop<QLineEdit>(QStringLiteral("codeFieldInput")), Qt::Key_Return);
    EXPECT_EQ(onTop<FreezeSafeTextFormField>(QStringLiteral("codeField"))->errorText(), QStringLiteral("This field is required"));
    EXPECT_EQ(topPage(), QStringLiteral("secureCodeCreationPage"));
}

// The note keeps Enter for its new lines, even in a complete form.
TEST_F(KeyboardFocusTest, EnterInTheNoteStartsANewLine)
{
    openNewVault(QStringLiteral("Home"));
    activate();
    openSecureCodeCreation();
    spinUntil([&] { return topPage() == QStringLiteral("secureCodeCreationPage") && navigator().top()->isVisible(); });
    typeOnTop(QStringLiteral("codeTitleFieldInput"), QStringLiteral("Bike"));
    typeOnTop(QStringLiteral("codeFieldInput"), QStringLiteral("4321"));
    for (QAction* entry : navigator().top()->findChildren<QAction*>(QStringLiteral("addNoteEntry"))) entry->trigger();
    ToastHost::current()->clearAll();
    auto* note = onTop<QPlainTextEdit>(QStringLiteral("noteField"));
    ASSERT_NE(note, nullptr);
    spinUntil([&] { return note->isVisible(); });
    note->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(note, QStringLiteral("back"));
    QTest::keyClick(note, Qt::Key_Return);
    QTest::keyClicks(note, QStringLiteral("wheel"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("back\nwheel"));
    waitIdle();
    EXPECT_EQ(topPage(), QStringLiteral("secureCodeCreationPage"));
    EXPECT_EQ(toastTexts(), QStringList());
}

// A stop reached by Tab that lay scrolled away comes into sight: the import page's button below the
// window's bottom, and each stop of the forms on a short window.
TEST_F(KeyboardFocusTest, TabScrollsTheStopItReachesIntoSight)
{
    openNewVault(QStringLiteral("Home"));
    window->resize(1100, 420);
    openImportCredentialsScreen();
    spinUntil([&] { return topPage() == QStringLiteral("importCredentialsPage") && navigator().top()->isVisible(); });
    auto* scroll = navigator().top()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    auto* choose = onTop<QWidget>(QStringLiteral("chooseImportFileButton"));
    ASSERT_FALSE(inSight(choose)) << "scrolled away";
    activate();
    auto* back = onTop<QWidget>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    back->setFocus(Qt::TabFocusReason);
    QTest::keyClick(back, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), choose);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inSight(choose));
    navigator().maybePop();
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });

    for (const FilledForm& form : creationForms()) {
        form.open();
        walkPage(form.page);
        navigator().maybePop();
        spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    }
}

}  // namespace
}  // namespace tessaly::testing

/*
 * Opens the app's shared dialogs on a real parent window, operates them with clicks, key presses
 * and close calls, and checks the answers they give. A dialog call returns a task while its dialog
 * is still open; openDialog then finds that dialog by object name, the test acts on it, and
 * runTask collects the result last. Object names tie the tests to the dialogs, so renaming one in
 * the app breaks the lookup here. The remaining tests call plain functions for the QR image, web
 * links, emergency texts and the store page.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "model/server/emergency_message.h"
#include "model/views/internet_account_state.h"
#include "support/run_task.h"
#include "ui/theme/style_sheet.h"
#include "ui/widgets/banners/emergency_message_banner.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/app_update_dialog.h"
#include "ui/widgets/dialogs/qr_code.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/misc/web_link.h"
#include "ui_test_support.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;

// The dialog of that object name once it is open.
template <class Dialog = AlertDialog>
Dialog* openDialog(const QString& name)
{
    // The search is repeated on each turn of the wait, as the dialog may appear only later. A
    // widget of the right name but another type casts to null, so it does not end the wait.
    Dialog* found = nullptr;
    spinUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == name && widget->isVisible()) found = qobject_cast<Dialog*>(widget);
        }
        return found != nullptr;
    });
    return found;
}

QPushButton* button(QWidget* dialog, const char* name)
{
    // The search covers nested children too and gives null when no button has that name, which the
    // blocking update test uses to prove that a button is absent.
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

class DialogsTest : public test::LanguageTest {
protected:
    DialogsTest()
    {
        window.resize(800, 600);
        window.show();
    }
    // Parent of the dialogs. As a fixture member it outlives the locals of the test body,
    // including the tasks held there.
    QWidget window;
};

TEST_F(DialogsTest, AConfirmationIsTrueOnlyWhenConfirmed)
{
    enum class Close { confirm, cancel, escape, closeButton };
    const std::pair<Close, bool> cases[] = {
        {Close::confirm, true}, {Close::cancel, false}, {Close::escape, false}, {Close::closeButton, false}};
    for (const auto& [how, expected] : cases) {
        // The task is kept while the dialog is open and awaited only after the action, because
        // awaiting it first would leave nobody to press a button.
        auto result = showConfirmationDialog(&window, {QStringLiteral("NO")}, QStringLiteral("Sure?"),
                                             {QStringLiteral("YES")}, QStringLiteral("Title"), QStringLiteral("Careful"));
        AlertDialog* dialog = openDialog(QStringLiteral("confirmationDialog"));
        switch (how) {
        case Close::confirm: button(dialog, "confirmButton")->click(); break;
        case Close::cancel: button(dialog, "cancelButton")->click(); break;
        case Close::escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
        case Close::closeButton: dialog->close(); break;
        }
        // The number printed on failure is the position in Close: 0 for confirm, 1 for cancel, 2
        // for escape, 3 for the close button.
        EXPECT_EQ(runTask(std::move(result)), expected) << static_cast<int>(how);
    }
}

TEST_F(DialogsTest, DeletionButtonsAreUpperCaseAndTheConfirmationIsRed)
{
    useFrench();
    // No labels are passed here, so both button texts must come from the translation chosen above.
    auto result = showDeletionConfirmationDialog(&window, QStringLiteral("Delete it?"));
    AlertDialog* dialog = openDialog(QStringLiteral("confirmationDialog"));
    EXPECT_EQ(button(dialog, "cancelButton")->text(), QStringLiteral("ANNULER"));
    EXPECT_EQ(button(dialog, "confirmButton")->text(), QStringLiteral("SUPPRIMER"));
    // The colour is looked up as text in the style sheet, so writing the same red in another form
    // would fail here.
    EXPECT_TRUE(button(dialog, "confirmButton")->styleSheet().contains(QStringLiteral("#e53e3e")));
    button(dialog, "confirmButton")->click();
    EXPECT_TRUE(runTask(std::move(result)));
}

// Enter, as the question opens, gives the answer that holds the focus: the confirming one, unless
// it destroys something; then the question opens on the other answer and Enter keeps everything.
TEST_F(DialogsTest, EnterNeverGivesTheDestructiveAnswer)
{
    // Each case holds a function and not a task, so that its dialog opens only when its turn
    // comes. Tasks created in the table would open four dialogs of the same object name at once.
    struct Case {
        const char* what;
        std::function<QCoro::Task<bool>()> ask;
        const char* focused;
        bool byEnter;
    };
    const Case cases[] = {
        {"plain", [this] { return showConfirmationDialog(&window, {QStringLiteral("NO")}, QStringLiteral("Sure?"), {QStringLiteral("YES")}); },
         "confirmButton", true},
        {"warning",
         [this] {
             return showConfirmationDialog(&window, {QStringLiteral("NO")}, QStringLiteral("Sure?"),
                                           {QStringLiteral("PROCEED"), DialogTone::warning});
         },
         "confirmButton", true},
        {"destructive",
         [this] {
             return showConfirmationDialog(&window, {QStringLiteral("KEEP")}, QStringLiteral("Delete the file?"),
                                           {QStringLiteral("DELETE FILE"), DialogTone::destructive});
         },
         "cancelButton", false},
        {"deletion", [this] { return showDeletionConfirmationDialog(&window, QStringLiteral("Delete it?")); }, "cancelButton", false},
    };
    // The checks below depend on keyboard focus, so the window must first be active.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const Case& c : cases) {
        auto result = c.ask();
        AlertDialog* dialog = openDialog(QStringLiteral("confirmationDialog"));
        ASSERT_NE(dialog, nullptr) << c.what;
        ASSERT_NE(dialog->focusWidget(), nullptr) << c.what;
        EXPECT_EQ(dialog->focusWidget()->objectName(), QLatin1String(c.focused)) << c.what;
        // keyClick sends the key to the very widget it is given. Aiming at the focused one
        // reproduces what Enter does for a user, so the answer follows from where the focus is.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(runTask(std::move(result)), c.byEnter) << c.what;
    }
}

// A dialog of its own whose first action destroys, and that names no primary one: the toolkit
// would give that first action the focus, and Enter would press it.
TEST_F(DialogsTest, ADialogNeverOpensOnItsDestructiveAction)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* dialog = new AlertDialog(&window, true, 0);
    dialog->setObjectName(QStringLiteral("ownDialog"));
    // The two actions end with different codes, 1 for FORCE and 2 for KEEP, so the result tells
    // which one Enter pressed.
    dialog->addAction(QStringLiteral("FORCE"), [dialog] { dialog->done(1); }, QStringLiteral("forceButton"),
                      DialogActionRole::destructive);
    dialog->addAction(QStringLiteral("KEEP"), [dialog] { dialog->done(2); }, QStringLiteral("keepButton"),
                      DialogActionRole::cancel);
    auto result = execDialog(dialog);
    ASSERT_EQ(openDialog(QStringLiteral("ownDialog")), dialog);
    EXPECT_NE(dialog->focusWidget(), button(dialog, "forceButton"));
    // A dialog with no focused widget also passes the check above; the key then goes to the dialog
    // itself, and the result must still be 2.
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
    EXPECT_EQ(runTask(std::move(result)), 2);
}

// Actions too long to stand side by side in a narrow window go one under the other, at the
// right, so that the dialog is no wider than its window; a wide window keeps them in a row.
TEST_F(DialogsTest, ActionsThatDoNotFitSideBySideGoOneUnderTheOther)
{
    // The labels take the app's own font and size.
    applyTessalyTheme(*qApp);
    for (const int width : {420, 1100}) {
        window.resize(width, 700);
        auto result = showConfirmationDialog(&window, {QStringLiteral("NE PAS SUPPRIMER LE FICHIER")}, QStringLiteral("Sure?"),
                                             {QStringLiteral("SUPPRIMER LE FICHIER")});
        AlertDialog* dialog = openDialog(QStringLiteral("confirmationDialog"));
        ASSERT_NE(dialog, nullptr);
        const QPushButton* keep = button(dialog, "cancelButton");
        const QPushButton* remove = button(dialog, "confirmButton");
        // Both boxes are expressed in the dialog's coordinates, so they can be compared whatever
        // parent widget each button has.
        const QRect keepBox(keep->mapTo(dialog, QPoint(0, 0)), keep->size());
        const QRect removeBox(remove->mapTo(dialog, QPoint(0, 0)), remove->size());
        // At least 48 pixels of the window's width must stay free: the limit is 372 for the window
        // of 420 and 1052 for that of 1100.
        EXPECT_LE(dialog->width(), width - 48) << width;
        if (width == 420) {
            // QRect::bottom() is the last row inside the box, so a button starting directly below
            // has a top of bottom plus 1 and passes.
            EXPECT_GE(removeBox.top(), keepBox.bottom()) << "the second action under the first";
            EXPECT_EQ(removeBox.right(), keepBox.right()) << "both at the right";
        } else {
            EXPECT_EQ(removeBox.top(), keepBox.top()) << "side by side";
            EXPECT_GT(removeBox.left(), keepBox.right());
        }
        // The dialog must be closed before the next width, or openDialog could find this one
        // again.
        button(dialog, "cancelButton")->click();
        EXPECT_FALSE(runTask(std::move(result)));
    }
}

TEST_F(DialogsTest, TextEditionRefusesAnEmptyTextWithoutAskingTheValidatorAndKeepsSpaces)
{
    // Records each text the validator receives. The validator returns an error to show, or nullopt
    // to accept the text.
    QStringList asked;
    auto result = showTextEditionDialog(&window, QStringLiteral("Name"), QString(), [&](const QString& text) {
        asked << text;
        return text == QStringLiteral("taken") ? std::optional<QString>(QStringLiteral("Name taken")) : std::nullopt;
    });
    AlertDialog* dialog = openDialog(QStringLiteral("textEditionDialog"));
    auto* field = dialog->findChild<FreezeSafeTextFormField*>();
    // The field is still empty for all three attempts. The list must stay empty as well, which
    // shows that the refusal comes before the validator is called.
    button(dialog, "saveButton")->click();
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible()) << "neither Save, Enter nor the close button closed it";
    EXPECT_EQ(field->errorText(), QStringLiteral("This field is required"));
    EXPECT_TRUE(asked.isEmpty());

    field->lineEdit()->setText(QStringLiteral("taken"));
    button(dialog, "saveButton")->click();
    EXPECT_EQ(field->errorText(), QStringLiteral("Name taken"));
    // A single space is not an empty text: the validator accepts it, and it comes back untrimmed.
    field->lineEdit()->setText(QStringLiteral(" "));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(runTask(std::move(result)), QStringLiteral(" "));
}

TEST_F(DialogsTest, TextEditionCancelledByItsButtonOrEscapeGivesNothing)
{
    for (const bool escape : {false, true}) {
        auto result = showTextEditionDialog(&window, QStringLiteral("Name"), QStringLiteral("Bank"));
        AlertDialog* dialog = openDialog(QStringLiteral("textEditionDialog"));
        EXPECT_EQ(dialog->findChild<FreezeSafeTextFormField*>()->text(), QStringLiteral("Bank"));
        if (escape) {
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        } else {
            button(dialog, "cancelButton")->click();
        }
        // Cancelling gives nullopt and not the initial "Bank", so a caller can tell it from saving
        // an unchanged text.
        EXPECT_EQ(runTask(std::move(result)), std::nullopt) << escape;
    }
}

TEST_F(DialogsTest, ThePickerEnablesOkAfterAChoiceAndCancelGivesNothing)
{
    const std::vector<InternetAccountState> accounts = {
        InternetAccountState(InternetAccountState::Fields{.id = "a1", .name = "Mail", .parentID = "0_0", .login = "me"}),
        InternetAccountState(InternetAccountState::Fields{.id = "a2", .name = "Bank", .parentID = "0_0", .login = "you"}),
    };
    for (const bool confirm : {true, false}) {
        auto result = showInternetAccountPicker(&window, accounts);
        AlertDialog* dialog = openDialog(QStringLiteral("internetAccountPicker"));
        auto* choice = dialog->findChild<QComboBox*>();
        // Entry 1 is the second account, shown as its name with the login in brackets. The list
        // has no placeholder entry in front, so its positions match those in accounts.
        EXPECT_EQ(choice->itemText(1), QStringLiteral("Bank (you)"));
        EXPECT_FALSE(button(dialog, "okButton")->isEnabled());
        // OK was disabled until now, so no account counts as chosen when the picker opens.
        choice->setCurrentIndex(1);
        EXPECT_TRUE(button(dialog, "okButton")->isEnabled());
        button(dialog, confirm ? "okButton" : "cancelButton")->click();
        // The answer is the account's id, "a2", not the text shown in the list.
        EXPECT_EQ(runTask(std::move(result)), confirm ? std::optional<std::string>("a2") : std::nullopt);
    }
}

TEST_F(DialogsTest, TheUrlDialogShowsTheUrlAsAQrCodeAndEscapeCancelsIt)
{
    auto result = showUrlDialog(&window, QStringLiteral("https://pro.example.org/1/setup"));
    AlertDialog* dialog = openDialog(QStringLiteral("urlDialog"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("urlText"))->text(), QStringLiteral("https://pro.example.org/1/setup"));
    const auto* code = dialog->findChild<QrCodeView*>();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->size(), QSize(200, 200));
    EXPECT_FALSE(code->image().isNull());
    dialog->close();
    EXPECT_TRUE(dialog->isVisible()) << "the close button does not close it";
    // The dialog may be deleted once it closes. QPointer then turns null, so the last check
    // accepts a deleted dialog as well as a hidden one without touching a dangling pointer.
    QPointer<AlertDialog> shown(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    runTask(std::move(result));
    EXPECT_TRUE(!shown || !shown->isVisible());
}

TEST(QrCode, HasTheModulesOfItsVersionAndAQuietZone)
{
    // A short text fits version 1 (21 modules) at level M; the finder pattern's corner is dark.
    const QImage small = qrCodeImage(QStringLiteral("tessaly"));
    // The image has one pixel for each module: 21 for the code plus a quiet zone of 4 on either
    // side gives 29.
    ASSERT_EQ(small.width(), 21 + 8);
    // With a margin of 4, pixel 3 is the last of the quiet zone and pixel 4 the first of the code.
    // Palette index 1 is light and 0 is dark.
    EXPECT_EQ(small.pixelIndex(3, 3), 1) << "quiet zone is light";
    EXPECT_EQ(small.pixelIndex(4, 4), 0) << "finder pattern is dark";
    // A longer text needs a version with more modules, so the image grows; past the largest
    // version the result is a null image.
    EXPECT_GT(qrCodeImage(QString(300, u'x')).width(), small.width());
    EXPECT_TRUE(qrCodeImage(QString(5000, u'x')).isNull()) << "too long for any version";
}

TEST_F(DialogsTest, ABlockingUpdateHasNoLaterAndIgnoresDismissalAndASecondRequestIsDropped)
{
    auto blocking = showAppUpdateDialog(&window, QStringLiteral("1.2.0"), QStringLiteral("1.4.0"), true);
    AlertDialog* dialog = openDialog(QStringLiteral("appUpdateDialog"));
    EXPECT_EQ(button(dialog, "laterButton"), nullptr);
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text().contains(QStringLiteral("Expected minimum version: 1.4.0")));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());

    // While one update dialog is open, a second request finishes at once without showing anything,
    // even though it asks for another version.
    auto dropped = showAppUpdateDialog(&window, QStringLiteral("1.2.0"), QStringLiteral("9.0.0"), false);
    EXPECT_TRUE(dropped.isReady());
    int updateDialogs = 0;
    // Each comparison adds 0 or 1, so the sum is the number of visible update dialogs.
    for (QWidget* widget : QApplication::topLevelWidgets()) updateDialogs += widget->objectName() == QStringLiteral("appUpdateDialog") && widget->isVisible();
    EXPECT_EQ(updateDialogs, 1);
    // Escape is ignored by a blocking dialog, so the test ends it directly; the shown flag must be
    // cleared once the task has finished.
    dialog->done(0);
    runTask(std::move(blocking));
    EXPECT_FALSE(isAppUpdateDialogShown());
}

TEST_F(DialogsTest, UpdateEndsCloseTheProgressAndShowTheirToast)
{
    std::function<void()> started;
    std::function<void(UpdateEndStatus)> ended;
    // This runner downloads nothing: it stores the two callbacks and returns, which lets the test
    // decide when the update starts and how it ends.
    setAppUpdateRunner([&](std::function<void()> onStarted, std::function<void(UpdateEndStatus)> onEnd) -> QCoro::Task<> {
        started = onStarted;
        ended = onEnd;
        co_return;
    });
    auto shown = showAppUpdateDialog(&window, QStringLiteral("1.2.0"), QStringLiteral("1.3.0"), false);
    AlertDialog* dialog = openDialog(QStringLiteral("appUpdateDialog"));
    button(dialog, "updateButton")->click();
    // The click must already have called the runner, as nothing waits for it here.
    ASSERT_TRUE(started);
    started();
    AlertDialog* progress = openDialog(QStringLiteral("downloadProgress"));
    // Ending the update closes only the progress dialog. The update dialog stays open, and its
    // later button then completes the task.
    ended(UpdateEndStatus::abortedUseWifi);
    spinUntil([&] { return !progress->isVisible(); });
    EXPECT_TRUE(dialog->isVisible()) << "the update dialog stays";
    button(dialog, "laterButton")->click();
    runTask(std::move(shown));
    // The runner is global and refers to this test's local variables, so it is removed before they
    // go out of scope.
    setAppUpdateRunner({});
}

TEST(WebLinks, OnlyWebAddressesFromTheServerAreOpened)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://status.tessaly.com/incident", true}, {"http://example.org", true}, {"HTTPS://EXAMPLE.ORG/x", true},
        {"file:///etc/passwd", false},                  {"javascript:alert(1)", false}, {"tessaly://contact-protocol", false},
        {"smb://host/share", false},                    {"https:///nohost", false},     {"/relative/path", false},
        {"", false},
    };
    for (const auto& [link, openable] : cases) EXPECT_EQ(isOpenableWebLink(QString::fromLatin1(link)), openable) << link;
}

TEST(EmergencyMessageText, LanguageThenEnglishThenTheIncidentText)
{
    EmergencyMessage message;
    // French is present but empty and German is absent. So "fr" gives the empty text without
    // falling back, while "de" falls back to the English "Outage".
    message.texts = std::make_shared<EmergencyMessage::Texts>(EmergencyMessage::Texts{{"fr", ""}, {"en", "Outage"}});
    EXPECT_EQ(emergencyMessageText(message, QStringLiteral("fr")), QString()) << "an empty text is still found";
    EXPECT_EQ(emergencyMessageText(message, QStringLiteral("de")), QStringLiteral("Outage"));
    // This message was given no texts at all, not even English ones, so the general incident
    // sentence is used.
    EXPECT_EQ(emergencyMessageText(EmergencyMessage{}, QStringLiteral("en")),
              QStringLiteral("The Tessaly team is currently working on the resolution of an incident."));
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

TEST(ProductPage, TheStoreIdentifierIsASetting)
{
    // The environment belongs to the whole process, so the value found here is put back at the end
    // for the tests that follow.
    const QByteArray saved = qgetenv("TESSALY_STORE_PRODUCT_ID");
    qunsetenv("TESSALY_STORE_PRODUCT_ID");
    EXPECT_EQ(productPageUrl(), QStringLiteral("https://apps.microsoft.com/detail/9ntessalyapp"));
    qputenv("TESSALY_STORE_PRODUCT_ID", "9abc/../x?y");
    // The slashes and the question mark are percent-encoded, "/" as %2F and "?" as %3F, so the
    // identifier remains one path segment and cannot start a query.
    EXPECT_EQ(productPageUrl(), QStringLiteral("https://apps.microsoft.com/detail/9abc%2F..%2Fx%3Fy"));
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. Testing isNull keeps these two apart when restoring.
    if (saved.isNull()) qunsetenv("TESSALY_STORE_PRODUCT_ID");
    else qputenv("TESSALY_STORE_PRODUCT_ID", saved);
}

}  // namespace
}  // namespace tessaly

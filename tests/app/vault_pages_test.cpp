// The first screens a user meets, offscreen against the local personal server and the real
// stories: the vault list, the creation of a personal vault, the master password, the lock, the
// unlock with the password dialog and the deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QElapsedTimer>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "state/app/sync_state.h"
#include "state/credentials/element_lists.h"
#include "state/credentials/search_state.h"
#include "app/pages/accounts/new_totp_scan_page.h"
#include "app/pages/accounts/password_history_page.h"
#include "app/pages/import/import_credentials_screen.h"
#include "app/pages/pro_password/pro_vault_reset_password_screen.h"
#include "app/pages/vault/vault_page.h"
#include "app/pages/vault_list/vault_list_page.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/banners/advice_tile.h"
#include "ui/widgets/buttons/sync_button.h"
#include "ui/widgets/inputs/search_footer.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/nav/tab_nav.h"
#include "vault_pages_fixture.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;
using testing::VaultPagesTest;
using namespace std::chrono_literals;


// Drives the real window by object name: a test types and clicks, spins the event loop until a
// page, toast or state appears, and only then asserts. Many tests start from createVault or
// openNewVault, and where the password proposal opens they answer it before going on. The
// navigator, the toasts, the current vault, the synchronisation state and the language are reached
// through global functions, so a test that changes the language, the retry clock or the time scale
// puts it back at its end. Widgets leave and move through posted events, which is why deferred
// deletions and layout requests are flushed before widgets are looked up again or measured.
TEST_F(VaultPagesTest, AnEmptyHomeShowsOnlyTheWelcomeSentenceAndTheAddButton)
{
    auto* welcome = waitFor<QLabel>(QStringLiteral("welcomeSentence"));
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->text(), QStringLiteral("Welcome to Tessaly, the password vault for teams and families."));
    EXPECT_TRUE(tileNames().isEmpty());
    EXPECT_NE(find(QStringLiteral("addVaultButton")), nullptr);
    EXPECT_EQ(topPage(), QStringLiteral("vaultListPage"));
}

// White text needs a contrast of 4.5 to 1 with what lies behind it to be read at this size.
double contrastWithWhite(const QColor& colour)
{
    // Turns an sRGB channel of 0 to 255 into linear light, since luminance can only be summed on
    // linear values. Dark channels follow a straight line and the others a power curve: 128 gives
    // c = 0.502 and comes out near 0.216, far less than half.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so a grey has the luminance of its single linear channel and
    // white has exactly 1.
    const double luminance =
        0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
    // White's luminance of 1 plus the 0.05 of stray light gives the 1.05. Black yields 1.05 / 0.05
    // = 21, the highest possible result, and white yields 1. Around the limit, a grey of 118 gives
    // about 4.54 and passes 4.5, while 119 gives about 4.48 and fails.
    return 1.05 / (luminance + 0.05);
}

// Two properties are measured on the rendered pixels rather than read from a style: the worst
// contrast of the glass with white, and the largest colour step between horizontal neighbours,
// which stays small only if what lies behind is blurred.
TEST_F(VaultPagesTest, TheVersionPanelIsFrostedGlassOnWhichTheWhiteVersionReads)
{
    QWidget* panel = waitFor(QStringLiteral("versionPanel"));
    ASSERT_NE(panel, nullptr);
    auto* version = panel->findChild<QLabel*>(QStringLiteral("version"));
    ASSERT_NE(version, nullptr);
    // The panel is rendered into an image whose pixels are then compared with the label's
    // geometry. The loops therefore count on one image pixel for each panel coordinate and on the
    // label's geometry being relative to the panel.
    const QImage image = panel->grab().toImage();
    // The glass under the version line, clear of the rounded corners.
    const int bottom = version->geometry().bottom();
    // Both extremes start where the first sample replaces them: no contrast exceeds 21, so 100 is
    // above any real value, and no step is below 0.
    double lowest = 100;
    int roughest = 0;
    for (int y = 12; y <= bottom; ++y) {
        for (int x = 12; x < image.width() - 12; ++x) {
            // The label's area is left out because its white glyphs would have a contrast of 1
            // with white and hide the result for the glass.
            if (version->geometry().contains(x, y)) continue;
            const QColor pixel = image.pixelColor(x, y);
            lowest = std::min(lowest, contrastWithWhite(pixel));
            // The right-hand neighbour must be glass too, or the edge of the text would count as
            // roughness. Reading x + 1 stays inside the image, as x stops 13 pixels before its
            // width.
            if (version->geometry().contains(x + 1, y)) continue;
            const QColor next = image.pixelColor(x + 1, y);
            // The step is the largest difference in one channel, not a sum: (40, 60, 80) beside
            // (43, 59, 80) counts as 3 and passes, while a change of 5 in a single channel fails.
            roughest = std::max({roughest, std::abs(pixel.red() - next.red()), std::abs(pixel.green() - next.green()),
                                 std::abs(pixel.blue() - next.blue())});
        }
    }
    EXPECT_GE(lowest, 4.5) << "white on the glass";
    EXPECT_LE(roughest, 4) << "the art behind the glass is blurred";
    EXPECT_EQ(version->palette().color(version->foregroundRole()), QColor(Qt::white));
}

// One vault goes through its whole life here, and each stage needs the one before: the password
// saved on the master password page is the one the dialog must refuse in part and accept in full
// after the restart.
TEST_F(VaultPagesTest, CreateDefineAPasswordLockRestartAndUnlockWithAWrongThenTheRightPassword)
{
    createVault(QStringLiteral("Family"));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Vault Family created")));
    EXPECT_EQ(waitFor<ElidedLabel>(QStringLiteral("vaultTitle"))->fullText(), QStringLiteral("Family"));

    // The proposal leads to the master password page.
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    spinUntil([&] { return topPage() == QStringLiteral("createMasterPasswordPage"); });
    ASSERT_EQ(topPage(), QStringLiteral("createMasterPasswordPage"));
    auto* submit = find<QPushButton>(QStringLiteral("masterPasswordSubmit"));
    type(QStringLiteral("masterPasswordField"), QStringLiteral("correct horse battery"));
    // An unfinished repetition is not yet a mistake: "correct horse" is a prefix of the password,
    // so the button stays disabled without a warning. "correct horsf" departs from it at the 13th
    // character, and the divergence shows at once.
    type(QStringLiteral("repeatPasswordField"), QStringLiteral("correct horse"));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_FALSE(find(QStringLiteral("passwordDivergence"))->isVisible()) << "still a prefix";
    type(QStringLiteral("repeatPasswordField"), QStringLiteral("correct horsf"));
    EXPECT_TRUE(find(QStringLiteral("passwordDivergence"))->isVisible());
    type(QStringLiteral("repeatPasswordField"), QStringLiteral("correct horse battery"));
    ASSERT_TRUE(submit->isEnabled());
    // Submits with Return from the repetition field, the keyboard's way, after the assertion that
    // the button is enabled.
    QTest::keyClick(find(QStringLiteral("repeatPasswordField")), Qt::Key_Return);
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Password saved")); }, 120s);
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Password saved")));
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));

    lockAndRestart();
    EXPECT_EQ(tileNames(), QStringList{QStringLiteral("Family")});
    // The vault's index is read again after the restart, because it names the tile to open and is
    // later compared with the current vault.
    const std::int64_t index = onlyVault();
    PasswordDialog* dialog = openPasswordDialog(index);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("vaultNameBullet_0"))->text(), QStringLiteral("Family"));

    // Continue on an empty field is answered within the click itself, so the error is read without
    // waiting.
    click(QStringLiteral("passwordDialogContinue"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("passwordDialogError"))->text(), QStringLiteral("This field is required"));

    type(QStringLiteral("passwordDialogField"), QStringLiteral("correct horse"));
    click(QStringLiteral("passwordDialogContinue"));
    // The label still holds the message for the empty field until the check ends, so the wait
    // looks for the new text. It also ends when the label is gone: a dialog that closed by
    // accepting the wrong password is then reported by the assertion below instead of by a
    // timeout.
    spinUntil([&] {
        auto* error = find<QLabel>(QStringLiteral("passwordDialogError"));
        return !error || error->text() == QStringLiteral("Wrong password");
    }, 120s);
    ASSERT_NE(find<QLabel>(QStringLiteral("passwordDialogError")), nullptr) << "the dialog stays open";
    EXPECT_EQ(find<QLabel>(QStringLiteral("passwordDialogError"))->text(), QStringLiteral("Wrong password"));
    // A refused password must leave no vault open behind the dialog.
    EXPECT_FALSE(currentVault().value().has_value());

    // The refused password is selected: the next try, typed as it comes, replaces it.
    auto* field = find<QLineEdit>(QStringLiteral("passwordDialogField"));
    EXPECT_EQ(dialog->focusWidget(), field);
    EXPECT_EQ(field->selectedText(), QStringLiteral("correct horse"));
    QTest::keyClicks(dialog->focusWidget(), QStringLiteral("correct horse battery"));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); }, 120s);
    ASSERT_EQ(topPage(), QStringLiteral("vaultPage"));
    EXPECT_EQ(currentVault().value(), (CurrentVault{index, false}));
    EXPECT_EQ(waitFor<ElidedLabel>(QStringLiteral("vaultTitle"))->fullText(), QStringLiteral("Family"));
    // The streamed text is evaluated only when the expectation fails, that is when there is at
    // least one report, so front() is never called on an empty list.
    EXPECT_TRUE(reporter->reports.empty()) << reporter->reports.front().context;
    // What the stories logged on the way never holds a typed password.
    EXPECT_FALSE(reporter->logs.empty());
    // One search covers both passwords typed into the dialog, since the refused one is the
    // beginning of the right one. The check above that something was logged keeps this loop from
    // passing over an empty list.
    for (const std::string& line : reporter->logs) EXPECT_EQ(line.find("correct horse"), std::string::npos) << line;
}

// The same question is asked three times. The first two answers, the cancel button and Enter, must
// change nothing, so the third round still finds the tile and its file; only then is the deletion
// confirmed.
TEST_F(VaultPagesTest, DeletionAsksFirstThenRemovesTheTileAndTheDataFile)
{
    createVault(QStringLiteral("Travel"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    lockAndRestart();
    const std::int64_t index = onlyVault();
    const std::filesystem::path dataFile = stored("vault" + std::to_string(index) + ".DATA.txt");
    // The file must exist beforehand, or its absence at the end would prove nothing about the
    // deletion.
    ASSERT_TRUE(std::filesystem::exists(dataFile));
    // Toasts left from the creation are dropped, because the list is later compared as a whole:
    // empty after a refusal, and exactly one message after the deletion.
    ToastHost::current()->clearAll();

    // Enter, as the question opens, keeps the vault: its data is lost for good otherwise.
    for (const char* answer : {"cancelButton", "Enter", "confirmButton"}) {
        // The menu button is looked up again in each round, so the test holds no pointer to a tile
        // that was rebuilt in between.
        auto* menu = waitFor<QToolButton>(QStringLiteral("vaultTileMenu_%1").arg(index));
        ASSERT_NE(menu, nullptr);
        // The action is triggered directly, without opening the menu, whose popup would need
        // events of its own.
        menu->menu()->findChild<QAction*>(QStringLiteral("deleteVaultAction_%1").arg(index))->trigger();
        QWidget* confirmation = waitFor(QStringLiteral("confirmationDialog"));
        ASSERT_NE(confirmation, nullptr);
        EXPECT_EQ(confirmation->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Remove this vault?"));
        // An assertion that fails inside a helper only leaves the helper. The wrapper makes this
        // test stop as well, instead of waiting for a dialog that nobody answered.
        if (QLatin1String(answer) == QLatin1String("Enter"))
            ASSERT_NO_FATAL_FAILURE(pressEnterInDialog(QStringLiteral("confirmationDialog")));
        else
            confirmation->findChild<QPushButton*>(QString::fromLatin1(answer))->click();
        // The dialog must be gone before the next round, or that round could find this one and
        // take it for its own.
        spinUntil([&] { return !find(QStringLiteral("confirmationDialog")); });
        if (QLatin1String(answer) != QLatin1String("confirmButton")) {
            // A deletion would hold the loading veil up from the answer on.
            waitIdle();
            EXPECT_EQ(tileNames(), QStringList{QStringLiteral("Travel")});
            EXPECT_TRUE(toastTexts().isEmpty());
            EXPECT_TRUE(std::filesystem::exists(dataFile));
        }
    }
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Vault and associated data deleted")); });
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Vault and associated data deleted")});
    // The toast and the tile's removal are waited for separately, so the test does not depend on
    // which comes first.
    spinUntil([&] { return tileNames().isEmpty(); });
    EXPECT_TRUE(tileNames().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(dataFile));
    EXPECT_NE(find(QStringLiteral("welcomeSentence")), nullptr);
}

// Time is simulated: the test owns the clock and moves it by hand, so a wait of two minutes takes
// none and the exact end of the countdown can be checked.
TEST_F(VaultPagesTest, ATemporisedCheckShowsTheCountdownAndBlocksContinueUntilTheRetryDate)
{
    DateTime now = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000, true);
    // The clock reads the local variable by reference, so each later assignment to it is what the
    // countdown sees at its next refresh.
    setRetryClockForTesting([&] { return now; });
    int checks = 0;
    PasswordDialogOptions options;
    options.title = QStringLiteral("Connect");
    // Each check is counted and answered with the same retry date, 125 000 ms after the starting
    // time, whatever was typed. The counter later shows whether Enter got through to a second
    // check.
    options.onCheckPassword = [&](std::string) -> QCoro::Task<CheckPasswordResult> {
        ++checks;
        co_return CheckPasswordTemporized{DateTime::fromMillisecondsSinceEpoch(1'700'000'125'000, true)};
    };
    // The dialog's task is kept unfinished while the test works on the dialog, and its result is
    // collected at the end, once the dialog has closed.
    auto shown = showPasswordDialog(window.get(), options);
    auto* dialog = waitFor<PasswordDialog>(QStringLiteral("passwordDialog"));
    ASSERT_NE(dialog, nullptr);
    type(QStringLiteral("passwordDialogField"), QStringLiteral("secret"));
    click(QStringLiteral("passwordDialogContinue"));
    auto* timer = waitFor<NextRetryTimer>(QStringLiteral("nextRetryTimer"));
    ASSERT_NE(timer, nullptr);
    // From 1'700'000'000'000 to 1'700'000'125'000 are 125 seconds, written as 2 minutes and 5
    // seconds: 2'5".
    EXPECT_EQ(timer->text(), QStringLiteral("Too many attempts, retry in 2'5\""));
    auto* next = find<QPushButton>(QStringLiteral("passwordDialogContinue"));
    EXPECT_FALSE(next->isEnabled());
    QTest::keyClick(find(QStringLiteral("passwordDialogField")), Qt::Key_Return);
    EXPECT_EQ(checks, 1) << "Enter is ignored while the countdown runs";

    // The retry date itself still belongs to the countdown, which shows 0". One millisecond later
    // it ends and Continue comes back, so the test pins the limit from both sides.
    now = DateTime::fromMillisecondsSinceEpoch(1'700'000'125'000, true);
    timer->refresh();
    EXPECT_EQ(timer->text(), QStringLiteral("Too many attempts, retry in 0\""));
    now = DateTime::fromMillisecondsSinceEpoch(1'700'000'125'001, true);
    timer->refresh();
    // The countdown is deleted later than Continue is enabled, so both are waited for.
    spinUntil([&] { return next->isEnabled() && !find(QStringLiteral("nextRetryTimer")); });
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(find(QStringLiteral("nextRetryTimer")), nullptr);
    // The clock refers to a variable of this test and would outlive it, so it is removed before
    // the test returns.
    setRetryClockForTesting({});
    EXPECT_TRUE(closePasswordDialogIfShownNow());
    // A dialog closed without an accepted password gives no value. The task is moved because its
    // result is taken once.
    EXPECT_EQ(runTask(std::move(shown)), std::nullopt);
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

using testing::runTask;
using testing::VaultPagesTest;

// The same password, which has neither an uppercase letter nor a number, is put to both sets of
// rules. The strict round must end without a password through the back button, and the other must
// return it as typed.
TEST_F(VaultPagesTest, TheStrictRulesBlockTheSubmissionWhileThePersonalRulesOnlyWarn)
{
    for (const bool strict : {true, false}) {
        auto asked = askNewMasterPassword(strict);
        ASSERT_EQ(topPage(), QStringLiteral("createMasterPasswordPage"));
        type(QStringLiteral("masterPasswordField"), QStringLiteral("simple words"));
        type(QStringLiteral("repeatPasswordField"), QStringLiteral("simple words"));
        if (strict) {
            // The unmet rules show as the user types, and the button waits for them.
            auto* rules = find<QLabel>(QStringLiteral("masterPasswordRules"));
            EXPECT_TRUE(rules->isVisible());
            EXPECT_EQ(rules->text(), QStringLiteral("You must add at least one uppercase\nYou must add at least one number"));
            EXPECT_FALSE(find<QPushButton>(QStringLiteral("masterPasswordSubmit"))->isEnabled());
            // Return is tried besides the disabled button, because the key could otherwise be a
            // second way around the rules.
            QTest::keyClick(find(QStringLiteral("repeatPasswordField")), Qt::Key_Return);
            EXPECT_EQ(topPage(), QStringLiteral("createMasterPasswordPage")) << "refused";
            click(QStringLiteral("backButton"));
            EXPECT_EQ(runTask(std::move(asked)), std::nullopt);
        } else {
            click(QStringLiteral("masterPasswordSubmit"));
            EXPECT_EQ(runTask(std::move(asked)), std::optional<std::string>("simple words"));
        }
        EXPECT_EQ(topPage(), QStringLiteral("vaultListPage"));
        // The page that left goes now, so the next round finds only its own fields.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The organisation's rule lines come and go as the user types: the repetition and what follows it
// stay where they were from the start, in both languages and at both widths.
TEST_F(VaultPagesTest, TheStrictRuleLinesKeepTheirRoomSoTheFieldsBelowNeverMove)
{
    const testing::AppTheme theme;
    // The texts differ in length between the languages and wrap differently by width, so the room
    // kept for the rules has to be right for each pair.
    const struct {
        const char* language;
        int width;
    } cases[] = {{"en", 420}, {"fr", 420}, {"en", 1100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " at " + std::to_string(c.width));
        Language::install(QString::fromLatin1(c.language));
        window->resize(c.width, 700);
        auto asked = askNewMasterPassword(true);
        ASSERT_EQ(topPage(), QStringLiteral("createMasterPasswordPage"));
        spinUntil([&] { return navigator().top()->isVisible(); });
        // Pending layout requests are handled first; without that, the position read would be the
        // one from before the last key. Mapping to the window makes widgets with different parents
        // comparable.
        const auto topOf = [&](const char* name) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return onTop(QLatin1String(name))->mapTo(window.get(), QPoint()).y();
        };
        // Both positions are taken before anything is typed, and every later position is compared
        // with them, so a shift that builds up over several steps shows too.
        const int repeat = topOf("repeatPasswordField");
        const int strength = topOf("masterPasswordStrength");
        auto* rules = onTop<QLabel>(QStringLiteral("masterPasswordRules"));
        // From no line to the most lines at once, then fewer, then more again.
        for (const char* typed : {"Simple words 7!", "a", "simple words", "1"}) {
            typeOnTop(QStringLiteral("masterPasswordField"), QString::fromLatin1(typed));
            EXPECT_EQ(topOf("repeatPasswordField"), repeat) << typed;
            EXPECT_EQ(topOf("masterPasswordStrength"), strength) << typed;
            // Each shown line lies whole within the kept room, above the repetition.
            if (rules->isVisible()) {
                // heightForWidth gives the height the wrapped lines need at the label's present
                // width, whatever height it was given. If the label starts at 300 and needs 40,
                // its text ends at 340, which must not pass the top of the repetition field.
                EXPECT_LE(rules->mapTo(window.get(), QPoint(0, rules->heightForWidth(rules->width()))).y(), repeat)
                    << typed;
            }
        }
        // The last text typed in the loop was "1", which meets the number rule but has no
        // uppercase letter.
        EXPECT_TRUE(rules->isVisible()) << "no uppercase yet: a line shows";
        typeOnTop(QStringLiteral("masterPasswordField"), QStringLiteral("Simple words 7!"));
        EXPECT_FALSE(rules->isVisible()) << "every rule met";
        EXPECT_EQ(topOf("repeatPasswordField"), repeat);
        // Going back ends the pending request with no value, so the next language and width start
        // with a page of their own.
        clickOnTop(QStringLiteral("backButton"));
        EXPECT_EQ(runTask(std::move(asked)), std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Language::install(QStringLiteral("en"));
}

// A keyboard user types the password, Tab, its repetition: the keys land in the fields, and each
// stop of the page shows that it holds the focus.
TEST_F(VaultPagesTest, TabGoesFromThePasswordToItsRepetitionAndEveryStopShowsTheFocus)
{
    const testing::AppTheme theme;
    // Qt reports a focus widget only while a window of the application is active, so the keys
    // below would have no target without this.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto asked = askNewMasterPassword(false);
    ASSERT_EQ(topPage(), QStringLiteral("createMasterPasswordPage"));
    QWidget* page = navigator().top();
    spinUntil([&] { return page->isVisible(); });
    // Gives an empty name when nothing has the focus, so that a lost focus fails the comparison
    // instead of dereferencing null.
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    EXPECT_EQ(focused(), QStringLiteral("masterPasswordField")) << "the caret is in the password";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Quiet river 42"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("repeatPasswordField"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Quiet river 42"));
    EXPECT_EQ(onTop<QLineEdit>(QStringLiteral("repeatPasswordField"))->text(), QStringLiteral("Quiet river 42"));
    // The eyes after both fields, then the button the two fields enabled.
    QStringList stops;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << focused();
    }
    EXPECT_EQ(stops, (QStringList{"masterPasswordEye", "repeatPasswordEye", "masterPasswordSubmit"}));

    // Every stop of the page looks otherwise while it holds the focus, at the same size.
    QList<QWidget*> controls;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        // Keeps what Tab can really stop at. A widget with a focus proxy is left out, because it
        // hands the focus on and never shows it itself.
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            controls << widget;
    }
    ASSERT_GE(controls.size(), 6) << "back, both fields, both eyes, the button";
    for (QWidget* control : controls) {
        // The focus is first put on another control, or the picture meant to be plain could
        // already show it. The first control uses the last one for this, and the others use the
        // first.
        QWidget* elsewhere = control == controls.front() ? controls.back() : controls.front();
        elsewhere->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // The size is noted without the focus: a focus frame that enlarged the control would push
        // its neighbours about at each Tab.
        const QSize size = control->size();
        const QImage plain = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const std::string what = std::string(control->metaObject()->className()) + " " + control->objectName().toStdString();
        EXPECT_TRUE(control->grab().toImage() != plain) << what;
        EXPECT_EQ(control->size(), size) << what;
    }
    click(QStringLiteral("masterPasswordSubmit"));
    EXPECT_EQ(runTask(std::move(asked)), std::optional<std::string>("Quiet river 42"));
}

// The vault is opened while the server still answers, and the server is taken away only
// afterwards, so the one failure the test sees comes from the synchronisation it starts itself.
TEST_F(VaultPagesTest, AServerOutOfReachIsToldInWordsWithoutTheRequestOrItsErrorCode)
{
    openNewVault(QStringLiteral("Home"));
    // An enabled button means the synchronisation that followed the creation is over. The toasts
    // are cleared after that, so none of its messages can land among those checked below.
    spinUntil([&] { return find<QAbstractButton>(QStringLiteral("syncButton"))->isEnabled(); });
    ToastHost::current()->clearAll();
    server.reset();
    click(QStringLiteral("syncButton"));
    spinUntil([&] { return !toastTexts().isEmpty(); }, 60s);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("You have no internet connection.")});
}

TEST_F(VaultPagesTest, ANameAlreadyTakenIsShownAtOnceAndStartsNoCreation)
{
    createVault(QStringLiteral("Family"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    navigator().popToRoot();
    click(QStringLiteral("addVaultButton"));
    click(QStringLiteral("creationContinueButton"));
    // The page left below still has a button of the same name, so this one is searched for in the
    // top page only.
    QTest::mouseClick(navigator().top()->findChild<QAbstractButton*>(QStringLiteral("creationContinueButton")), Qt::LeftButton);
    ASSERT_EQ(topPage(), QStringLiteral("createVirginVaultPage"));
    QWidget* page = navigator().top();
    type(QStringLiteral("vaultNameField"), QStringLiteral("Family"));
    // The error is there as soon as the name is typed, before any attempt to submit.
    EXPECT_EQ(page->findChild<FreezeSafeTextFormField*>(QStringLiteral("vaultNameFormField"))->errorText(),
              QStringLiteral("Name \"Family\" is already used."));
    // With the terms accepted, the name is what remains to hold the creation back. Both ways to
    // submit, Return and the button, are then tried.
    page->findChild<QCheckBox*>(QStringLiteral("termsCheckBox"))->setChecked(true);
    QTest::keyClick(find(QStringLiteral("vaultNameField")), Qt::Key_Return);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("creationContinueButton")), Qt::LeftButton);
    // There is no event to wait for when nothing should happen, so the loop runs for 50 ms to let
    // a wrongly started creation show itself.
    QTest::qWait(50);
    EXPECT_EQ(topPage(), QStringLiteral("createVirginVaultPage"));
    EXPECT_EQ(vaultListOrchestrator().value().size(), 1u);
}

// Reached by clicks, the new vault page has the caret in its name: the keys typed next name the
// vault, and Enter with the terms accepted creates it.
TEST_F(VaultPagesTest, TheNewVaultPageOpensWithTheCaretInItsName)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    click(QStringLiteral("addVaultButton"));
    click(QStringLiteral("creationContinueButton"));
    clickOnTop(QStringLiteral("creationContinueButton"));
    ASSERT_EQ(topPage(), QStringLiteral("createVirginVaultPage"));
    QWidget* page = navigator().top();
    spinUntil([&] { return page->isVisible(); });
    // The focus widget is dereferenced on the next lines, so its absence has to stop the test
    // here.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("vaultNameField"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Travel"));
    EXPECT_EQ(page->findChild<FreezeSafeTextFormField*>(QStringLiteral("vaultNameFormField"))->text(), QStringLiteral("Travel"));
}

TEST_F(VaultPagesTest, TheHomePageFollowsAChangeOfLanguage)
{
    Language::install(QStringLiteral("fr"));
    // Lets the event loop turn once, so that the posted events of the language change are
    // delivered before the texts are read.
    QTest::qWait(0);
    const QString welcome = waitFor<QLabel>(QStringLiteral("welcomeSentence"))->text();
    const QString add = find<QPushButton>(QStringLiteral("addVaultButton"))->text();
    // Both texts were copied beforehand, so the language can be put back before they are compared.
    Language::install(QStringLiteral("en"));
    // The two escapes are the UTF-8 bytes of an e with an acute accent. The second one ends at the
    // q, which is no hexadecimal digit; before a letter from a to f the literal would have to be
    // split.
    EXPECT_EQ(welcome, QString::fromUtf8("Bienvenue dans Tessaly, le coffre-fort de mots de passe pour les \xC3\xA9quipes et les familles."));
    EXPECT_EQ(add, QStringLiteral("Ajouter un coffre-fort"));
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

TEST_F(VaultPagesTest, TheVaultPageShowsTheKindTheNameAndFiveTabsThatTurnToIconsBelow650Pixels)
{
    createVault(QStringLiteral("Family"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_EQ(waitFor<QLabel>(QStringLiteral("vaultKindLabel"))->text(), QStringLiteral("PERSO"));
    EXPECT_EQ(find<ElidedLabel>(QStringLiteral("vaultTitle"))->fullText(), QStringLiteral("Family"));
    auto* nav = waitFor<TabNav>(QStringLiteral("tabNav"));
    ASSERT_NE(nav, nullptr);
    QStringList labels;
    for (NavTab* tab : nav->tabs()) labels << tab->shownText();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Credentials"), QStringLiteral("Payment methods"), QStringLiteral("Devices"),
                                   QStringLiteral("Trusted contacts"), QStringLiteral("Trash")}));
    window->resize(640, 700);
    // The bar is looked up again after the resize, so the test does not rely on the earlier
    // pointer still being the bar on show.
    nav = find<TabNav>(QStringLiteral("tabNav"));
    EXPECT_TRUE(nav->isCompact());
    // A compact tab shows an icon, so its name has to remain within reach as a tooltip.
    EXPECT_EQ(find<NavTab>(QStringLiteral("vaultTab_trash"))->toolTip(), QStringLiteral("Trash"));
    // A tab click shows its content and keeps the bar.
    QTest::mouseClick(find<NavTab>(QStringLiteral("vaultTab_trash")), Qt::LeftButton);
    EXPECT_EQ(find<VaultScreen>(QStringLiteral("vaultPage"))->activeTab(), VaultTab::trash);
    EXPECT_NE(waitFor(QStringLiteral("vaultTab_trashContent")), nullptr);
    EXPECT_EQ(find(QStringLiteral("searchFooter")), nullptr) << "the credentials tab left";
}

// The vault list's tiles keep their 60 px side margins while the window has room for them; on a
// narrow window the margins give way, down to 24 px, before a vault's e-mail address is cut. An
// address too long even then is cut with an ellipsis, within the window.
TEST_F(VaultPagesTest, OnANarrowWindowATilesMarginsGiveWayBeforeItsEMailIsCut)
{
    // The two cases at 420 px differ only in the address: the short one must fit whole once the
    // margins have shrunk, while the long one must be cut. The wide case checks that the full
    // margins return.
    const struct {
        int width;
        const char* email;
        bool whole;
    } cases[] = {
        {420, "holder0@acme.example", true},
        {420, "a.very.long.address.of.someone@acme-corporation-international.example", false},
        {1100, "holder0@acme.example", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.email) + " at " + std::to_string(c.width));
        PersistableVaultList list = PersistableVaultList::defaultList();
        list.proVaultList = {ProVaultPublicDescription(3, "device-3", c.email, ProVaultConfig{"Tessaly Demo", false, std::nullopt},
                                                       "https://pro.acme.example", ProVaultDeviceMetadata{})};
        // The list is replaced directly, with no server or creation involved, and recomputeState
        // then has to publish it to the page.
        vaultListOrchestrator().setRawVaultList(list);
        vaultListOrchestrator().recomputeState();
        window->resize(c.width, 700);
        // The list rebuilds its tiles after the change.
        const auto shownEmail = [&]() -> ElidedLabel* {
            auto* label = find<ElidedLabel>(QStringLiteral("vaultTileEmail"));
            return label && label->isVisible() && label->fullText() == QLatin1String(c.email) ? label : nullptr;
        };
        spinUntil([&] { return shownEmail() != nullptr; });
        ElidedLabel* email = shownEmail();
        ASSERT_NE(email, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        // The shown text differs from the full one exactly when it was cut, so a single comparison
        // serves both outcomes.
        EXPECT_EQ(email->shownText() == email->fullText(), c.whole) << email->shownText().toStdString();
        auto* tile = find(QStringLiteral("vaultTile_3"));
        const auto* row = tile->parentWidget();
        const int left = tile->x();
        // What remains of the row to the right of the tile: in a row of 420, a tile of 372 at x =
        // 24 leaves 420 - 24 - 372 = 24.
        const int right = row->width() - tile->x() - tile->width();
        EXPECT_GE(std::min(left, right), 24);
        // The sum is 644, so among these cases only the 1100 px window has to show the full 500 px
        // tile with 60 px or more on each side.
        if (c.width >= 500 + 2 * 60 + 24) {
            EXPECT_EQ(tile->width(), 500);
            EXPECT_GE(std::min(left, right), 60);
        }
        EXPECT_LE(tile->mapTo(window.get(), QPoint(tile->width(), 0)).x(), window->width());
    }
}

// The tabs' full French labels hold the vault page wider than 420 px: under another page, the
// vault page neither keeps the window from narrowing to 420 nor widens it on the way back.
TEST_F(VaultPagesTest, UnderAnotherPageTheVaultPageNeverHoldsTheWindowWide)
{
    Language::install(QStringLiteral("fr"));
    window->resize(1100, 700);
    openNewVault(QStringLiteral("Maison"));
    waitIdle();
    // The page must really be wide at this point, with its full labels showing; from a compact bar
    // the narrowing below would prove nothing.
    ASSERT_FALSE(waitFor<TabNav>(QStringLiteral("tabNav"))->isCompact());
    openImportCredentialsScreen();
    spinUntil([&] { return topPage() == QStringLiteral("importCredentialsPage"); });
    window->resize(420, 700);
    QCoreApplication::processEvents();
    // A window does not shrink below the minimum size its layout asks for, so a covered page that
    // still counted would show up here as a larger width.
    EXPECT_EQ(window->width(), 420);

    navigator().pop();
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_TRUE(find<TabNav>(QStringLiteral("tabNav"))->isCompact());
    EXPECT_EQ(window->width(), 420);
    Language::install(QStringLiteral("en"));
}

// The bar's buttons leave little room on a narrow window: the vault's name then takes a line of
// its own below them, whole (wrapped if need be), and comes back beside the kind label once the
// window is wide again.
TEST_F(VaultPagesTest, OnANarrowWindowTheVaultNameGoesBelowTheBarsButtonsWhole)
{
    const testing::AppTheme theme;
    const QString name = QStringLiteral("Family photos and travel documents");
    openNewVault(name);
    const auto top = [&](const char* widget) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* found = find(QLatin1String(widget));
        return found->mapTo(window.get(), QPoint()).y();
    };
    auto* title = find<ElidedLabel>(QStringLiteral("vaultTitle"));
    ASSERT_NE(title, nullptr);
    // A wrapped name contains line breaks where the spaces were, so these are turned back before
    // the comparison. The replacement works on a copy and leaves the label alone.
    const auto shownWhole = [&] { return QString(title->shownText()).replace(u'\n', u' ') == name; };
    auto* lock = find(QStringLiteral("lockVaultButton"));
    // The narrow width comes twice, so that both moves are covered: the name rising beside the
    // kind label, and dropping below the buttons again.
    for (const int width : {420, 1100, 420}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        spinUntil([&] { return window->width() == width && shownWhole(); });
        EXPECT_TRUE(shownWhole()) << title->shownText().toStdString();
        EXPECT_GE(title->height(), title->heightForWidth(title->width())) << "every line within the label";
        // The lock button's lower edge is the dividing line: the name is below the buttons if it
        // starts at that edge or lower, and beside the label if it starts above it.
        if (width == 420)
            EXPECT_GE(top("vaultTitle"), top("lockVaultButton") + lock->height()) << "below the buttons";
        else
            EXPECT_LT(top("vaultTitle"), top("lockVaultButton") + lock->height()) << "beside the kind label";
    }
}

TEST_F(VaultPagesTest, TheSearchReachesTheStateOnce200MillisecondsAfterTheLastKeyAndClearEmptiesIt)
{
    createVault(QStringLiteral("Family"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    auto* field = waitFor<QLineEdit>(QStringLiteral("searchField"));
    ASSERT_NE(field, nullptr);
    auto* clear = find<QPushButton>(QStringLiteral("searchClearButton"));
    EXPECT_FALSE(clear->isEnabled()) << "nothing to clear yet";
    std::vector<std::string> published;
    // Every publication is recorded, not just the last value, so a search sent for "a" or "ab" on
    // the way, or "abc" sent twice, would fail the comparison below.
    const auto id = searchState().addListener([&] { published.push_back(searchState().value()); });
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("abc"));
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    EXPECT_TRUE(published.empty()) << "nothing before the pause";
    spinUntil([&] { return !published.empty(); });
    EXPECT_GE(sinceLastKey.elapsed(), 200);
    EXPECT_EQ(published, std::vector<std::string>{"abc"});
    spinUntil([&] { return clear->isEnabled(); });
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    // Clearing is not held back by the pause: the state is already empty right after the click,
    // and no delayed search remains that could bring the old text back.
    EXPECT_EQ(searchState().value(), "");
    EXPECT_FALSE(find<SearchFooter>(QStringLiteral("searchFooter"))->debouncePending());
    // The listener writes to a local vector, so it has to go before the test returns.
    searchState().removeListener(id);
}

TEST_F(VaultPagesTest, LockIsIgnoredWhileTheVaultSynchronisesAndWorksOnceTheSyncEnded)
{
    createVault(QStringLiteral("Family"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    // The creation starts a synchronisation of its own. It has to end first, or its result could
    // end the one simulated below too early.
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    auto* sync = waitFor<SyncButton>(QStringLiteral("syncButton"));
    // The button rebuilds on the next turn of the event loop, not within the state's change.
    spinUntil([&] { return sync->toolTip() == QStringLiteral("Synchronised"); });
    EXPECT_EQ(sync->toolTip(), QStringLiteral("Synchronised"));
    // The syncing state is entered by hand here and left by hand further down, so the test decides
    // how long it lasts.
    syncLoaderStart();
    spinUntil([&] { return sync->toolTip() == QStringLiteral("Synchronising"); });
    EXPECT_FALSE(sync->isEnabled());
    EXPECT_TRUE(sync->isTurning());
    const int before = *restarts;
    click(QStringLiteral("lockVaultButton"));
    // An ignored click gives nothing to wait for, so a few turns of the event loop let a lock that
    // was wrongly started become visible.
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage")) << "not half-locked: the page stays";
    EXPECT_TRUE(currentVault().value().has_value());
    EXPECT_EQ(*restarts, before);
    syncLoaderSuccess();
    spinUntil([&] { return sync->isEnabled(); });
    EXPECT_FALSE(sync->isTurning());
    click(QStringLiteral("lockVaultButton"));
    // The count of restarts is compared with the one taken before the first click, so the lock is
    // seen to run now and not earlier.
    spinUntil([&] { return *restarts > before; });
    EXPECT_EQ(topPage(), QStringLiteral("vaultListPage"));
    EXPECT_FALSE(currentVault().value().has_value());
}

TEST_F(VaultPagesTest, TheDevicesTabOfANewVaultShowsThisDeviceAloneWithTheDangerNotice)
{
    createVault(QStringLiteral("Family"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    auto* nav = waitFor<TabNav>(QStringLiteral("tabNav"));
    ASSERT_NE(nav, nullptr);
    // The badge is expected because the new vault is on one device only, the same situation the
    // notice inside the tab describes.
    EXPECT_TRUE(find<NavTab>(QStringLiteral("vaultTab_devices"))->badgeVisible()) << "a single device";
    QTest::mouseClick(find<NavTab>(QStringLiteral("vaultTab_devices")), Qt::LeftButton);
    auto* list = waitFor(QStringLiteral("vaultTab_devicesContent"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("deviceListHeader"))->text(),
              QStringLiteral("This is the list of smartphones, tablets and computers that have a synchronized copy of your vault."));
    auto* notice = list->findChild<AdviceTile*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("DANGER! you have not synced your vault on any other device. If there is a problem with this device, your data will be lost forever."));
    const auto names = list->findChildren<QLabel*>(QStringLiteral("deviceName"));
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names.front()->text(), QStringLiteral("test-pc"));
    EXPECT_NE(list->findChild<QLabel*>(QStringLiteral("currentDeviceMark")), nullptr);
    // The status lines are the server's, fetched after the synchronisation.
    auto lines = [&] {
        QStringList texts;
        for (auto* label : list->findChildren<QLabel*>()) texts << label->text();
        return texts;
    };
    spinUntil([&] { return lines().contains(QStringLiteral("Tessaly version: 7.5.0")); });
    EXPECT_FALSE(lines().contains(QStringLiteral("Missing status")));
    // One line of each sort, as the vault has a single device: a second line would mean a device
    // listed twice.
    EXPECT_EQ(lines().filter(QStringLiteral("Added on: ")).size(), 1);
    EXPECT_EQ(lines().filter(QStringLiteral("Last active ")).size(), 1);

    // The floating button starts the pairing of a new device.
    auto* connect = list->findChild<QToolButton*>(QStringLiteral("connectNewDeviceButton"));
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->toolTip(), QStringLiteral("Connect a new device"));
    QTest::mouseClick(connect, Qt::LeftButton);
    spinUntil([&] { return topPage() == QStringLiteral("connectNewDevicePage"); });
    EXPECT_EQ(topPage(), QStringLiteral("connectNewDevicePage"));
}

// A new vault open on a wide window.
class WideVaultPagesTest : public VaultPagesTest {
protected:
    // The base set-up comes first, since it provides the window and the services used here. The
    // synchronisation is waited for, so the tests start from a vault at rest.
    void SetUp() override
    {
        VaultPagesTest::SetUp();
        createVault(QStringLiteral("Family"));
        passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
        window->resize(1100, 720);
    }
};

TEST_F(WideVaultPagesTest, TheDevicesAndContactsTabsKeepToTheCentredColumnOfTheOtherTabs)
{
    struct Case {
        const char* tab;
        const char* content;
        const char* shown;
    };
    for (const Case& c : {Case{"vaultTab_devices", "vaultTab_devicesContent", "deviceListHeader"},
                          Case{"vaultTab_contacts", "contactListView", "contactListIntroduction"}}) {
        QTest::mouseClick(waitFor<NavTab>(QString::fromLatin1(c.tab)), Qt::LeftButton);
        QWidget* content = waitFor(QString::fromLatin1(c.content));
        ASSERT_NE(content, nullptr) << c.tab;
        // Set by the lambda below at each try, so that after the wait it still points to the last
        // widget found, or is null if none ever was.
        QWidget* shown = nullptr;
        const auto placed = [&] {
            shown = content->findChild<QWidget*>(QString::fromLatin1(c.shown));
            if (!shown || !shown->isVisible()) return false;
            const QRect area(shown->mapTo(content, QPoint()), shown->size());
            // The widget may be up to 48 px narrower than the column but never wider, and its
            // centre may lie 16 px off the middle. In a content 1000 px wide the centre must fall
            // between 484 and 516.
            return area.width() <= kMaxContentWidth && area.width() >= kMaxContentWidth - 48 &&
                   std::abs(area.center().x() - content->width() / 2) <= 16;
        };
        // A wait that runs out ends in an exception, which would stop the test with no details. It
        // is caught so that the expectations below can name the tab and the measured place.
        try {
            spinUntil(placed, 3s);
        } catch (const std::exception&) {
            // Said below.
        }
        ASSERT_NE(shown, nullptr) << c.tab;
        EXPECT_TRUE(placed()) << c.tab << ": " << shown->mapTo(content, QPoint()).x() << "+" << shown->width() << " of "
                              << content->width();
    }
}

TEST_F(WideVaultPagesTest, ThePagesAVaultOpensKeepTheirContentInACentredColumn)
{
    const struct {
        const char* what;
        // Each page is built only when its turn comes, since the entry holds a function and not a
        // widget. The page then goes to the navigator, and the test does not delete it.
        std::function<QWidget*()> page;
    } pages[] = {
        {"a password's history", [] { return new PasswordHistory({{"1", "old", {}}, {"1", "new", {}}}, [](QString) {}); }},
        {"a new TOTP key", [] { return new NewTotpScanScreen; }},
        {"the import", [] { return new ImportCredentialsScreen; }},
        {"a professional password reset", [] { return new ProVaultResetPasswordScreen(1); }},
    };
    for (const auto& page : pages) {
        QWidget* shown = page.page();
        navigator().push(shown);
        spinUntil([&] { return shown->isVisible(); });
        // The helper returns a list of what lies outside the column, so an empty list is the
        // success and a failure prints the culprits.
        EXPECT_EQ(testing::outsideCentredColumn(shown), QStringList()) << page.what;
        navigator().pop();
    }
}

TEST_F(VaultPagesTest, AVaultLockedElsewhereBringsTheVaultListBack)
{
    // This setting is static and would carry over to other tests, so the last line of the test
    // sets it back to 1.
    VaultScreen::setVanishedVaultTimeScale(10);
    createVault(QStringLiteral("Family"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    // The current vault is emptied directly, without the lock button, so the page has to notice by
    // itself that its vault is gone.
    currentVault().setValue(std::nullopt);
    spinUntil([&] { return topPage() == QStringLiteral("vaultListPage"); });
    // A depth of 1 shows that the vault page was removed from the stack and not merely covered by
    // a second list.
    EXPECT_EQ(navigator().depth(), 1);
    VaultScreen::setVanishedVaultTimeScale(1);
}

}  // namespace
}  // namespace tessaly

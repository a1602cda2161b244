// The account components on their own, offscreen: generator sheet, one-time-password card,
// password history, tile contents without access.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "app/pages/accounts/account_form_rules.h"
#include "app/pages/accounts/internet_account_form.h"
#include "app/pages/accounts/internet_account_pages.h"
#include "app/pages/accounts/internet_account_tile_content.h"
#include "app/pages/accounts/password_generator_sheet.h"
#include "app/pages/accounts/password_history_page.h"
#include "app/pages/accounts/totp_card.h"
#include "app/pages/accounts/totp_code.h"
#include "app/pages/codes/secure_code_pages.h"
#include "stories/totp/totp_stories.h"
#include "support/run_task.h"
#include "ui/l10n/language.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "ui/widgets/toasts/toast_host.h"

namespace tessaly::testing {
namespace {

// Puts the account widgets into a real shown window, clicks them and reads their labels, values
// and toasts back by object name. The clipboard is replaced by a recorder that stores each copied
// text with its sensitive flag and then reports success, which lets the success toasts be checked
// too. The recorder and the clock of the one-time-password card are installed through process-wide
// setters, so the fixture sets them up before a test builds its widgets and clears them
// afterwards. Sheets and dialogs that answer later are held as a task: the test waits for the
// widget, clicks, and then collects the result.
struct Copy {
    std::string text;
    bool sensitive;
};

// Keeps the window, its toast host and the list of recorded copies for one test. The host is
// released in TearDown while the window it was built on is still alive. Widgets that a test
// creates on the stack go earlier still, at the end of the test body.
class AccountWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(700, 800);
        window.show();
        host = std::make_unique<ToastHost>(&window);
        host->setTimeScale(1000);
        // The hook outlives any single call, so it holds its own share of the list instead of a
        // pointer to the fixture. A call without a text returns at once: nothing is recorded and
        // success is not reported.
        setCopyToClipboard([copies = copies](std::optional<std::string> text, bool sensitive, std::function<void()>,
                                             std::function<void()> onSuccess) -> QCoro::Task<> {
            if (!text) co_return;
            copies->push_back({*text, sensitive});
            // Reporting success is what the toast checks depend on; without this call the copy
            // would be recorded but no confirmation would be expected to show.
            onSuccess();
        });
    }

    // The clipboard hook and the card timing live outside the fixture, so both are emptied here or
    // the next test would inherit them. The timing is cleared for every test, including those that
    // did not set it.
    void TearDown() override
    {
        setCopyToClipboard({});
        setTotpTiming({});
        host.reset();
    }

    // Gives the texts in the host's own order, and an empty list when no toast is up. Comparing
    // the whole list with a single text therefore also proves that no second toast appeared.
    QStringList toastTexts() const
    {
        QStringList texts;
        for (ToastWidget* toast : host->toasts()) texts << toast->text();
        return texts;
    }

    QWidget window;
    std::unique_ptr<ToastHost> host;
    // Shared with the clipboard hook, which writes to it; the tests read the same vector through
    // the fixture.
    std::shared_ptr<std::vector<Copy>> copies = std::make_shared<std::vector<Copy>>();
};

// Searches all descendants of the parent by object name. When no such label exists it returns a
// marker text, so a comparison fails with a readable message instead of dereferencing null.
QString label(QWidget* parent, const char* name)
{
    auto* found = parent->findChild<QLabel*>(QString::fromLatin1(name));
    return found ? found->text() : QStringLiteral("<none>");
}

// At the longest length, on a narrow and a wide window and in both languages, each generated
// password is seen whole: none runs past the sheet's right edge.
TEST_F(AccountWidgetsTest, TheLongestGeneratedPasswordsAreSeenWhole)
{
    for (const char* language : {"en", "fr"}) {
        for (const int width : {420, 700}) {
            SCOPED_TRACE(std::string(language) + " at " + std::to_string(width));
            // The language goes in before the sheet is built, so that the sheet takes its texts,
            // and the widths that follow from them, from that language.
            Language::install(QString::fromLatin1(language));
            window.resize(width, 800);
            auto* sheet = new PasswordGeneratorSheet(&window);
            sheet->show();
            // Widths are final only once the sheet has been laid out and exposed; measuring
            // earlier would compare against provisional geometry.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
            // The last slider step stands for the upper bound of 30 characters, the widest case
            // the two password rows can reach.
            sheet->findChild<QSlider*>(QStringLiteral("lengthSlider"))->setValue(kGeneratorSliderSteps);
            ASSERT_EQ(sheet->length(), 30);
            for (const char* name : {"generatedWithSpecials", "generatedWithoutSpecials"}) {
                const auto* value = sheet->findChild<QLabel*>(QString::fromLatin1(name));
                ASSERT_NE(value, nullptr) << name;
                // Compares the width of the text in the label's own font with the room inside the
                // label. A label that is too narrow clips its text without changing text(), so
                // checking the string alone would not notice.
                EXPECT_LE(QFontMetrics(value->font()).horizontalAdvance(value->text()), value->contentsRect().width())
                    << name << " " << value->text().size() << " characters";
                // Maps the label's right edge into the sheet's coordinates. A label wide enough
                // for its text could still be placed partly outside the sheet, which the check
                // above does not see.
                EXPECT_LE(value->mapTo(sheet, QPoint(value->width(), 0)).x(), sheet->width()) << name;
            }
            delete sheet;
        }
    }
    // The installed language outlasts the test, and other tests here compare English texts.
    Language::install(QStringLiteral("en"));
}

// Walks the length from 16 to both bounds. The buttons move it by one character, while the slider
// is coarser: step 0 is 8 and step 5 goes with 18, about two characters a step, so after a button
// click the slider shows the nearest position it has while the length keeps its exact value.
TEST_F(AccountWidgetsTest, GeneratorOpensAtSixteenAndKeepsItsBounds)
{
    auto* sheet = new PasswordGeneratorSheet(&window);
    sheet->show();
    EXPECT_EQ(sheet->length(), 16);
    EXPECT_EQ(sheet->value(0).size(), 16);
    EXPECT_EQ(sheet->value(1).size(), 16);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(sheet->value(2)).hasMatch());
    // The fourth row is made of parts joined by hyphens, and its number of parts follows the
    // length: 10 parts at length 16, and 18 parts at length 30 further down.
    EXPECT_EQ(sheet->value(3).split(QLatin1Char('-')).size(), 10);
    EXPECT_EQ(label(sheet, "generatorLength"), QStringLiteral("16"));

    auto* plus = sheet->findChild<QToolButton*>(QStringLiteral("lengthPlusButton"));
    auto* minus = sheet->findChild<QToolButton*>(QStringLiteral("lengthMinusButton"));
    auto* slider = sheet->findChild<QSlider*>(QStringLiteral("lengthSlider"));
    // Takes a snapshot before the first click and another between the two clicks. Each row must
    // differ at both comparisons, so one click renews all four values, even the PIN, whose six
    // digits do not depend on the length.
    QStringList before;
    for (int row = 0; row < 4; ++row) before << sheet->value(row);
    QTest::mouseClick(plus, Qt::LeftButton);
    QStringList middle;
    for (int row = 0; row < 4; ++row) middle << sheet->value(row);
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(sheet->length(), 18);
    EXPECT_EQ(sheet->value(0).size(), 18);
    for (int row = 0; row < 4; ++row) {
        EXPECT_NE(middle[row], before[row]) << row;
        EXPECT_NE(sheet->value(row), middle[row]) << row;
    }
    // Two clicks took the length from 16 to 18, and the slider followed without being touched.
    EXPECT_EQ(slider->value(), 5);

    slider->setValue(0);
    EXPECT_EQ(sheet->length(), 8);
    // Remembered so that the click at the lower bound can be told apart from one that leaves the
    // length at 8 but still draws a new password.
    const QString atEight = sheet->value(0);
    QTest::mouseClick(minus, Qt::LeftButton);
    EXPECT_EQ(sheet->length(), 8);
    EXPECT_EQ(sheet->value(0), atEight) << "nothing regenerated at the bound";
    slider->setValue(kGeneratorSliderSteps);
    EXPECT_EQ(sheet->length(), 30);
    // The same check at the upper bound: the length stays at 30 instead of going to 31.
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(sheet->length(), 30);
    EXPECT_EQ(sheet->value(3).split(QLatin1Char('-')).size(), 18);
    QTest::mouseClick(minus, Qt::LeftButton);
    EXPECT_EQ(sheet->length(), 29);
    // Length 29 lies between slider positions. The slider settles on step 10, and the length read
    // just before shows that this move did not push 29 to another value.
    EXPECT_EQ(slider->value(), 10);

    const QString pinBefore = sheet->value(2);
    // Regenerating draws new values at the present length, so it must still be 29 afterwards.
    QTest::mouseClick(sheet->findChild<QToolButton*>(QStringLiteral("regenerateButton")), Qt::LeftButton);
    EXPECT_EQ(sheet->length(), 29);
    EXPECT_NE(sheet->value(0), atEight);
    EXPECT_EQ(sheet->value(0).size(), 29);
    (void)pinBefore;
    delete sheet;
}

TEST_F(AccountWidgetsTest, ChoosingThePinReturnsSixDigitsAndCopiesThemAsASecret)
{
    // The task is kept aside, not awaited, because it delivers its result after a row is chosen.
    // Awaiting it here would wait for a click that comes later in this same test.
    auto shown = showPasswordGeneratorBottomSheet(&window);
    spinUntil([&] { return window.findChild<PasswordGeneratorSheet*>() != nullptr; });
    auto* sheet = window.findChild<PasswordGeneratorSheet*>();
    ASSERT_NE(sheet, nullptr);
    // Read while the sheet is still up, to compare with both the returned value and the copied
    // text.
    const QString pin = sheet->value(2);
    QTest::mouseClick(sheet->findChild<ClickableArea*>(QStringLiteral("generatorRow_2")), Qt::LeftButton);
    const std::optional<QString> chosen = runTask(std::move(shown));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, pin);
    // An ASSERT, because front() on an empty vector is undefined; the checks below need exactly
    // one copy.
    ASSERT_EQ(copies->size(), 1u);
    EXPECT_EQ(copies->front().text, pin.toStdString());
    EXPECT_TRUE(copies->front().sensitive);
    // The wording says password although the PIN row was tapped: the rows share one confirmation
    // text.
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Password copied to clipboard")});
}

// Closing still completes the task, with nullopt, so a caller can tell a dismissed sheet from a
// chosen value. The empty list shows that generated values reach the clipboard through a choice,
// not by being displayed.
TEST_F(AccountWidgetsTest, ClosingTheGeneratorGivesNothingAndCopiesNothing)
{
    auto shown = showPasswordGeneratorBottomSheet(&window);
    spinUntil([&] { return window.findChild<PasswordGeneratorSheet*>() != nullptr; });
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("closeGeneratorButton")), Qt::LeftButton);
    EXPECT_EQ(runTask(std::move(shown)), std::nullopt);
    EXPECT_TRUE(copies->empty());
}

// The card's countdowns with a clock the test moves.
class TotpCardTest : public AccountWidgetsTest {
protected:
    // The base set-up comes first, as it creates the window and the clipboard hook these tests
    // also use. Resetting the timing is left to the base TearDown.
    void SetUp() override
    {
        AccountWidgetsTest::SetUp();
        // 2026-12-14 12:00:12 UTC: twelve seconds past the minute.
        *now = 1797249612000;
        // The clock reads through a shared pointer on every call, so a test moves time by writing
        // to the value. Sharing it keeps the number alive for as long as the hook holds the
        // function.
        setTotpTiming({[clock = now] { return *clock; }, 200.0});
    }

    // Milliseconds since the Unix epoch. It is divided by 1000 wherever a code is computed, since
    // the generator takes seconds.
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>();
};

// Follows one card through its whole cycle: step 0 with the button, step 1 with the current code,
// step 2 with the next window's code, and back to step 0. The first countdown lasts only until the
// key's window ends, the second for a full period.
TEST_F(TotpCardTest, CountdownTable)
{
    struct Case {
        std::int64_t secondOfMinute;
        std::optional<std::int64_t> period;
        int firstLeft;
        int secondLeft;
    };
    // The first countdown is the period minus the seconds already spent in the window, and no
    // period means 30. At second 45 that is 30 - 15 = 15; at second 12 with a period of 60 it is
    // 60 - 12 = 48. Exactly on a boundary, as at second 30 with the default, a whole period
    // remains, not zero.
    const Case cases[] = {{12, std::nullopt, 18, 30}, {45, std::nullopt, 15, 30}, {30, std::nullopt, 30, 30},
                          {12, 60, 48, 60}, {50, 60, 10, 60}, {30, 60, 30, 60}};
    for (const Case& c : cases) {
        // A whole minute since the epoch, so it is a window boundary for periods of 30 and of 60
        // alike. That is what makes the second of the minute enough to work out the time left.
        const std::int64_t minute = 1797249600000;
        *now = minute + c.secondOfMinute * 1000;
        TotpUrlDescriptor totp = TotpUrlDescriptor::fromSecret("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
        totp.period = c.period;
        auto* card = new TotpCard(totp, true, &window);
        card->show();
        EXPECT_TRUE(card->findChild<QToolButton*>(QStringLiteral("generateTotpButton"))->isVisible());
        QTest::mouseClick(card->findChild<QToolButton*>(QStringLiteral("generateTotpButton")), Qt::LeftButton);
        const QString first = card->shownCode();
        // The expected code comes from the story's own generator for the same instant, so no code
        // is written into the test.
        EXPECT_EQ(first.toStdString(), TotpStories::generateTotpAt(totp, *now / 1000));
        EXPECT_EQ(card->countdown()->secondsLeft(), c.firstLeft) << c.secondOfMinute;
        // The label shows the code in its grouped form, while shownCode() gives the bare digits
        // that are compared with the generator.
        EXPECT_EQ(label(card, "totpCode"), groupTotpCode(first));

        // The first countdown ends with the key's own window.
        *now += c.firstLeft * 1000;
        // Moving the clock does nothing by itself; the card notices while events are processed.
        // The ASSERT that follows stops the test if step 2 was not reached, since the later values
        // would mean nothing.
        spinUntil([&] { return card->step() == 2; });
        ASSERT_EQ(card->step(), 2);
        EXPECT_EQ(card->shownCode().toStdString(), TotpStories::generateTotpAt(totp, *now / 1000));
        // A differing code is asked only of the cases without an explicit period. The others rely
        // on the comparison with the generator just above.
        if (!c.period) {
            EXPECT_NE(card->shownCode(), first) << "the next window's code";
        }
        // The clock now stands on a boundary, so a full period is left. For the first case it
        // moved from second 12 to second 30, and 30 seconds remain.
        EXPECT_EQ(card->countdown()->secondsLeft(), c.secondLeft);

        *now += c.secondLeft * 1000;
        // When the second countdown ends the card goes back to its start: the code is cleared and
        // the button offers a new one. In the first case that is 18 + 30 = 48 seconds after the
        // click.
        spinUntil([&] { return card->step() == 0; });
        EXPECT_EQ(card->shownCode(), QString());
        EXPECT_TRUE(card->findChild<QToolButton*>(QStringLiteral("generateTotpButton"))->isVisible());
        delete card;
    }
}

// The same tap has two meanings. Without a code it makes one and copies nothing; with a code on
// show it copies that code and leaves step and digits alone. The single recorded copy after two
// taps proves both halves.
TEST_F(TotpCardTest, ATapWhileACodeShowsCopiesItWithoutMakingANewOne)
{
    auto* card = new TotpCard(TotpUrlDescriptor::fromSecret("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"), true, &window);
    card->show();
    auto* text = card->findChild<ClickableArea*>(QStringLiteral("totpCardText"));
    QTest::mouseClick(text, Qt::LeftButton);
    ASSERT_EQ(card->step(), 1) << "a tap without a code makes one";
    const QString code = card->shownCode();
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_EQ(card->step(), 1);
    EXPECT_EQ(card->shownCode(), code);
    ASSERT_EQ(copies->size(), 1u);
    EXPECT_EQ(copies->front().text, code.toStdString());
    EXPECT_TRUE(copies->front().sensitive);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("TOTP code copied to clipboard")});
}

// A key that cannot be read as Base32 is not refused: the card still shows six digits, equal to
// what the generator gives for the same descriptor, and raises no toast.
TEST_F(TotpCardTest, AKeyThatIsNotBase32ShowsTheCodeOfItsText)
{
    const TotpUrlDescriptor totp = TotpUrlDescriptor::fromSecret("not base32 at all!");
    auto* card = new TotpCard(totp, true, &window);
    card->show();
    QTest::mouseClick(card->findChild<QToolButton*>(QStringLiteral("generateTotpButton")), Qt::LeftButton);
    EXPECT_EQ(card->step(), 1);
    EXPECT_EQ(card->shownCode().toStdString(), TotpStories::generateTotpAt(totp, *now / 1000));
    EXPECT_EQ(card->shownCode().size(), 6);
    EXPECT_EQ(toastTexts(), QStringList{});
}

TEST_F(AccountWidgetsTest, HistoryTilesStartHiddenAndTheCurrentPasswordCannotBeRestored)
{
    // Older entry first, current password last. The tiles come out in the same order, which the
    // indexes below rely on.
    std::vector<PasswordHistoryEntry> entries{{"a", "old123", DateTime::now()}, {"a", "current-one", DateTime::now()}};
    std::vector<QString> restored;
    // The page hands the chosen password to this callback and the test collects it. The list is
    // declared before the page, so it is still there for as long as the page can call back.
    PasswordHistory page(entries, [&](QString password) { restored.push_back(password); });
    page.show();
    const QList<PasswordHistoryTile*> tiles = page.findChildren<PasswordHistoryTile*>();
    ASSERT_EQ(tiles.size(), 2);
    // One bullet per character, so the hidden form keeps the length: six for old123 and eleven for
    // current-one.
    EXPECT_EQ(tiles[0]->shownPassword(), QString(6, QChar(0x2022)));
    auto* restoreOld = tiles[0]->findChild<QToolButton*>(QStringLiteral("historyRestore"));
    auto* restoreCurrent = tiles[1]->findChild<QToolButton*>(QStringLiteral("historyRestore"));
    EXPECT_TRUE(restoreOld->isEnabled());
    EXPECT_FALSE(restoreCurrent->isEnabled());

    QTest::mouseClick(tiles[0]->findChild<QToolButton*>(QStringLiteral("historyEye")), Qt::LeftButton);
    EXPECT_EQ(tiles[0]->shownPassword(), QStringLiteral("old123"));
    EXPECT_EQ(tiles[1]->shownPassword(), QString(11, QChar(0x2022))) << "the other tile stays hidden";
    // A tap on the card's text uncovers the password just as the eye button does, and each tile
    // keeps its own state.
    QTest::mouseClick(tiles[1]->findChild<ClickableArea*>(QStringLiteral("historyCardText")), Qt::LeftButton);
    EXPECT_EQ(tiles[1]->shownPassword(), QStringLiteral("current-one"));

    QTest::mouseClick(tiles[0]->findChild<QPushButton*>(QStringLiteral("historyCopy")), Qt::LeftButton);
    // The copy is waited for instead of being expected as soon as the click returns.
    spinUntil([&] { return !copies->empty(); });
    ASSERT_EQ(copies->size(), 1u);
    EXPECT_EQ(copies->front().text, "old123");
    EXPECT_TRUE(copies->front().sensitive);
    EXPECT_EQ(tiles[0]->findChild<QPushButton*>(QStringLiteral("historyCopy"))->toolTip(), QStringLiteral("Copy Password"));
    auto* eye = tiles[1]->findChild<QToolButton*>(QStringLiteral("historyEye"));
    // The eye's tooltip names the next action and may change a little after the tap, hence the
    // wait. The check after it is the one that can fail the test.
    spinUntil([&] { return eye->toolTip() == QStringLiteral("Hide password"); });
    EXPECT_EQ(eye->toolTip(), QStringLiteral("Hide password")) << "the eye follows a tap on the card";

    QTest::mouseClick(restoreOld, Qt::LeftButton);
    EXPECT_EQ(restored, std::vector<QString>{QStringLiteral("old123")});
}

// Runs the same secrets through the content without and then with access. Without it, the
// password, one-time-password key and note are replaced by a notice that still says which field
// exists, while login and addresses stay visible.
TEST_F(AccountWidgetsTest, ABlindRecipientSeesForbiddenCardsInsteadOfSecrets)
{
    InternetAccountState::Fields fields;
    fields.id = "shared/1";
    fields.name = "Bank";
    fields.login = "me@example.com";
    fields.password = "hunter2";
    // The empty address in the middle shows how cards are numbered: by position in this list, so
    // the third address keeps number 2 and number 1 has no card.
    fields.urls = {"https://bank.example", "", "https://help.bank.example"};
    fields.note = "pin in the drawer";
    fields.totp = TotpUrlDescriptor::fromSecret("GEZDGNBVGY3TQOJQ");
    fields.strength = DetailedStrength{AggStrength::green, 0, EntropicStrength::strong};
    InternetAccountTileContent blind(InternetAccountState(fields), false, &window);
    blind.show();
    QStringList forbidden;
    // Joins each card's title and text, so that one comparison covers wording, number and order of
    // the notices.
    for (QWidget* card : blind.findChildren<QWidget*>(QStringLiteral("noAccessCard")))
        forbidden << card->findChild<QLabel*>(QStringLiteral("noAccessTitle"))->text() + QLatin1Char(':') +
                         card->findChild<QLabel*>(QStringLiteral("noAccessText"))->text();
    EXPECT_EQ(forbidden, (QStringList{QStringLiteral("Password:Forbidden access."), QStringLiteral("TOTP code:Forbidden access."),
                                      QStringLiteral("Note:Forbidden access.")}));
    EXPECT_NE(blind.findChild<QWidget*>(QStringLiteral("loginCardText")), nullptr);
    EXPECT_NE(blind.findChild<QWidget*>(QStringLiteral("urlCardText_0")), nullptr);
    EXPECT_EQ(blind.findChild<QWidget*>(QStringLiteral("urlCardText_1")), nullptr) << "an empty address has no card";
    EXPECT_NE(blind.findChild<QWidget*>(QStringLiteral("urlCardText_2")), nullptr);
    // The advice is derived from the password's strength, so it is withheld along with the
    // password even though the strength field is filled.
    EXPECT_EQ(blind.findChild<QWidget*>(QStringLiteral("passwordAdvice")), nullptr);
    // Sweeps every label instead of known names, so a secret that turns up in an unexpected place
    // also fails the test.
    for (QLabel* text : blind.findChildren<QLabel*>()) {
        EXPECT_FALSE(text->text().contains(QStringLiteral("hunter2")));
        EXPECT_FALSE(text->text().contains(QStringLiteral("drawer")));
    }

    // The counterpart with access, built from the same fields, shows that the notices come from
    // the access flag and not from the data. The password is still covered, with seven bullets for
    // seven characters.
    InternetAccountTileContent reader(InternetAccountState(fields), true, &window);
    EXPECT_TRUE(reader.findChildren<QWidget*>(QStringLiteral("noAccessCard")).isEmpty());
    EXPECT_EQ(reader.findChild<QLabel*>(QStringLiteral("passwordText"))->text(), QString(7, QChar(0x2022)));
    EXPECT_EQ(reader.findChild<QLabel*>(QStringLiteral("passwordAdviceText"))->text(), QStringLiteral("Robust and unique, it's perfect!"));

    SecureCodeState::Fields code;
    code.id = "shared/2";
    code.name = "Door";
    code.code = "4321";
    code.note = "back door";
    SecureCodeTileContent blindCode(SecureCodeState(code), false, &window);
    // Two notices, one for the code and one for the note, as both fields are filled.
    EXPECT_EQ(blindCode.findChildren<QWidget*>(QStringLiteral("noAccessCard")).size(), 2);
    EXPECT_EQ(blindCode.findChild<QWidget*>(QStringLiteral("codeCardText")), nullptr);
}

TEST_F(AccountWidgetsTest, AnAccountWithOnlyATitleShowsNoCard)
{
    InternetAccountState::Fields fields;
    fields.id = "1";
    fields.name = "Only a title";
    InternetAccountTileContent content(InternetAccountState(fields), true, &window);
    // QLabel derives from QFrame, so the empty result rules out labels as well as cards: the
    // content draws nothing for a name alone.
    EXPECT_TRUE(content.findChildren<QFrame*>().isEmpty());
}

TEST_F(AccountWidgetsTest, SecureCodeTileCopiesTheCodeOnATap)
{
    SecureCodeState::Fields fields;
    fields.id = "7";
    fields.name = "Bike";
    fields.code = "0042";
    SecureCodeTileContent content(SecureCodeState(fields), true, &window);
    content.show();
    // Unlike a password, the code is shown in clear to a reader. It is kept as text, so its
    // leading zeros survive on screen and in the copy.
    EXPECT_EQ(content.findChild<QLabel*>(QStringLiteral("codeText"))->text(), QStringLiteral("0042"));
    EXPECT_EQ(content.findChild<QWidget*>(QStringLiteral("noteCard")), nullptr);
    QTest::mouseClick(content.findChild<ClickableArea*>(QStringLiteral("codeCardText")), Qt::LeftButton);
    ASSERT_EQ(copies->size(), 1u);
    EXPECT_EQ(copies->front().text, "0042");
    EXPECT_TRUE(copies->front().sensitive);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Code copied to clipboard")});
}

// The page is given values from a link instead of an existing account. Name, login and key are
// taken over, while fields the link does not carry start at the form's defaults, such as an empty
// password and the root parent 0_0.
TEST_F(AccountWidgetsTest, AOneTimePasswordLinkPrefillsTheCreationPage)
{
    AccountCreationPrefill link{"Forge", "dev@example.com", TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV")};
    InternetAccountCreationScreen page(std::nullopt, link);
    page.show();
    const InternetAccountFormValues values = page.form()->values();
    EXPECT_EQ(values.name, "Forge");
    EXPECT_EQ(values.login, "dev@example.com");
    EXPECT_EQ(values.password, "");
    EXPECT_EQ(values.urls, std::vector<std::string>{""}) << "one empty address field";
    EXPECT_EQ(values.parentID, "0_0");
    ASSERT_TRUE(values.totp);
    EXPECT_EQ(values.totp->secret, "JBFHX9CSUMMI2IFV");
    auto* key = page.findChild<FreezeSafeTextFormField*>(QStringLiteral("totpField"));
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->isVisible());
    // The key from the link is visible but takes no keyboard focus, so it cannot be typed over.
    EXPECT_EQ(key->lineEdit()->focusPolicy(), Qt::NoFocus) << "display only";
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("urlFieldInput_0"))->accessibleName(), QStringLiteral("Website address (URL)"));
}

TEST_F(AccountWidgetsTest, TheNoteOpensInADialogAndNeverShowsOnTheCard)
{
    InternetAccountState::Fields fields;
    fields.id = "1";
    fields.name = "Bank";
    fields.note = "pin in the drawer";
    InternetAccountTileContent content(InternetAccountState(fields), true, &window);
    content.show();
    // Checked before the note is opened, so that what is searched is the card as the user first
    // sees it.
    for (QLabel* label : content.findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains(QStringLiteral("drawer")));
    QTest::mouseClick(content.findChild<QToolButton*>(QStringLiteral("seeNoteButton")), Qt::LeftButton);
    // The dialog is looked up under the window, not under the content, which has only the button
    // that opens it.
    spinUntil([&] { return window.findChild<QDialog*>(QStringLiteral("noteDialog")) != nullptr; });
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("noteDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("noteDialogText"))->text(), QStringLiteral("pin in the drawer"));
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("noteDialogText"))->textInteractionFlags() & Qt::TextSelectableByMouse);
    auto* close = dialog->findChild<QPushButton*>(QStringLiteral("noteDialogClose"));
    EXPECT_EQ(close->text(), QStringLiteral("CLOSE"));
    QTest::mouseClick(close, Qt::LeftButton);
    spinUntil([&] { return !dialog->isVisible(); });
}

TEST_F(AccountWidgetsTest, SpeaksFrench)
{
    Language::install(QStringLiteral("fr"));
    // The destructor puts English back on every way out, including an early return from the ASSERT
    // below. Being declared first, it runs after the widgets of this test are gone.
    struct English {
        ~English() { Language::install(QStringLiteral("en")); }
    } restore;
    PasswordHistory page({{"a", "old123", DateTime::now()}}, [](QString) {});
    auto* tile = page.findChild<PasswordHistoryTile*>();
    EXPECT_EQ(tile->findChild<QToolButton*>(QStringLiteral("historyEye"))->toolTip(), QStringLiteral("Montrer le mot de passe"));
    EXPECT_EQ(tile->findChild<QPushButton*>(QStringLiteral("historyCopy"))->toolTip(), QStringLiteral("Copier le Mot de passe"));
    EXPECT_EQ(tile->findChild<QToolButton*>(QStringLiteral("historyRestore"))->toolTip(), QStringLiteral("Restaurer le mot de passe"));

    auto shown = showPasswordGeneratorBottomSheet(&window);
    spinUntil([&] { return window.findChild<PasswordGeneratorSheet*>() != nullptr; });
    // The fourth row gives 10 parts at the opening length of 16, in French as in English.
    QTest::mouseClick(window.findChild<ClickableArea*>(QStringLiteral("generatorRow_3")), Qt::LeftButton);
    const std::optional<QString> passphrase = runTask(std::move(shown));
    ASSERT_TRUE(passphrase);
    EXPECT_EQ(passphrase->split(QLatin1Char('-')).size(), 10);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Mot de passe copié dans le presse-papier")}) << "the same text for every row";

    InternetAccountState::Fields fields;
    fields.id = "1";
    fields.password = "x";
    fields.note = "n";
    InternetAccountTileContent blind(InternetAccountState(fields), false, &window);
    // The password and the note each give a notice with the same sentence, so it does not matter
    // which of them is found first.
    EXPECT_EQ(blind.findChild<QLabel*>(QStringLiteral("noAccessText"))->text(), QStringLiteral("Accès non autorisé."));
}

}  // namespace
}  // namespace tessaly::testing

/*
 * Drives single widgets with synthetic clicks and keys, then checks their text, geometry and
 * painted pixels. The fixtures apply the application's theme for a whole suite, because expected
 * colours and sizes depend on it, and undo the global settings a test relies on. Effects that
 * arrive later, such as a toast or a retranslated tooltip, are polled with test::eventually, while
 * layouts are settled with processEvents before they are measured. Pixel checks grab a widget into
 * an image and read it at points chosen to lie inside a known fill.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "model/views/folder_state.h"
#include "platform/app_version/app_version.h"
#include "platform/native/desktop.h"
#include "ui/desktop/toolkit_desktop.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/buttons/speed_dial_child.h"
#include "ui/widgets/icons/folder_icon.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/misc/version_label.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "ui/widgets/tiles/depth_bars.h"
#include "ui/widgets/tiles/tile_card.h"
#include "ui/widgets/toasts/toast_host.h"
#include "ui_test_support.h"

namespace tessaly {
namespace {

// The style sheet belongs to the application object, so it is set once per suite and cleared at
// the end. ClipboardButtonTest inherits both static functions and goes through them again for its
// own suite.
class ComponentsTest : public test::LanguageTest {
protected:
    static void SetUpTestSuite() { applyTessalyTheme(*qApp); }
    static void TearDownTestSuite() { qApp->setStyleSheet({}); }
};

class ClipboardButtonTest : public ComponentsTest {
protected:
    ClipboardButtonTest() : host(&window)
    {
        installToolkitDesktop();
        window.resize(400, 400);
        window.show();
        // A known content lets a test tell "nothing was copied" from "the value was copied".
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    ~ClipboardButtonTest() override
    {
        // The copy function and the desktop are global: a stub set by one test would otherwise
        // still be there in the next.
        setCopyToClipboard({});
        setDesktop(nullptr);
    }

    QStringList toastTexts() const
    {
        QStringList texts;
        for (ToastWidget* toast : host.toasts()) texts << toast->text();
        return texts;
    }

    // Declared before host, which is constructed with its address; members are destroyed in
    // reverse, so the window also outlasts the host.
    QWidget window;
    ToastHost host;
};

TEST_F(ClipboardButtonTest, WithoutAValueNothingIsCopiedAndNothingShown)
{
    ClipboardButton button(std::nullopt, QStringLiteral("login"), false, std::nullopt, &window);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // Gives a queued copy or toast the chance to appear before its absence is checked.
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(host.toasts().isEmpty());
}

TEST_F(ClipboardButtonTest, CopiesTheValueAndSaysSo)
{
    ClipboardButton button(QStringLiteral("alice@example.org"), QStringLiteral("login"), false, std::nullopt, &window);
    button.show();
    EXPECT_EQ(button.toolTip(), QStringLiteral("Copy login"));
    QTest::mouseClick(&button, Qt::LeftButton);
    // The toast comes after the copy, so once it shows the clipboard can be read without waiting.
    EXPECT_TRUE(test::eventually([&] { return !host.toasts().isEmpty(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("alice@example.org"));
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("login copied to clipboard")});
    EXPECT_EQ(host.toasts().first()->type(), NotificationType::success);

    useFrench();
    QTest::mouseClick(&button, Qt::LeftButton);
    // Waits for the exact text, not just for a toast: the English one from the first click may
    // still be showing and would satisfy a weaker check at once. The label "login" is the caller's
    // and stays untranslated.
    EXPECT_TRUE(test::eventually([&] {
        return toastTexts() == QStringList{QString::fromUtf8("login copié dans le presse-papier")};
    }));
}

TEST_F(ClipboardButtonTest, AFailedCopyShowsOnlyTheSharedErrorToast)
{
    // Stands in for the real copy and reports failure through onError. The last callback is never
    // called, so a success toast here could come only from the button itself.
    setCopyToClipboard([](std::optional<std::string>, bool, std::function<void()> onError,
                          std::function<void()>) -> QCoro::Task<> {
        onError();
        co_return;
    });
    ClipboardButton button(QStringLiteral("secret"), QStringLiteral("password"), true, QStringLiteral("Copy"), &window);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(test::eventually([&] { return !host.toasts().isEmpty(); }));
    // Compares the whole list, so a second toast beside the error fails the test.
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Could not copy content to clipboard.")});
    EXPECT_EQ(host.toasts().first()->type(), NotificationType::error);
}

TEST_F(ComponentsTest, TileCardShowsUserDataAsPlainText)
{
    int taps = 0;
    TileCard card(QStringLiteral("<b>x</b>"), TileCardTextSubtitle(QStringLiteral("<i>note</i> that wraps")),
                  [&taps] { ++taps; }, {});
    card.resize(300, 80);
    card.show();
    // A QLabel left on its automatic format would take "<b>x</b>" for markup and show a bold x, so
    // the format has to be set explicitly for text the user typed.
    EXPECT_EQ(card.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("<b>x</b>"));
    const auto* subtitle = card.findChild<QLabel*>(QStringLiteral("tileSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->textFormat(), Qt::PlainText);
    EXPECT_TRUE(subtitle->wordWrap());
    // The whole text area takes clicks, its empty right part included.
    QTest::mouseClick(card.textArea(), Qt::LeftButton, {}, QPoint(card.textArea()->width() - 2, 5));
    EXPECT_EQ(taps, 1);
}

TEST_F(ComponentsTest, UrlSubtitleStaysOnOneLineWithAnEllipsis)
{
    const QString url = QStringLiteral("https://accounts.example.org/a/very/long/path/that/never/ends?query=1");
    // The label comes back without a parent, hence the delete at the end.
    ElidedLabel* label = TileCardUrlSubtitle(url);
    label->resize(120, 30);
    // U+2026 is the ellipsis. The tooltip still gives the full address while the label is cut.
    EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026)));
    EXPECT_FALSE(label->shownText().contains(u'\n'));
    EXPECT_EQ(label->toolTip(), url);
    // Widening must bring back the full text, which works only if the label keeps the original and
    // not its shortened form.
    label->resize(2000, 30);
    EXPECT_EQ(label->shownText(), url);
    delete label;
}

TEST_F(ComponentsTest, ClickableAreaTakesClicksOnEmptyPartsOnlyWhenOpaque)
{
    for (const bool opaque : {true, false}) {
        int taps = 0;
        auto* child = new QLabel(QStringLiteral("child"));
        ClickableArea area([&taps] { ++taps; }, child, QStringLiteral("tip"), opaque);
        child->setFixedSize(40, 20);
        area.resize(200, 60);
        area.show();
        QApplication::processEvents();
        // The first click hits the child, the second a spot near the bottom right corner, well
        // away from its 40 by 20 pixels. An opaque area counts both, another one just the first.
        QTest::mouseClick(&area, Qt::LeftButton, {}, child->geometry().center());
        QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(190, 55));
        EXPECT_EQ(taps, opaque ? 2 : 1);
        EXPECT_EQ(area.toolTip(), QStringLiteral("tip"));
        EXPECT_EQ(area.cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST_F(ComponentsTest, ObscureButtonFlipsTheFlagAndItsTooltipFollows)
{
    ValueNotifier<bool> obscured(true);
    ObscureTextButton button(obscured, std::nullopt, QStringLiteral("password"));
    button.show();
    EXPECT_EQ(button.toolTip(), QStringLiteral("Show password"));
    QTest::mouseClick(&button, Qt::LeftButton);
    // The flag changes within the click and is read directly; the tooltip follows on a later turn
    // of the event loop, so it is polled.
    EXPECT_FALSE(obscured.value());
    EXPECT_TRUE(test::eventually([&] { return button.toolTip() == QStringLiteral("Hide password"); }));
    // The owner of the flag can flip it too.
    obscured.setValue(true);
    EXPECT_TRUE(test::eventually([&] { return button.toolTip() == QStringLiteral("Show password"); }));
    useFrench();
    // The surrounding words are translated, while the label "password" was given by the caller and
    // stays as it is.
    EXPECT_TRUE(test::eventually([&] { return button.toolTip() == QStringLiteral("Montrer le password"); }));

    ValueNotifier<bool> unlabelled(false);
    // Without a label there is no tooltip to build, and 16 becomes both sides of the icon.
    ObscureTextButton bare(unlabelled, 16);
    EXPECT_EQ(bare.toolTip(), QString());
    EXPECT_EQ(bare.iconSize(), QSize(16, 16));
}

TEST_F(ComponentsTest, ButtonsWithoutActionAreDisabledAndPurpleKeepsItsColourAtHalfOpacity)
{
    int presses = 0;
    QWidget page;
    // The page is the parent and deletes both buttons; the references just spare the arrows below.
    auto& enabled = *new FilledPurpleButton([&presses] { ++presses; }, QStringLiteral("Go"), &page);
    auto& disabled = *new FilledPurpleButton({}, QStringLiteral("Go"), &page);
    page.show();
    OutlinedTightColoredButton tight({}, QStringLiteral("Go"));
    OutlinedTightSmallColoredButton small({}, QStringLiteral("Go"));
    EXPECT_TRUE(enabled.isEnabled());
    EXPECT_FALSE(disabled.isEnabled());
    EXPECT_EQ(tight.height(), 40);
    EXPECT_GE(tight.minimumWidth(), 128);
    EXPECT_EQ(small.height(), 24);
    QTest::mouseClick(&enabled, Qt::LeftButton);
    QTest::mouseClick(&disabled, Qt::LeftButton);
    EXPECT_EQ(presses, 1);

    // The page must paint its own background, or the half-transparent button would be blended with
    // something other than white.
    page.setAutoFillBackground(true);
    page.resize(200, 200);
    enabled.setGeometry(0, 0, 120, 60);
    disabled.setGeometry(0, 80, 120, 60);
    QApplication::processEvents();
    const QImage shot = page.grab().toImage();
    for (FilledPurpleButton* button : {&enabled, &disabled}) {
        // A point 8 pixels in from the top left lies in the fill, clear of the centred text.
        const QColor corner = shot.pixelColor(button->pos() + QPoint(8, 8));
        // Over white: full purple when enabled, half-way to white when disabled.
        const QColor expected = button->isEnabled() ? QColor(0x4D, 0x54, 0xD1) : QColor(0xA6, 0xA9, 0xE8);
        SCOPED_TRACE(corner.name().toStdString());
        // The tolerance covers rounding in the blend. For red, 0x4D is 77, and half-way to 255 is
        // 166, or 0xA6.
        EXPECT_NEAR(corner.red(), expected.red(), 3);
        EXPECT_NEAR(corner.green(), expected.green(), 3);
        EXPECT_NEAR(corner.blue(), expected.blue(), 3);
    }
}

// The bands of rows holding white in a button's picture: its lines of white text.
int whiteBands(const QImage& shot)
{
    // A band is counted at its first row, when the row above held no white: white in rows 5 to 14
    // and 20 to 29 gives 2. A picture without white gives 0.
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < shot.height(); ++y) {
        bool white = false;
        // Any pixel with a grey value above 230 marks the row, and the scan leaves the row there.
        // This needs white text on a clearly darker fill; on a light background the whole picture
        // would be one band.
        for (int x = 0; x < shot.width() && !white; ++x) white = qGray(shot.pixel(x, y)) > 230;
        if (white && !inBand) ++bands;
        inBand = white;
    }
    return bands;
}

// A text that begins with a blank, or holds two in a row (kept for whoever reads it), is drawn as if
// it did not: centred in the button, where the entries of a column of choices begin, or one blank
// wide in a check box's text.
TEST_F(ComponentsTest, AButtonDrawsItsTextWithoutTheBlankItBeginsWith)
{
    // Both alignments are needed because a leading blank shows differently in each: it moves
    // centred text by half its width and left-aligned text by all of it.
    for (const char* alignment : {"center", "left"}) {
        SCOPED_TRACE(alignment);
        const auto drawn = [alignment](const QString& text) {
            WrappingPushButton button(text);
            button.setStyleSheet(QStringLiteral("QPushButton { color: #E53E3E; border: 1px solid #E53E3E; padding: 8px 16px;"
                                                " text-align: %1; }").arg(QLatin1String(alignment)));
            // Both pictures need the same size, since images of different sizes never compare
            // equal.
            button.resize(240, 40);
            return button.grab().toImage();
        };
        EXPECT_TRUE(drawn(QStringLiteral(" Leave shared vault")) == drawn(QStringLiteral("Leave shared vault")))
            << "drawn a blank further in";
    }
    WrappingPushButton button(QStringLiteral(" Leave shared vault"));
    // The blank is dropped in drawing alone; text() still returns what was set.
    EXPECT_EQ(button.text(), QStringLiteral(" Leave shared vault"));

    // A check box's text that holds two blanks in a row shows one.
    const auto box = [](const QString& text) {
        TidyCheckBox drawn(text);
        drawn.resize(360, 32);
        return drawn.grab().toImage();
    };
    EXPECT_TRUE(box(QStringLiteral("... having a very weak password  (3)")) == box(QStringLiteral("... having a very weak password (3)")))
        << "two blanks drawn";
    // Here too the stored text keeps both blanks.
    EXPECT_EQ(TidyCheckBox(QStringLiteral("password  (3)")).text(), QStringLiteral("password  (3)"));
}

TEST_F(ComponentsTest, AButtonThatWrapsItsTextShowsItWholeOnSeveralLinesInANarrowColumn)
{
    QWidget page;
    page.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(10, 10, 10, 10);
    // Made without a parent; adding it to the layout makes it a child of the page, which deletes
    // it.
    auto* button = new ElevatedButton([] {}, QStringLiteral("Choose an XLSX, CSV, JSON file (or XML for KeePass)"));
    button->setWrapsText(true);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    page.resize(200, 300);
    page.show();
    QApplication::processEvents();
    // The page is 200 wide with margins of 10 on each side, which leaves 180.
    EXPECT_LE(button->width(), 180) << "within its column";
    // sizeHint() describes the button on one line, so a greater height means that the text was
    // wrapped.
    EXPECT_GT(button->height(), button->sizeHint().height()) << "taller than on one line";

    // White text on purple: each band of rows holding white is a line of text.
    EXPECT_GE(whiteBands(button->grab().toImage()), 2);

    // Wide enough, the text stays on one line.
    page.resize(800, 300);
    QApplication::processEvents();
    // Checks the way back as well: the extra height must go when the column widens again.
    EXPECT_EQ(button->height(), button->sizeHint().height());
}

// A value with no blank in it (a hidden number, an address) goes on as many lines as its column
// needs, whole, rather than widening the card and the window beyond it.
TEST_F(ComponentsTest, ATileSubtitleBreaksAWordTooLongForItsLineAndKeepsEveryCharacter)
{
    // Forty bullets without a blank offer ordinary word wrapping no place to break.
    const QString hidden(40, QChar(0x2022));
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->addWidget(new TileCard(QStringLiteral("IBAN"), TileCardTextSubtitle(hidden), [] {}, {}));
    column->addStretch(1);
    page.resize(200, 300);
    page.show();
    QApplication::processEvents();
    // A label that cannot break the word would report its full width as its minimum, and the
    // layout would pass that on to the page.
    EXPECT_LE(page.minimumSizeHint().width(), 200) << "the page may be as narrow as its window";
    auto* subtitle = page.findChild<WrappingLabel*>(QStringLiteral("tileSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    const QString shown = subtitle->shownText();
    EXPECT_GE(shown.count(u'\n'), 1) << "on several lines";
    // Line breaks are the one thing the label may add: with them removed, the original must come
    // back with no character lost or replaced by an ellipsis.
    EXPECT_EQ(QString(shown).remove(u'\n'), hidden) << "every character drawn";
    EXPECT_GE(subtitle->height(), subtitle->heightForWidth(subtitle->width())) << "every line within the label";
    // Measured with the label's own font, so a line that would be clipped at the right edge fails.
    for (const QString& line : shown.split(u'\n')) EXPECT_LE(subtitle->fontMetrics().horizontalAdvance(line), subtitle->width());
}

// The copy button that shows what it copies (an address to paste in a browser) keeps it whole
// in a narrow column: on several lines, its copy icon still before them.
TEST_F(ComponentsTest, AClipboardButtonShowingItsValueWrapsItInANarrowColumn)
{
    const QString address = QStringLiteral("chrome://password-manager/settings");
    QWidget page;
    page.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(10, 10, 10, 10);
    // The address is given twice: first as the value to copy, last as the text to show.
    auto* button = new ClipboardButton(address, QStringLiteral("Link"), false, address);
    column->addWidget(button);
    column->addStretch(1);
    page.resize(200, 300);
    page.show();
    QApplication::processEvents();
    EXPECT_LE(page.minimumSizeHint().width(), 200);
    EXPECT_LE(button->width(), 180) << "within its column";
    EXPECT_GT(button->height(), button->sizeHint().height()) << "taller than on one line";
    // Breaking the lines must not put newlines into text(), which other code may compare with the
    // address.
    EXPECT_EQ(button->text(), address) << "its text is still the address";

    // White text on purple: each band of rows holding white is a line of text (or the icon).
    EXPECT_GE(whiteBands(button->grab().toImage()), 2);
}

TEST_F(ComponentsTest, AddFieldButtonCarriesItsEntriesAndItsText)
{
    int chosen = 0;
    auto* note = new QAction(QStringLiteral("Note"));
    QObject::connect(note, &QAction::triggered, [&chosen] { ++chosen; });
    AddFieldButton button({note});
    EXPECT_EQ(button.text(), QStringLiteral("Add a field"));
    ASSERT_EQ(button.entriesMenu()->actions().size(), 1);
    // Triggers the action directly, so no popup menu has to open.
    button.entriesMenu()->actions().first()->trigger();
    EXPECT_EQ(chosen, 1);
    useFrench();
    EXPECT_TRUE(test::eventually([&] { return button.text() == QStringLiteral("Ajouter un champ"); }));
}

TEST_F(ComponentsTest, FolderIconBySharingAndTintByState)
{
    // The two folders differ in isSharedVault, which decides the picture; the disabled flag in the
    // rows below decides the tint.
    const FolderState plain({.id = "f", .name = "Bank"});
    const FolderState shared({.id = "s", .name = "Family", .isSharedVault = true});
    struct Row {
        const FolderState* folder;
        bool disabled;
        const char* path;
        QRgb tint;
    };
    const Row rows[] = {
        {&plain, false, "assets/icons/folder.svg", palette::kIconGrey},
        {&shared, false, "assets/icons/folder_shared.svg", palette::kIconGrey},
        {&plain, true, "assets/icons/folder.svg", palette::kDisabledGrey},
    };
    for (const Row& row : rows) {
        FolderIcon icon(*row.folder, row.disabled);
        EXPECT_EQ(icon.assetPath(), QLatin1String(row.path));
        EXPECT_EQ(icon.width(), 24);
        const QImage image = icon.pixmap().toImage();
        // The point (6, 16) must lie in the solid part of both folder pictures. On an edge or in a
        // gap the pixel would be partly transparent and not equal the tint.
        EXPECT_EQ(image.pixel(6, 16), row.tint);
    }
}

TEST_F(ComponentsTest, DepthBarsIndentAndLineHeights)
{
    struct Row {
        DepthBars* bars;
        int indent;
        int lineHeight;
    };
    // A level is 13 wide. A credential with the flag set gets 8 more, so depth 2 gives 34, but at
    // depth 0 or with the flag off the indent is 0. Folders have no extra 8: depth 3 gives 39.
    // Their flag changes the line height instead, 18 when set and 40 when not.
    const Row rows[] = {
        {new CredentialDepthBars(2, true, new QLabel), 2 * 13 + 8, 56},
        {new CredentialDepthBars(2, false, new QLabel), 0, 56},
        {new CredentialDepthBars(0, true, new QLabel), 0, 56},
        {new FolderDepthBars(1, new QLabel, true), 13, 18},
        {new FolderDepthBars(3, new QLabel, false), 3 * 13, 40},
        {new FolderDepthBars(0, new QLabel, false), 0, 40},
    };
    for (const Row& row : rows) {
        // Exactly one line high, so that the row lineHeight - 1 read below is the last one of the
        // picture.
        row.bars->resize(300, row.lineHeight);
        row.bars->show();
        QApplication::processEvents();
        EXPECT_EQ(row.bars->indent(), row.indent);
        EXPECT_EQ(row.bars->lineHeight(), row.lineHeight);
        EXPECT_EQ(row.bars->child()->x(), row.indent);
        const QImage image = row.bars->grab().toImage();
        // The first guide, when there is one, is 2 wide at x = 11.
        const bool guide = row.indent > 0;
        // Compares two yes-or-no answers: the pixel has the guide's colour exactly when there is
        // an indent. Reading one column at the bottom and the other at the top also shows that the
        // guide reaches both ends.
        EXPECT_EQ(image.pixelColor(11, row.lineHeight - 1).rgba() == palette::kDepthBar, guide);
        EXPECT_EQ(image.pixelColor(12, 0).rgba() == palette::kDepthBar, guide);
        // The pixel just right of the guide, which would be coloured if the guide were 3 wide.
        EXPECT_NE(image.pixelColor(13, 0).rgba(), palette::kDepthBar);
        // The rows hold plain pointers to widgets without a parent, so each is deleted once
        // checked.
        delete row.bars;
    }
}

TEST_F(ComponentsTest, SpeedDialLabelIsCutAfterTwoLinesAndStaysNarrow)
{
    int taps = 0;
    TessalySpeedDialChild entry(QIcon(), QStringLiteral("A label long enough to need three lines or more in a bubble "
                                                         "this narrow, so it is cut"),
                                [&taps] { ++taps; }, 300);
    entry.show();
    QApplication::processEvents();
    EXPECT_LE(entry.bubble()->width(), 210);
    // One line break means two lines; the ellipsis at the end shows that the rest was cut.
    EXPECT_EQ(entry.bubble()->text().count(u'\n'), 1);
    EXPECT_TRUE(entry.bubble()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(entry.bubble()->textFormat(), Qt::PlainText);
    QTest::mouseClick(entry.iconButton(), Qt::LeftButton);
    QTest::mouseClick(entry.bubble(), Qt::LeftButton);
    // The round button and the text bubble each run the action once.
    EXPECT_EQ(taps, 2);
}

TEST_F(ComponentsTest, FormFieldRunsItsFormattersOnTypingAndShowsValidation)
{
    FreezeSafeTextFormField::Options options;
    options.label = QStringLiteral("Expiry");
    // The order matters: the first formatter filters what was typed, and the second lays out what
    // is left as a date.
    options.formatters = {expiryCharactersFormatter(), formatExpiryDate};
    options.maxLength = 5;
    // An empty optional means valid; a string is the error to show.
    options.validator = [](const QString& text) {
        return text.size() == 5 ? std::nullopt : std::optional<QString>(QStringLiteral("Incomplete"));
    };
    FreezeSafeTextFormField field(options);
    field.show();
    QTest::keyClicks(field.lineEdit(), QStringLiteral("1"));
    QTest::keyClicks(field.lineEdit(), QStringLiteral("2"));
    // The slash appears as soon as the month has two digits, without being typed.
    EXPECT_EQ(field.text(), QStringLiteral("12/"));
    QTest::keyClicks(field.lineEdit(), QStringLiteral("a"));
    // The letter is filtered out and leaves the text and its slash alone.
    EXPECT_EQ(field.text(), QStringLiteral("12/"));
    EXPECT_FALSE(field.validate());
    EXPECT_EQ(field.errorText(), QStringLiteral("Incomplete"));
    QTest::keyClicks(field.lineEdit(), QStringLiteral("2789"));
    // Of "2789" only "27" fits: "12/" already takes 3 of the 5 characters allowed.
    EXPECT_EQ(field.text(), QStringLiteral("12/27"));
    EXPECT_TRUE(field.validate());
    EXPECT_EQ(field.errorText(), QString());
    QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
    // Two deletions take "12/27" back to "12/".
    EXPECT_EQ(field.text(), QStringLiteral("12/"));
    QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
    // Deleting the slash must not bring it straight back, as typing the 2 did; otherwise nobody
    // could erase past it.
    EXPECT_EQ(field.text(), QStringLiteral("12"));
}

TEST_F(ComponentsTest, MaskedFieldTypingStopsAtTheMaskLength)
{
    FreezeSafeTextFormField::Options options;
    options.formatters = {maskFormatter(TessalyFormatters::pairingCodeFormatter())};
    FreezeSafeTextFormField field(options);
    field.show();
    // 26 characters are typed and the mask takes 24, in three groups of 8. The two hyphens are put
    // in by the formatter, and the final "zz" is dropped.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("ab12cd34ef56gh78ij90kl12zz"));
    EXPECT_EQ(field.text(), QStringLiteral("ab12cd34-ef56gh78-ij90kl12"));
}

TEST_F(ComponentsTest, TextFieldIsOneEditableLineWithoutPredictiveInputWhenAsked)
{
    TextInputOptions options;
    options.label = QStringLiteral("Name");
    // This one option has to set both input hints checked below, against prediction and against
    // automatic capitals.
    options.autocorrect = false;
    FreezeSafeTextField field(options);
    EXPECT_EQ(field.echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(field.isReadOnly());
    EXPECT_TRUE(field.inputMethodHints() & Qt::ImhNoPredictiveText);
    EXPECT_TRUE(field.inputMethodHints() & Qt::ImhNoAutoUppercase);
    EXPECT_EQ(field.accessibleName(), QStringLiteral("Name"));
}

TEST_F(ComponentsTest, VersionText)
{
    // A fixed version keeps the expected text independent of the build; the last line clears it
    // again, as the cache is shared with other tests.
    setAppVersionCacheForTesting("2.4.1");
    Version version(true);
    // Style sheet colours reach a widget when it is polished, which normally happens on showing
    // it. This one is never shown, so its palette would otherwise still hold the default colour.
    version.ensurePolished();
    EXPECT_EQ(version.text(), QStringLiteral("Version 2.4.1"));
    EXPECT_EQ(version.palette().color(version.foregroundRole()), QColor(Qt::white));
    setAppVersionCacheForTesting(std::nullopt);
}

TEST_F(ComponentsTest, ACheckedBoxShowsAWhiteTickOnPurple)
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: white;"));
    auto* box = new QCheckBox(&window);
    box->setChecked(true);
    window.resize(60, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStyleOptionButton option;
    option.initFrom(box);
    // The style decides where the indicator sits inside the check box, so its rectangle is asked
    // for and not assumed.
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // With an empty rectangle the loops below would find nothing and blame the colours.
    ASSERT_FALSE(indicator.isEmpty());
    const QImage image = box->grab().toImage();
    const QColor purple = palette::color(palette::kPrimaryPurple);
    int white = 0;
    int filled = 0;
    // Inside the indicator: the fill, and the tick drawn over it.
    for (int y = indicator.top() + 3; y <= indicator.bottom() - 3; ++y) {
        for (int x = indicator.left() + 3; x <= indicator.right() - 3; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Near-white counts as tick and near-purple as fill. Blended pixels along the tick's
            // edge match neither, which is why both counts need only be above 0.
            if (pixel.red() > 240 && pixel.green() > 240 && pixel.blue() > 240) ++white;
            if (std::abs(pixel.red() - purple.red()) < 16 && std::abs(pixel.blue() - purple.blue()) < 16) ++filled;
        }
    }
    EXPECT_GT(filled, 0) << "the checked box is filled";
    EXPECT_GT(white, 0) << "a tick is drawn over the fill";
}

TEST(RebuildSubscriber, ChangesInOneTurnGiveOneRebuildAndNoneAfterTheOwner)
{
    ValueNotifier<int> a(0);
    ValueNotifier<int> b(0);
    int rebuilds = 0;
    auto* owner = new QObject;
    // The subscriber is tied to owner, and the end of the test depends on it going away with it.
    auto* rebuild = new RebuildSubscriber(owner, [&rebuilds] { ++rebuilds; });
    rebuild->subscriber().listen(a);
    rebuild->subscriber().listen(b);
    a.setValue(1);
    b.setValue(1);
    a.setValue(2);
    // Three changes on two notifiers have marked a rebuild as pending but run none; the next turn
    // of the event loop runs it once.
    EXPECT_EQ(rebuilds, 0);
    EXPECT_TRUE(rebuild->rebuildPending());
    QApplication::processEvents();
    EXPECT_EQ(rebuilds, 1);
    b.setValue(2);
    QApplication::processEvents();
    // A change after that turn starts a new round, so the pending mark must have been cleared.
    EXPECT_EQ(rebuilds, 2);

    a.setValue(3);
    // Deleted with a rebuild still pending: that one must be dropped, since its callback could use
    // an owner that is gone.
    delete owner;
    QApplication::processEvents();
    a.setValue(4);
    QApplication::processEvents();
    EXPECT_EQ(rebuilds, 2);
    // The notifiers outlive the subscriber here, so it has to unsubscribe itself; a listener left
    // behind would be called by the next setValue.
    EXPECT_FALSE(a.hasListeners());
}

}  // namespace
}  // namespace tessaly

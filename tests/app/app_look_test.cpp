// The theme as the pages draw it: the title bars, their titles that never lose words, and the
// switches of the settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "app/pages/settings/settings_rows.h"
#include "app/pages/vault/credential_selection_app_bar.h"
#include "app/pages/vault/page_app_bar.h"
#include "state/folder_tree/selected_credentials.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {
namespace {

// The application's theme for these tests only.
class AppLookTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The palette and font are read before
    // applyTessalyTheme replaces them, because TearDownTestSuite can only put back what was kept
    // here.
    static void SetUpTestSuite()
    {
        savedPalette = QApplication::palette();
        savedFont = QApplication::font();
        applyTessalyTheme(*qApp);
    }
    static void TearDownTestSuite()
    {
        // The style sheet has no saved copy: it goes back to empty, while the palette and font
        // return to their earlier values.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(savedPalette);
        QApplication::setFont(savedFont);
    }

    // The widget alone in a shown window of that width, drawn.
    static QImage drawn(QWidget& window, QWidget* widget, int width)
    {
        // The layout hands `widget` to `window` as its child, so the tests never delete what they
        // create with new; the window must outlive every use of the widget. A widget holds one
        // layout, so each call needs a fresh window.
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(widget);
        // The stretch takes the spare height, so the widget stays at the top instead of being
        // spread over the 200 pixels.
        column->addStretch(1);
        window.resize(width, 200);
        window.show();
        // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        return widget->grab().toImage();
    }

    // Compares red, green and blue separately, bounds included, and ignores alpha: at the default
    // tolerance an expected red of 100 accepts 97 to 103.
    static bool same(const QColor& seen, QRgb expected, int tolerance = 3)
    {
        const QColor want = palette::color(expected);
        return std::abs(seen.red() - want.red()) <= tolerance && std::abs(seen.green() - want.green()) <= tolerance &&
               std::abs(seen.blue() - want.blue()) <= tolerance;
    }

    // How many pixels of the image are of that colour.
    static int pixelsOf(const QImage& image, QRgb colour, int tolerance = 24)
    {
        int found = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) found += same(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
        return found;
    }

    // Static because the suite's set-up and teardown run without a fixture object.
    static inline QPalette savedPalette;
    static inline QFont savedFont;
};

TEST_F(AppLookTest, TitleBarsAreLightGreyWithTheTitleInBlueAt20Pixels)
{
    QWidget window;
    auto* bar = new PageAppBar(QStringLiteral("Settings"), [] {});
    const QImage image = drawn(window, bar, 600);
    EXPECT_TRUE(same(image.pixelColor(image.width() - 4, 4), palette::kAppBarBackground))
        << image.pixelColor(image.width() - 4, 4).name().toStdString();
    auto* title = bar->findChild<ElidedLabel*>(QStringLiteral("pageTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font().pixelSize(), 20);
    EXPECT_EQ(title->font().weight(), QFont::Bold);
    const QImage titleImage = title->grab().toImage();
    EXPECT_GT(pixelsOf(titleImage, palette::kAppBarForeground), 20) << "the title in the bar's blue";
    // The wider tolerance makes this check stricter: dark greys near the black count as well, and
    // a single such pixel fails it.
    EXPECT_EQ(pixelsOf(titleImage, palette::kNearBlack, 40), 0) << "nothing of the title in black";
    // The back arrow takes the bar's colour too.
    QWidget* back = bar->findChild<QWidget*>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    EXPECT_GT(pixelsOf(back->grab().toImage(), palette::kAppBarForeground), 10);

    // The selection mode's bar replaces the vault's and looks the same.
    SelectedCredentials::selectAll({});
    QWidget selectionWindow;
    auto* selection = new CredentialSelectionAppBar;
    const QImage selectionImage = drawn(selectionWindow, selection, 600);
    // The selection is reached through static calls and so outlasts this window: it is cleared
    // only once the bar is drawn, and before a later test could see it.
    SelectedCredentials::reset();
    EXPECT_TRUE(same(selectionImage.pixelColor(selectionImage.width() / 2, 2), palette::kAppBarBackground));
    EXPECT_GT(pixelsOf(selectionImage, palette::kAppBarForeground), 20);
}

TEST_F(AppLookTest, ALongTitleTakesASecondLineRatherThanLoseItsEnd)
{
    const QString title = QStringLiteral("Connecter un nouvel appareil");
    for (const int width : {700, 260}) {
        SCOPED_TRACE(width);
        QWidget window;
        auto* bar = new PageAppBar(title, [] {});
        // The image is not needed: the call shows the bar and lays it out at this width, which the
        // checks below measure.
        drawn(window, bar, width);
        auto* label = bar->findChild<ElidedLabel*>(QStringLiteral("pageTitle"));
        QString shown = label->shownText();
        EXPECT_EQ(shown.count(u'\n'), width < 400 ? 1 : 0) << shown.toStdString();
        // replace() changes `shown` in place, so the line breaks are counted before it. With the
        // break turned back into a space the full title must remain, so a dropped word or an
        // ellipsis fails.
        EXPECT_EQ(shown.replace(u'\n', u' '), title);
        // Every line it draws fits in the label, and the bar grows for them.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_GE(bar->height(), 56);
        EXPECT_LE(label->geometry().bottom(), bar->height());
    }
}

TEST_F(AppLookTest, ASwitchIsTealWhenOnAndLightGreyWhenOff)
{
    struct Case {
        bool on;
        bool enabled;
        QRgb thumb;
    };
    const Case cases[] = {
        {true, true, palette::kSwitchOnThumb},
        {false, true, palette::kSwitchOffThumb},
        {false, false, palette::kSwitchDisabledThumb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.on) + std::to_string(c.enabled));
        QWidget window;
        auto* control = new SettingsSwitch(c.on, [](bool) {});
        control->setEnabled(c.enabled);
        // Its focus frame aside.
        control->setFocusPolicy(Qt::NoFocus);
        // Fixed at its own size so that the 100 pixel column cannot stretch it, which would move
        // the thumb.
        control->setFixedSize(control->sizeHint());
        const QImage image = drawn(window, control, 100);
        // The thumb's centre: at the right end when on, the left end when off.
        const int diameter = control->height() - 4;
        // The thumb is taken as inset by 2 pixels on each side. For a control 44 by 24 the
        // diameter is 20, so the centre is at x = 32 when on and x = 12 when off, with y = 12.
        const QPoint thumb(c.on ? control->width() - 2 - diameter / 2 : 2 + diameter / 2, control->height() / 2);
        EXPECT_TRUE(same(image.pixelColor(thumb), c.thumb)) << image.pixelColor(thumb).name().toStdString();
        EXPECT_EQ(pixelsOf(image, palette::kPrimaryPurple, 30), 0) << "no purple";
    }
}

}  // namespace
}  // namespace tessaly

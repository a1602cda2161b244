// The look the theme gives the toolkit's own controls and the search footer, checked as drawn
// with the application's style sheet in force.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/inputs/search_footer.h"
#include "ui/widgets/misc/frosted_panel.h"
#include "ui/widgets/nav/tab_nav.h"
#include "ui/widgets/tiles/clickable_area.h"

namespace tessaly {
namespace {

// The theme is applied to the application once for the suite, before its first test makes a
// widget, and nothing takes it off afterwards.
class ThemeLookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTessalyTheme(*qApp); }
};

// The colour `argb` gives drawn over white.
QColor overWhite(QRgb argb)
{
    // A grab holds blended colours, so a translucent theme colour must be blended the same way
    // before comparing. Black at alpha 128 gives 0 * 0.502 + 255 * 0.498, which is 127 in each
    // channel.
    const double alpha = qAlpha(argb) / 255.0;
    const auto mix = [alpha](int channel) { return static_cast<int>(std::lround(channel * alpha + 255 * (1 - alpha))); };
    return {mix(qRed(argb)), mix(qGreen(argb)), mix(qBlue(argb))};
}

::testing::AssertionResult looksLike(const QColor& seen, const QColor& expected, int tolerance = 8)
{
    // Each channel is judged alone: with a tolerance of 8, a red of 250 passes for 255 but 240
    // does not, however well green and blue match.
    if (std::abs(seen.red() - expected.red()) <= tolerance && std::abs(seen.green() - expected.green()) <= tolerance &&
        std::abs(seen.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << seen.name().toStdString() << " where " << expected.name().toStdString()
                                         << " was expected";
}

// A white window holding the widget, shown; the widget as drawn there.
QImage drawnOnWhite(QWidget& window, QWidget* widget, QSize size)
{
    // The selector names the window, so the white stays off its children; a bare background rule
    // would reach the widget under test and cover its theme look.
    window.setStyleSheet(QStringLiteral("QWidget#lookWindow { background: white; }"));
    window.setObjectName(QStringLiteral("lookWindow"));
    window.setAttribute(Qt::WA_StyledBackground);
    // The layout makes the widget a child of the window, which then deletes it; callers therefore
    // pass one made with new and keep the window alive while they use it.
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(10, 10, 10, 10);
    column->addWidget(widget);
    window.resize(size);
    window.show();
    // An ASSERT cannot be used in a function that returns a value, so a failure here is recorded
    // and the grab still goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // The window's own drawing under the widget: what shows through it is white.
    return window.grab(QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size())).toImage();
}

TEST_F(ThemeLookTest, AChosenRadioButtonIsARingFilledWithThePrimaryColourAndAnotherAnEmptyRing)
{
    for (const bool chosen : {true, false}) {
        QWidget window;
        auto* radio = new QRadioButton;
        radio->setChecked(chosen);
        const QImage image = drawnOnWhite(window, radio, {120, 60});
        QStyleOptionButton option;
        option.initFrom(radio);
        // The style says where it puts the indicator, so the test holds no position of its own.
        // The rectangle is in the widget's coordinates, which are also the image's, as the grab
        // starts at the widget's corner.
        const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
        ASSERT_FALSE(indicator.isEmpty());
        const QColor centre = image.pixelColor(indicator.center());
        // One pixel in from the left edge at mid height lies on the ring. The outline may cover
        // that pixel only partly, hence the wide tolerance of 40 below against 12 for the centre.
        const QColor ring = image.pixelColor(indicator.left() + 1, indicator.center().y());
        SCOPED_TRACE(chosen ? "chosen" : "not chosen");
        EXPECT_TRUE(looksLike(centre, chosen ? palette::color(palette::kPrimaryPurple) : QColor(Qt::white), 12));
        EXPECT_TRUE(looksLike(ring, chosen ? palette::color(palette::kPrimaryPurple) : overWhite(palette::kRadioOff), 40));
    }
}

TEST_F(ThemeLookTest, ADropDownFieldIsWhiteInsideABlackOutline)
{
    QWidget window;
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    // Called for the layout and the showing; its image is dropped because the combo may hold the
    // focus at this point.
    drawnOnWhite(window, combo, {240, 80});
    // As drawn while the focus is elsewhere (the focus colours the outline).
    combo->clearFocus();
    QCoreApplication::processEvents();
    const QImage image = window.grab(QRect(combo->mapTo(&window, QPoint(0, 0)), combo->size())).toImage();
    const int middle = image.height() / 2;
    EXPECT_TRUE(looksLike(image.pixelColor(0, middle), Qt::black, 40)) << "the outline";
    // Between the outline and the text, and above the text.
    EXPECT_TRUE(looksLike(image.pixelColor(5, middle), Qt::white, 4)) << "the field";
    EXPECT_TRUE(looksLike(image.pixelColor(image.width() / 2, 3), Qt::white, 4)) << "the field";
    EXPECT_GE(combo->height(), 40);
}

TEST_F(ThemeLookTest, AScrollBarIsASlimRoundedHandleWithoutArrowsOrGroove)
{
    QWidget window;
    auto* bar = new QScrollBar(Qt::Vertical);
    // With a page of 25 over a range of 100 the handle takes 25/125 of the groove. On a full 200
    // pixels that is 40, from 80 to 120 at value 50, well away from the ends sampled below.
    bar->setRange(0, 100);
    bar->setPageStep(25);
    bar->setValue(50);
    bar->setFixedHeight(200);
    const QImage image = drawnOnWhite(window, bar, {60, 240});
    // The window leaves 60 - 2 * 10 = 40 pixels across, so 10 is the bar's own width and not the
    // space it was given.
    EXPECT_EQ(bar->width(), 10);
    const int middle = image.width() / 2;
    // No arrow at either end and no groove: the window shows through.
    EXPECT_TRUE(looksLike(image.pixelColor(middle, 2), Qt::white, 2));
    EXPECT_TRUE(looksLike(image.pixelColor(middle, image.height() - 3), Qt::white, 2));
    // QScrollBar's own initStyleOption is protected, so the option is filled by hand. initFrom
    // sets only what widgets share; range, page, position and orientation must follow, or the
    // style would place the handle for another bar.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.sliderPosition = option.sliderValue = bar->value();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    // The handle colour is blended over white first, since the window shows through it.
    EXPECT_TRUE(looksLike(image.pixelColor(handle.center()), overWhite(palette::kScrollHandle), 6));
}

// The search footer under names its callers give it: the band and the white box stay.
TEST_F(ThemeLookTest, TheSearchFooterIsAGreyBandHoldingAWhiteBoxWithAFullSizeMagnifierAndItsButtons)
{
    for (const char* name : {"", "paymentSearchFooter", "search-footer", "folderPickerSearch"}) {
        SCOPED_TRACE(name);
        QWidget window;
        auto* filter = new QToolButton;
        filter->setFixedSize(40, 40);
        auto* add = new QToolButton;
        add->setFixedSize(48, 48);
        auto* footer = new SearchFooter(QString(), [](const QString&) {}, [] {}, {filter}, add);
        if (*name) footer->setObjectName(QString::fromLatin1(name));
        const QImage image = drawnOnWhite(window, footer, {600, 120});
        const QColor band = palette::color(palette::kLightGrey);
        EXPECT_TRUE(looksLike(image.pixelColor(2, 2), band, 2)) << "the band's corner";
        EXPECT_TRUE(looksLike(image.pixelColor(image.width() - 2, image.height() - 2), band, 2))
            << "the band reaches past the buttons";
        // The buttons stand inside the band, after the box.
        QLineEdit* field = footer->field();
        for (QWidget* button : {static_cast<QWidget*>(filter), static_cast<QWidget*>(add)}) {
            // geometry() is in the parent's coordinates, so this comparison and the one with the
            // field hold only while the buttons and the field are direct children of the footer.
            EXPECT_TRUE(footer->rect().contains(button->geometry()));
            EXPECT_GT(button->x(), field->geometry().right());
        }
        // right() is the last column inside the field, so two more is the second column beyond it;
        // the gap must be at least that wide.
        EXPECT_TRUE(looksLike(image.pixelColor(field->geometry().right() + 2, field->geometry().center().y()), band, 2))
            << "the gap between the box and the filter button";
        EXPECT_EQ(field->height(), 48);
        // The box: white above its text, and its magnifier drawn about the icons' size.
        const QPoint box = field->mapTo(footer, QPoint(0, 0));
        EXPECT_TRUE(looksLike(image.pixelColor(box + QPoint(field->width() / 2, 4)), Qt::white, 2));
        // The bounds start crossed, so a scan that finds nothing dark fails plainly: with a height
        // of 48 it gives -1 - 48 + 1 = -48.
        int top = field->height();
        int bottom = -1;
        for (int y = 0; y < field->height(); ++y) {
            // Only the left 38 columns are scanned, so dark pixels farther right cannot stretch
            // the measured height.
            for (int x = 0; x < 38; ++x) {
                // Lightness under 128 keeps the strokes and leaves out their faint smoothed edges.
                if (image.pixelColor(box + QPoint(x, y)).lightness() < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        EXPECT_GE(bottom - top + 1, 16) << "the magnifier's height as drawn";
    }
}

// Whatever takes the keyboard's focus shows it, and showing it moves nothing: each control drawn
// with and without the focus looks otherwise at the same size.
TEST_F(ThemeLookTest, EveryKindOfControlShowsTheFocusWithoutChangingItsSize)
{
    // Factories and not widgets, so each control is made inside its own window's round and is
    // deleted with that window.
    const std::function<QWidget*()> kinds[] = {
        [] { return new FilledPurpleButton([] {}, QStringLiteral("Save")); },
        [] { return new FilledGreyButton([] {}, QStringLiteral("Cancel")); },
        [] { return new ElevatedButton([] {}, QStringLiteral("Elevated")); },
        [] { return new TextButton([] {}, QStringLiteral("TEXT")); },
        [] { return new OutlinedButton([] {}, QStringLiteral("Outlined")); },
        [] { return new OutlinedTightColoredButton([] {}, QStringLiteral("Connect")); },
        [] { return new OutlinedTightSmallColoredButton([] {}, QStringLiteral("Details")); },
        [] {
            auto* icon = new QToolButton;
            // Style sheet selectors on a dynamic property are evaluated when the widget is
            // polished, so the property is set before the control is shown.
            icon->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
            icon->setIcon(materialButtonIcon(MaterialGlyph::visibility, 24, Qt::black));
            return icon;
        },
        [] { return new QLineEdit(QStringLiteral("text")); },
        [] {
            auto* combo = new QComboBox;
            combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
            return combo;
        },
        [] { return new QCheckBox; },
        // The custom-drawn ones: a tab, a tapped area, a round floating button, a row's menu.
        [] {
            NavItemDescriptor tab;
            tab.label = QStringLiteral("Trash");
            return new NavTab(tab);
        },
        [] { return new ClickableArea([] {}, new QLabel(QStringLiteral("Terms of service"))); },
        [] {
            auto* round = new QToolButton;
            round->setFixedSize(48, 48);
            round->setStyleSheet(filledRoundButtonStyle(palette::kPrimaryPurple, 24));
            return round;
        },
        [] { return popupMenuButton(QStringLiteral("menu"), QStringLiteral("Actions")); },
    };
    for (const auto& make : kinds) {
        QWidget window;
        QWidget* control = make();
        // Gives the focus somewhere else to rest, so the first picture shows the control without
        // it.
        auto* other = new QPushButton(QStringLiteral("elsewhere"));
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(control);
        window.layout()->addWidget(other);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        // Widgets get the keyboard focus only in an active window. Giving up here ends the whole
        // test, so the kinds after this one are not tried.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        SCOPED_TRACE(control->metaObject()->className());
        // The Tab reason stands for keyboard use; a control may draw its focus differently when a
        // click brought it.
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QSize size = control->size();
        const QImage plain = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // Without the focus the two pictures would say nothing, so the comparison is not reached.
        ASSERT_TRUE(control->hasFocus());
        // Images of different sizes also compare as unequal, so growth alone would pass here; the
        // size check that follows rules that out.
        EXPECT_NE(control->grab().toImage(), plain) << "the focus shows";
        EXPECT_EQ(control->size(), size) << "and moves nothing";
    }
}

TEST(BlurredImage, KeepsAPlainImageAndSmoothsDetailAway)
{
    QImage plain(40, 30, QImage::Format_ARGB32_Premultiplied);
    plain.fill(QColor(120, 60, 200));
    // A uniform image must come back exact up to its borders; a blur that mixed in empty pixels
    // from beyond the edge would darken or thin them.
    const QImage same = blurredImage(plain, 15);
    for (int y = 0; y < same.height(); ++y)
        for (int x = 0; x < same.width(); ++x) ASSERT_EQ(same.pixel(x, y), plain.pixel(x, y)) << x << "," << y;

    // Stripes of black and white two pixels wide end as a flat grey.
    QImage stripes(120, 120, QImage::Format_ARGB32_Premultiplied);
    // Columns 0 and 1 are black, 2 and 3 white, and so on: equal shares, whose mean is 127.5.
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x) stripes.setPixel(x, y, (x / 2) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage smooth = blurredImage(stripes, 15);
    ASSERT_EQ(smooth.size(), stripes.size());
    // The extremes start reversed, so the first pixel sets both.
    int lowest = 255;
    int highest = 0;
    // Row 60 is read from column 30 to 89, which keeps 30 pixels, twice the 15 passed to the blur,
    // clear of either side where edge handling could tint the result.
    for (int x = 30; x < 90; ++x) {
        lowest = std::min(lowest, qGray(smooth.pixel(x, 60)));
        highest = std::max(highest, qGray(smooth.pixel(x, 60)));
    }
    // The stripes spanned the full 255, so a spread of at most 6 means they are gone; the next
    // check makes sure the grey left is their mean and not just any flat colour.
    EXPECT_LE(highest - lowest, 6);
    EXPECT_NEAR((highest + lowest) / 2, 127, 8);
}

}  // namespace
}  // namespace tessaly

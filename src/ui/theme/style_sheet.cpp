/*
 * Turns the palette and the text styles into one style sheet and installs it on the application,
 * along with a matching QPalette and default font. Small helpers write declarations and rules,
 * buildStyleSheet() joins them, and applyTessalyTheme() hands the result to Qt. Widgets meet their
 * rules through the dynamic property named by kButtonStyleProperty, whose value must be spelled as
 * in the selector. Qt matches it when it polishes the widget, so a value changed later shows only
 * after a repolish. Between rules that set the same thing, the more specific wins, then the later
 * one.
 */
#include "ui/theme/style_sheet.h"

#include <tuple>

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"

namespace tessaly {

// Alpha goes out as an integer from 0 to 255, like the other channels: kOutlinedBorder,
// 0x66586081, becomes rgba(88, 96, 129, 102).
QString palette::css(QRgb argb)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(argb))
        .arg(qGreen(argb))
        .arg(qBlue(argb))
        .arg(qAlpha(argb));
}

namespace {

using palette::css;

// font shorthand: weight, italic, pixel size, families.
QString font(const TextStyle& style)
{
    // The template holds the outer quotes and the join the inner ones, so families A and B come
    // out as "A", "B". The size must have been set in pixels, since Qt reports -1 for a font sized
    // in points. The result ends in its own semicolon, so callers can put more declarations right
    // after it.
    return QStringLiteral("font: %1 %2 %3px \"%4\";")
        .arg(style.font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
        .arg(style.font.weight())
        .arg(style.font.pixelSize())
        .arg(style.font.families().join(QStringLiteral("\", \"")));
}

// One rule serves both button classes. The rules text must arrive with its own placeholders
// already filled: the arguments here are replaced in a single pass, which does not look inside
// them again.
QString button(const char* name, const QString& rules)
{
    return QStringLiteral("QPushButton[%1=\"%2\"], QToolButton[%1=\"%2\"] { %3 }\n")
        .arg(QLatin1String(kButtonStyleProperty), QLatin1String(name), rules);
}

// The state makes this selector more specific than the one from button(), so it needs to name only
// what changes. Padding, font and radius left out here still come from the base rule.
QString buttonState(const char* name, const char* state, const QString& rules)
{
    return QStringLiteral("QPushButton[%1=\"%2\"]:%3, QToolButton[%1=\"%2\"]:%3 { %4 }\n")
        .arg(QLatin1String(kButtonStyleProperty), QLatin1String(name), QLatin1String(state), rules);
}

// Integer division rounds down: an opaque colour goes from alpha 255 to 127, and red, green and
// blue stay as they are.
QRgb halfOpacity(QRgb argb)
{
    return qRgba(qRed(argb), qGreen(argb), qBlue(argb), qAlpha(argb) / 2);
}

}  // namespace

// The comparison covers alpha too, so only the exact kPrimaryPurple gets the navy ring, on which a
// purple one would not show. A half-transparent purple counts as another background.
QString focusRing(QRgb background)
{
    return QStringLiteral("border: 2px solid %1;")
        .arg(css(background == palette::kPrimaryPurple ? palette::kNavy : palette::kPrimaryPurple));
}

// The literal repeats the red, green and blue of kPrimaryPurple with alpha 0x20, so a new primary
// colour has to be entered here as well.
QString focusTint()
{
    // The primary colour at an eighth.
    return QStringLiteral("background: %1;").arg(css(0x204D54D1));
}

QString buildStyleSheet()
{
    QString s;
    // This default has to stay first. A bare type selector such as QMenu weighs no more than
    // QWidget, and its colour wins only because it comes later.
    s += QStringLiteral("QWidget { color: %1; }\n").arg(css(palette::kNearBlack));
    s += QStringLiteral("QToolTip { color: white; background: %1; border: none; padding: 4px; }\n")
             .arg(css(palette::kMutedSlate));

    // Buttons of the theme.
    s += button("elevated", QStringLiteral("background: %1; color: white; %2 padding: 8px 24px; "
                                           "min-height: 32px; min-width: 0px; border: none; border-radius: 6px;")
                                .arg(css(palette::kPrimaryPurple), font(QuorvelFont::bodySemiBold())));
    // Only the background fades; the label stays white at full strength.
    s += buttonState("elevated", "disabled",
                     QStringLiteral("background: %1;").arg(css(halfOpacity(palette::kPrimaryPurple))));
    s += button("text", QStringLiteral("background: transparent; color: %1; %2 padding: 8px; border: none;")
                            .arg(css(palette::kNearBlack), font(QuorvelFont::bodyMedium())));
    s += buttonState("text", "disabled", QStringLiteral("color: %1;").arg(css(palette::kDisabledGrey)));
    // Equal minimum and maximum heights pin the content at 40 pixels, so the vertical padding is
    // zero. font() takes a TextStyle, hence the wrapping of the plain base font.
    s += button("outlined", QStringLiteral("background: transparent; color: %1; %2 padding: 0px 16px; "
                                           "height: 40px; min-height: 40px; max-height: 40px; "
                                           "border: 1px solid %3; border-radius: 6px;")
                                .arg(css(palette::kNearBlack), font(TextStyle{baseTextStyle(BaseTextStyle::labelLarge), 1.0}),
                                     css(palette::kOutlinedBorder)));

    // Qt draws an arrow on a push button that has a menu. Both the picture and the width go, so
    // that no gap is left beside the label.
    s += QStringLiteral("QPushButton[%1=\"outlined\"]::menu-indicator { image: none; width: 0px; }\n")
             .arg(QLatin1String(kButtonStyleProperty));

    // The four buttons of the basic components.
    s += button("filledPurple", QStringLiteral("background: %1; color: white; %2 padding: 16px; border: none; "
                                               "border-radius: 6px;")
                                    .arg(css(palette::kPrimaryPurple), font(QuorvelFont::bodySemiBold())));
    s += buttonState("filledPurple", "disabled",
                     QStringLiteral("background: %1; color: white;").arg(css(halfOpacity(palette::kPrimaryPurple))));
    // The padding is one pixel less than in filledPurple because this kind has a border: 15 + 1
    // equals 16, and both kinds come out equally high for the same font.
    s += button("filledGrey", QStringLiteral("background: %1; color: %2; %3 padding: 15px; border: 1px solid %4; "
                                             "border-radius: 6px;")
                                  .arg(css(palette::kLightGrey), css(palette::kNearBlack),
                                       font(QuorvelFont::bodySemiBold()), css(palette::kFaintNavy)));
    s += buttonState("filledGrey", "disabled", QStringLiteral("color: %1;").arg(css(palette::kDisabledGrey)));
    s += button("outlinedTight", QStringLiteral("background: transparent; color: %1; %2 padding: 0px 16px; "
                                                                                                "border: 1px solid %1; border-radius: 6px;")
                                     .arg(css(palette::kPrimaryPurple), font(QuorvelFont::tag())));
    s += button("outlinedTightSmall", QStringLiteral("background: transparent; color: %1; %2 padding: 0px 8px; "
                                                                                                          "border: 1px solid %1; border-radius: 6px;")
                                          .arg(css(palette::kPrimaryPurple), font(QuorvelFont::xsSemiBold())));
    // Text and border share one colour in both kinds, so a single faded value covers the two of
    // them.
    for (const char* name : {"outlinedTight", "outlinedTightSmall"}) {
        s += buttonState(name, "disabled", QStringLiteral("color: %1; border-color: %1;")
                                               .arg(css(halfOpacity(palette::kPrimaryPurple))));
    }
    // The radius is meant for a 40 pixel square: a 24 pixel icon with 8 pixels of padding on each
    // side gives 40, and a radius of 20 makes it a circle.
    s += button("icon", QStringLiteral("background: transparent; border: none; padding: 8px; border-radius: 20px;"));
    // Black at alpha 20 of 255, about 8 %. The focus rule for this kind sets no background, so a
    // focused button under the pointer shows both the ring and this tint.
    s += buttonState("icon", "hover", QStringLiteral("background: %1;").arg(css(0x14000000)));

    // The keyboard's focus shows on every button: a ring in the primary colour (the navy on
    // purple), a border grown by as much as the padding gives up, so that nothing moves.
    const QString ring = focusRing();
    const QString ringOnPurple = focusRing(palette::kPrimaryPurple);
    // The base rule has no border and 8px 24px of padding; 6 + 2 and 22 + 2 give the same sums. A
    // change to the base padding must be repeated here.
    s += buttonState("elevated", "focus", ringOnPurple + QStringLiteral(" padding: 6px 22px;"));
    s += buttonState("filledPurple", "focus", ringOnPurple + QStringLiteral(" padding: 14px;"));
    // Here the base already has a one pixel border, so the padding gives up one pixel, not two: 15
    // + 1 equals 14 + 2.
    s += buttonState("filledGrey", "focus", ring + QStringLiteral(" padding: 14px;"));
    s += buttonState("outlined", "focus", ring + QStringLiteral(" padding: 0px 15px;"));
    s += buttonState("outlinedTight", "focus", ring + QStringLiteral(" padding: 0px 15px;"));
    s += buttonState("outlinedTightSmall", "focus", ring + QStringLiteral(" padding: 0px 7px;"));
    s += buttonState("icon", "focus", ring + QStringLiteral(" padding: 6px;"));
    // A text button has no border to grow: its background tells it.
    s += buttonState("text", "focus", focusTint() + QStringLiteral(" border-radius: 4px;"));

    // Inputs.
    s += QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit { background: white; border: 1px solid black; "
                        "border-radius: 4px; padding: 12px; %1 selection-background-color: %2; }\n")
             .arg(font(QuorvelFont::bodyNormal()), css(palette::kSecondaryLavender));
    // One pixel moves from the padding to the border, 12 + 1 against 11 + 2, so the text stays in
    // place when the field gains focus.
    s += QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid %1; padding: 11px; }\n")
             .arg(css(palette::kPrimaryPurple));
    // The property selector weighs as much as :focus and comes later, so alone it would bring the
    // thin border back on a focused invalid field. The second rule, more specific than both, keeps
    // the thick one, in red.
    s += QStringLiteral("QLineEdit[invalid=\"true\"] { border: 1px solid %1; }\n"
                        "QLineEdit[invalid=\"true\"]:focus { border: 2px solid %1; padding: 11px; }\n")
             .arg(css(palette::kErrorRed));
    // The search footer: a light grey band holding a white box, the magnifier in its left padding
    // and "Clear" over its right end (the footer keeps the text clear of it while it shows).
    s += QStringLiteral("QWidget[%1=\"searchFooter\"] { background: %2; }\n"
                        "QLineEdit[%1=\"searchField\"] { background: white; "
                        "border: none; border-radius: 8px; padding: 0px 12px 0px 44px; }\n"
                        "QLineEdit[%1=\"searchField\"]:focus { border: 2px solid %3; padding: 0px 10px 0px 42px; }\n")
             .arg(QLatin1String(kButtonStyleProperty), css(palette::kLightGrey), css(palette::kPrimaryPurple));
    // Drop-down fields look like the input fields, with the theme's arrow.
    s += QStringLiteral("QComboBox { background: white; color: %1; border: 1px solid black; border-radius: 4px; "
                        "padding: 8px 12px; min-height: 24px; %2 }\n"
                        "QComboBox:focus { border: 2px solid %6; padding: 7px 11px; }\n"
                        "QComboBox:disabled { color: %3; border-color: %3; }\n"
                        "QComboBox::drop-down { border: none; width: 36px; subcontrol-origin: padding; "
                        "subcontrol-position: center right; }\n"
                        "QComboBox::down-arrow { image: url(:/assets/icons/arrow_drop_down.svg); width: 24px; height: 24px; }\n"
                        "QComboBox QAbstractItemView { background: white; border: 1px solid %4; outline: none; "
                        "selection-background-color: %5; selection-color: %1; }\n")
             .arg(css(palette::kNearBlack), font(QuorvelFont::bodyNormal()), css(palette::kDisabledGrey),
                  css(palette::kFaintNavy), css(palette::kLightGrey), css(palette::kPrimaryPurple));
    // Scroll bars: a slim rounded handle, without arrows or groove.
    for (const auto& [orientation, thickness, length] :
         {std::tuple{QStringLiteral("vertical"), QStringLiteral("width"), QStringLiteral("height")},
          std::tuple{QStringLiteral("horizontal"), QStringLiteral("height"), QStringLiteral("width")}}) {
        // Width and height swap roles between the two passes: %2 is the bar's thickness, %3 its
        // length. The handle is 10 - 2 x 1 = 8 pixels thick, so a radius of 4 rounds its ends
        // fully. The minimum length keeps it large enough to grab in a very long list, and
        // zero-length line buttons remove the arrows.
        s += QStringLiteral("QScrollBar:%1 { background: transparent; %2: 10px; margin: 0px; border: none; }\n"
                            "QScrollBar::handle:%1 { background: %4; border-radius: 4px; min-%3: 32px; margin: 1px; }\n"
                            "QScrollBar::handle:%1:hover, QScrollBar::handle:%1:pressed { background: %5; }\n"
                            "QScrollBar::add-line:%1, QScrollBar::sub-line:%1 { %3: 0px; border: none; background: none; }\n"
                            "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: none; }\n")
                 .arg(orientation, thickness, length, css(palette::kScrollHandle), css(palette::kScrollHandleHover));
    }

    // Check boxes, radio buttons, menus, tab bars.
    s += QStringLiteral("QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid %1; "
                        "border-radius: 4px; background: transparent; }\n")
             .arg(css(palette::kNearBlack));
    // A style sheet that styles the indicator draws no mark of its own: the tick is a picture.
    s += QStringLiteral("QCheckBox::indicator:checked { background: %1; border-color: %1; "
                        "image: url(:/assets/icons/check_mark.svg); }\n")
             .arg(css(palette::kPrimaryPurple));
    s += QStringLiteral("QCheckBox:focus, QRadioButton:focus { %1 border-radius: 4px; }\n").arg(focusTint());
    // A chosen radio button is a ring filled with the primary colour; another, an empty grey ring.
    s += QStringLiteral("QRadioButton { spacing: 8px; }\n"
                        "QRadioButton::indicator { width: 16px; height: 16px; border: 2px solid %1; border-radius: 10px; "
                        "background: white; }\n"
                        "QRadioButton::indicator:checked { border-color: %2; background: qradialgradient(cx: 0.5, cy: 0.5, "
                        "radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 %2, stop: 0.6 %2, stop: 0.7 white, stop: 1 white); }\n"
                        "QRadioButton::indicator:disabled { border-color: %3; }\n")
             .arg(css(palette::kRadioOff), css(palette::kPrimaryPurple), css(palette::kDisabledGrey));
    // The border and the separators share %3, so they change together.
    s += QStringLiteral("QMenu { background: white; %1 color: %2; border: 1px solid %3; padding: 4px 0px; }\n"
                        "QMenu::item { padding: 10px 16px; }\n"
                        "QMenu::item:selected { background: %4; }\n"
                        // The menu's own colour would make an entry that cannot be chosen look as if it could.
                        "QMenu::item:disabled { color: %5; }\n"
                        "QMenu::separator { height: 1px; background: %3; margin: 4px 0px; }\n")
             .arg(font(QuorvelFont::bodyNormal()), css(palette::kNearBlack), css(palette::kFaintNavy),
                  css(palette::kLightGrey), css(palette::kDisabledText));
    // Unselected tabs carry a transparent underline of the same 4 pixels, so selecting one changes
    // a colour and not the tab's height.
    s += QStringLiteral("QTabBar::tab { color: %1; padding: 12px 16px; border: none; border-bottom: 4px solid transparent; }\n"
                        "QTabBar::tab:selected { border-bottom: 4px solid %2; }\n")
             .arg(css(palette::kNearBlack), css(palette::kLightBlue));
    // The background rule shows on a plain QWidget only with the attribute set in styleAppBar().
    // The title's colour is limited to QLabel.
    s += QStringLiteral("QWidget[%1=\"appBar\"] { background: %2; border: none; }\n"
                        "QLabel[%1=\"appBarTitle\"] { color: %3; }\n")
             .arg(QLatin1String(kButtonStyleProperty), css(palette::kAppBarBackground), css(palette::kAppBarForeground));

    return s;
}

// One colour drives both the fill and the choice of ring, so the two cannot disagree. For a round
// button the radius is half its side, 28 for a button of 56. Set on the button itself, this sheet
// takes precedence over the application's.
QString filledRoundButtonStyle(QRgb background, int radius)
{
    return QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }\n"
                          "QToolButton:focus { %3 }\n")
        .arg(css(background))
        .arg(radius)
        .arg(focusRing(background));
}

// A plain QWidget does not paint a style sheet background unless WA_StyledBackground is set. Call
// this before the bar is first shown, so that the property is there when Qt polishes it.
void styleAppBar(QWidget* bar)
{
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setProperty(kButtonStyleProperty, QStringLiteral("appBar"));
}

// The colour comes from the sheet and needs a QLabel; the font is set directly, and holds because
// no rule for the title names one.
void styleAppBarTitle(QWidget* title)
{
    title->setProperty(kButtonStyleProperty, QStringLiteral("appBarTitle"));
    title->setFont(QuorvelFont::elementTitle().font);
}

// A missing icon font does not stop the theme: the result is not checked, and materialIcon() then
// returns null pixmaps.
void applyTessalyTheme(QApplication& app)
{
    ensureMaterialFont();
    // Starts from the current palette, so roles not set below keep the platform's values. These
    // colours serve what is painted from the palette and not by a rule; input fields, for one,
    // take their lavender selection from the sheet, not from Highlight.
    QPalette pal = app.palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::WindowText, palette::color(palette::kNearBlack));
    pal.setColor(QPalette::Text, palette::color(palette::kNearBlack));
    pal.setColor(QPalette::ButtonText, palette::color(palette::kNearBlack));
    pal.setColor(QPalette::Highlight, palette::color(palette::kPrimaryPurple));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Link, palette::color(palette::kPrimaryPurple));
    app.setPalette(pal);
    // Reaches the widgets whose rules name no font, since the general QWidget rule sets only a
    // colour.
    app.setFont(baseTextStyle(BaseTextStyle::bodyMedium));
    app.setStyleSheet(buildStyleSheet());
}

}  // namespace tessaly

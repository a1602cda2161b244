#pragma once

#include <QRgb>
#include <QString>

#include "ui/theme/palette.h"

class QApplication;
class QWidget;

namespace tessaly {

// The dynamic property that picks a widget's look in the style sheet: a button's kind, and
// "appBar", "appBarTitle", "searchField".
inline constexpr const char* kButtonStyleProperty = "tessalyStyle";

// The keyboard's focus in a style sheet, for a widget whose own sheet draws its border: the
// theme's ring as a declaration ("border: 2px solid ...;"), navy on the primary colour; and the
// tint that tells it where no ring fits (a borderless row, a check box).
QString focusRing(QRgb background = palette::kWhite);
QString focusTint();

// The application's style sheet, written from the palette and the text styles.
QString buildStyleSheet();

// The style sheet of a tool button filled with `background` and rounded by `radius` (a floating
// button, a menu's round entry): the keyboard's focus shows as the theme's ring, navy on purple.
QString filledRoundButtonStyle(QRgb background, int radius);

// A page's title bar: its background, and its title in the bar's colour and text style.
void styleAppBar(QWidget* bar);
void styleAppBarTitle(QWidget* title);

// Palette, default font and style sheet of the whole application; loads the icon font.
void applyTessalyTheme(QApplication& app);

}  // namespace tessaly

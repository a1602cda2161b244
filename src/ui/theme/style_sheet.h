#pragma once

#include <QString>

class QApplication;
class QWidget;

namespace tessaly {

// The dynamic property that picks a widget's look in the style sheet: a button's kind, and
// "appBar", "appBarTitle", "searchField".
inline constexpr const char* kButtonStyleProperty = "tessalyStyle";

// The application's style sheet, written from the palette and the text styles.
QString buildStyleSheet();

// A page's title bar: its background, and its title in the bar's colour and text style.
void styleAppBar(QWidget* bar);
void styleAppBarTitle(QWidget* title);

// Palette, default font and style sheet of the whole application; loads the icon font.
void applyTessalyTheme(QApplication& app);

}  // namespace tessaly

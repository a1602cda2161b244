#pragma once

#include <QString>

class QApplication;

namespace tessaly {

// The dynamic property that picks a button's look in the style sheet.
inline constexpr const char* kButtonStyleProperty = "tessalyStyle";

// The application's style sheet, written from the palette and the text styles.
QString buildStyleSheet();

// Palette, default font and style sheet of the whole application; loads the icon font.
void applyTessalyTheme(QApplication& app);

}  // namespace tessaly

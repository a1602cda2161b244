#pragma once

#include <QFont>
#include <QStringList>

namespace tessaly {

// A named text style: its font and the line height as a multiple of the font size.
struct TextStyle {
    QFont font;
    double lineHeight = 1.0;

    int pixelSize() const { return font.pixelSize(); }
};

// Every named text style of the app. None sets a colour: a style takes the colour of its
// surroundings.
class QuorvelFont {
public:
    QuorvelFont() = delete;

    static const TextStyle& title();
    static const TextStyle& subTitle();
    static const TextStyle& elementTitle();
    static const TextStyle& elementSubTitle();
    static const TextStyle& bodyNormal();
    static const TextStyle& bodyMedium();
    static const TextStyle& bodySemiBold();
    // The very same style as bodySemiBold.
    static const TextStyle& tableHeader() { return bodySemiBold(); }
    static const TextStyle& bodyExtraBold();
    static const TextStyle& bodyItalic();
    static const TextStyle& hintRegular();
    static const TextStyle& hintMedium();
    static const TextStyle& hintItalic();
    static const TextStyle& tag();
    static const TextStyle& xsSemiBold();
    static const TextStyle& codeMono();

    static constexpr const char* kFamily = "Inter";
    static constexpr const char* kMonoFamily = "Noto Sans Mono";
    // Where the texts find the pictographs (emoji) the text family lacks.
    static constexpr const char* kEmojiFamily = "Noto Color Emoji";

    // The families every text style draws with, in order: a character missing from one is taken
    // from the next.
    static QStringList families();
};

// The base text theme of the toolkit's own components (buttons, menus, fields).
enum class BaseTextStyle {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelSmall,
};
QFont baseTextStyle(BaseTextStyle style);

}  // namespace tessaly

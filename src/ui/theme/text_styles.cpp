/*
 * Builds the app's fonts from fixed numbers: the named styles pair a font with a line height,
 * while baseTextStyle looks its font up by enum position. Both paths end in makeFont, so each font
 * carries the emoji family as its fallback. The named styles are created once and shared by
 * reference, whereas baseTextStyle builds a new QFont on each call.
 */
#include "ui/theme/text_styles.h"

namespace tessaly {

namespace {

// letterSpacing is in pixels, added between characters; 0 leaves the font's own spacing untouched.
QFont makeFont(const char* family, int pixelSize, int weight, bool italic = false,
               double letterSpacing = 0)
{
    QFont font(QString::fromLatin1(family));
    // This list replaces the single family set by the constructor, so the text family has to be
    // repeated in first place.
    font.setFamilies({QString::fromLatin1(family), QString::fromLatin1(QuorvelFont::kEmojiFamily)});
    font.setPixelSize(pixelSize);
    // Qt 6 weights use the same scale as these numbers (400 is Normal, 700 is Bold), so a cast is
    // enough.
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setHintingPreference(QFont::PreferDefaultHinting);
    return font;
}

TextStyle inter(int size, int weight, double lineHeight, bool italic = false)
{
    return {makeFont(QuorvelFont::kFamily, size, weight, italic), lineHeight};
}

}  // namespace

// Function-local statics: created on first use, after the application object exists.
const TextStyle& QuorvelFont::title() { static const TextStyle s = inter(48, 700, 1.0); return s; }
const TextStyle& QuorvelFont::subTitle() { static const TextStyle s = inter(30, 700, 1.2); return s; }
const TextStyle& QuorvelFont::elementTitle() { static const TextStyle s = inter(20, 700, 1.33); return s; }
const TextStyle& QuorvelFont::elementSubTitle() { static const TextStyle s = inter(20, 400, 1.2); return s; }
const TextStyle& QuorvelFont::bodyNormal() { static const TextStyle s = inter(16, 400, 1.3); return s; }
const TextStyle& QuorvelFont::bodyMedium() { static const TextStyle s = inter(16, 500, 1.3); return s; }
const TextStyle& QuorvelFont::bodySemiBold() { static const TextStyle s = inter(16, 600, 1.3); return s; }
const TextStyle& QuorvelFont::bodyExtraBold() { static const TextStyle s = inter(16, 700, 1.3); return s; }
const TextStyle& QuorvelFont::bodyItalic() { static const TextStyle s = inter(16, 400, 1.3, true); return s; }
const TextStyle& QuorvelFont::hintRegular() { static const TextStyle s = inter(14, 400, 1.5); return s; }
const TextStyle& QuorvelFont::hintMedium() { static const TextStyle s = inter(14, 500, 1.3); return s; }
const TextStyle& QuorvelFont::hintItalic() { static const TextStyle s = inter(14, 400, 1.3, true); return s; }
const TextStyle& QuorvelFont::tag() { static const TextStyle s = inter(14, 600, 1.5); return s; }
// Qt 6.4 has no variable-axis setting; the semi-bold face stands for "wght" 600.
const TextStyle& QuorvelFont::xsSemiBold() { static const TextStyle s = inter(12, 600, 1.33); return s; }
// Calls makeFont directly because inter() is tied to the text family.
const TextStyle& QuorvelFont::codeMono()
{
    static const TextStyle s{makeFont(kMonoFamily, 20, 700), 1.0};
    return s;
}

QStringList QuorvelFont::families()
{
    return {QString::fromLatin1(kFamily), QString::fromLatin1(kEmojiFamily)};
}

QFont baseTextStyle(BaseTextStyle style)
{
    struct Row {
        int size;
        int weight;
        double spacing;
    };
    // One row per BaseTextStyle value in the enum's order, because the value is the index:
    // titleMedium is 6 and gets 16 px, weight 400, spacing 0.15. A new enumerator needs its row at
    // the same position.
    static constexpr Row rows[] = {
        {94, 300, -1.5}, {59, 300, -0.5}, {47, 400, 0},   {33, 400, 0.25}, {24, 400, 0},
        {20, 500, 0.15}, {16, 400, 0.15}, {14, 500, 0.1}, {16, 400, 0.5},  {14, 400, 0.25},
        {12, 400, 0.4},  {14, 500, 1.25}, {10, 400, 1.5},
    };
    const Row& row = rows[static_cast<int>(style)];
    return makeFont(QuorvelFont::kFamily, row.size, row.weight, false, row.spacing);
}

}  // namespace tessaly

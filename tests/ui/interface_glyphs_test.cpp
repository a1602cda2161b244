// Every character of the interface's texts, English and French, has a glyph in the fonts the
// app draws its texts with: no text shows a missing-glyph box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QRawFont>
#include <QSet>
#include <QXmlStreamReader>

#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/labels/labels.h"
#include "ui_test_support.h"

namespace tessaly {
namespace {

// The texts of the translation file: each English source and its French translation.
QStringList translatedTexts()
{
    QFile file(QStringLiteral(TESSALY_SOURCE_DIR "/translations/tessaly_fr.ts"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList texts;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && (xml.name() == QLatin1String("source") || xml.name() == QLatin1String("translation")))
            texts << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

// The string literals of the interface's code (texts it shows untranslated: marks, bullets,
// arrows), their escapes decoded; comments are not code.
QStringList literalTexts()
{
    QStringList texts;
    for (const char* folder : {"/src/ui", "/src/app"}) {
        QDirIterator it(QStringLiteral(TESSALY_SOURCE_DIR) + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            const QString code = QString::fromUtf8(file.readAll());
            QString literal;
            enum class In { code, literal, character, lineComment, blockComment } in = In::code;
            for (qsizetype i = 0; i < code.size(); ++i) {
                const QChar c = code[i];
                const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
                switch (in) {
                case In::code: {
                    // A quote between digits separates them (90'700).
                    const bool separatesDigits = i > 0 && std::isxdigit(static_cast<unsigned char>(code[i - 1].toLatin1())) != 0;
                    if (c == u'/' && next == u'/') in = In::lineComment;
                    else if (c == u'/' && next == u'*') in = In::blockComment;
                    else if (c == u'"') in = In::literal;
                    else if (c == u'\'' && !separatesDigits) in = In::character;
                    break;
                }
                case In::lineComment:
                    if (c == u'\n') in = In::code;
                    break;
                case In::blockComment:
                    if (c == u'*' && next == u'/') {
                        in = In::code;
                        ++i;
                    }
                    break;
                case In::character:
                    if (c == u'\\') ++i;
                    else if (c == u'\'') in = In::code;
                    break;
                case In::literal:
                    if (c == u'"') {
                        texts << literal;
                        literal.clear();
                        in = In::code;
                    } else if (c == u'\\' && (next == u'u' || next == u'U')) {
                        const int digits = next == u'u' ? 4 : 8;
                        const char32_t point = code.mid(i + 2, digits).toUInt(nullptr, 16);
                        literal += QString::fromUcs4(&point, 1);
                        i += 1 + digits;
                    } else if (c == u'\\') {
                        ++i;
                    } else {
                        literal += c;
                    }
                    break;
                }
            }
        }
    }
    return texts;
}

// Characters no font draws: controls, format marks (a zero-width space), variation selectors.
bool drawsNothing(char32_t point)
{
    const QChar::Category category = QChar::category(point);
    return category == QChar::Other_Control || category == QChar::Other_Format || (point >= 0xFE00 && point <= 0xFE0F) ||
           (point >= 0xE0100 && point <= 0xE01EF);
}

TEST(InterfaceGlyphs, TheAppsTextFontsAreThereEachUnderItsOwnName)
{
    for (const QString& family : QuorvelFont::families()) {
        const QRawFont font = QRawFont::fromFont(QFont(family));
        EXPECT_TRUE(font.isValid()) << family.toStdString();
        EXPECT_EQ(font.familyName(), family) << "no other font stands in for it";
    }
    // The text styles draw with them, in that order.
    EXPECT_EQ(QuorvelFont::bodyNormal().font.families(), QuorvelFont::families());
    EXPECT_EQ(QuorvelFont::title().font.families(), QuorvelFont::families());
}

TEST(InterfaceGlyphs, EveryCharacterOfEveryEnglishAndFrenchTextHasAGlyphInTheAppsFonts)
{
    std::vector<QRawFont> fonts;
    for (const QString& family : QuorvelFont::families()) fonts.push_back(QRawFont::fromFont(QFont(family)));
    const QStringList translated = translatedTexts();
    const QStringList literals = literalTexts();
    ASSERT_GT(translated.size(), 1000) << "the translation file was read";
    // The reading itself works: it sees texts shown in both forms.
    EXPECT_TRUE(translated.contains(QStringLiteral("Successful authentication 🎉")));
    EXPECT_TRUE(literals.contains(QStringLiteral("\u2039 ")));
    QSet<char32_t> missing;
    QStringList where;
    for (const QString& text : translated + literals) {
        for (const char32_t point : text.toUcs4()) {
            if (drawsNothing(point) || missing.contains(point)) continue;
            const bool drawn = std::any_of(fonts.begin(), fonts.end(), [point](const QRawFont& font) { return font.supportsCharacter(point); });
            if (drawn) continue;
            missing.insert(point);
            where << QStringLiteral("U+%1 in \"%2\"").arg(static_cast<uint>(point), 4, 16, QLatin1Char('0')).arg(text.left(60));
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << where.join(u'\n').toStdString();
}

// As a user sees it: the party popper after "Successful authentication" is drawn in colour with
// the app's theme, not as the grey box of a missing glyph.
TEST(InterfaceGlyphs, ThePictographOfASuccessfulAuthenticationShowsInColour)
{
    applyTessalyTheme(*qApp);
    QLabel* label = plainLabel(QStringLiteral("🎉"), QuorvelFont::elementTitle());
    label->setStyleSheet(QStringLiteral("background: white; color: black;"));
    label->adjustSize();
    const QImage image = label->grab().toImage();
    qApp->setStyleSheet({});
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int spread = std::max({pixel.red(), pixel.green(), pixel.blue()}) - std::min({pixel.red(), pixel.green(), pixel.blue()});
            if (spread > 60) ++coloured;
        }
    }
    delete label;
    EXPECT_GT(coloured, 20);
}

}  // namespace
}  // namespace tessaly

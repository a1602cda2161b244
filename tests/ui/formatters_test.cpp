/*
 * Checks the helpers that shape text for display: typed card numbers, expiry dates and masked
 * codes, then dates, durations, strength verdicts and icons. Formatters of typed text take the
 * text with its selection and must return both, since a misplaced caret disturbs typing as much as
 * a wrong character. Several tests walk a table of inputs and expected outputs. Tests of
 * translated text use a fixture that switches language, and durations are measured from a moment
 * passed as an argument, so the clock has no part in the results.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "model/views/connector_account_state.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "ui/l10n/display_formatters.h"
#include "ui/theme/palette.h"
#include "ui_test_support.h"

namespace tessaly {
namespace {

// A text with nothing selected: both ends of the selection sit at the caret. The position is not
// checked against the length, so the empty card number row passes a caret of 1 in a text of 0
// characters.
TextEditValue at(const QString& text, int caret)
{
    return {text, caret, caret};
}

// The result expected of a formatter that puts the caret after what it has written.
TextEditValue atEnd(const QString& text)
{
    return TextEditValue::collapsedAtEnd(text);
}

TEST(CardNumberFormatter, GroupsOfFourWithTheCaretAtTheEnd)
{
    struct Row {
        const char* typed;
        const char* shown;
    };
    // A space is written only once a digit follows it: 1234 stays as it is, and 123456789 becomes
    // 1234 5678 9.
    const Row rows[] = {
        {"1234", "1234"},
        {"12345678", "1234 5678"},
        {"123456789", "1234 5678 9"},
        {"4970101234567890", "4970 1012 3456 7890"},
        {"", ""},
    };
    for (const Row& row : rows) {
        // The caret goes in at 1 and must come out at the end, so keeping the old position would
        // fail: 12345678 comes back with its caret at 9, the added space included.
        const TextEditValue out = formatBlankSpaceEveryFourDigits({}, at(row.typed, 1));
        EXPECT_EQ(out, atEnd(row.shown)) << row.typed;
    }
    // 16 digits and the 3 spaces between their groups.
    EXPECT_EQ(formatBlankSpaceEveryFourDigits({}, at("4970101234567890", 1)).text.size(), 19);
}

TEST(CardNumberFormatter, ACaretMovedToTheStartKeepsTheTextAsTyped)
{
    // With the caret at 0 the value must come back untouched, although these 8 digits would
    // otherwise be grouped as 1234 5678.
    const TextEditValue typed{QStringLiteral("12345678"), 0, 0};
    EXPECT_EQ(formatBlankSpaceEveryFourDigits(atEnd("1234567"), typed), typed);
}

// The result depends on the text before the edit as well as after it: 12 reached from 1 gains the
// separator, 12 reached from 12/ does not. A formatter that saw only the new text would put the
// separator back at once, and it could never be erased.
TEST(ExpiryDateFormatter, SeparatorFollowsTheMonthAndCanBeErased)
{
    struct Row {
        const char* before;
        const char* after;
        const char* shown;
    };
    const Row rows[] = {
        {"", "1", "1"},          // one digit: no separator yet
        {"1", "12", "12/"},      // the month is complete
        {"12/", "12/2", "12/2"}, // the year goes after the separator
        {"12/2", "12/25", "12/25"},
        {"12/3", "12/", "12/"},  // deleting the first year digit keeps the separator
        {"12/", "12", "12"},     // deleting the separator erases it
        {"", "1225", "12/25"},   // pasted digits
        {"12", "123", "12/3"},   // typing on after an erased separator
    };
    for (const Row& row : rows) {
        EXPECT_EQ(formatExpiryDate(atEnd(row.before), atEnd(row.after)), atEnd(row.shown))
            << row.before << " -> " << row.after;
    }
}

TEST(UpperCaseFormatter, UpperCasesAndKeepsTheSelection)
{
    const TextEditValue typed{QStringLiteral("fr76 abc"), 2, 5};
    // The extra parentheses are needed because braces do not stop the preprocessor from splitting
    // macro arguments at their commas.
    EXPECT_EQ(formatUpperCase({}, typed), (TextEditValue{QStringLiteral("FR76 ABC"), 2, 5}));
}

TEST(InputMasks, InsertTheirSeparatorsAndStopAtTheirLength)
{
    const InputMask& pairing = TessalyFormatters::pairingCodeFormatter();
    struct Row {
        const char* input;
        const char* shown;
    };
    // Three groups of 8 with 2 hyphens make 26 characters at most, and the surplus XYZ is dropped.
    // A hyphen appears with the first character of the next group, so 8 characters have none and 9
    // have one. Text that already has its hyphens comes back unchanged, so applying the mask again
    // does not double them.
    const Row rows[] = {
        {"abcdefgh", "abcdefgh"},
        {"abcdefghi", "abcdefgh-i"},
        {"ab12cd34ef56gh78ij90kl12", "ab12cd34-ef56gh78-ij90kl12"},
        {"ab12cd34ef56gh78ij90kl12XYZ", "ab12cd34-ef56gh78-ij90kl12"},
        {"ab12cd34-ef56gh78-ij90kl12", "ab12cd34-ef56gh78-ij90kl12"},
        {"a b-c!d\u00e9e", "abcde"},
        {"", ""},
    };
    // fromUtf8 is needed for the accented letter, which takes two bytes in UTF-8; the mask must
    // drop it along with the space, the hyphen and the exclamation mark.
    for (const Row& row : rows) EXPECT_EQ(pairing.apply(QString::fromUtf8(row.input)), QLatin1String(row.shown)) << row.input;

    const InputMask& totp = TessalyFormatters::totpKeyFormatter();
    EXPECT_EQ(totp.apply(QStringLiteral("jbsw y3dp-ehpk")), QStringLiteral("jbsw y3dp ehpk"));
    const QString full = totp.apply(QString(200, u'A'));
    // 36 groups of 4 with 35 spaces between them make 179 characters; 56 of the 200 letters are
    // dropped.
    EXPECT_EQ(full.size(), 36 * 4 + 35);
    EXPECT_EQ(full.count(u'A'), 144);
    EXPECT_EQ(full.count(u' '), 35);
    EXPECT_EQ(totp.apply(full + QStringLiteral("BCD")), full);
}

TEST(TrashDeletionDate, LocaleNumericDateAndTwentyFourHourTime)
{
    // Tests run with TZ=UTC, so local time is UTC here.
    const DateTime date = DateTime::utc(2025, 1, 31, 14, 5);
    EXPECT_EQ(TessalyFormatters::formatTrashDeletionDate(date, QLocale(QLocale::French, QLocale::France)),
              QStringLiteral("31/01/2025 14:05"));
    // The date follows the locale, month first and unpadded, but the time stays on 24 hours where
    // this locale would use AM and PM.
    EXPECT_EQ(TessalyFormatters::formatTrashDeletionDate(date, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("1/31/2025 14:05"));
    // Single digits show the padding, and 2 June shows the order, since 02/06 could be read either
    // way.
    EXPECT_EQ(TessalyFormatters::formatTrashDeletionDate(DateTime::utc(2025, 6, 2, 9, 7),
                                                         QLocale(QLocale::English, QLocale::UnitedKingdom)),
              QStringLiteral("02/06/2025 09:07"));
}

// Gives the translated tests a suite of their own; the language switching is inherited.
class TranslatedFormatterTest : public test::LanguageTest {};

TEST_F(TranslatedFormatterTest, RemainingTime)
{
    using namespace std::chrono;
    const DateTime now = DateTime::utc(2025, 3, 1);
    struct Row {
        DateTime::Duration left;
        const char* english;
        const char16_t* french;
    };
    // Days start at 48 hours, so 47 hours are still told in hours. Units are cut down, not
    // rounded: 90 minutes give 1 hour and 61 seconds 1 minute. Less than one whole second counts
    // as expired, like a moment already past.
    const Row rows[] = {
        {hours(48), "2 days left", u"2 jours restants"},
        {hours(47), "47 hours left", u"47 heures restantes"},
        {hours(36), "36 hours left", u"36 heures restantes"},
        {minutes(90), "1 hour left", u"1 heure restante"},
        {minutes(5), "5 minutes left", u"5 minutes restantes"},
        {seconds(61), "1 minute left", u"1 minute restante"},
        {seconds(30), "less than a minute left", u"moins d'une minute restante"},
        {milliseconds(999), "expired", u"expirée"},
        {-hours(3), "expired", u"expirée"},
    };
    for (const Row& row : rows) {
        useEnglish();
        EXPECT_EQ(remainingTimeFromDate(now + row.left, now), QLatin1String(row.english));
        useFrench();
        EXPECT_EQ(remainingTimeFromDate(now + row.left, now), QString::fromUtf16(row.french));
    }
}

TEST_F(TranslatedFormatterTest, StrengthDescriptions)
{
    using A = AggStrength;
    using E = EntropicStrength;
    struct Row {
        DetailedStrength strength;
        const char* english;
        const char16_t* french;
    };
    // The verdict picks the family of sentence, then the number of reuses and the entropic
    // strength pick the wording. Orange without reuse reads the same for weak and strong. Red and
    // reused five times with an unknown entropic strength reads as for a strong one, "Robust but
    // reused 5 times".
    const Row rows[] = {
        {{A::unknown, 3, E::weak}, "The password strength could not be evaluated. Please contact us.",
         u"La force du mot de passe n'a pas pu être évaluée. Veuillez nous contacter."},
        {{A::green, 0, E::strong}, "Robust and unique, it's perfect!", u"Robuste et unique, c'est parfait !"},
        {{A::orange, 0, E::weak}, "Somewhat weak but no reused. Think about changing it.",
         u"Assez faible mais non réutilisé. Pensez à le changer."},
        {{A::orange, 0, E::strong}, "Somewhat weak but no reused. Think about changing it.",
         u"Assez faible mais non réutilisé. Pensez à le changer."},
        {{A::orange, 2, E::medium}, "Somewhat weak and reused 2 times. Think about changing it.",
         u"Assez faible et réutilisé 2 fois. Pensez à le changer."},
        {{A::orange, 3, E::strong}, "Robust but reused 3 times. Think about changing it.",
         u"Robuste mais réutilisé 3 fois. Pensez à le changer."},
        {{A::red, 0, E::weak}, "Very weak (but unique). Change it urgently!",
         u"Très faible (mais unique). À changer d'urgence\u00a0!"},
        {{A::red, 4, E::weak}, "Very weak and reused 4 times. Change it urgently!",
         u"Très faible et réutilisé 4 fois. À changer d'urgence\u00a0!"},
        {{A::red, 2, E::medium}, "Somewhat weak but reused 2 times. Change it urgently!",
         u"Assez faible et réutilisé 2 fois. À changer d'urgence\u00a0!"},
        {{A::red, 5, E::strong}, "Robust but reused 5 times. Change it urgently!",
         u"Robuste mais réutilisé 5 fois. À changer d'urgence\u00a0!"},
        {{A::red, 5, E::unknown}, "Robust but reused 5 times. Change it urgently!",
         u"Robuste mais réutilisé 5 fois. À changer d'urgence\u00a0!"},
        // Reused once: the singular.
        {{A::orange, 1, E::medium}, "Somewhat weak and reused 1 time. Think about changing it.",
         u"Assez faible et réutilisé 1 fois. Pensez à le changer."},
        {{A::orange, 1, E::strong}, "Robust but reused 1 time. Think about changing it.",
         u"Robuste mais réutilisé 1 fois. Pensez à le changer."},
        {{A::red, 1, E::weak}, "Very weak and reused 1 time. Change it urgently!",
         u"Très faible et réutilisé 1 fois. À changer d'urgence\u00a0!"},
        {{A::red, 1, E::medium}, "Somewhat weak but reused 1 time. Change it urgently!",
         u"Assez faible et réutilisé 1 fois. À changer d'urgence\u00a0!"},
        {{A::red, 1, E::strong}, "Robust but reused 1 time. Change it urgently!",
         u"Robuste mais réutilisé 1 fois. À changer d'urgence\u00a0!"},
    };
    for (const Row& row : rows) {
        useEnglish();
        EXPECT_EQ(strengthDescription(row.strength), QLatin1String(row.english));
        useFrench();
        EXPECT_EQ(strengthDescription(row.strength), QString::fromUtf16(row.french));
    }
}

TEST(StrengthIcon, ShieldAndColourByVerdict)
{
    EXPECT_EQ(strengthIconForList({AggStrength::red}).glyph, MaterialGlyph::gppBad);
    EXPECT_EQ(strengthIconForList({AggStrength::red}).color, 0xFFE53E3Eu);
    EXPECT_EQ(strengthIconForList({AggStrength::orange}).glyph, MaterialGlyph::gppMaybe);
    EXPECT_EQ(strengthIconForList({AggStrength::orange}).color, 0xFFDD6B20u);
    EXPECT_EQ(strengthIconForList({AggStrength::green}).glyph, MaterialGlyph::gppGood);
    EXPECT_EQ(strengthIconForList({AggStrength::green}).color, 0xFF38B2ACu);
    // An unknown verdict has a glyph and colour of its own, so it cannot pass for one of the three
    // others.
    EXPECT_EQ(strengthIconForList({AggStrength::unknown}).glyph, MaterialGlyph::shield);
    EXPECT_EQ(strengthIconForList({AggStrength::unknown}).color, 0xFFC0C3D0u);
}

TEST(ElementIcon, ByKindAndNoneForAFolder)
{
    EXPECT_EQ(elementIconPath(SecureCodeState({.id = "c", .name = "Door"})), QStringLiteral("assets/icons/digicode.svg"));
    EXPECT_EQ(elementIconPath(InternetAccountState({.id = "a", .name = "Mail"})), QStringLiteral("assets/icons/website.svg"));
    EXPECT_EQ(elementIconPath(ConnectorAccountState({.id = "k", .name = "Bank"})),
              QStringLiteral("assets/icons/logo-margin.svg"));
    try {
        // Called only for the exception it must throw. FAIL leaves the test by a return and not by
        // a throw, so the handler below cannot swallow it.
        elementIconPath(FolderState({.id = "f", .name = "Folder"}));
        FAIL() << "a folder got an icon";
    } catch (const std::logic_error& e) {
        // The text names the class of the state passed in, which EXPECT_THROW alone would not
        // check.
        EXPECT_STREQ(e.what(), "No icon for type FolderState");
    }
}

TEST_F(TranslatedFormatterTest, TimeAgoInTheLoadedLanguage)
{
    using namespace std::chrono;
    const DateTime now = DateTime::utc(2025, 3, 1);
    EXPECT_EQ(formatTimeAgo(now - minutes(5), now), QStringLiteral("5 minutes ago"));
    EXPECT_EQ(formatTimeAgo(now - seconds(10), now), QStringLiteral("a moment ago"));
    // 400 days, past the length of a year.
    EXPECT_EQ(formatTimeAgo(now - hours(24 * 400), now), QStringLiteral("about a year ago"));
    // 100 seconds are counted as one minute, 100 minutes as one hour: the singular.
    EXPECT_EQ(formatTimeAgo(now - seconds(100), now), QStringLiteral("1 minute ago"));
    EXPECT_EQ(formatTimeAgo(now - minutes(100), now), QStringLiteral("1 hour ago"));
    // The English checks above rely on the fixture's starting language, so they have to stay
    // before this switch.
    useFrench();
    EXPECT_EQ(formatTimeAgo(now - minutes(5), now), QStringLiteral("il y a 5 minutes"));
    EXPECT_EQ(formatTimeAgo(now - hours(3), now), QStringLiteral("il y a 3 heures"));
    EXPECT_EQ(formatTimeAgo(now - seconds(100), now), QStringLiteral("il y a 1 minute"));
    EXPECT_EQ(formatTimeAgo(now - minutes(100), now), QStringLiteral("il y a 1 heure"));
}

}  // namespace
}  // namespace tessaly

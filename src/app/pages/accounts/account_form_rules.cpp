/*
 * Decides what an account form accepts and shows in its fields: the messages under them, the mask
 * of a one-time-password key, the generator's length steps, the bullets of a hidden text. The
 * functions keep no state of their own, and an empty optional from an error function means the
 * text is accepted. A key is read twice: formatTotpKey shapes it as it is edited, and
 * totpKeyOfField later turns the shaped text into a key. Both ask asSetupLink first, so that they
 * agree on what counts as a link, and totpKeyError relies on the second reading.
 */
#include "app/pages/accounts/account_form_rules.h"

#include <algorithm>

#include <QCoreApplication>
#include <boost/url/parse.hpp>

#include "stories/import/totp_link.h"
#include "stories/totp/totp_stories.h"

namespace tessaly {

bool isUriReference(std::string_view text)
{
    return boost::urls::parse_uri_reference(text).has_value();
}

// Emptiness is settled before parsing, because an empty text is itself a valid relative reference.
// A single empty field is accepted; with two fields or more, an empty one gets the message.
std::optional<QString> urlFieldError(const QString& text, int fieldCount)
{
    if (text.isEmpty()) {
        if (fieldCount >= 2) return QCoreApplication::translate("InternetAccountForm", "Cannot have several empty urls.");
        return std::nullopt;
    }
    // The bytes need a named variable because the view given to the parser only points into them.
    // Letters outside ASCII become bytes that the URI grammar refuses unless they are
    // percent-encoded.
    const QByteArray utf8 = text.toUtf8();
    if (!isUriReference(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))))
        return QCoreApplication::translate("InternetAccountForm", "Invalid url");
    return std::nullopt;
}

QString urlFieldLabel(int position, int fieldCount)
{
    const QString label = QCoreApplication::translate("InternetAccountForm", "Website address (URL)");
    if (fieldCount < 2) return label;
    return label + QLatin1Char(' ') + QString::number(position);
}

namespace {

// Compared by ASCII ranges, since QChar's own letter and digit tests would let accented letters
// and other scripts through.
bool isKeyCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// The text as a setup link when its scheme, blanks aside, ends in "otpauth": the blanks before
// the scheme's colon taken out (the grouping put them there while the scheme was typed), the
// selection moved with the characters it stood after. A link pasted after a key's letters is
// kept as written too, to be refused, never cut into a wrong key.
std::optional<TextEditValue> asSetupLink(const TextEditValue& value)
{
    const qsizetype colon = value.text.indexOf(QLatin1Char(':'));
    if (colon < 0) return std::nullopt;
    QString scheme;
    for (qsizetype i = 0; i < colon; ++i)
        if (!value.text[i].isSpace()) scheme += value.text[i];
    if (!scheme.endsWith(QLatin1String("otpauth"), Qt::CaseInsensitive)) return std::nullopt;
    // Each blank removed before a position moves it one to the left. Typing the colon after the
    // grouped "otpa uth" gives "otpa uth:" with the caret at 9; one blank goes, so the caret lands
    // at 8, the end of "otpauth:".
    const auto moved = [&](int position) {
        int blanks = 0;
        for (int i = 0; i < std::min<int>(position, static_cast<int>(colon)); ++i)
            if (value.text[i].isSpace()) ++blanks;
        return position - blanks;
    };
    return TextEditValue{scheme + value.text.mid(colon), moved(value.selectionBase), moved(value.selectionExtent)};
}

}  // namespace

TextEditValue formatTotpKey(const TextEditValue&, const TextEditValue& newValue)
{
    // The mask is for bare keys: it would make a wrong key of a link's letters.
    if (std::optional<TextEditValue> link = asSetupLink(newValue)) return *std::move(link);
    QString kept;
    for (const QChar c : newValue.text) {
        if (isKeyCharacter(c)) kept += c;
    }
    // Cut before grouping, so that the limit counts key characters alone: 144 of them, shown with
    // up to 35 blanks.
    kept.truncate(36 * 4);
    QString grouped;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // A blank is added only together with the character after it: "ABCD" stays as it is and
        // "ABCDE" becomes "ABCD E", so none trails at the caret.
        if (i > 0 && i % 4 == 0) grouped += QLatin1Char(' ');
        grouped += kept[i];
    }
    return TextEditValue::collapsedAtEnd(grouped);
}

QString totpKeyWithoutWhitespace(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace()) out += c;
    return out;
}

std::optional<QString> totpKeyError(const QString& text)
{
    if (totpKeyWithoutWhitespace(text).isEmpty()) return QCoreApplication::translate("NewTotpScanScreen", "This field is required");
    if (!totpKeyOfField(text)) return QCoreApplication::translate("NewTotpScanScreen", "Invalid format");
    return std::nullopt;
}

std::optional<TotpUrlDescriptor> totpKeyOfField(const QString& text)
{
    if (const std::optional<TextEditValue> link = asSetupLink(TextEditValue::collapsedAtEnd(text))) {
        // asSetupLink takes blanks out of the scheme only; those pasted after the link are still
        // there and go here.
        const QByteArray utf8 = link->text.trimmed().toUtf8();
        std::optional<TotpUrlDescriptor> key = totpOfLinkText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        if (!key || !TotpStories::isBase32Secret(key->secret)) return std::nullopt;
        return key;
    }
    const std::string key = totpKeyWithoutWhitespace(text).toStdString();
    if (!TotpStories::isBase32Secret(key)) return std::nullopt;
    return TotpUrlDescriptor::fromSecret(key);
}

int stepGeneratorLength(int length, int delta)
{
    // A step past either end is dropped whole, not shortened: 29 plus 2 stays 29.
    const int next = length + delta;
    if (next < kGeneratorMinLength || next > kGeneratorMaxLength) return length;
    return next;
}

int sliderPositionForLength(int length)
{
    // The integer division puts an odd length on the stop below it: 17 gives (17 - 8) / 2 = 4,
    // which lengthForSliderPosition reads back as 16.
    return std::clamp((length - kGeneratorMinLength) / 2, 0, kGeneratorSliderSteps);
}

int lengthForSliderPosition(int position)
{
    return kGeneratorMinLength + 2 * std::clamp(position, 0, kGeneratorSliderSteps);
}

QString passphraseLocaleKey(const QLocale& locale)
{
    // QLocale already holds the current codes (deprecated ones such as "iw" are read as "he").
    const QString name = locale.name();
    const QStringList parts = name.split(QLatin1Char('_'));
    if (parts.size() >= 2 && locale.territory() != QLocale::AnyTerritory) return parts[0] + QLatin1Char('_') + parts.back();
    return parts[0];
}

QString obscuredText(const QString& text)
{
    // Counted in code points: an emoji stored as a surrogate pair gets one bullet, where the size
    // of the QString would give two.
    return QString(text.toUcs4().size(), QChar(0x2022));
}

QString strengthSuggestionsText(const QStringList& suggestions)
{
    QStringList lines{QStringLiteral("Suggestions :")};
    QStringList seen;
    // The first occurrence of a suggestion keeps its place and later ones are skipped; an empty
    // list leaves the heading alone.
    for (const QString& suggestion : suggestions) {
        if (seen.contains(suggestion)) continue;
        seen << suggestion;
        lines << QStringLiteral("- ") + suggestion;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tessaly

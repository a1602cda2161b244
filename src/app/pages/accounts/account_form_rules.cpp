#include "app/pages/accounts/account_form_rules.h"

#include <algorithm>

#include <QCoreApplication>
#include <boost/url/parse.hpp>

namespace tessaly {

bool isUriReference(std::string_view text)
{
    return boost::urls::parse_uri_reference(text).has_value();
}

std::optional<QString> urlFieldError(const QString& text, int fieldCount)
{
    if (text.isEmpty()) {
        if (fieldCount >= 2) return QCoreApplication::translate("InternetAccountForm", "Cannot have several empty urls.");
        return std::nullopt;
    }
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

TextEditValue formatTotpKey(const TextEditValue&, const TextEditValue& newValue)
{
    QString kept;
    for (const QChar c : newValue.text) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) kept += c;
    }
    kept.truncate(36 * 4);
    QString grouped;
    for (qsizetype i = 0; i < kept.size(); ++i) {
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
    const QString key = totpKeyWithoutWhitespace(text);
    if (key.isEmpty()) return QCoreApplication::translate("NewTotpScanScreen", "This field is required");
    const bool hasAlphanumeric = std::any_of(key.begin(), key.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    });
    if (!hasAlphanumeric) return QCoreApplication::translate("NewTotpScanScreen", "Invalid format");
    return std::nullopt;
}

int stepGeneratorLength(int length, int delta)
{
    const int next = length + delta;
    if (next < kGeneratorMinLength || next > kGeneratorMaxLength) return length;
    return next;
}

int sliderPositionForLength(int length)
{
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
    return QString(text.toUcs4().size(), QChar(0x2022));
}

QString strengthSuggestionsText(const QStringList& suggestions)
{
    QStringList lines{QStringLiteral("Suggestions :")};
    QStringList seen;
    for (const QString& suggestion : suggestions) {
        if (seen.contains(suggestion)) continue;
        seen << suggestion;
        lines << QStringLiteral("- ") + suggestion;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tessaly

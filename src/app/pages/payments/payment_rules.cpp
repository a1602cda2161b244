/*
 * Text and date rules behind the payment forms and the payments tab: masking, the "MM/yy" text in
 * both directions, and the choice between list, empty and no-match content. The validator adapters
 * turn a QString into the std::string a story validator takes, and its message back; no message
 * means the text is accepted.
 */
#include "app/pages/payments/payment_rules.h"

#include "ui/l10n/language.h"

namespace tessaly {

QString hideCharacters(const QString& text)
{
    return QString(text.size(), QChar(0x2022));
}

QString expiryDateText(const DateTime& date)
{
    const DateTime::Fields fields = date.fields();
    // The second modulo keeps the two digits non-negative for a negative year; July 2031 gives
    // "07/31".
    return QStringLiteral("%1/%2").arg(fields.month, 2, 10, QLatin1Char('0')).arg(((fields.year % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

std::optional<DateTime> parseExpiryDate(const QString& text, const DateTime& today)
{
    // Only the presence of a message counts, so its language is fixed. The slices below rely on
    // this check for their positions.
    if (expiryDateValidator(std::string_view(text.toStdString()), "en")) return std::nullopt;
    const int month = text.left(2).toInt();
    const int twoDigits = text.mid(3, 2).toInt();
    const DateTime::Fields now = today.fields();
    const DateTime limit = DateTime::local(now.year + 20, now.month, now.day, now.hour, now.minute, now.second);
    const int century = now.year - now.year % 100;
    DateTime date = DateTime::local(century + twoDigits, month, 1);
    const DateTime floor = DateTime::local(now.year - 80, now.month, now.day, now.hour, now.minute, now.second);
    // With today at 15 June 2024, "06/44" stays 1 June 2044, but "07/44" passes the limit and
    // becomes 1 July 1944. The other branch serves the end of a century: in 2090, "05/05" first
    // gives 2005, before the 2010 floor, and becomes 2105.
    if (date.isAfter(limit)) {
        date = DateTime::local(century - 100 + twoDigits, month, 1);
    } else if (!date.isAfter(floor)) {
        date = DateTime::local(century + 100 + twoDigits, month, 1);
    }
    return date;
}

FieldValidator paymentFieldValidator(std::optional<std::string> (*validator)(FieldText, std::string_view))
{
    // The language is read at each validation, not when the validator is made.
    return [validator](const QString& text) -> std::optional<QString> {
        const std::string typed = text.toStdString();
        const std::optional<std::string> message = validator(std::string_view(typed), Language::localeName().toStdString());
        if (!message) return std::nullopt;
        return QString::fromStdString(*message);
    };
}

FieldValidator requiredFieldValidator()
{
    return [](const QString& text) -> std::optional<QString> {
        const std::string typed = text.toStdString();
        const std::optional<std::string> message =
            useRequiredStringValidator(Language::localeName().toStdString())(std::string_view(typed));
        if (!message) return std::nullopt;
        return QString::fromStdString(*message);
    };
}

PaymentsContent paymentsContent(bool hasItems, const std::string& query)
{
    if (hasItems) return PaymentsContent::list;
    return query.empty() ? PaymentsContent::empty : PaymentsContent::noMatch;
}

}  // namespace tessaly

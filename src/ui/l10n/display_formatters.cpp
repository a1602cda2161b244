/*
 * Turns model values into texts and icons for display, and reshapes what is typed into input
 * fields. The edit formatters take the old and the new value and return the one to keep, holding
 * no state between calls; the input masks are built once and shared. The time texts are computed
 * from two given instants and never read the clock themselves. They cut the difference down to
 * whole units and run through a ladder of thresholds in which each test relies on the ones before
 * it, so the order of the tests matters.
 */
#include "ui/l10n/display_formatters.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include <QCoreApplication>
#include <QDateTime>

#include "model/views/connector_account_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "ui/theme/assets.h"
#include "ui/theme/palette.h"

namespace tessaly {

namespace {

// ASCII only: accented letters and the digits of other scripts are dropped by the mask like
// separators.
bool isMaskInput(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

std::string kindName(const CredentialElementState& element)
{
    const char* mangled = typeid(element).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cuts the namespaces off: tessaly::SecureCodeState becomes SecureCodeState.
    if (const auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace

TextEditValue formatBlankSpaceEveryFourDigits(const TextEditValue&, const TextEditValue& newValue)
{
    // A selection based at the start is kept with its text as it came, since the value built below
    // would put the cursor at the end.
    if (newValue.selectionBase == 0) return newValue;
    QString result;
    const qsizetype count = newValue.text.size();
    for (qsizetype i = 0; i < count; ++i) {
        result += newValue.text[i];
        // No space follows the last character: 1234 stays as it is, and 12345 becomes 1234 5.
        if ((i + 1) % 4 == 0 && i + 1 != count) result += u' ';
    }
    return TextEditValue::collapsedAtEnd(result);
}

TextEditValue formatUpperCase(const TextEditValue&, const TextEditValue& newValue)
{
    return {newValue.text.toUpper(), newValue.selectionBase, newValue.selectionExtent};
}

TextEditValue formatExpiryDate(const TextEditValue& oldValue, const TextEditValue& newValue)
{
    const qsizetype oldLength = oldValue.text.size();
    const qsizetype count = newValue.text.size();
    QString result;
    for (qsizetype i = 0; i < count; ++i) {
        const QChar c = newValue.text[i];
        if (c != u'/') result += c;
        // Slashes in the input are dropped above and a single one is put back at the second
        // position: typing 2 after 1 gives 12/, and pasting 1225 gives 12/25. When the text
        // shrinks, no slash is added at its very end, so deleting the slash of 12/ leaves 12
        // instead of bringing it straight back.
        if (i % 2 == 1 && !result.contains(u'/') && (oldLength < count || i != count - 1)) result += u'/';
    }
    return TextEditValue::collapsedAtEnd(result);
}

// Each X of the pattern takes one letter or digit; the pattern's other characters are written only
// when a further input character needs a place behind them. With the pairing code's mask, eight
// characters give no dash and the ninth brings it along. Separators in the input are skipped, so
// text already in that form comes out unchanged.
QString InputMask::apply(const QString& input) const
{
    QString result;
    qsizetype position = 0;
    for (const QChar c : input) {
        if (!isMaskInput(c)) continue;
        while (position < m_pattern.size() && m_pattern[position] != u'X') result += m_pattern[position++];
        // The pattern is used up: the rest of the input is dropped.
        if (position >= m_pattern.size()) break;
        result += c;
        ++position;
    }
    return result;
}

const InputMask& TessalyFormatters::totpKeyFormatter()
{
    // 36 groups of four hold at most 144 characters, or 179 with the 35 spaces between them.
    static const InputMask mask([] {
        QStringList groups;
        for (int i = 0; i < 36; ++i) groups << QStringLiteral("XXXX");
        return groups.join(u' ');
    }());
    return mask;
}

const InputMask& TessalyFormatters::pairingCodeFormatter()
{
    // Holds at most 24 characters, or 26 with the two dashes.
    static const InputMask mask(QStringLiteral("XXXXXXXX-XXXXXXXX-XXXXXXXX"));
    return mask;
}

QString TessalyFormatters::formatTrashDeletionDate(const DateTime& date, const QLocale& locale)
{
    // The stored instant is shown in the computer's time zone, which can move it to a neighbouring
    // day.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(date.millisecondsSinceEpoch(), Qt::LocalTime);
    // The short date pattern, with the year always in full as the numeric "yMd" skeleton has it.
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // M/d/yy becomes M/d/yyyy. A pattern that already has yyyy must be left alone, as replacing
    // each yy in it would double the year to eight letters.
    if (!pattern.contains(QLatin1String("yyyy"))) pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(local.date(), pattern) + u' ' + locale.toString(local.time(), QStringLiteral("HH:mm"));
}

QString remainingTimeFromDate(const DateTime& date, const DateTime& now)
{
    // The divisions drop the remainder, so a unit in the plural is used only from two whole ones:
    // 47 hours and 59 minutes make days 1 and hours 47, which reads "47 hours left".
    const std::int64_t micros = (date - now).count();
    const std::int64_t seconds = micros / 1'000'000;
    const std::int64_t minutes = seconds / 60;
    const std::int64_t hours = minutes / 60;
    const std::int64_t days = hours / 24;
    if (days > 1) return QCoreApplication::translate("DisplayFormatters", "%1 days left").arg(days);
    if (hours > 1) return QCoreApplication::translate("DisplayFormatters", "%1 hours left").arg(hours);
    // Takes 60 to 119 minutes, as two whole hours or more have returned above.
    if (minutes > 59) return QCoreApplication::translate("DisplayFormatters", "1 hour left");
    if (minutes > 1) return QCoreApplication::translate("DisplayFormatters", "%1 minutes left").arg(minutes);
    if (seconds > 59) return QCoreApplication::translate("DisplayFormatters", "1 minute left");
    // A date already past gives negative numbers, which fail all the tests above and end here.
    if (seconds < 1) return QCoreApplication::translate("DisplayFormatters", "expired");
    return QCoreApplication::translate("DisplayFormatters", "less than a minute left");
}

StrengthIcon strengthIconForList(const DetailedStrength& strength)
{
    switch (strength.agg) {
    case AggStrength::red:
        return {MaterialGlyph::gppBad, palette::kErrorRed};
    case AggStrength::orange:
        return {MaterialGlyph::gppMaybe, palette::kWarningOrange};
    case AggStrength::green:
        return {MaterialGlyph::gppGood, palette::kTeal};
    case AggStrength::unknown:
        break;
    }
    // The neutral icon also serves a value outside the enumeration.
    return {MaterialGlyph::shield, palette::kDisabledGrey};
}

QString strengthDescription(const DetailedStrength& strength)
{
    // Zero means that the password is not reused. The singular and plural are separate literals,
    // so each has its own entry for the translators.
    const auto n = strength.duplicateCount;
    switch (strength.agg) {
    case AggStrength::unknown:
        return QCoreApplication::translate("DisplayFormatters", "The password strength could not be evaluated. Please contact us.");
    case AggStrength::green:
        return QCoreApplication::translate("DisplayFormatters", "Robust and unique, it's perfect!");
    // Reused once takes the singular.
    case AggStrength::orange:
        // Uniqueness is settled first, so the entropic strength below only words the reused cases.
        if (n == 0) return QCoreApplication::translate("DisplayFormatters", "Somewhat weak but no reused. Think about changing it.");
        if (strength.entropic == EntropicStrength::medium) {
            if (n == 1) return QCoreApplication::translate("DisplayFormatters", "Somewhat weak and reused %1 time. Think about changing it.").arg(n);
            return QCoreApplication::translate("DisplayFormatters", "Somewhat weak and reused %1 times. Think about changing it.").arg(n);
        }
        if (n == 1) return QCoreApplication::translate("DisplayFormatters", "Robust but reused %1 time. Think about changing it.").arg(n);
        return QCoreApplication::translate("DisplayFormatters", "Robust but reused %1 times. Think about changing it.").arg(n);
    case AggStrength::red:
        // For a reused password the entropic strength picks the opening words: medium with n = 2
        // gives "Somewhat weak but reused 2 times. Change it urgently!"
        if (n == 0) return QCoreApplication::translate("DisplayFormatters", "Very weak (but unique). Change it urgently!");
        if (strength.entropic == EntropicStrength::weak) {
            if (n == 1) return QCoreApplication::translate("DisplayFormatters", "Very weak and reused %1 time. Change it urgently!").arg(n);
            return QCoreApplication::translate("DisplayFormatters", "Very weak and reused %1 times. Change it urgently!").arg(n);
        }
        if (strength.entropic == EntropicStrength::medium) {
            if (n == 1) return QCoreApplication::translate("DisplayFormatters", "Somewhat weak but reused %1 time. Change it urgently!").arg(n);
            return QCoreApplication::translate("DisplayFormatters", "Somewhat weak but reused %1 times. Change it urgently!").arg(n);
        }
        if (n == 1) return QCoreApplication::translate("DisplayFormatters", "Robust but reused %1 time. Change it urgently!").arg(n);
        return QCoreApplication::translate("DisplayFormatters", "Robust but reused %1 times. Change it urgently!").arg(n);
    }
    // Each case above returns, so this is reached only by a value outside the enumeration.
    return QCoreApplication::translate("DisplayFormatters", "The password strength could not be evaluated. Please contact us.");
}

QString elementIconPath(const CredentialElementState& element)
{
    if (dynamic_cast<const SecureCodeState*>(&element)) return Assets::digicode.path();
    if (dynamic_cast<const InternetAccountState*>(&element)) return Assets::website.path();
    if (dynamic_cast<const ConnectorAccountState*>(&element)) return Assets::logoMargin.path();
    // A new kind of element needs its own test above; until then it ends in this exception, which
    // names its type.
    throw std::logic_error("No icon for type " + kindName(element));
}

QString formatTimeAgo(const DateTime& then, const DateTime& now)
{
    // If then lies after now the number is negative and the text is "a moment ago".
    const std::int64_t seconds = (now - then).count() / 1'000'000;
    const std::int64_t minutes = seconds / 60;
    const std::int64_t hours = minutes / 60;
    const std::int64_t days = hours / 24;
    // Months count as 30 days and years as 365, whatever the calendar says: 364 days read "12
    // months ago", and 730 days "2 years ago".
    const std::int64_t months = days / 30;
    const std::int64_t years = days / 365;
    if (seconds < 45) return QCoreApplication::translate("DisplayFormatters", "a moment ago");
    if (seconds < 90) return QCoreApplication::translate("DisplayFormatters", "a minute ago");
    // From 90 seconds the minutes are counted, from 90 minutes the hours: one of each still comes.
    if (minutes == 1) return QCoreApplication::translate("DisplayFormatters", "%1 minute ago").arg(minutes);
    if (minutes < 45) return QCoreApplication::translate("DisplayFormatters", "%1 minutes ago").arg(minutes);
    if (minutes < 90) return QCoreApplication::translate("DisplayFormatters", "about an hour ago");
    if (hours == 1) return QCoreApplication::translate("DisplayFormatters", "%1 hour ago").arg(hours);
    if (hours < 24) return QCoreApplication::translate("DisplayFormatters", "%1 hours ago").arg(hours);
    if (hours < 48) return QCoreApplication::translate("DisplayFormatters", "a day ago");
    // At least 48 hours have passed here, so days is 2 or more and needs no singular.
    if (days < 30) return QCoreApplication::translate("DisplayFormatters", "%1 days ago").arg(days);
    if (days < 60) return QCoreApplication::translate("DisplayFormatters", "about a month ago");
    // From 60 days on, months is at least 2.
    if (days < 365) return QCoreApplication::translate("DisplayFormatters", "%1 months ago").arg(months);
    if (years < 2) return QCoreApplication::translate("DisplayFormatters", "about a year ago");
    return QCoreApplication::translate("DisplayFormatters", "%1 years ago").arg(years);
}

}  // namespace tessaly

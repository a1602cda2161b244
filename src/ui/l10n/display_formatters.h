#pragma once

#include <QLocale>
#include <QRgb>
#include <QString>

#include "core/date_time.h"
#include "model/strength/detailed_strength.h"
#include "ui/theme/material_icon.h"

namespace tessaly {

class CredentialElementState;

// A text field's value: its text and its selection (base and extent, in UTF-16 units).
struct TextEditValue {
    QString text;
    int selectionBase = 0;
    int selectionExtent = 0;

    static TextEditValue collapsedAtEnd(QString text)
    {
        const int end = static_cast<int>(text.size());
        return {std::move(text), end, end};
    }
    friend bool operator==(const TextEditValue&, const TextEditValue&) = default;
};

// Card number: a blank after every fourth character but the last, caret at the end; a change
// whose caret lands at the start is kept as typed.
TextEditValue formatBlankSpaceEveryFourDigits(const TextEditValue& oldValue, const TextEditValue& newValue);
// The new text in upper case, selection unchanged.
TextEditValue formatUpperCase(const TextEditValue& oldValue, const TextEditValue& newValue);
// Card expiry "MM/yy": the separator follows the month while typing and can be erased.
TextEditValue formatExpiryDate(const TextEditValue& oldValue, const TextEditValue& newValue);

// An input mask: each "X" of the pattern takes one letter or digit of the input, every other
// character of the pattern is written by the mask; other input characters and input beyond the
// pattern are dropped. A separator is written only once a character follows it.
class InputMask {
public:
    explicit InputMask(QString pattern) : m_pattern(std::move(pattern)) {}
    QString apply(const QString& input) const;
    const QString& pattern() const noexcept { return m_pattern; }

private:
    QString m_pattern;
};

class TessalyFormatters {
public:
    TessalyFormatters() = delete;

    // 36 groups of four separated by single blanks.
    static const InputMask& totpKeyFormatter();
    // "XXXXXXXX-XXXXXXXX-XXXXXXXX".
    static const InputMask& pairingCodeFormatter();
    // The card expiry date format of the payment pages.
    static constexpr const char* kExpiryDateFormat = "MM/yy";

    // Local time, the locale's numeric year-month-day date, then hours and minutes on a 24-hour
    // clock ("31/01/2025 14:05" in French).
    static QString formatTrashDeletionDate(const DateTime& date, const QLocale& locale);
};

// "3 days left", "1 hour left", "expired"... in the loaded language.
QString remainingTimeFromDate(const DateTime& date, const DateTime& now = DateTime::now());

// The list icon of a password's strength (30 units).
struct StrengthIcon {
    MaterialGlyph glyph;
    QRgb color;
};
StrengthIcon strengthIconForList(const DetailedStrength& strength);
// The advice text of a password's strength in the loaded language.
QString strengthDescription(const DetailedStrength& strength);

// The asset path of an element kind's picture; any kind but secure codes, internet accounts and
// connector accounts is a programming error (std::logic_error "No icon for type <kind>").
QString elementIconPath(const CredentialElementState& element);

// How long ago `then` was, in the loaded language ("5 minutes ago", "il y a 5 minutes").
QString formatTimeAgo(const DateTime& then, const DateTime& now = DateTime::now());

}  // namespace tessaly

#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "core/date_time.h"
#include "stories/validators/validators.h"

namespace tessaly {

// One bullet per UTF-16 unit of the text: a hidden value keeps its length, blanks included.
QString hideCharacters(const QString& text);

// "MM/yy" of a card's expiry date.
QString expiryDateText(const DateTime& date);
// The first day of the month of a valid "MM/yy" text, at local midnight. The two-digit year is
// put in the century that places the date at most 20 years after `today`, else one century
// earlier. Nothing for a text that is not a valid "MM/yy".
std::optional<DateTime> parseExpiryDate(const QString& text, const DateTime& today = DateTime::now());

// A form validator over one of the stories' validators, in the loaded language.
using FieldValidator = std::function<std::optional<QString>(const QString&)>;
FieldValidator paymentFieldValidator(std::optional<std::string> (*validator)(FieldText, std::string_view));
FieldValidator requiredFieldValidator();

// What the payments tab shows under its hint.
enum class PaymentsContent { empty, list, noMatch };
PaymentsContent paymentsContent(bool hasItems, const std::string& query);

}  // namespace tessaly

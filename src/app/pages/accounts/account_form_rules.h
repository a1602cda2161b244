#pragma once

#include <optional>
#include <string_view>

#include <QLocale>
#include <QString>
#include <QStringList>

#include "model/elements/totp_url_descriptor.h"
#include "ui/l10n/display_formatters.h"

namespace tessaly {

// A syntactically valid URI reference (RFC 3986): relative ones pass, so a bare word does.
bool isUriReference(std::string_view text);
// The message under one web-address field, given how many there are.
std::optional<QString> urlFieldError(const QString& text, int fieldCount);
// "Website address (URL)", numbered from 1 when there are two fields or more.
QString urlFieldLabel(int position, int fieldCount);

// The one-time-password key as typed: letters and digits only, in groups of four separated by
// blanks, at most 36 groups; the caret at the end. A setup link (a text whose scheme ends in
// "otpauth", in any letter case) is kept as typed, without the blanks the grouping put in its
// scheme while it was being typed.
TextEditValue formatTotpKey(const TextEditValue& oldValue, const TextEditValue& newValue);
// The key without its white space; its message when it cannot be saved.
QString totpKeyWithoutWhitespace(const QString& text);
std::optional<QString> totpKeyError(const QString& text);
// The key the field gives: a setup link read as an import reads one (secret, algorithm, digits
// and period), or the bare key without its white space. Nothing when the text gives no key: a
// link that is no valid one-time-password link or whose numbers cannot be read, or a secret (of
// a link, or bare) that is not Base32, since no code could be made of it.
std::optional<TotpUrlDescriptor> totpKeyOfField(const QString& text);

// The generator's lengths: 8 to 30; the slider stops at even lengths only.
inline constexpr int kGeneratorMinLength = 8;
inline constexpr int kGeneratorMaxLength = 30;
inline constexpr int kGeneratorInitialLength = 16;
int stepGeneratorLength(int length, int delta);
int sliderPositionForLength(int length);
int lengthForSliderPosition(int position);
inline constexpr int kGeneratorSliderSteps = (kGeneratorMaxLength - kGeneratorMinLength) / 2;
// The passphrase language key of a locale: "fr", "fr_CA", "en_US"... in the codes' current form.
QString passphraseLocaleKey(const QLocale& locale);

// One "•" per character of the text.
QString obscuredText(const QString& text);

// "Suggestions :" then one "- " line per distinct suggestion, in order.
QString strengthSuggestionsText(const QStringList& suggestions);

}  // namespace tessaly

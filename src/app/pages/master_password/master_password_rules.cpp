/*
 * Compares a master password with its repetition and turns a guess logarithm into the colour,
 * label and fill of the strength meter.
 */
#include "app/pages/master_password/master_password_rules.h"

#include <QCoreApplication>

#include "stories/strength/password_strength.h"
#include "ui/theme/palette.h"

namespace tessaly {

bool checkPasswordMatch(const QString& password, const QString& repetition)
{
    // Two empty fields are equal but do not count as a match, which keeps a blank page from being
    // submitted.
    return !password.isEmpty() && password == repetition;
}

bool checkPassword1StartWith2(const QString& password, const QString& repetition)
{
    return password.startsWith(repetition);
}

StrengthMeter strengthMeter(double guessesLog10)
{
    const AggStrength kind = stregnthFromGuessesLog10(guessesLog10);
    // Starts with the look of an unknown strength, grey and a question mark. The known kinds
    // replace both, while the fill depends on the guesses alone.
    StrengthMeter meter{kind, strengthMeterFill(guessesLog10), palette::color(palette::kDisabledGrey), QStringLiteral("?")};
    switch (kind) {
    case AggStrength::red:
        meter.color = palette::color(palette::kErrorRed);
        meter.label = QCoreApplication::translate("MasterPasswordStrengthWidget", "Weak").toUpper();
        break;
    case AggStrength::orange:
        meter.color = palette::color(palette::kWarningOrange);
        meter.label = QCoreApplication::translate("MasterPasswordStrengthWidget", "Strong").toUpper();
        break;
    case AggStrength::green:
        meter.color = palette::color(palette::kTeal);
        meter.label = QCoreApplication::translate("MasterPasswordStrengthWidget", "Very strong").toUpper();
        break;
    case AggStrength::unknown:
        break;
    }
    return meter;
}

}  // namespace tessaly

#pragma once

#include <QColor>
#include <QString>

#include "model/strength/detailed_strength.h"

namespace tessaly {

// The password is not empty and equals its repetition.
bool checkPasswordMatch(const QString& password, const QString& repetition);
// The password starts with the repetition (an empty repetition is a prefix).
bool checkPassword1StartWith2(const QString& password, const QString& repetition);

// What the master password strength meter shows for a guess logarithm.
struct StrengthMeter {
    AggStrength kind;
    // The part of the bar filled, from 0.1 to 1.
    double fill;
    QColor color;
    // In capitals.
    QString label;
};
StrengthMeter strengthMeter(double guessesLog10);

}  // namespace tessaly

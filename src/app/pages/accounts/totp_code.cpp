/*
 * Groups one-time-password characters for display and holds the clock and timer speed shared by
 * the whole process.
 */
#include "app/pages/accounts/totp_code.h"

#include <QDateTime>

namespace tessaly {
namespace {

TotpTiming& timing()
{
    static TotpTiming value;
    return value;
}

}  // namespace

QString groupTotpCode(const QString& code)
{
    QString grouped;
    for (qsizetype i = 0; i < code.size(); ++i) {
        grouped += code[i];
        if ((i + 1) % 3 == 0) grouped += QLatin1Char(' ');
    }
    return grouped;
}

const TotpTiming& totpTiming()
{
    TotpTiming& value = timing();
    // Defaults are filled in on every read, so callers can call nowMs and divide by timeScale
    // without checks.
    if (!value.nowMs) value.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (value.timeScale <= 0) value.timeScale = 1.0;
    return value;
}

void setTotpTiming(TotpTiming timing_)
{
    timing() = std::move(timing_);
}

}  // namespace tessaly

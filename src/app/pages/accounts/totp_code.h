#pragma once

#include <cstdint>
#include <functional>

#include <QString>

namespace tessaly {

// A blank after every complete group of three characters ("123 456 ", "123 456 78").
QString groupTotpCode(const QString& code);

// The clock and timer speed of the one-time-password card: tests freeze the clock and run the
// countdowns faster.
struct TotpTiming {
    std::function<std::int64_t()> nowMs;
    double timeScale = 1.0;
};
const TotpTiming& totpTiming();
// Nothing restores the wall clock at real speed.
void setTotpTiming(TotpTiming timing);

}  // namespace tessaly

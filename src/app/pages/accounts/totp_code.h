#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <QString>

#include "model/elements/totp_url_descriptor.h"

namespace tessaly {

// The time-based one-time password (RFC 6238) of a key at a Unix time in seconds: the secret read
// as Base32 after dropping blanks, hyphens and "=" padding (letters in any case), HMAC with the
// key's algorithm (SHA-1 unless SHA256 or SHA512), its digits (6 by default) and period (30 by
// default). Raises std::invalid_argument, without the secret, when the secret is not Base32.
std::string computeTotpCode(const TotpUrlDescriptor& key, std::int64_t unixSeconds);

// Seconds left in the current 30-second window, from 1 to 30, at that second of the minute.
int remainingTotpSeconds(int secondOfMinute);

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

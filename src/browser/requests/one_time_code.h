#pragma once

#include <cstdint>
#include <string>

#include "model/elements/totp_url_descriptor.h"

namespace tessaly {

// The one-time code an extension asks for, kept behind these two calls so that the app's
// one-time-password stories can take their place.
//
// The code of the descriptor at `unixSeconds` (RFC 6238): the secret upper-cased, without blanks
// and "=" padding, Base32-decoded as the key; SHA1, SHA256 or SHA512 (any letter case; SHA1 when
// none); `digits` (6 when none) in decimal with leading zeros; `period` seconds (30 when none).
// When that fails, the secret's own characters are the key and SHA256 the algorithm when none is
// set. Raises std::invalid_argument when that fails too. The secret never appears in a message.
std::string oneTimeCodeAt(const TotpUrlDescriptor& descriptor, std::int64_t unixSeconds);
// The same at the current time.
std::string currentOneTimeCode(const TotpUrlDescriptor& descriptor);

// The seconds left in the current 30-second window of the local clock: 30 minus the second of
// the minute modulo 30, so 1 to 30.
int remainingOneTimeCodeSeconds(int secondOfMinute);
int remainingOneTimeCodeSeconds();

}  // namespace tessaly

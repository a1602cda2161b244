#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/uri.h"
#include "model/elements/totp_url_descriptor.h"

namespace tessaly {

// What an "otpauth" link holds.
struct TotpInitialData {
    // Possibly empty.
    std::string issuer;
    std::optional<std::string> login;
    TotpUrlDescriptor totp;

    friend bool operator==(const TotpInitialData&, const TotpInitialData&) = default;
};

// Time-based one-time passwords (RFC 6238) of the keys that internet accounts carry.
class TotpStories {
public:
    TotpStories() = delete;

    // Scheme "otpauth", host "totp" and a "secret" query parameter, whatever its value.
    static bool validateTotpUri(const Uri& uri);

    // The label "issuer:login" (percent-decoded; anything after a second ":" dropped) or, without
    // a colon, the label as issuer and no login; without a label the "issuer" parameter. A link
    // that fails validateTotpUri raises std::invalid_argument; an unreadable "digits" or
    // "period" raises FormatException.
    static TotpInitialData extractDataFromUri(const Uri& uri);

    // The code of the present time.
    static std::string generateTotp(const TotpUrlDescriptor& totp);
    // The code of the time step holding `unixSeconds`. The secret is Base32 once blanks and
    // hyphens are taken out; a secret that is not Base32 at all is keyed by its own bytes.
    static std::string generateTotpAt(const TotpUrlDescriptor& totp, std::int64_t unixSeconds);

    // Whether the secret is a key in Base32 as generateTotpAt reads it (blanks, hyphens, lower
    // case and trailing padding allowed) that gives at least one byte.
    static bool isBase32Secret(std::string_view secret);

    // Whole seconds before the key's code changes, 1 to its period.
    static std::int64_t remainingTotpSeconds(const TotpUrlDescriptor& totp);
    static std::int64_t remainingTotpSecondsAt(const TotpUrlDescriptor& totp, std::int64_t unixSeconds);
};

}  // namespace tessaly

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "model/elements/hash_code.h"

namespace tessaly {

class Uri;

// The time-based one-time-password parameters of an internet account. An absent parameter
// means the code generator's default.
struct TotpUrlDescriptor {
    // The shared secret as given (normally Base32).
    std::string secret;
    // "SHA1", "SHA256" or "SHA512" when this app chose it; a link's own text otherwise.
    std::optional<std::string> algorithm = {};
    std::optional<std::int64_t> digits = {};
    std::optional<std::int64_t> period = {};

    static TotpUrlDescriptor fromSecret(std::string secret);

    // From an "otpauth://totp/..." link already checked to carry a "secret" parameter. The
    // algorithm is kept as written; "digits" or "period" that are not decimal integers, or
    // "digits" above 10, raise FormatException.
    static TotpUrlDescriptor fromValidatedUri(const Uri& uri);

    // From a KeePass entry's settings: "HMAC-SHA-1", "HMAC-SHA-256" and "HMAC-SHA-512" name the
    // algorithm, any other name leaves it absent; a length or period that is not a decimal
    // integer, or a length above 10, raises FormatException.
    static TotpUrlDescriptor fromKeepass(std::optional<std::string_view> algorithm,
                                         std::optional<std::string_view> digits,
                                         std::optional<std::string_view> period,
                                         std::string secret);

    // Whether an algorithm has a link form: SHA1, SHA256 or SHA512, in any letter case.
    static bool isLinkAlgorithm(std::string_view algorithm);

    // "otpauth://totp/?secret=...", then "&algorithm=", "&digits=", "&period=" for the parameters
    // that are present. An algorithm other than SHA1, SHA256 or SHA512 (in any letter case) has
    // no link form and raises std::invalid_argument.
    std::string toOtpauthUrl() const;

    // The same key without an algorithm that has no link form ("MD5", ""): the codes take the
    // default for such a name as for none, so the key gives the same codes and always has a link.
    TotpUrlDescriptor withLinkForm() const;

    // Leaves the secret out.
    std::string toString() const;

    std::size_t hashCode() const noexcept;

    friend bool operator==(const TotpUrlDescriptor&, const TotpUrlDescriptor&) = default;
};

// The JSON form {"s", "a", "d", "p"}: absent parameters are left out rather than written as null.
// Reading refuses "d" above 10 as it refuses a "d" that is no integer (JsonReadError).
struct TotpDescriptorConverter {
    static TotpUrlDescriptor fromJson(const boost::json::object& object);
    static boost::json::object toJson(const TotpUrlDescriptor& descriptor);
    // For an optional descriptor field: null when absent.
    static boost::json::value toJsonOrNull(const std::optional<TotpUrlDescriptor>& descriptor);
};

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::TotpUrlDescriptor)

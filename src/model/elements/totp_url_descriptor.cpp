/*
 * Builds one-time-password parameters from a bare secret, a link, KeePass settings or JSON, and
 * writes them back as a link or JSON. Numbers that arrive as text go through parseDecimal, and
 * each way in that takes a length applies the kMaxDigits bound. An algorithm from a link or JSON
 * is kept unchecked until a link is written, so withLinkForm has to come before toOtpauthUrl when
 * the name may be unsupported. An absent parameter stays absent instead of being filled with a
 * default.
 */
#include "model/elements/totp_url_descriptor.h"

#include <charconv>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/format_exception.h"
#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/uri.h"
#include "core/uri_component.h"
#include "model/elements/debug_text.h"

namespace tessaly {
namespace {

bool isAsciiSpace(char c)
{
    // Explicit comparisons do not depend on the locale, unlike std::isspace, and work for negative
    // char values.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A decimal integer with an optional sign and white space around it.
std::int64_t parseDecimal(std::string_view text)
{
    std::string_view digits = text;
    while (!digits.empty() && isAsciiSpace(digits.front())) {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && isAsciiSpace(digits.back())) {
        digits.remove_suffix(1);
    }
    // std::from_chars takes a minus but no plus, so one plus is dropped: "+30" becomes "30". In
    // "+-5" it stays and makes the parse fail, as does a lone "+".
    if (!digits.empty() && digits.front() == '+' && digits.size() > 1 && digits[1] != '-') {
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Stopping early counts as failure: for "30s" the parse ends at the "s", short of the end. A
    // value beyond 64 bits comes back as an error too.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw FormatException("Invalid radix-10 number\n" + std::string(text));
    }
    return value;
}

// The first match wins when a name is repeated. The pointer refers into parameters and is valid
// only as long as they are.
const std::string* findParameter(const QueryParameters& parameters, std::string_view name)
{
    for (const auto& [key, value] : parameters) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

std::optional<std::int64_t> optionalDecimal(std::optional<std::string_view> text)
{
    return text ? std::optional(parseDecimal(*text)) : std::nullopt;
}

// A code is at most 10 places long (a 31-bit value); more would only pad it with zeros, up to
// gigabytes for a number a link or a file may hold.
constexpr std::int64_t kMaxDigits = 10;

std::optional<std::int64_t> digitsOf(std::optional<std::string_view> text)
{
    const std::optional<std::int64_t> digits = optionalDecimal(text);
    // digits has a value only if text had one, so text can be dereferenced for the message.
    if (digits && *digits > kMaxDigits) {
        throw FormatException("A one-time password has at most 10 digits\n" + std::string(*text));
    }
    return digits;
}

// Letters, digits and "-._~" stay; a blank becomes "+"; every other byte is "%XX".
void appendQueryComponent(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        // Going through unsigned char keeps the table index within 0 to 15 for bytes above 0x7F:
        // 0xC3 gives "%C3", where a negative char would index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
}

// Expects out to hold the query alone, since any text in it is taken for an earlier parameter and
// brings an "&". An empty value leaves just the name, without "=".
void appendParameter(std::string& out, std::string_view name, std::string_view value)
{
    if (!out.empty()) {
        out += '&';
    }
    appendQueryComponent(out, name);
    if (!value.empty()) {
        out += '=';
        appendQueryComponent(out, value);
    }
}

std::string upperCased(std::string_view algorithm)
{
    std::string upper(algorithm);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// A stored "sha256" goes out as "SHA256"; the descriptor itself keeps its spelling.
std::string canonicalAlgorithm(std::string_view algorithm)
{
    if (!TotpUrlDescriptor::isLinkAlgorithm(algorithm)) {
        throw std::invalid_argument("Unsupported one-time-password algorithm");
    }
    return upperCased(algorithm);
}

}  // namespace

bool TotpUrlDescriptor::isLinkAlgorithm(std::string_view algorithm)
{
    const std::string upper = upperCased(algorithm);
    return upper == "SHA1" || upper == "SHA256" || upper == "SHA512";
}

TotpUrlDescriptor TotpUrlDescriptor::fromSecret(std::string secret)
{
    return TotpUrlDescriptor{.secret = std::move(secret)};
}

TotpUrlDescriptor TotpUrlDescriptor::fromValidatedUri(const Uri& uri)
{
    // The pointers below refer into this list, so it has to live until the values are copied.
    const QueryParameters parameters = parseFormQuery(uri.query().value_or(std::string()));
    const std::string* secret = findParameter(parameters, "secret");
    const std::string* algorithm = findParameter(parameters, "algorithm");
    const std::string* digits = findParameter(parameters, "digits");
    const std::string* period = findParameter(parameters, "period");
    TotpUrlDescriptor descriptor;
    descriptor.secret = secret != nullptr ? *secret : std::string();
    if (algorithm != nullptr) {
        descriptor.algorithm = *algorithm;
    }
    if (digits != nullptr) {
        descriptor.digits = digitsOf(*digits);
    }
    if (period != nullptr) {
        descriptor.period = parseDecimal(*period);
    }
    return descriptor;
}

TotpUrlDescriptor TotpUrlDescriptor::fromKeepass(std::optional<std::string_view> algorithm,
                                                 std::optional<std::string_view> digits,
                                                 std::optional<std::string_view> period,
                                                 std::string secret)
{
    TotpUrlDescriptor descriptor;
    // The comparison is exact, and an absent optional equals none of these names, so it falls
    // through and leaves the algorithm absent.
    if (algorithm == "HMAC-SHA-256") {
        descriptor.algorithm = "SHA256";
    } else if (algorithm == "HMAC-SHA-512") {
        descriptor.algorithm = "SHA512";
    } else if (algorithm == "HMAC-SHA-1") {
        descriptor.algorithm = "SHA1";
    }
    descriptor.digits = digitsOf(digits);
    descriptor.period = optionalDecimal(period);
    descriptor.secret = std::move(secret);
    return descriptor;
}

std::string TotpUrlDescriptor::toOtpauthUrl() const
{
    std::string query;
    appendParameter(query, "secret", secret);
    if (algorithm) {
        appendParameter(query, "algorithm", canonicalAlgorithm(*algorithm));
    }
    if (digits) {
        appendParameter(query, "digits", std::to_string(*digits));
    }
    if (period) {
        appendParameter(query, "period", std::to_string(*period));
    }
    // The prefix goes on last because appendParameter takes a non-empty string to hold a parameter
    // already. Secret "ABC" with 6 digits gives "secret=ABC&digits=6" after the prefix.
    return "otpauth://totp/?" + query;
}

TotpUrlDescriptor TotpUrlDescriptor::withLinkForm() const
{
    TotpUrlDescriptor key = *this;
    if (key.algorithm && !isLinkAlgorithm(*key.algorithm)) key.algorithm.reset();
    return key;
}

std::string TotpUrlDescriptor::toString() const
{
    return DebugText("TotpUrlDescriptor(")
        .field("algorithm", algorithm)
        .field("digits", digits)
        .field("period", period)
        .close();
}

std::size_t TotpUrlDescriptor::hashCode() const noexcept
{
    // The secret takes part although toString omits it, matching the memberwise operator==.
    return hashValues(std::string_view("TotpUrlDescriptor"), secret, algorithm, digits, period);
}

TotpUrlDescriptor TotpDescriptorConverter::fromJson(const boost::json::object& object)
{
    TotpUrlDescriptor descriptor;
    descriptor.secret = json::read<json::Text>(object, "s");
    descriptor.algorithm = json::readOptional<json::Text>(object, "a");
    descriptor.digits = json::readOptional<json::Integer>(object, "d");
    // The same bound as in digitsOf, raised here as a JsonReadError that names the key instead of
    // a FormatException.
    if (descriptor.digits && *descriptor.digits > kMaxDigits) {
        throw JsonReadError("A one-time password has at most 10 digits", "d", "TotpUrlDescriptor");
    }
    descriptor.period = json::readOptional<json::Integer>(object, "p");
    return descriptor;
}

boost::json::object TotpDescriptorConverter::toJson(const TotpUrlDescriptor& descriptor)
{
    boost::json::object out;
    out["s"] = descriptor.secret;
    if (descriptor.algorithm) {
        out["a"] = *descriptor.algorithm;
    }
    if (descriptor.digits) {
        out["d"] = *descriptor.digits;
    }
    if (descriptor.period) {
        out["p"] = *descriptor.period;
    }
    return out;
}

boost::json::value TotpDescriptorConverter::toJsonOrNull(
    const std::optional<TotpUrlDescriptor>& descriptor)
{
    // Wrapping both branches gives the conditional operator one common type.
    return descriptor ? boost::json::value(toJson(*descriptor)) : boost::json::value(nullptr);
}

}  // namespace tessaly

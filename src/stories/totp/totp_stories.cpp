/*
 * Reads "otpauth" links and computes time-based one-time passwords from the keys they carry. A
 * code is made in three stages: the secret becomes key bytes, the time becomes a step counter, and
 * the HMAC of that counter is cut down to decimal digits. The variants that take a time hold the
 * logic, and the others call them with the system clock. Code generation and the countdown share
 * one period rule, so both change at the same second.
 */
#include "stories/totp/totp_stories.h"

#include <chrono>
#include <stdexcept>
#include <string_view>

#include <sodium.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include "core/error_reporter_interface.h"
#include "core/safe_uri.h"
#include "vaults/setup/protocol_link.h"

namespace tessaly {

namespace {

constexpr std::int64_t kDefaultDigits = 6;
constexpr std::int64_t kDefaultPeriod = 30;

// Zeroed when it goes: it holds a one-time-password key.
struct KeyBytes {
    // Copying is deleted because QByteArray shares its buffer between copies: the non-const data()
    // in the destructor would detach from a shared buffer and zero a fresh duplicate, leaving the
    // key itself in memory.
    QByteArray bytes;
    KeyBytes() = default;
    KeyBytes(const KeyBytes&) = delete;
    KeyBytes& operator=(const KeyBytes&) = delete;
    ~KeyBytes()
    {
        if (!bytes.isEmpty()) sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    }
};

// A period that is not positive would divide by zero: the usual 30 seconds then.
std::int64_t periodOf(const TotpUrlDescriptor& totp)
{
    return totp.period && *totp.period > 0 ? *totp.period : kDefaultPeriod;
}

std::int64_t nowUnixSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "A" to "Z" give 0 to 25 and "2" to "7" give 26 to 31; anything else gives -1. Lower-case letters
// are refused too, so the caller converts them first.
int base32Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= '2' && c <= '7') return c - '2' + 26;
    return -1;
}

// RFC 4648 Base32 of the secret, upper-cased, with the blanks and hyphens that sites print
// between groups taken out; trailing "=" padding is optional. False for any other character.
bool decodeBase32(std::string_view secret, QByteArray& out)
{
    // Characters add five bits each, and a byte is taken from the top once eight are held. For
    // "MZ", 12 and 25 make 0110011001: the first eight bits give 0x66 and two remain. Bits already
    // used are not cleared, since the 0xFF mask and the unsigned shift discard them.
    std::uint32_t buffer = 0;
    int bits = 0;
    bool padding = false;
    for (const char raw : secret) {
        if (raw == ' ' || raw == '-' || raw == '\t') continue;
        const char c = raw >= 'a' && raw <= 'z' ? static_cast<char>(raw - 'a' + 'A') : raw;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int value = base32Value(c);
        // After the first "=" a further letter or digit refuses the secret, while more "=" signs,
        // blanks and hyphens still pass.
        if (value < 0 || padding) return false;
        buffer = (buffer << 5) | static_cast<std::uint32_t>(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // Fewer than eight leftover bits are dropped without complaint. An empty secret or a lone "A"
    // therefore succeeds with no bytes at all, which callers must check if they need a key.
    return true;
}

// Names must match exactly, case included. An absent or unknown name gives no value instead of a
// default, because the default depends on how the secret was read.
std::optional<QCryptographicHash::Algorithm> namedHash(const std::optional<std::string>& algorithm)
{
    if (algorithm == "SHA1") return QCryptographicHash::Sha1;
    if (algorithm == "SHA256") return QCryptographicHash::Sha256;
    if (algorithm == "SHA512") return QCryptographicHash::Sha512;
    return std::nullopt;
}

// RFC 4226 dynamic truncation of the HMAC of the time step, written on `digits` places.
std::string hotp(const QByteArray& key, QCryptographicHash::Algorithm hash, std::uint64_t counter,
                 std::int64_t digits)
{
    QByteArray message(8, '\0');
    // Writes the counter with its most significant byte first, as the HMAC input requires: a
    // counter of 1 becomes seven zero bytes followed by 1.
    for (int i = 7; i >= 0; --i, counter >>= 8) message[i] = static_cast<char>(counter & 0xFF);
    const QByteArray mac = QMessageAuthenticationCode::hash(message, key, hash);
    // The low four bits of the last byte give an offset of 0 to 15, so the four bytes read end at
    // index 18 at most, inside even the 20 bytes of SHA-1.
    const int offset = static_cast<unsigned char>(mac.back()) & 0x0F;
    // The casts through unsigned char keep bytes of 0x80 and above from being sign-extended over
    // the others. The 0x7F mask drops the top bit and leaves 31.
    const std::uint32_t value = (static_cast<std::uint32_t>(static_cast<unsigned char>(mac[offset]) & 0x7F) << 24) |
                                (static_cast<std::uint32_t>(static_cast<unsigned char>(mac[offset + 1])) << 16) |
                                (static_cast<std::uint32_t>(static_cast<unsigned char>(mac[offset + 2])) << 8) |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(mac[offset + 3]));
    // A 31-bit value has at most 10 decimal places: more digits only pad.
    std::uint64_t modulus = 1;
    for (std::int64_t i = 0; i < digits && i < 10; ++i) modulus *= 10;
    // The remainder loses its leading zeros as text, so they are put back: 1200034567 on six
    // digits leaves 34567, written "034567".
    std::string code = std::to_string(value % modulus);
    if (static_cast<std::int64_t>(code.size()) < digits) {
        code.insert(0, static_cast<std::size_t>(digits) - code.size(), '0');
    }
    return code;
}

}  // namespace

bool TotpStories::validateTotpUri(const Uri& uri)
{
    return uri.scheme() == "otpauth" && uri.host() == "totp" && linkQueryParameter(uri, "secret").has_value();
}

TotpInitialData TotpStories::extractDataFromUri(const Uri& uri)
{
    if (!validateTotpUri(uri)) {
        // The link's query may hold a secret: only its origin and label are named.
        throw std::invalid_argument("Uri " + getSafeOrigin(uri) + uri.path() +
                                    " should be validated before calling [extractDataFromUri]");
    }
    TotpInitialData data;
    const std::vector<std::string> segments = uri.pathSegments();
    if (!segments.empty()) {
        const std::string& label = segments.front();
        // With the label "Shop:ann:x" the issuer is "Shop" and the login "ann". A login that is
        // present but empty, as in "Shop:", differs from the absent login of a label without a
        // colon.
        if (const auto colon = label.find(':'); colon != std::string::npos) {
            data.issuer = label.substr(0, colon);
            const auto second = label.find(':', colon + 1);
            data.login = label.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
        } else {
            data.issuer = label;
        }
    } else {
        data.issuer = linkQueryParameter(uri, "issuer").value_or("");
    }
    data.totp = TotpUrlDescriptor::fromValidatedUri(uri);
    return data;
}

std::string TotpStories::generateTotp(const TotpUrlDescriptor& totp)
{
    return generateTotpAt(totp, nowUnixSeconds());
}

std::string TotpStories::generateTotpAt(const TotpUrlDescriptor& totp, std::int64_t unixSeconds)
{
    errorReporter().addLog("generateTotp");
    const std::int64_t digits = totp.digits && *totp.digits > 0 ? *totp.digits : kDefaultDigits;
    // Integer division numbers the time steps: with a period of 30, second 59 falls in step 1 and
    // second 60 opens step 2.
    const auto counter = static_cast<std::uint64_t>(unixSeconds / periodOf(totp));
    const std::optional<QCryptographicHash::Algorithm> named = namedHash(totp.algorithm);
    KeyBytes key;
    // The hash assumed when none is recognised differs by reading: SHA-1 for a Base32 secret,
    // SHA-256 for one used as plain bytes.
    if (decodeBase32(totp.secret, key.bytes)) {
        return hotp(key.bytes, named.value_or(QCryptographicHash::Sha1), counter, digits);
    }
    // Not Base32 at all: the text itself is the key, repeated up to the hash's length.
    const QCryptographicHash::Algorithm hash = named.value_or(QCryptographicHash::Sha256);
    const auto length = QCryptographicHash::hashLength(hash);
    // The assignment replaces whatever bytes the decoder had appended before it met the character
    // it refused.
    key.bytes = QByteArray(totp.secret.data(), static_cast<qsizetype>(totp.secret.size()));
    // A three-byte secret with SHA-256 is repeated eleven times to 33 bytes, then cut to 32. An
    // empty secret must skip this, as appending nothing would loop forever; one already long
    // enough is used whole.
    if (!key.bytes.isEmpty() && key.bytes.size() < length) {
        KeyBytes repeated;
        while (repeated.bytes.size() < length) repeated.bytes.append(key.bytes);
        repeated.bytes.truncate(length);
        // Swapping instead of copying leaves the short original in the temporary, whose destructor
        // zeroes it.
        std::swap(key.bytes, repeated.bytes);
    }
    return hotp(key.bytes, hash, counter, digits);
}

bool TotpStories::isBase32Secret(std::string_view secret)
{
    KeyBytes key;
    return decodeBase32(secret, key.bytes) && !key.bytes.isEmpty();
}

std::int64_t TotpStories::remainingTotpSeconds(const TotpUrlDescriptor& totp)
{
    return remainingTotpSecondsAt(totp, nowUnixSeconds());
}

std::int64_t TotpStories::remainingTotpSecondsAt(const TotpUrlDescriptor& totp, std::int64_t unixSeconds)
{
    const std::int64_t period = periodOf(totp);
    // At second 59 with a period of 30 the remainder is 29 and one second is left; at 60 it is 0
    // and the full 30 are, so the result is not zero for times from the epoch on.
    return period - unixSeconds % period;
}

}  // namespace tessaly

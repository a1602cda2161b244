/*
 * Checks oneTimeCodeAt at fixed Unix times against known codes, then its defaults, its handling of
 * loosely written secrets and its failures. The descriptor() helper builds the input, and an
 * option it is not given stays unset so that the code's own default applies. The last test covers
 * the countdown to the next code, which needs no descriptor.
 */
#include <gtest/gtest.h>

#include "browser/requests/one_time_code.h"

namespace tessaly::testing {
namespace {

constexpr const char* kSha1Secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
constexpr const char* kSha256Secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA====";
constexpr const char* kSha512Secret =
    "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNA=";

// Takes the options in the order algorithm, digits, period; a row passes std::nullopt to skip one
// and set a later one.
TotpUrlDescriptor descriptor(std::string secret, std::optional<std::string> algorithm = std::nullopt,
                             std::optional<std::int64_t> digits = std::nullopt,
                             std::optional<std::int64_t> period = std::nullopt)
{
    return TotpUrlDescriptor{.secret = std::move(secret), .algorithm = std::move(algorithm), .digits = digits, .period = period};
}

// The published test vectors of time-based one-time passwords, 8 digits.
TEST(OneTimeCode, PublishedVectors)
{
    struct Case {
        std::int64_t time;
        const char* sha1;
        const char* sha256;
        const char* sha512;
    };
    const Case cases[] = {
        {59, "94287082", "46119246", "90693936"},
        {1111111109, "07081804", "68084774", "25091201"},
        {1111111111, "14050471", "67062674", "99943326"},
        {1234567890, "89005924", "91819424", "93441116"},
        {2000000000, "69279037", "90698825", "38618901"},
        {20000000000, "65353130", "77737706", "47863826"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oneTimeCodeAt(descriptor(kSha1Secret, "SHA1", 8), c.time), c.sha1) << c.time;
        EXPECT_EQ(oneTimeCodeAt(descriptor(kSha256Secret, "SHA256", 8), c.time), c.sha256) << c.time;
        // The algorithm name is in lower case here and must select the same hash as the upper-case
        // form.
        EXPECT_EQ(oneTimeCodeAt(descriptor(kSha512Secret, "sha512", 8), c.time), c.sha512) << c.time;
    }
}

TEST(OneTimeCode, DefaultsAndLooseSecrets)
{
    struct Case {
        TotpUrlDescriptor descriptor;
        std::int64_t time;
        const char* code;
    };
    // At second 59 the 30-second window has number 59 / 30 = 1, while a period of 60 gives window
    // 0 and so another code. Digits are cut from the right of one number: 287082 ends the 94287082
    // of the published table, and ten digits give 1094287082.
    const Case cases[] = {
        // SHA-1, 6 digits, 30 seconds.
        {descriptor(kSha1Secret), 59, "287082"},
        {descriptor("gezd gnbv gy3t qojq gezd gnbv gy3t qojq"), 1111111109, "081804"},
        {descriptor(kSha1Secret, std::nullopt, 10), 59, "1094287082"},
        {descriptor(kSha1Secret, std::nullopt, std::nullopt, 60), 59, "755224"},
        // Not Base32: the characters themselves are the key, SHA-256 unless an algorithm is set.
        {descriptor("not base32!"), 59, "324580"},
        {descriptor("not base32!", "SHA1"), 59, "990778"},
    };
    for (const Case& c : cases) EXPECT_EQ(oneTimeCodeAt(c.descriptor, c.time), c.code) << c.descriptor.secret;
}

TEST(OneTimeCode, UnusableDescriptorsFailWithoutTheSecret)
{
    // An algorithm that is not supported, a digit count of zero and a period of zero must each
    // throw std::invalid_argument instead of giving a code.
    for (const TotpUrlDescriptor& bad : {descriptor("SECRETSECRET", "MD5"), descriptor("SECRETSECRET", std::nullopt, 0),
                                         descriptor("SECRETSECRET", std::nullopt, std::nullopt, 0), descriptor("")}) {
        try {
            oneTimeCodeAt(bad, 59);
            ADD_FAILURE() << "no failure";
        } catch (const std::invalid_argument& error) {
            // The message may end up in logs, so it must not quote the secret.
            EXPECT_EQ(std::string(error.what()).find("SECRETSECRET"), std::string::npos);
        }
    }
}

TEST(OneTimeCode, RemainingSecondsOfTheWindow)
{
    // The value is 30 minus the second within the window: 45 gives 30 - 15 = 15. At 30 a new
    // window starts, so the result is 30 and not 0.
    const std::pair<int, int> cases[] = {{0, 30}, {1, 29}, {29, 1}, {30, 30}, {45, 15}, {59, 1}};
    for (const auto& [second, remaining] : cases) EXPECT_EQ(remainingOneTimeCodeSeconds(second), remaining) << second;
}

}  // namespace
}  // namespace tessaly::testing

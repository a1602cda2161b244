/*
 * Checks the generation of one-time codes and the reading of otpauth links. Codes are compared
 * with the RFC 6238 vectors, with codes from equivalent keys, and with oathtool where it is
 * installed; apart from the logging test, these checks pass the time in and so do not depend on
 * the clock. Links are first tested for validity and then for the issuer, login and key they
 * yield. The tables run under SCOPED_TRACE, so a failure names its row.
 */
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/format_exception.h"
#include "stories/totp/totp_stories.h"
#include "support/oathtool.h"
#include "support/recording_error_reporter.h"

namespace tessaly {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// ASSERT cannot be used in a function that returns a value. A text that does not parse is recorded
// as a failure, and an empty Uri is returned so that the test goes on without dereferencing
// nothing.
Uri link(const std::string& text)
{
    auto uri = Uri::parse(text);
    EXPECT_TRUE(uri) << text;
    return uri.value_or(Uri());
}

// An omitted argument stays nullopt, as for a parameter that a link leaves out. Digits come before
// the period, and both have the same type, so a swap would compile.
TotpUrlDescriptor key(std::string secret, std::optional<std::string> algorithm = std::nullopt,
                      std::optional<std::int64_t> digits = std::nullopt, std::optional<std::int64_t> period = std::nullopt)
{
    return {.secret = std::move(secret), .algorithm = std::move(algorithm), .digits = digits, .period = period};
}

// The reference keys of RFC 6238 Appendix B, as ASCII and in Base32.
struct ReferenceKey {
    const char* algorithm;
    const char* ascii;
    const char* base32;
};
const ReferenceKey kSha1{"SHA1", "12345678901234567890", "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"};
// 32 bytes are 256 bits, which take 52 Base32 characters of 5 bits; four "=" fill the last group
// of eight. The 20-byte key above is 160 bits, exactly 32 characters, and needs no padding.
const ReferenceKey kSha256{"SHA256", "12345678901234567890123456789012",
                           "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA===="};
const ReferenceKey kSha512{"SHA512", "1234567890123456789012345678901234567890123456789012345678901234",
                           "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBV"
                           "GY3TQOJQGEZDGNA="};

// One time with its eight-digit code under each hash. The time is 64 bits wide because the last
// row, 20000000000, does not fit in 32.
struct Vector {
    std::int64_t time;
    const char* sha1;
    const char* sha256;
    const char* sha512;
};
// With the default period of 30 seconds, 1111111109 and 1111111111 lie on either side of a step
// that begins at 1111111110, so their codes differ although they are two seconds apart.
const std::vector<Vector> kAppendixB = {
    {59, "94287082", "46119246", "90693936"},
    {1111111109, "07081804", "68084774", "25091201"},
    {1111111111, "14050471", "67062674", "99943326"},
    {1234567890, "89005924", "91819424", "93441116"},
    {2000000000, "69279037", "90698825", "38618901"},
    {20000000000, "65353130", "77737706", "47863826"},
};

TEST(TotpCodes, RfcVectorsThroughBase32AndThroughTheRawTextFallback)
{
    for (const Vector& v : kAppendixB) {
        for (const auto& [reference, expected] : {std::pair{kSha1, v.sha1}, {kSha256, v.sha256}, {kSha512, v.sha512}}) {
            SCOPED_TRACE(std::string(reference.algorithm) + " at " + std::to_string(v.time));
            // Eight digits are asked for explicitly, because the default of six would give just
            // the end of the table's codes.
            EXPECT_EQ(TotpStories::generateTotpAt(key(reference.base32, reference.algorithm, 8), v.time), expected);
            // Not Base32 (digits 0, 1, 8, 9): the text is the key.
            EXPECT_EQ(TotpStories::generateTotpAt(key(reference.ascii, reference.algorithm, 8), v.time), expected);
        }
        // The 20-character text repeated up to each hash's length is the reference key of that hash.
        EXPECT_EQ(TotpStories::generateTotpAt(key(kSha1.ascii, "SHA256", 8), v.time), v.sha256);
        EXPECT_EQ(TotpStories::generateTotpAt(key(kSha1.ascii, "SHA512", 8), v.time), v.sha512);
    }
}

TEST(TotpCodes, AlgorithmNamesAndDefaults)
{
    const std::int64_t t = 1111111111;
    // Six digits of the eight-digit code by default; an unknown or lower-case name is SHA-1 for a
    // Base32 key and SHA-256 for a raw text key.
    EXPECT_EQ(TotpStories::generateTotpAt(key(kSha1.base32), t), "050471");
    EXPECT_EQ(TotpStories::generateTotpAt(key(kSha1.base32, "sha256"), t), "050471");
    EXPECT_EQ(TotpStories::generateTotpAt(key(kSha1.base32, "MD5", 8), t), "14050471");
    EXPECT_EQ(TotpStories::generateTotpAt(key(kSha1.ascii, "MD5", 8), t), "67062674");
    // Zero digits count as unset: the code has the default six places and is not empty.
    EXPECT_EQ(TotpStories::generateTotpAt(key(kSha1.base32, std::nullopt, 0), t), "050471");
    // Ten places hold every 31-bit value; more digits only pad with zeros.
    EXPECT_EQ(TotpStories::generateTotpAt(key(kSha1.base32, std::nullopt, 12), 59), "001094287082");
}

// A key whose algorithm has no link form loses it, and gives the same codes, Base32 or not: the
// codes take the default for such a name as for none. Its link then always writes.
TEST(TotpCodes, AKeyWithItsLinkFormGivesTheSameCodes)
{
    // `algorithm` is the name the key was stored with and `kept` the name left by withLinkForm. An
    // empty name is dropped like an unknown one, while "sha512" stays in lower case.
    struct Case {
        std::optional<std::string> algorithm;
        std::optional<std::string> kept;
    };
    const Case cases[] = {{"MD5", std::nullopt},       {"md5", std::nullopt},   {"", std::nullopt},
                          {"HMAC-SHA-1", std::nullopt}, {"SHA256", "SHA256"},    {"sha512", "sha512"},
                          {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        for (const char* secret : {kSha1.base32, kSha1.ascii}) {
            const TotpUrlDescriptor stored = key(secret, c.algorithm, 8, 30);
            const TotpUrlDescriptor linked = stored.withLinkForm();
            SCOPED_TRACE(c.algorithm.value_or("(none)") + " " + secret);
            // Digits and period are compared as well: the conversion may touch nothing but the
            // algorithm.
            EXPECT_EQ(linked, key(secret, c.kept, 8, 30));
            for (const Vector& v : kAppendixB) {
                // The two codes are compared with each other and not with the table, because the
                // default hash for an unknown name depends on whether the secret is Base32.
                EXPECT_EQ(TotpStories::generateTotpAt(linked, v.time), TotpStories::generateTotpAt(stored, v.time));
            }
            EXPECT_NO_THROW(linked.toOtpauthUrl());
        }
    }
}

TEST(TotpCodes, PrintedSecretsAreBase32)
{
    const std::int64_t t = 1234567890;
    const std::string expected = TotpStories::generateTotpAt(key(kSha1.base32), t);
    // Case, blanks, tabs and dashes make no difference as long as what remains is in the Base32
    // alphabet. The last text mixes these forms.
    for (const char* printed : {"gezdgnbvgy3tqojqgezdgnbvgy3tqojq", "GEZD GNBV GY3T QOJQ GEZD GNBV GY3T QOJQ",
                                "GEZD-GNBV-GY3T-QOJQ-GEZD-GNBV-GY3T-QOJQ", "gezd gnbv\tgy3t-qojq gezdgnbvgy3tqojq"}) {
        SCOPED_TRACE(printed);
        EXPECT_EQ(TotpStories::generateTotpAt(key(printed), t), expected);
    }
    // A character outside the alphabet makes it text: the blanks are then part of the key.
    EXPECT_NE(TotpStories::generateTotpAt(key("GEZD GNBV GY3T QOJQ GEZD GNBV GY3T QOJ1"), t),
              TotpStories::generateTotpAt(key("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJ1"), t));
}

TEST(TotpCodes, CodesLastOnePeriodAndTheCountdownFollowsIt)
{
    const TotpUrlDescriptor minute = key(kSha1.base32, std::nullopt, 8, 60);
    // 120 and 179 both fall in step 2 of a 60-second period (179 / 60 = 2), and 180 begins step 3.
    EXPECT_EQ(TotpStories::generateTotpAt(minute, 120), TotpStories::generateTotpAt(minute, 179));
    EXPECT_NE(TotpStories::generateTotpAt(minute, 179), TotpStories::generateTotpAt(minute, 180));
    EXPECT_EQ(TotpStories::generateTotpAt(minute, 120).size(), 8u);

    struct Case {
        std::optional<std::int64_t> period;
        std::int64_t time;
        std::int64_t left;
    };
    // The time left is the period minus the time already spent in it: at 121 with a period of 60,
    // 60 - 1 = 59. It runs from the full period down to 1 and does not show 0. A missing or zero
    // period counts as 30, so 31 leaves 29.
    for (const Case& c : std::vector<Case>{{60, 120, 60}, {60, 121, 59}, {60, 150, 30}, {60, 179, 1},
                                           {std::nullopt, 30, 30}, {std::nullopt, 31, 29}, {std::nullopt, 59, 1},
                                           {0, 31, 29}}) {
        // The -1 just labels a missing period in the trace; it is not passed to the code under
        // test.
        SCOPED_TRACE(std::to_string(c.period.value_or(-1)) + " at " + std::to_string(c.time));
        EXPECT_EQ(TotpStories::remainingTotpSecondsAt(key(kSha1.base32, std::nullopt, std::nullopt, c.period), c.time),
                  c.left);
    }
}

TEST(TotpCodes, LogsTheOperationNeverTheSecret)
{
    testing::ScopedRecordingReporter reporter;
    TotpStories::generateTotp(key("JBSWY3DPEHPK3PXP"));
    // The whole list is compared, so an added log line fails the test even if it does not hold the
    // secret.
    EXPECT_EQ(reporter->logs, std::vector<std::string>{"generateTotp"});
}

// The SHA-1 codes against liboath's generator (Debian package oathtool), on random keys and times.
TEST(TotpCodes, AgreeWithOathtool)
{
    if (testing::oathtoolPath().isEmpty()) GTEST_SKIP() << "oathtool is not installed (scripts/install-deps installs it)";
    struct Case {
        const char* secret;
        std::int64_t digits;
        std::int64_t period;
        std::int64_t time;
    };
    // These rows go beyond the RFC table with seven digits, a 45-second period and a time,
    // 4102444799, above the signed 32-bit limit of 2147483647.
    const std::vector<Case> cases = {
        {"JBSWY3DPEHPK3PXP", 6, 30, 1700000000}, {"JBSWY3DPEHPK3PXP", 8, 60, 1700000059},
        {"HXDMVJECJJWSRB3HWIZR4IFUGFTMXBOZ", 7, 30, 946684800}, {"MFRGGZDFMZTWQ2LK", 6, 45, 4102444799},
        {"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", 8, 30, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secret + std::string(" at ") + std::to_string(c.time));
        EXPECT_EQ(TotpStories::generateTotpAt(key(c.secret, "SHA1", c.digits, c.period), c.time),
                  testing::oathtoolTotp(c.secret, "sha1", c.digits, c.period, c.time));
    }
}

TEST(TotpLinks, ValidLinksCarryASecret)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Validity needs the otpauth scheme, the totp type and a secret parameter, the first two in
    // either case. The parameter has to be present but may be empty: "secret=" passes, and a link
    // without it does not.
    for (const Case& c : std::vector<Case>{{"otpauth://totp/Example:alice?secret=JBSWY3DP", true},
                                           {"otpauth://totp/?secret=", true},
                                           {"OTPAUTH://TOTP/x?secret=A", true},
                                           {"otpauth://hotp/Example:alice?secret=JBSWY3DP&counter=1", false},
                                           {"otpauth://totp/Example:alice?issuer=Example", false},
                                           {"tessaly://totp/?secret=JBSWY3DP", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TotpStories::validateTotpUri(link(c.text)), c.valid);
    }
}

TEST(TotpLinks, WhatALinkHolds)
{
    struct Case {
        const char* text;
        TotpInitialData data;
    };
    // The label wins over the issuer parameter: "Label" with issuer=Other gives Label, and the
    // parameter counts when the label is empty. An encoded colon (%3A) separates issuer and login
    // like a plain one, and a third part is dropped, so a:b:c gives a and b. Without any issuer
    // the field is an empty string, whereas a missing login is nullopt.
    const std::vector<Case> cases = {
        {"otpauth://totp/Example:alice?secret=JBSWY3DP&issuer=Example", {"Example", "alice", key("JBSWY3DP")}},
        {"otpauth://totp/Example%3Aalice%40mail.example?secret=JBSWY3DP",
         {"Example", "alice@mail.example", key("JBSWY3DP")}},
        {"otpauth://totp/?secret=JBSWY3DP&issuer=Big%20Bank", {"Big Bank", std::nullopt, key("JBSWY3DP")}},
        {"otpauth://totp?secret=JBSWY3DP", {"", std::nullopt, key("JBSWY3DP")}},
        {"otpauth://totp/Label?secret=JBSWY3DP&issuer=Other", {"Label", std::nullopt, key("JBSWY3DP")}},
        {"otpauth://totp/a:b:c?secret=S&algorithm=SHA512&digits=8&period=60", {"a", "b", key("S", "SHA512", 8, 60)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TotpStories::extractDataFromUri(link(c.text)), c.data);
    }
    // A number that cannot be read is an error and does not fall back to the default.
    EXPECT_THROW(TotpStories::extractDataFromUri(link("otpauth://totp/x?secret=S&digits=eight")), FormatException);
}

TEST(TotpLinks, AnUncheckedLinkIsRefusedWithoutItsQuery)
{
    // Caught by hand because the message matters as well as the type. It names the link up to its
    // path; the query, which carries the secret, is left out.
    try {
        TotpStories::extractDataFromUri(link("otpauth://hotp/Bank:ann?secret=TOPSECRETKEY"));
        FAIL() << "an hotp link was read";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "Uri otpauth://hotp/Bank:ann should be validated before calling [extractDataFromUri]");
        EXPECT_THAT(error.what(), Not(HasSubstr("TOPSECRET")));
    }
}

}  // namespace
}  // namespace tessaly

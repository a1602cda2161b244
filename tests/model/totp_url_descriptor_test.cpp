/*
 * Checks how a TOTP descriptor moves between its outside forms: otpauth links, KeePass settings
 * and the short JSON object with the keys s, a, d and p. Links and JSON are tested in both
 * directions, while KeePass settings are just read. Small helpers build the expected value or
 * parse a link, so a case shows its input beside its result. A further test holds the three
 * readers to one limit on digits, and the last ones cover the debug text, equality and hashing.
 */
#include "model/elements/totp_url_descriptor.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "core/uri.h"

namespace tessaly {
namespace {

TotpUrlDescriptor descriptor(std::string secret, std::optional<std::string> algorithm,
                             std::optional<std::int64_t> digits,
                             std::optional<std::int64_t> period)
{
    return TotpUrlDescriptor{std::move(secret), std::move(algorithm), digits, period};
}

// The link must parse as a Uri. Errors in its parameters are left to fromValidatedUri, whose
// exceptions pass through to the caller, which the failure tests rely on.
TotpUrlDescriptor fromLink(std::string_view link)
{
    const auto uri = Uri::parse(link);
    EXPECT_TRUE(uri.has_value()) << link;
    return TotpUrlDescriptor::fromValidatedUri(*uri);
}

// Expected links computed once with Python's urllib.parse.quote_plus(safe='').
TEST(TotpUrlDescriptor, WritesOtpauthLinks)
{
    struct Case {
        TotpUrlDescriptor descriptor;
        std::string link;
    };
    // A blank in the secret is written as + and a real plus as %2B, so the two stay apart. Text
    // beyond ASCII is escaped byte by byte from its UTF-8 form: the two bytes of é give %C3%A9. An
    // empty secret leaves the bare key, without an equals sign.
    const Case cases[] = {
        {descriptor("JBFHX9CSUMMI2IFV", std::nullopt, 6, std::nullopt),
         "otpauth://totp/?secret=JBFHX9CSUMMI2IFV&digits=6"},
        {descriptor("JBSW Y3DP EHPK 3PXP", "SHA256", 8, 60),
         "otpauth://totp/?secret=JBSW+Y3DP+EHPK+3PXP&algorithm=SHA256&digits=8&period=60"},
        {descriptor("a+b/c=d&e?f#g%h~i.j-k_l*'()!:@", "SHA512", std::nullopt, std::nullopt),
         "otpauth://totp/?secret=a%2Bb%2Fc%3Dd%26e%3Ff%23g%25h~i.j-k_l%2A%27%28%29%21%3A%40"
         "&algorithm=SHA512"},
        {descriptor("cl\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", std::nullopt, std::nullopt, 30),
         "otpauth://totp/?secret=cl%C3%A9%E2%82%AC%F0%9F%98%80&period=30"},
        {descriptor("", std::nullopt, std::nullopt, std::nullopt), "otpauth://totp/?secret"},
        {descriptor("ABC", "SHA1", std::nullopt, std::nullopt),
         "otpauth://totp/?secret=ABC&algorithm=SHA1"},
        // An algorithm read from a link in lower case is written in its canonical form.
        {descriptor("ABC", "sha1", std::nullopt, std::nullopt),
         "otpauth://totp/?secret=ABC&algorithm=SHA1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.descriptor.toOtpauthUrl(), c.link);
    }
}

TEST(TotpUrlDescriptor, AnAlgorithmWithoutLinkFormFailsTheLink)
{
    // The descriptor itself accepts MD5; the exception comes when the link is written.
    EXPECT_THROW(descriptor("ABC", "MD5", std::nullopt, std::nullopt).toOtpauthUrl(),
                 std::invalid_argument);
}

TEST(TotpUrlDescriptor, ALinkReadsBackToTheSameDescriptor)
{
    // The algorithms here are already in canonical form, because the writer turns sha1 into SHA1
    // and the text read back would then not be the text put in.
    const TotpUrlDescriptor cases[] = {
        descriptor("JBSW Y3DP", "SHA256", 8, 60),
        descriptor("a+b/c=d&e?f#g%h~i", "SHA512", std::nullopt, 15),
        descriptor("cl\xC3\xA9", std::nullopt, 6, std::nullopt),
        TotpUrlDescriptor::fromSecret("ONLYSECRET"),
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromLink(c.toOtpauthUrl()), c) << c.toOtpauthUrl();
    }
}

TEST(TotpUrlDescriptor, ReadsAValidatedLinkAsWritten)
{
    // The label in the path and the issuer parameter leave no trace in the descriptor. The
    // algorithm keeps its lower case on reading; it becomes canonical when a link is written.
    EXPECT_EQ(fromLink("otpauth://totp/Issuer:me@example.com?secret=ABC&algorithm=sha1&digits=8"
                       "&issuer=Issuer"),
              descriptor("ABC", "sha1", 8, std::nullopt));
    // Parameters may come in another order than the writer's. In the secret, %2B decodes to a plus
    // and + to a blank, giving "A+B C".
    EXPECT_EQ(fromLink("otpauth://totp/?period=45&secret=A%2BB+C"),
              descriptor("A+B C", std::nullopt, std::nullopt, 45));
    // When a key is repeated, its last value wins.
    EXPECT_EQ(fromLink("otpauth://totp/x?secret=FIRST&secret=LAST&algorithm=SHA256&digits=+6"),
              descriptor("LAST", "SHA256", 6, std::nullopt));
}

TEST(TotpUrlDescriptor, ANumberThatIsNotAnIntegerFailsTheLink)
{
    // An empty value counts as a bad number, not as an absent parameter, and 6.0 is refused
    // although it is a whole number.
    for (const char* link : {"otpauth://totp/?secret=ABC&digits=eight",
                             "otpauth://totp/?secret=ABC&period=30s",
                             "otpauth://totp/?secret=ABC&period=",
                             "otpauth://totp/?secret=ABC&digits=6.0"}) {
        EXPECT_THROW(fromLink(link), FormatException) << link;
    }
}

TEST(TotpUrlDescriptor, ReadsKeepassSettings)
{
    struct Case {
        std::optional<std::string_view> algorithm;
        std::optional<std::string_view> digits;
        std::optional<std::string_view> period;
        TotpUrlDescriptor expected;
    };
    // Algorithm names are matched exactly, capitals included. A name that does not match, such as
    // hmac-sha-1 or plain SHA256, leaves the algorithm unset instead of failing the read.
    const Case cases[] = {
        {"HMAC-SHA-512", "8", "60", descriptor("S", "SHA512", 8, 60)},
        {"HMAC-SHA-256", std::nullopt, std::nullopt, descriptor("S", "SHA256", {}, {})},
        {"HMAC-SHA-1", "6", std::nullopt, descriptor("S", "SHA1", 6, {})},
        {"hmac-sha-1", std::nullopt, "30", descriptor("S", std::nullopt, {}, 30)},
        {"SHA256", std::nullopt, std::nullopt, descriptor("S", std::nullopt, {}, {})},
        {std::nullopt, std::nullopt, std::nullopt, descriptor("S", std::nullopt, {}, {})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TotpUrlDescriptor::fromKeepass(c.algorithm, c.digits, c.period, "S"),
                  c.expected);
    }
    // Numbers are stricter than the algorithm: unreadable text throws, and so does an empty
    // string, which is not the same as nullopt.
    EXPECT_THROW(TotpUrlDescriptor::fromKeepass(std::nullopt, "six", std::nullopt, "S"),
                 FormatException);
    EXPECT_THROW(TotpUrlDescriptor::fromKeepass(std::nullopt, std::nullopt, "", "S"),
                 FormatException);
}

// A code is padded to its digits: a key of billions of digits would take gigabytes per code.
TEST(TotpUrlDescriptor, MoreThanTenDigitsIsAnInvalidKeyWhereverItIsRead)
{
    // The digits are spliced in without quotes, so the JSON reader sees a number.
    const auto fromJson = [](const std::string& digits) {
        return TotpDescriptorConverter::fromJson(json::parseObject(R"({"s":"X","d":)" + digits + "}"));
    };
    const auto fromUri = [](const std::string& digits) { return fromLink("otpauth://totp/?secret=X&digits=" + digits); };
    const auto fromKeepass = [](const std::string& digits) {
        return TotpUrlDescriptor::fromKeepass(std::nullopt, digits, std::nullopt, "X");
    };
    // The limit is an upper bound: 10 is the largest accepted value, and zero or negative numbers
    // are read as they stand.
    for (const std::int64_t digits : {10, 8, 0, -3}) {
        const std::string text = std::to_string(digits);
        SCOPED_TRACE(text);
        EXPECT_EQ(fromJson(text).digits, digits);
        EXPECT_EQ(fromUri(text).digits, digits);
        EXPECT_EQ(fromKeepass(text).digits, digits);
    }
    // 11 is the first refused value. The last text is the largest 64-bit signed integer, so it
    // still fits the type and is refused for its size, not for overflowing.
    for (const std::string text : {"11", "2000000000", "9223372036854775807"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(fromJson(text), JsonReadError);
        EXPECT_THROW(fromUri(text), FormatException);
        EXPECT_THROW(fromKeepass(text), FormatException);
    }
    // The exception is caught by hand because its content matters: it must name the key d and must
    // not carry the secret that stood beside it.
    try {
        TotpDescriptorConverter::fromJson(json::parseObject(R"({"s":"S3CRET","d":11})"));
        ADD_FAILURE() << "read";
    } catch (const JsonReadError& error) {
        EXPECT_EQ(error.key(), "d");
        EXPECT_EQ(std::string(error.what()).find("S3CRET"), std::string::npos);
    }
}

TEST(TotpDescriptorConverter, WritesOnlyThePresentParameters)
{
    // Absent parameters are left out altogether, not written as null, and the order is fixed as s,
    // a, d, p.
    EXPECT_EQ(json::serialize(TotpDescriptorConverter::toJson(TotpUrlDescriptor::fromSecret("X"))),
              R"({"s":"X"})");
    EXPECT_EQ(json::serialize(TotpDescriptorConverter::toJson(descriptor("X", "SHA1", 6, 30))),
              R"({"s":"X","a":"SHA1","d":6,"p":30})");
    EXPECT_EQ(json::serialize(TotpDescriptorConverter::toJson(descriptor("X", {}, {}, 30))),
              R"({"s":"X","p":30})");
}

TEST(TotpDescriptorConverter, ReadsOptionalParametersAndRefusesOtherTypes)
{
    const auto read = [](std::string_view text) {
        return TotpDescriptorConverter::fromJson(json::parseObject(text));
    };
    EXPECT_EQ(read(R"({"s":"X"})"), TotpUrlDescriptor::fromSecret("X"));
    // An explicit null reads like a missing key, and unknown keys are ignored.
    EXPECT_EQ(read(R"({"s":"X","a":null,"d":null,"p":null,"other":1})"),
              TotpUrlDescriptor::fromSecret("X"));
    EXPECT_EQ(read(R"({"p":30,"d":8,"a":"SHA512","s":"X"})"), descriptor("X", "SHA512", 8, 30));
    // The secret is required and must be a string. 6.0 and 1e1 are refused too: a number has to be
    // written as an integer, whatever its value.
    for (const char* text : {R"({})", R"({"s":null})", R"({"s":1})", R"({"s":"X","d":6.0})",
                             R"({"s":"X","d":"6"})", R"({"s":"X","p":1e1})",
                             R"({"s":"X","a":1})"}) {
        EXPECT_THROW(read(text), JsonReadError) << text;
    }
}

TEST(TotpUrlDescriptor, DebugTextLeavesTheSecretOut)
{
    const auto text = descriptor("SECRETVALUE", "SHA1", 6, std::nullopt).toString();
    EXPECT_EQ(text, "TotpUrlDescriptor(algorithm: SHA1, digits: 6, period: null)");
}

TEST(TotpUrlDescriptor, EqualDescriptorsHashAlike)
{
    // Equal values must hash alike, or hashed containers would fail to find them. For the
    // differing period just inequality is checked, as unequal values may share a hash.
    const auto a = descriptor("X", "SHA1", 6, 30);
    EXPECT_EQ(std::hash<TotpUrlDescriptor>{}(a),
              std::hash<TotpUrlDescriptor>{}(descriptor("X", "SHA1", 6, 30)));
    EXPECT_NE(a, descriptor("X", "SHA1", 6, std::nullopt));
}

}  // namespace
}  // namespace tessaly

// Rules of the account and code screens that need no window: one-time codes, key entry, web
// addresses, the generator's lengths.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/pages/accounts/account_form_rules.h"
#include "app/pages/accounts/totp_code.h"

namespace tessaly {
namespace {

TotpUrlDescriptor key(std::string secret, std::optional<std::string> algorithm = std::nullopt, std::int64_t digits = 8)
{
    TotpUrlDescriptor descriptor = TotpUrlDescriptor::fromSecret(std::move(secret));
    descriptor.algorithm = std::move(algorithm);
    descriptor.digits = digits;
    return descriptor;
}

constexpr const char* kSha1Secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
constexpr const char* kSha256Secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA";
constexpr const char* kSha512Secret =
    "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNA";

TEST(TotpCodeTest, MatchesTheReferenceValuesOfTheStandard)
{
    struct Case {
        const char* secret;
        std::optional<std::string> algorithm;
        std::int64_t time;
        const char* code;
    };
    const Case cases[] = {
        {kSha1Secret, std::nullopt, 59, "94287082"},
        {kSha1Secret, "SHA1", 1111111109, "07081804"},
        {kSha1Secret, std::nullopt, 20000000000, "65353130"},
        {kSha256Secret, "SHA256", 59, "46119246"},
        {kSha256Secret, "sha256", 1234567890, "91819424"},
        {kSha512Secret, "SHA512", 59, "90693936"},
        {kSha512Secret, "SHA512", 2000000000, "38618901"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(computeTotpCode(key(c.secret, c.algorithm), c.time), c.code) << c.time;
    }
}

TEST(TotpCodeTest, DefaultsToSixDigitsAndThirtySecondsAndReadsTheSecretLeniently)
{
    const TotpUrlDescriptor plain = TotpUrlDescriptor::fromSecret(kSha1Secret);
    EXPECT_EQ(computeTotpCode(plain, 59), "287082");
    EXPECT_EQ(computeTotpCode(plain, 31), computeTotpCode(plain, 59)) << "one 30-second window";
    EXPECT_NE(computeTotpCode(plain, 29), computeTotpCode(plain, 30));
    // Blanks, hyphens, padding and lower case as users paste them.
    EXPECT_EQ(computeTotpCode(TotpUrlDescriptor::fromSecret("gezd-gnbv gy3t-qojq gezd gnbv gy3t qojq===="), 59), "287082");
    TotpUrlDescriptor minute = plain;
    minute.period = 60;
    EXPECT_EQ(computeTotpCode(minute, 60), computeTotpCode(plain, 30)) << "counter 1 for both";
}

TEST(TotpCodeTest, AnUnreadableSecretFailsWithoutShowingIt)
{
    for (const char* secret : {"NOT BASE32 !!", "", "  --  ", "ABC1"}) {
        try {
            computeTotpCode(TotpUrlDescriptor::fromSecret(secret), 59);
            ADD_FAILURE() << "accepted " << secret;
        } catch (const std::invalid_argument& error) {
            if (std::string(secret).find_first_not_of(" -") != std::string::npos)
                EXPECT_EQ(std::string(error.what()).find(secret), std::string::npos);
        }
    }
}

TEST(TotpCodeTest, RemainingSecondsFollowTheThirtySecondCycleOfTheMinute)
{
    const std::pair<int, int> cases[] = {{12, 18}, {45, 15}, {30, 30}, {0, 30}, {29, 1}, {59, 1}, {31, 29}};
    for (const auto& [second, left] : cases) EXPECT_EQ(remainingTotpSeconds(second), left) << second;
}

TEST(TotpCodeTest, CodesAreGroupedByThreeFromTheLeft)
{
    EXPECT_EQ(groupTotpCode(QStringLiteral("123456")), QStringLiteral("123 456 "));
    EXPECT_EQ(groupTotpCode(QStringLiteral("12345678")), QStringLiteral("123 456 78"));
    EXPECT_EQ(groupTotpCode(QStringLiteral("1234567")), QStringLiteral("123 456 7"));
    EXPECT_EQ(groupTotpCode(QString()), QString());
}

TEST(TotpKeyEntryTest, KeepsLettersAndDigitsInGroupsOfFour)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("abcd-EFGH ijkl"), QStringLiteral("abcd EFGH ijkl")},
        {QStringLiteral("ab cd ef"), QStringLiteral("abcd ef")},
        {QStringLiteral("é€#12"), QStringLiteral("12")},
        {QStringLiteral("ABCDE"), QStringLiteral("ABCD E")},
    };
    for (const auto& [typed, shown] : cases) {
        const TextEditValue value = formatTotpKey({}, TextEditValue::collapsedAtEnd(typed));
        EXPECT_EQ(value.text, shown) << typed.toStdString();
        EXPECT_EQ(value.selectionBase, shown.size());
    }
    const TextEditValue longest = formatTotpKey({}, TextEditValue::collapsedAtEnd(QString(200, QLatin1Char('A'))));
    EXPECT_EQ(longest.text.count(QLatin1Char('A')), 36 * 4);
    EXPECT_EQ(longest.text.split(QLatin1Char(' ')).size(), 36);
}

TEST(TotpKeyEntryTest, ValidatesWithoutWhitespace)
{
    EXPECT_EQ(totpKeyError(QString()), QStringLiteral("This field is required"));
    EXPECT_EQ(totpKeyError(QStringLiteral("  \t ")), QStringLiteral("This field is required"));
    EXPECT_EQ(totpKeyError(QStringLiteral("-- --")), QStringLiteral("Invalid format"));
    EXPECT_EQ(totpKeyError(QStringLiteral("abcd EFGH")), std::nullopt);
    EXPECT_EQ(totpKeyWithoutWhitespace(QStringLiteral("abcd EFGH ij")), QStringLiteral("abcdEFGHij"));
}

TEST(AccountFormRulesTest, WebAddressFields)
{
    struct Case {
        QString text;
        int fields;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {QString(), 1, std::nullopt},
        {QString(), 2, QStringLiteral("Cannot have several empty urls.")},
        {QStringLiteral("word"), 1, std::nullopt},
        {QStringLiteral("www.site.com/path?q=1"), 2, std::nullopt},
        {QStringLiteral("https://site.com/a b"), 1, QStringLiteral("Invalid url")},
        {QStringLiteral("http://[::1"), 1, QStringLiteral("Invalid url")},
        {QStringLiteral("%zz"), 1, QStringLiteral("Invalid url")},
    };
    for (const Case& c : cases) EXPECT_EQ(urlFieldError(c.text, c.fields), c.error) << c.text.toStdString();
    EXPECT_EQ(urlFieldLabel(1, 1), QStringLiteral("Website address (URL)"));
    EXPECT_EQ(urlFieldLabel(1, 2), QStringLiteral("Website address (URL) 1"));
    EXPECT_EQ(urlFieldLabel(2, 2), QStringLiteral("Website address (URL) 2"));
}

TEST(AccountFormRulesTest, GeneratorLengthsStayWithinBoundsAndTheSliderStopsAtEvenLengths)
{
    EXPECT_EQ(stepGeneratorLength(8, -1), 8);
    EXPECT_EQ(stepGeneratorLength(30, +1), 30);
    EXPECT_EQ(stepGeneratorLength(16, +1), 17);
    EXPECT_EQ(stepGeneratorLength(9, -1), 8);
    EXPECT_EQ(kGeneratorSliderSteps, 11);
    QList<int> stops;
    for (int position = 0; position <= kGeneratorSliderSteps; ++position) stops << lengthForSliderPosition(position);
    EXPECT_EQ(stops, (QList<int>{8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}));
    EXPECT_EQ(sliderPositionForLength(16), 4);
    EXPECT_EQ(sliderPositionForLength(17), 4) << "an odd length leaves the thumb on the stop below";
    EXPECT_EQ(sliderPositionForLength(30), 11);
}

TEST(AccountFormRulesTest, PassphraseLocaleKeys)
{
    EXPECT_EQ(passphraseLocaleKey(QLocale(QLocale::French, QLocale::Canada)), QStringLiteral("fr_CA"));
    EXPECT_EQ(passphraseLocaleKey(QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("en_US"));
    EXPECT_EQ(passphraseLocaleKey(QLocale(QStringLiteral("iw_IL"))), QStringLiteral("he_IL"));
}

TEST(AccountFormRulesTest, BulletsAndSuggestions)
{
    EXPECT_EQ(obscuredText(QStringLiteral("secret")), QString(6, QChar(0x2022)));
    EXPECT_EQ(obscuredText(QStringLiteral("a\U0001F600b")), QString(3, QChar(0x2022))) << "one bullet per character";
    EXPECT_EQ(strengthSuggestionsText({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}),
              QStringLiteral("Suggestions :\n- A\n- B"));
}

}  // namespace
}  // namespace tessaly

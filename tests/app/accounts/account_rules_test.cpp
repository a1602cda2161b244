// Rules of the account and code screens that need no window: one-time codes, key entry, web
// addresses, the generator's lengths.
#include <gtest/gtest.h>

#include "app/pages/accounts/account_form_rules.h"
#include "app/pages/accounts/totp_code.h"
#include "stories/totp/totp_stories.h"
#include "support/oathtool.h"

namespace tessaly {
namespace {

// Builds a key with eight digits unless told otherwise, where fromSecret leaves the digit count to
// the default of six. The period is not touched, so codes made from it use the thirty-second
// default.
TotpUrlDescriptor key(std::string secret, std::optional<std::string> algorithm = std::nullopt, std::int64_t digits = 8)
{
    TotpUrlDescriptor descriptor = TotpUrlDescriptor::fromSecret(std::move(secret));
    descriptor.algorithm = std::move(algorithm);
    descriptor.digits = digits;
    return descriptor;
}

constexpr const char* kSha1Secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";

// The card's codes and countdown come from the one-time-password stories: the card's own cases.
TEST(TotpCodeTest, CardCodesDefaultToSixDigitsAndThirtySecondsAndReadPastedSecrets)
{
    const TotpUrlDescriptor plain = TotpUrlDescriptor::fromSecret(kSha1Secret);
    // A one-time code is the tail of a longer number, cut to the digits asked for. The same key
    // and second therefore give 287082 with six digits and 94287082 with eight.
    EXPECT_EQ(TotpStories::generateTotpAt(plain, 59), "287082");
    EXPECT_EQ(TotpStories::generateTotpAt(key(kSha1Secret, "SHA1"), 59), "94287082");
    // The code depends on the time divided by the period, rounded down: 31 / 30 and 59 / 30 are
    // both 1. On the next line, 29 gives 0 and 30 gives 1, so the code must change exactly at the
    // boundary.
    EXPECT_EQ(TotpStories::generateTotpAt(plain, 31), TotpStories::generateTotpAt(plain, 59)) << "one 30-second window";
    EXPECT_NE(TotpStories::generateTotpAt(plain, 29), TotpStories::generateTotpAt(plain, 30));
    // Blanks, hyphens and padding as users paste them.
    EXPECT_EQ(TotpStories::generateTotpAt(TotpUrlDescriptor::fromSecret("GEZD-GNBV GY3T-QOJQ GEZD GNBV GY3T QOJQ===="), 59),
              "287082");
    // A copy, so that plain keeps its unset period and can still stand for thirty seconds in the
    // comparison below.
    TotpUrlDescriptor minute = plain;
    minute.period = 60;
    // 60 / 60 and 30 / 30 both give 1. The period only enters the code through this counter, so
    // equal counters must give equal codes.
    EXPECT_EQ(TotpStories::generateTotpAt(minute, 60), TotpStories::generateTotpAt(plain, 30)) << "counter 1 for both";
}

TEST(TotpCodeTest, TheCountdownFollowsTheKeysPeriod)
{
    const TotpUrlDescriptor thirty = TotpUrlDescriptor::fromSecret(kSha1Secret);
    TotpUrlDescriptor sixty = thirty;
    sixty.period = 60;
    struct Case {
        // A reference to one of the two keys above, which have to outlive the table.
        const TotpUrlDescriptor& key;
        std::int64_t time;
        std::int64_t left;
    };
    // Seconds left are the period minus the time's remainder: for 45 with a thirty-second period,
    // 30 - 15 = 15. On a boundary the full period is left, never zero, as 30 and 60 show. For
    // 1000000045 with sixty seconds the remainder is 25, which leaves 35.
    const Case cases[] = {{thirty, 12, 18}, {thirty, 45, 15}, {thirty, 30, 30}, {thirty, 29, 1},
                          {sixty, 12, 48},  {sixty, 59, 1},   {sixty, 60, 60},  {sixty, 1000000045, 35}};
    for (const Case& c : cases) EXPECT_EQ(TotpStories::remainingTotpSecondsAt(c.key, c.time), c.left) << c.time;
}

TEST(TotpCodeTest, CodesAreGroupedByThreeFromTheLeft)
{
    // A blank follows each full group of three, even the last one, so six digits end with a blank.
    // Eight digits end in a partial group and get none.
    EXPECT_EQ(groupTotpCode(QStringLiteral("123456")), QStringLiteral("123 456 "));
    EXPECT_EQ(groupTotpCode(QStringLiteral("12345678")), QStringLiteral("123 456 78"));
    EXPECT_EQ(groupTotpCode(QStringLiteral("1234567")), QStringLiteral("123 456 7"));
    EXPECT_EQ(groupTotpCode(QString()), QString());
}

TEST(TotpKeyEntryTest, KeepsLettersAndDigitsInGroupsOfFour)
{
    // Typed separators are dropped and the groups rebuilt, so "ab cd ef" becomes "abcd ef". Case
    // is kept. Only ASCII letters and digits count: é is a letter, yet it goes.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("abcd-EFGH ijkl"), QStringLiteral("abcd EFGH ijkl")},
        {QStringLiteral("ab cd ef"), QStringLiteral("abcd ef")},
        {QStringLiteral("é€#12"), QStringLiteral("12")},
        {QStringLiteral("ABCDE"), QStringLiteral("ABCD E")},
    };
    for (const auto& [typed, shown] : cases) {
        const TextEditValue value = formatTotpKey({}, TextEditValue::collapsedAtEnd(typed));
        EXPECT_EQ(value.text, shown) << typed.toStdString();
        // The caret has to count the blanks that were put in: after "ABCDE" it stands at 6, behind
        // "ABCD E", not at 5.
        EXPECT_EQ(value.selectionBase, shown.size());
    }
    // Input beyond 36 groups of four is cut, so 144 of the 200 letters stay. Splitting on blanks
    // also shows that no blank trails the last group, since that would give a 37th, empty part.
    const TextEditValue longest = formatTotpKey({}, TextEditValue::collapsedAtEnd(QString(200, QLatin1Char('A'))));
    EXPECT_EQ(longest.text.count(QLatin1Char('A')), 36 * 4);
    EXPECT_EQ(longest.text.split(QLatin1Char(' ')).size(), 36);
}

TEST(TotpKeyEntryTest, ValidatesWithoutWhitespace)
{
    EXPECT_EQ(totpKeyError(QString()), QStringLiteral("This field is required"));
    // Whitespace is removed before the test for emptiness, so a field of blanks counts as empty.
    // Hyphens are not whitespace: "-- --" is filled in but holds no key, hence the other message.
    EXPECT_EQ(totpKeyError(QStringLiteral("  \t ")), QStringLiteral("This field is required"));
    EXPECT_EQ(totpKeyError(QStringLiteral("-- --")), QStringLiteral("Invalid format"));
    EXPECT_EQ(totpKeyError(QStringLiteral("abcd EFGH")), std::nullopt);
    EXPECT_EQ(totpKeyWithoutWhitespace(QStringLiteral("abcd EFGH ij")), QStringLiteral("abcdEFGHij"));
}

// A link that spells out each setting and carries the same secret as kSha1Secret, which lets the
// tests below compare the two.
constexpr const char* kBankLink =
    "otpauth://totp/Banque:alice?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=8&period=30&algorithm=SHA1&issuer=Banque";

TEST(TotpKeyEntryTest, ASetupLinkTypedOrPastedKeepsItsText)
{
    const QString link = QString::fromLatin1(kBankLink);
    EXPECT_EQ(formatTotpKey({}, TextEditValue::collapsedAtEnd(link)), TextEditValue::collapsedAtEnd(link)) << "pasted";
    for (const QString& written : {link, QStringLiteral("OTPAUTH://TOTP/?secret=JBSWY3DP")}) {
        TextEditValue typed;
        // Each keystroke is added to the text the formatter returned last, as in the real field.
        // Only the final value is checked: the first letters cannot yet be told from a key, so any
        // grouping done on them must be undone once the text proves to be a link. The second link
        // shows that the scheme is recognised in capitals too.
        for (const QChar c : written) typed = formatTotpKey(typed, TextEditValue::collapsedAtEnd(typed.text + c));
        EXPECT_EQ(typed, TextEditValue::collapsedAtEnd(written)) << "typed one character at a time";
    }
    // Typed inside a link, the caret stays where it was.
    const TextEditValue inside{link, 20, 20};
    EXPECT_EQ(formatTotpKey({}, inside), inside);
    EXPECT_EQ(formatTotpKey({}, TextEditValue::collapsedAtEnd(QStringLiteral("abcd:efgh"))).text, QStringLiteral("abcd efgh"))
        << "a colon alone makes no link";
    // Pasted after a key's letters, the link stays as written, to be refused rather than cut.
    const QString afterKey = QStringLiteral("ABCD ") + link;
    // The blank between key and link goes, but nothing is put into the link or taken from it.
    EXPECT_EQ(formatTotpKey({}, TextEditValue::collapsedAtEnd(afterKey)).text, QStringLiteral("ABCD") + link);
}

TEST(TotpKeyEntryTest, ASetupLinkGivesTheKeyTheImportReadsAndNoneWhenItHoldsNoKey)
{
    // A setting passed as nullopt is one the link does not name. It must stay unset in the result:
    // the descriptors are compared whole, so a default written into the key would fail the test.
    const auto withSettings = [](std::string secret, std::optional<std::string> algorithm, std::optional<std::int64_t> digits,
                                 std::optional<std::int64_t> period) {
        return TotpUrlDescriptor{.secret = std::move(secret), .algorithm = std::move(algorithm), .digits = digits, .period = period};
    };
    struct Case {
        QString text;
        // Empty when the text must be refused.
        std::optional<TotpUrlDescriptor> key;
    };
    // A link's secret is decoded but otherwise kept as written: the plus becomes a blank, and %3D
    // becomes padding. A bare key loses its whitespace instead, so "jbsw y3dp" gives "jbswy3dp".
    // Blanks around a link are accepted, blanks inside it are not. Base32 has no 0, 1, 8 or 9, and
    // a single character carries five bits, less than one byte, so those secrets are refused.
    const Case cases[] = {
        {QString::fromLatin1(kBankLink), withSettings(kSha1Secret, "SHA1", 8, 30)},
        {QStringLiteral("otpauth://totp/?secret=jbsw+y3dp&algorithm=SHA512&period=60"), withSettings("jbsw y3dp", "SHA512", std::nullopt, 60)},
        {QStringLiteral(" OTPAUTH://TOTP/Site?secret=JBSWY3DP&digits=7 "), withSettings("JBSWY3DP", std::nullopt, 7, std::nullopt)},
        // As the import keeps it: an algorithm without a link form gives way to the default.
        {QStringLiteral("otpauth://totp/?secret=JBSWY3DP&algorithm=MD5"), TotpUrlDescriptor::fromSecret("JBSWY3DP")},
        {QStringLiteral("abcd EFGH"), TotpUrlDescriptor::fromSecret("abcdEFGH")},
        {QStringLiteral("otpauth://hotp/Site?secret=JBSWY3DP&counter=1"), std::nullopt},
        {QStringLiteral("otpauth://totp/Site?issuer=Site"), std::nullopt},
        {QStringLiteral("otpauth://totp/Site?secret="), std::nullopt},
        {QStringLiteral("otpauth://totp/Site?secret=--"), std::nullopt},
        {QStringLiteral("otpauth://totp/Site?secret=JBSWY3DP&digits=eight"), std::nullopt},
        {QStringLiteral("otpauth://totp/Site?secret=JBSWY3DP&period=1.5"), std::nullopt},
        {QStringLiteral("otpauth://totp/Site?secret=JBSWY3DP&digits=12"), std::nullopt},
        {QStringLiteral("otpauth://totp/My Bank?secret=JBSWY3DP"), std::nullopt},
        {QStringLiteral("otpauth:"), std::nullopt},
        {QStringLiteral("ABCD otpauth://totp/?secret=JBSWY3DP"), std::nullopt},
        // A secret no code can be made of is refused, in a link as bare; every Base32 form the
        // codes read is kept: lower case, blanks, hyphens, padding.
        {QStringLiteral("otpauth://totp/Bank:me?secret=JBSW1Y!!&algorithm=SHA256"), std::nullopt},
        {QStringLiteral("otpauth://totp/Bank:me?secret=JBSW%C3%A9Y3DP"), std::nullopt},
        {QStringLiteral("otpauth://totp/Bank:me?secret=A"), std::nullopt},
        {QStringLiteral("otpauth://totp/?secret=JBSW-Y3DP%3D%3D"), TotpUrlDescriptor::fromSecret("JBSW-Y3DP==")},
        {QStringLiteral("JBSW 1Y"), std::nullopt},
        {QStringLiteral("ABCD 0189"), std::nullopt},
        {QStringLiteral("jbsw y3dp"), TotpUrlDescriptor::fromSecret("jbswy3dp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(totpKeyOfField(c.text), c.key);
        // The two functions must agree: an error exactly when there is no key. No text in the
        // table is blank, so the message for a required field cannot come up.
        EXPECT_EQ(totpKeyError(c.text), c.key ? std::nullopt : std::optional(QStringLiteral("Invalid format")));
    }
}

TEST(TotpKeyEntryTest, ALinksCodesAreThoseOfOathtool)
{
    if (testing::oathtoolPath().isEmpty()) GTEST_SKIP() << "oathtool is not installed (scripts/install-deps installs it)";
    struct Case {
        QString link;
        // These three columns say what the link means, defaults included: the last link names no
        // setting and must act as sha1, six digits, thirty seconds.
        const char* hash;
        std::int64_t digits;
        std::int64_t period;
    };
    const Case cases[] = {
        {QString::fromLatin1(kBankLink), "sha1", 8, 30},
        {QStringLiteral("otpauth://totp/A:b?secret=JBFHX9CSUMMI2IFV&algorithm=SHA256&digits=7&period=60"), "sha256", 7, 60},
        {QStringLiteral("otpauth://totp/?secret=HXDMVJECJJWSRB3HWIZR4IFUGFTMXBOZ&algorithm=SHA512&period=45"), "sha512", 6, 45},
        {QStringLiteral("otpauth://totp/Site?secret=MFRGGZDFMZTWQ2LK"), "sha1", 6, 30},
    };
    for (const Case& c : cases) {
        const std::optional<TotpUrlDescriptor> key = totpKeyOfField(c.link);
        // Stops the test before an empty key is dereferenced below.
        ASSERT_TRUE(key) << c.link.toStdString();
        for (const std::int64_t time : {std::int64_t{59}, std::int64_t{1700000000}, std::int64_t{1797249612}}) {
            // The reference gets its settings from the table, not from the key, so a setting
            // misread from the link shows up as a different code. The secret is the parsed one on
            // both sides; how it is read is covered by the test above.
            EXPECT_EQ(TotpStories::generateTotpAt(*key, time), testing::oathtoolTotp(key->secret, c.hash, c.digits, c.period, time))
                << c.link.toStdString() << " at " << time;
        }
    }
}

TEST(AccountFormRulesTest, WebAddressFields)
{
    struct Case {
        QString text;
        int fields;
        std::optional<QString> error;
    };
    // An empty address is fine while it is the only field and an error once there are two. No
    // scheme is needed, so a bare word passes. A blank, an unclosed IPv6 bracket and a percent
    // sign without hex digits are refused.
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
    // Fields are numbered from 1, and the number is shown only when there are several.
    EXPECT_EQ(urlFieldLabel(1, 1), QStringLiteral("Website address (URL)"));
    EXPECT_EQ(urlFieldLabel(1, 2), QStringLiteral("Website address (URL) 1"));
    EXPECT_EQ(urlFieldLabel(2, 2), QStringLiteral("Website address (URL) 2"));
}

TEST(AccountFormRulesTest, GeneratorLengthsStayWithinBoundsAndTheSliderStopsAtEvenLengths)
{
    // The buttons move by one and stop at 8 and 30, so odd lengths can be reached with them though
    // not with the slider.
    EXPECT_EQ(stepGeneratorLength(8, -1), 8);
    EXPECT_EQ(stepGeneratorLength(30, +1), 30);
    EXPECT_EQ(stepGeneratorLength(16, +1), 17);
    EXPECT_EQ(stepGeneratorLength(9, -1), 8);
    EXPECT_EQ(kGeneratorSliderSteps, 11);
    QList<int> stops;
    // Eleven steps make twelve positions, 0 to 11, hence the <=. Position p stands for 8 + 2 * p,
    // which ends at 30.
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
    // Two codes exist for Hebrew, the older iw and the current he; the key must use he whichever
    // one the locale was made from.
    EXPECT_EQ(passphraseLocaleKey(QLocale(QStringLiteral("iw_IL"))), QStringLiteral("he_IL"));
}

TEST(AccountFormRulesTest, BulletsAndSuggestions)
{
    EXPECT_EQ(obscuredText(QStringLiteral("secret")), QString(6, QChar(0x2022)));
    // The emoji takes two UTF-16 units, so the string's size is 4; counting characters instead
    // gives three bullets.
    EXPECT_EQ(obscuredText(QStringLiteral("a\U0001F600b")), QString(3, QChar(0x2022))) << "one bullet per character";
    // A repeated suggestion is listed once, at its first place.
    EXPECT_EQ(strengthSuggestionsText({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}),
              QStringLiteral("Suggestions :\n- A\n- B"));
}

}  // namespace
}  // namespace tessaly

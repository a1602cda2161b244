/*
 * Checks the validators behind the payment, email and password fields, mostly as tables of a text
 * and its expected message, where nullopt means that the text is accepted. For bank accounts,
 * checkIban gives an error code and ibanValidator turns it into a message in the requested
 * language. The last test compiles the pattern texts and compares them with the validators on
 * shared samples, so that a rule changed on one side alone shows up.
 */
#include <regex>
#include <string>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "stories/validators/regexp.h"
#include "stories/validators/validators.h"

namespace tessaly {
namespace {

using Messages = std::optional<std::string>;

TEST(Iban, PublishedExamplesAreValidWithOrWithoutSpaces)
{
    // Blanks are ignored, the tab in the Polish number included. The countries have different
    // lengths, and some numbers hold letters after the country code.
    for (std::string_view iban : {"GB82 WEST 1234 5698 7654 32", "GB82WEST12345698765432", "DE89 3704 0044 0532 0130 00",
                                  "FR14 2004 1010 0505 0001 3M02 606", "BE68 5390 0754 7034", "NL91 ABNA 0417 1643 00",
                                  "CH93 0076 2011 6238 5295 7", "IT60 X054 2811 1010 0000 0123 456",
                                  "ES91 2100 0418 4502 0005 1332", "NO93 8601 1117 947",
                                  "MT84 MALT 0110 0001 2345 MTLC AST0 01S", "AT61 1904 3002 3457 3201",
                                  "PL61\t1090 1014 0000 0712 1981 2874"}) {
        EXPECT_EQ(checkIban(iban), std::nullopt) << iban;
    }
}

TEST(Iban, EachFaultGivesItsError)
{
    // The rows also show which error wins. "FR76" is reported for its characters and not for its
    // length, and the unknown country XX is reported before its control key. The second French
    // number has 25 characters where 27 are due. The last three rows have a changed final digit,
    // swapped check digits and a changed inner digit.
    const struct {
        std::string_view iban;
        IbanError error;
    } cases[] = {
        {"gb82 west 1234 5698 7654 32", IbanError::invalidCharacters},
        {"FR76", IbanError::invalidCharacters},
        {"GB82-WEST-1234-5698-7654-32", IbanError::invalidCharacters},
        {"XX82 WEST 1234 5698 7654 32", IbanError::unsupportedCountryCode},
        {"FR14 2004 1010 0505 0001 3M02 6", IbanError::invalidCountryCodeLength},
        {"GB82 WEST 1234 5698 7654 33", IbanError::invalidControlKey},
        {"GB28 WEST 1234 5698 7654 32", IbanError::invalidControlKey},
        {"DE89 3704 0044 0532 0131 00", IbanError::invalidControlKey},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkIban(c.iban), c.error) << c.iban;
    }
}

TEST(Iban, ExactlyOnePairOfCheckDigitsFitsABankAccount)
{
    // The check works modulo 97, so 00, 01 and 99 leave the same remainders as 97, 98 and 02.
    // Without the range of 2 to 98, some accounts would accept two pairs; within it, the 97 values
    // have 97 different remainders and one fits.
    for (std::string_view account : {"WEST12345698765432", "20041010050500013M02606", "ABNA0417164300"}) {
        // The country is told from the account's length, and it fixes the total: 18 characters
        // plus 4 make a British number of 22, 23 make a French one of 27, and the remaining 14 a
        // Dutch one of 18.
        const std::string country = account.size() == 18 && account[0] == 'W' ? "GB" : account.size() == 23 ? "FR" : "NL";
        int accepted = 0;
        for (int digits = 0; digits < 100; ++digits) {
            // Check digits below ten need their leading zero, or the number would be one character
            // short.
            const std::string iban = country + (digits < 10 ? "0" : "") + std::to_string(digits) + std::string(account);
            if (!checkIban(iban)) {
                ++accepted;
                EXPECT_GE(digits, 2);
                EXPECT_LE(digits, 98);
            }
        }
        EXPECT_EQ(accepted, 1) << account;
    }
}

TEST(Iban, FormMessagesFollowTheError)
{
    EXPECT_EQ(ibanValidator(std::nullopt, "en"), "This field is required");
    EXPECT_EQ(ibanValidator("GB82 WEST 1234 5698 7654 33", "en"), "Invalid IBAN (control key)");
    EXPECT_EQ(ibanValidator("GB82 WEST 1234 5698 7654 33", "fr"), "IBAN incorrect (clé de contrôle)");
    EXPECT_EQ(ibanValidator("XX82 WEST 1234 5698 7654 32", "fr"), "Ce code pays n'est pas reconnu");
    EXPECT_EQ(ibanValidator("GB82 WEST 1234 5698 7654 32", "fr"), std::nullopt);
    EXPECT_EQ(withoutWhitespace(" GB82 WEST\t1234\u00a05698 7654 32 "), "GB82WEST12345698765432");
}

// A BIC has 8 or 11 characters in either case. Blanks may surround it or separate its groups of 4,
// 4 and 3: "DEUT DEFF 500" passes, but "DEUT DE FF500" is split inside a group.
TEST(PaymentFields, CardExpiryCvvAndBicRules)
{
    // An empty card number and a missing expiry date are errors, while an empty CVV or BIC is
    // accepted as an optional field. For a card just the count of digits is judged: 411111111111
    // passes with twelve although its Luhn sum, 24, is not a multiple of ten.
    const struct {
        std::optional<std::string> (*validator)(FieldText, std::string_view);
        std::optional<std::string_view> text;
        Messages expected;
    } cases[] = {
        {cardNumberValidator, "4111 1111 1111 1111", std::nullopt},
        {cardNumberValidator, "411111111111", std::nullopt},
        {cardNumberValidator, "41111111111", "Card number should contain between 12 and 19 digits."},
        {cardNumberValidator, "41111111111111111111", "Card number should contain between 12 and 19 digits."},
        {cardNumberValidator, "", "This field is required"},
        {expiryDateValidator, "01/25", std::nullopt},
        {expiryDateValidator, "12/99", std::nullopt},
        {expiryDateValidator, "13/25", "Invalid format"},
        {expiryDateValidator, "1/25", "Invalid format"},
        {expiryDateValidator, "00/25", "Invalid format"},
        {expiryDateValidator, std::nullopt, "This field is required"},
        {cvvValidator, "", std::nullopt},
        {cvvValidator, std::nullopt, std::nullopt},
        {cvvValidator, "123", std::nullopt},
        {cvvValidator, "12345", std::nullopt},
        {cvvValidator, "12", "Invalid format"},
        {cvvValidator, "123456", "Invalid format"},
        {cvvValidator, "12a", "Invalid format"},
        {bicValidator, "DEUTDEFF500", std::nullopt},
        {bicValidator, "DEUTDEFF", std::nullopt},
        {bicValidator, "deutdeff500", std::nullopt},
        {bicValidator, "DEUT DEFF 500", std::nullopt},
        {bicValidator, "  DEUTDEFF  ", std::nullopt},
        {bicValidator, "", std::nullopt},
        {bicValidator, "DEUT DE FF500", "Invalid BIC"},
        {bicValidator, "DEUTDEFF50", "Invalid BIC"},
        {bicValidator, "DEUTDEFF5000", "Invalid BIC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.validator(c.text, "en"), c.expected) << c.text.value_or("(absent)");
    }
    EXPECT_EQ(cardNumberValidator("1234", "fr"), "Le numéro de carte doit comporter entre 12 et 19 chiffres.");
    EXPECT_EQ(bicValidator("D", "fr"), "BIC invalide");
    EXPECT_EQ(cvvValidator("1", "fr"), "Format incorrect");
}

TEST(RequiredAndEmail, MessagesInTheInterfaceLanguage)
{
    const Validator required = useRequiredStringValidator("en");
    EXPECT_EQ(required(std::nullopt), "This field is required");
    EXPECT_EQ(required(""), "This field is required");
    // Blanks count as content here; the validator refuses just an absent or empty text.
    EXPECT_EQ(required("  "), std::nullopt);
    const Validator email = useEmailValidator("fr");
    EXPECT_EQ(email(""), "Ce champ est requis");
    EXPECT_EQ(email("someone@example"), "Email incorrect");
    // The leading blank is not trimmed, so it makes the address invalid, unlike the blanks around
    // a BIC.
    EXPECT_EQ(email(" someone@example.com"), "Email incorrect");
    EXPECT_EQ(email("some.one+tag@mail.example.com"), std::nullopt);
}

TEST(MasterPassword, MessagesComeInOrder)
{
    // Strict mode lists the missing kinds of character in a fixed order, then the length, one per
    // line. Both modes refuse an empty text and unauthorised characters. A character such as <
    // still counts as the special one, so "Abcdefghij1<" gets a single message. Each unauthorised
    // character is named once, in order of appearance: "<<" and the snowman give two entries, and
    // é is allowed.
    const struct {
        std::string_view text;
        bool strict;
        Messages expected;
    } cases[] = {
        {"", true, "This field is required"},
        {"aaaaaaaaaaaa", true,
         "You must add at least one uppercase\nYou must add at least one number\n"
         "You must add at least one special character"},
        {"ab", true,
         "You must add at least one uppercase\nYou must add at least one number\n"
         "You must add at least one special character\nYour password must contain at least 12 characters"},
        {"Abcdefghij1!", true, std::nullopt},
        {"Abcdefghij1<", true, "Unauthorized character(s) in password: <"},
        {"Abcdefghij1é", true, std::nullopt},
        {"ABCDEFGHIJ1!", true, "You must add at least one lowercase"},
        {"a", false, std::nullopt},
        {"a<b<c>", false, "Unauthorized character(s) in password: < >"},
        {"Abc1!", true, "Your password must contain at least 12 characters"},
        {"Abcdefghij1!\u00e9<<\u2603", true, "Unauthorized character(s) in password: < \u2603"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(masterPasswordValidator(c.text, "en", c.strict), c.expected) << c.text;
    }
    // The text has exactly twelve characters, so no length message appears between the missing
    // number and the unauthorised character.
    EXPECT_EQ(masterPasswordValidator("aaaaaaaaaaa<", "fr", true),
              "Vous devez ajouter au moins une majuscule\nVous devez ajouter au moins un chiffre\n"
              "Votre mot de passe contient un ou plusieurs caractère(s) non autorisé(s) : <");
    EXPECT_EQ(masterPasswordValidator(std::nullopt, "fr", false), "Ce champ est requis");
}

// Converted to wide characters so that é is one unit for the pattern; in UTF-8 it is two bytes,
// and a character class would test them separately.
std::wregex compiled(std::string_view pattern)
{
    return std::wregex(QString::fromUtf8(pattern).toStdWString(), std::regex::ECMAScript);
}

// A search accepts a match anywhere in the text, so a pattern meant for the whole text must carry
// its own anchors. Without them "123456" would match the CVV pattern through its first digits.
bool searches(const std::wregex& pattern, std::string_view text)
{
    return std::regex_search(QString::fromUtf8(text).toStdWString(), pattern);
}

// The pattern texts the forms bind are the rules the validators apply.
TEST(Patterns, TextsAgreeWithTheValidators)
{
    const std::wregex cvv = compiled(regexp::cvvRegExp);
    const std::wregex expiry = compiled(regexp::expiryDateRegExp);
    const std::wregex bic = compiled(regexp::bicRegExp);
    const std::wregex card = compiled(regexp::cardNumberRegExp);
    const std::wregex iban = compiled(regexp::ibanCharacterSetRegExp);
    // Each text goes to both patterns, so what is valid for one field is a refusal for the other:
    // "123" is a CVV and no expiry date.
    for (std::string_view text : {"123", "1234", "12345", "12", "123456", "12a", "01/25", "13/25", "1/25", "12/00"}) {
        EXPECT_EQ(searches(cvv, text), !cvvValidator(text, "en")) << text;
        EXPECT_EQ(searches(expiry, text), !expiryDateValidator(text, "en")) << text;
    }
    for (std::string_view text : {"DEUTDEFF500", "DEUTDEFF", "deut deff 500", "DEUT DE FF500", "DEUTDEFF50", "D"}) {
        EXPECT_EQ(searches(bic, text), !bicValidator(text, "en")) << text;
    }
    // 12, 11, 19 and 20 digits: both limits with their nearest refused neighbours.
    for (std::string_view text : {"411111111111", "41111111111", "4111111111111111111", "41111111111111111111"}) {
        EXPECT_EQ(searches(card, text), !cardNumberValidator(text, "en")) << text;
    }
    // This pattern judges the characters and the minimum form, not the country or the control key.
    // It takes the number without blanks, and "FR76" fails it just as checkIban reports invalid
    // characters.
    EXPECT_TRUE(searches(iban, "GB82WEST12345698765432"));
    EXPECT_FALSE(searches(iban, "FR76"));
    EXPECT_FALSE(searches(iban, "gb82WEST12345698765432"));

    const std::wregex strong = compiled(regexp::strongPasswordRegExp());
    const std::wregex unallowed = compiled(regexp::unallowedCharactersRegExp());
    // Several samples end in a character with a meaning inside a regular expression class, such as
    // ], [, - or a backslash. One that was not escaped properly in the pattern would make the two
    // sides disagree.
    for (std::string_view text : {"Abcdefghij1!", "Abcdefghij1<", "Abcdefghij1é", "aaaaaaaaaaaa", "Abc1!", "Abcdefghij1]",
                                  "Abcdefghij1-", "Abcdefghij1\\", "Abcdefghij1[", "Abcdefghij1\u2603", "Abcdefghij1ÿ",
                                  "Abcdefghij1 ", "Abcdefghij1\""}) {
        // Strict acceptance takes two patterns: the strong one must match and the one for
        // unauthorised characters must not.
        EXPECT_EQ(searches(strong, text) && !searches(unallowed, text), !masterPasswordValidator(text, "en", true))
            << text;
        // The double negation turns the optional message into a bool. No sample is empty, so in
        // lenient mode a message can come just from an unauthorised character.
        EXPECT_EQ(searches(unallowed, text), !!masterPasswordValidator(text, "en", false)) << text;
    }
}

}  // namespace
}  // namespace tessaly

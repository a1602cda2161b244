/*
 * Checks the way from a password to what the user is shown. An estimate of the guesses needed, as
 * a base 10 logarithm, becomes an entropic strength, and the number of duplicates then turns that
 * into an aggregate colour. For an account, its hosts, name and login are known words for the
 * estimate. The TessalyZxcvbn tests cover the advice in two languages and the added word lists.
 * The last test installs an estimator in a shared slot and clears it again, so that it does not
 * reach other tests.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/elements/internet_account_dto.h"
#include "model/pro/vault_stats.h"
#include "stories/generators/passphrase.h"
#include "stories/strength/password_strength.h"
#include "stories/strength/tessaly_zxcvbn.h"
#include "stories/strength/zxcvbn/zxcvbn.h"

namespace tessaly {
namespace {

TEST(PasswordStrength, GuessLogarithmsRoundHalfAwayFromZero)
{
    // The logarithm is rounded to a whole number first: up to 7 is weak, 8 to 12 is medium, 13 and
    // more is strong. So 7.49 becomes 7 and 7.5 becomes 8. The 12.5 case also rules out rounding
    // half to even, which would give 12 and medium.
    const std::vector<std::pair<double, EntropicStrength>> table = {
        {0, EntropicStrength::weak},      {7.49, EntropicStrength::weak},   {7.5, EntropicStrength::medium},
        {12.49, EntropicStrength::medium}, {12.5, EntropicStrength::strong}, {100, EntropicStrength::strong},
    };
    for (const auto& [log10, expected] : table) {
        EXPECT_EQ(fromGuessesLog10(log10), expected) << log10;
    }
    // The same limits lead straight to a colour: 7.49 is weak and so red, 8 is medium and orange,
    // 12.5 rounds to 13 and is green.
    EXPECT_EQ(stregnthFromGuessesLog10(7.49), AggStrength::red);
    EXPECT_EQ(stregnthFromGuessesLog10(8), AggStrength::orange);
    EXPECT_EQ(stregnthFromGuessesLog10(12.5), AggStrength::green);
}

TEST(PasswordStrength, DuplicatesColourTheAggregate)
{
    // A strong password falls to orange with one or two duplicates and to red with three. Medium
    // and weak are already orange and red with none.
    const struct {
        EntropicStrength entropic;
        std::int64_t duplicates;
        AggStrength expected;
    } cases[] = {
        {EntropicStrength::strong, 0, AggStrength::green},  {EntropicStrength::strong, 1, AggStrength::orange},
        {EntropicStrength::strong, 2, AggStrength::orange}, {EntropicStrength::strong, 3, AggStrength::red},
        {EntropicStrength::medium, 0, AggStrength::orange}, {EntropicStrength::weak, 0, AggStrength::red},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(aggregateStrength(c.entropic, c.duplicates), c.expected) << c.duplicates;
    }
}

TEST(PasswordStrength, EmptyAndLongPasswordsAreStrongWithoutRating)
{
    const std::vector<std::string> none;
    EXPECT_EQ(getAccountPasswordStrength("", none, "", ""),
              (DetailedStrength{AggStrength::green, 0, EntropicStrength::strong}));
    // Fifty characters are enough to skip the rating, so even a run of one letter counts as
    // strong. The duplicates still apply, and three of them make the aggregate red.
    EXPECT_EQ(getAccountPasswordStrength(std::string(50, 'a'), none, "", "", 3),
              (DetailedStrength{AggStrength::red, 3, EntropicStrength::strong}));
    // One character fewer is rated, and the repetition makes it weak.
    EXPECT_EQ(getAccountPasswordStrength(std::string(49, 'a'), none, "", "").entropic, EntropicStrength::weak);
}

TEST(PasswordStrength, AccountHostsNameAndLoginCountAsKnownWords)
{
    // Thirteen characters the dictionaries do not know: strong on their own.
    const std::string password = "xq7vbnkwpzt3m";
    const std::vector<std::string> none;
    // The password is the same in each case, so a fall to weak can only come from the word the
    // case supplies. In a login with an @, the part before it counts and the part after it does
    // not. The name matches whatever its case, and a urls entry without a scheme still supplies
    // its text as a word.
    const struct {
        std::vector<std::string> urls;
        std::string login;
        std::string name;
        EntropicStrength expected;
    } cases[] = {
        {{}, "", "", EntropicStrength::strong},
        {{}, "xq7vbnkwpzt3m@mail.example", "", EntropicStrength::weak},
        {{}, "xq7vbnkwpzt3m", "", EntropicStrength::weak},
        {{}, "someone@xq7vbnkwpzt3m", "", EntropicStrength::strong},
        {{}, "", "XQ7VBNKWPZT3M", EntropicStrength::weak},
        {{"https://site.example/login", "xq7vbnkwpzt3m"}, "", "", EntropicStrength::weak},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getAccountPasswordStrength(password, c.urls, c.login, c.name).entropic, c.expected)
            << c.login << " " << c.name;
    }
}

// Common French passwords are known words of the estimator: weak, also varied the usual ways.
TEST(PasswordStrength, CommonFrenchPasswordsAreWeak)
{
    const std::vector<std::string> none;
    // "gr3n0uille" puts digits in place of e and o, and "elliuonerg" is the word backwards.
    // "liberté" adds a letter outside ASCII.
    for (const std::string password : {"grenouille", "Grenouille", "grenouille1", "gr3n0uille", "elliuonerg", "fripouille",
                                       "cestmoi", "jetaimemonamour", "liberté"}) {
        EXPECT_EQ(getAccountPasswordStrength(password, none, "", ""),
                  (DetailedStrength{AggStrength::red, 0, EntropicStrength::weak}))
            << password;
    }
    // A sequence of one match means that the dictionary word spans the whole password, so the weak
    // rating comes from the French list and not from several smaller finds.
    const zxcvbn::Result result = zxcvbn::estimate(std::string_view("grenouille"));
    ASSERT_EQ(result.sequence.size(), 1u);
    EXPECT_EQ(result.sequence[0].dictionaryName, "french_passwords");
}

TEST(PasswordStrength, TheInstalledEstimatorRatesAccountsLikeTheFreeFunction)
{
    const InternetAccountDTO account{.name = "Mail", .urls = {"https://mail.example"}, .login = "me", .password = "mail2024"};
    const ZxcvbnPasswordStrengthEstimator estimator;
    EXPECT_EQ(estimator.getAccountDTOPasswordStrength(account, 1), getAccountDTOPasswordStrength(account, 1));
    // A missing duplicate count does not hide a weak password: "mail2024" starts with the
    // account's own name and is red by itself.
    EXPECT_EQ(estimator.getAccountDTOPasswordStrength(account, std::nullopt).agg, AggStrength::red);
}

TEST(PasswordStrength, MeterLabelsAndFill)
{
    EXPECT_EQ(strengthMeterLabel(AggStrength::red, "en"), "WEAK");
    EXPECT_EQ(strengthMeterLabel(AggStrength::orange, "en"), "STRONG");
    EXPECT_EQ(strengthMeterLabel(AggStrength::green, "fr"), "TRÈS FORT");
    EXPECT_EQ(strengthMeterLabel(AggStrength::unknown, "fr"), "?");
    // The first three points lie on 0.1 + 0.045 times the value: 10 gives 0.55 and 20 gives 1. The
    // bar thus shows a tenth even at 0, and beyond 20 it stays full.
    EXPECT_DOUBLE_EQ(strengthMeterFill(0), 0.1);
    EXPECT_DOUBLE_EQ(strengthMeterFill(10), 0.55);
    EXPECT_DOUBLE_EQ(strengthMeterFill(20), 1);
    EXPECT_DOUBLE_EQ(strengthMeterFill(35), 1);
}

TEST(TessalyZxcvbn, WeakRandomTextGetsTheGeneralAdviceAfterTheWeakResultAdvice)
{
    const auto& en = TessalyZxcvbn::englishTranslations();
    const TessalyZxcvbn plain(false);
    const TessalyZxcvbn demandingSymbols(true);
    // The lists are compared in order, so en[2] has to come before the general texts. With the
    // constructor's flag set, en[1] is left out.
    EXPECT_EQ(plain.estimate("xkqj").suggestions, (std::vector<std::string>{en[2], en[0], en[1]}));
    EXPECT_EQ(demandingSymbols.estimate("xkqj").suggestions, (std::vector<std::string>{en[2], en[0]}));
    EXPECT_EQ(plain.estimate("xkqj").warning, "");
}

TEST(TessalyZxcvbn, FeedbackSpeaksTheChosenLanguage)
{
    TessalyZxcvbn estimator(false);
    estimator.setTessalyZxcvbnTranslations(TessalyZxcvbn::frenchTranslations());
    const auto estimate = estimator.estimate("Password");
    EXPECT_EQ(estimate.warning, "Ceci est un mot de passe très classique.");
    EXPECT_EQ(estimate.suggestions,
              (std::vector<std::string>{"Ajoutez un mot ou deux. De préférence peu communs.",
                                        "Tout mettre en majuscule n'aide pas beaucoup."}));
    EXPECT_EQ(TessalyZxcvbn::forAccountForm("fr").estimate("qwerty").warning,
              "Ceci est un mot de passe très classique.");
    // The path z, x, c, v, f, r bends upwards from the bottom row, so it is reported as a short
    // pattern and not as a straight row of keys.
    EXPECT_EQ(TessalyZxcvbn::forAccountForm("en").estimate("zxcvfr").warning,
              "Short keyboard patterns are easy to guess.");
}

TEST(TessalyZxcvbn, MasterPasswordScreenKnowsTheAppNamesAndPassphraseWords)
{
    const TessalyZxcvbn master = TessalyZxcvbn::forMasterPassword("en", true);
    const TessalyZxcvbn plain = TessalyZxcvbn::forAccountForm("en");
    // The two estimators are compared with each other instead of with fixed numbers: fewer guesses
    // show that the master password one knows words the other does not.
    for (const std::string_view password : {"absurd-abuse-acid-acoustic-acquire-across", "quorvel-tessaly"}) {
        EXPECT_LT(master.estimate(password).guessesLog10, plain.estimate(password).guessesLog10) << password;
    }
    TessalyZxcvbn growing(false);
    // Measured first on the same object, so the fall afterwards shows that a list added to an
    // estimator already in use takes effect.
    const double before = growing.estimate("zanzibarquux").guessesLog10;
    const std::vector<std::string> words = {"zanzibarquux"};
    growing.addKnownWordList(words);
    EXPECT_LT(growing.estimate("zanzibarquux").guessesLog10, before);
}

// What the organisation's statistics count once the app has installed its estimator.
TEST(PasswordStrength, InstalledEstimatorFeedsTheVaultStatistics)
{
    setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
    const auto account = [](std::string password) {
        return InternetAccountDTO{.name = "Site", .urls = {"https://site.example"}, .password = std::move(password)};
    };
    const std::vector<InternetAccountDTO> accounts = {account("password"), account("password"), account("Tr0ub4dor&3"),
                                                      account("correcthorsebatterystaple"), account("")};
    // The map holds how often a password occurs, so 1 means no duplicate. "password" with 2 adds
    // both of its accounts to the duplicated ones, and "Tr0ub4dor&3" adds none.
    const VaultStats stats = computeVaultStats(accounts, 0, {{"password", 2}, {"Tr0ub4dor&3", 1}});
    setPasswordStrengthEstimator(nullptr);
    EXPECT_EQ(stats.nbAccountsWeak, 2);
    EXPECT_EQ(stats.nbAccountsMedium, 1);
    EXPECT_EQ(stats.nbAccountsStrong, 1);
    // The account with the empty password is counted here alone: the three strengths add up to
    // four of the five accounts, and so do the three colours.
    EXPECT_EQ(stats.nbAccountsWithNoPassword, 1);
    EXPECT_EQ(stats.nbAccountsWithDuplicatedPassword, 2);
    EXPECT_EQ(stats.nbAccountsRed, 2);
    EXPECT_EQ(stats.nbAccountsOrange, 1);
    EXPECT_EQ(stats.nbAccountsGreen, 1);
}

}  // namespace
}  // namespace tessaly

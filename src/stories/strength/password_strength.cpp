/*
 * Rates passwords and turns the rating into the colours, label and bar length the interface shows.
 * The estimator's guess logarithm is first reduced to an entropy class, which is then combined
 * with the number of duplicates into a colour. The account variants only unpack their fields and
 * share one rating function, which also catches every exception. The meter functions start from a
 * colour or a guess logarithm and need no account.
 */
#include "stories/strength/password_strength.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include <QString>
#include <QThreadPool>

#include "core/error_reporter_interface.h"
#include "core/safe_uri.h"
#include "core/utf16.h"
#include "model/elements/internet_account_dto.h"
#include "model/views/internet_account_state.h"
#include "stories/interface_language.h"
#include "stories/strength/zxcvbn/zxcvbn.h"

namespace tessaly {
namespace {

// Long passwords are not worth the estimator's time: they are strong.
constexpr std::size_t kLongPassword = 50;
// Stands for passwords the estimator is not asked about; being above 12, it comes out of
// fromGuessesLog10 as strong.
constexpr double kUnratedGuessesLog10 = 100;

std::vector<std::string> knownWordsOf(std::span<const std::string> urls, std::string_view login, std::string_view name)
{
    std::vector<std::string> words;
    words.reserve(urls.size() + 2);
    for (const std::string& url : urls) words.push_back(parseUnsafeUri(url).host());
    words.emplace_back(name);
    // Without an "@" find gives npos and substr keeps the whole login. An empty login adds no
    // word.
    if (!login.empty()) words.emplace_back(login.substr(0, login.find('@')));
    return words;
}

}  // namespace

EntropicStrength fromGuessesLog10(double guessesLog10)
{
    // Rounding comes before the comparison, so the real limits lie at the halves: 7.4 becomes 7
    // and is weak, 7.5 becomes 8 and is medium, 12.4 is still medium and 12.5 becomes 13 and is
    // strong.
    const double rounded = std::round(guessesLog10);
    if (rounded > 12) return EntropicStrength::strong;
    if (rounded < 8) return EntropicStrength::weak;
    return EntropicStrength::medium;
}

AggStrength stregnthFromGuessesLog10(double guessesLog10)
{
    switch (fromGuessesLog10(guessesLog10)) {
    case EntropicStrength::weak: return AggStrength::red;
    case EntropicStrength::medium: return AggStrength::orange;
    case EntropicStrength::strong: return AggStrength::green;
    case EntropicStrength::unknown: break;
    }
    return AggStrength::unknown;
}

AggStrength aggregateStrength(EntropicStrength entropic, std::int64_t duplicateCount)
{
    // The worse of the two criteria wins, so red is tested first: a strong password with 3
    // duplicates is red, with 1 or 2 orange, and a weak one is red even with none.
    if (duplicateCount > 2 || entropic == EntropicStrength::weak) return AggStrength::red;
    if (duplicateCount > 0 || entropic == EntropicStrength::medium) return AggStrength::orange;
    return AggStrength::green;
}

DetailedStrength getAccountPasswordStrength(std::string_view password, std::span<const std::string> urls,
                                            std::string_view login, std::string_view name,
                                            std::optional<std::int64_t> duplicateCount)
{
    try {
        double guessesLog10 = kUnratedGuessesLog10;
        // 49 units are still rated, 50 are not. The length is in UTF-16 units, so a character
        // outside the basic plane counts as two.
        if (!password.empty() && utf16Length(password) < kLongPassword) {
            zxcvbn::Options options;
            options.userInputs = knownWordsOf(urls, login, name);
            guessesLog10 = zxcvbn::estimate(password, options).guessesLog10;
        }
        const EntropicStrength entropic = fromGuessesLog10(guessesLog10);
        // An unknown count is treated as no duplicates, so the colour then rests on the entropy
        // alone.
        const std::int64_t duplicates = duplicateCount.value_or(0);
        return DetailedStrength{aggregateStrength(entropic, duplicates), duplicates, entropic};
    } catch (...) {
        // The try block also covers the parsing of the URLs, so a failure there gives the unknown
        // strength as well.
        errorReporter().reportException(std::current_exception(), "_getAccountPasswordStrength");
        return DetailedStrength{};
    }
}

DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO& account,
                                               std::optional<std::int64_t> duplicateCount)
{
    return getAccountPasswordStrength(account.password, account.urls, account.login, account.name, duplicateCount);
}

DetailedStrength getAccountStatePasswordStrength(const InternetAccountState& account,
                                                 std::optional<std::int64_t> duplicateCount)
{
    return getAccountPasswordStrength(account.password(), account.urls(), account.login(), account.name(),
                                      duplicateCount);
}

std::string strengthMeterLabel(AggStrength strength, std::string_view languageCode)
{
    const bool french = isFrenchInterface(languageCode);
    const char* text = "?";
    switch (strength) {
    case AggStrength::red: text = french ? "Faible" : "Weak"; break;
    case AggStrength::orange: text = french ? "Fort" : "Strong"; break;
    case AggStrength::green: text = french ? "Très fort" : "Very strong"; break;
    case AggStrength::unknown: break;
    }
    // QString does the capitals because the French text has an accented letter, which in UTF-8
    // takes more than one byte: "Très fort" becomes "TRÈS FORT".
    return QString::fromUtf8(text).toUpper().toStdString();
}

double strengthMeterFill(double guessesLog10)
{
    // A logarithm of 0 fills 0.1 and one of 10 fills 0.55; 20 reaches 1.0 and anything above is
    // capped there.
    return std::min(1.0, 0.1 + 0.9 * guessesLog10 / 20);
}

DetailedStrength ZxcvbnPasswordStrengthEstimator::getAccountDTOPasswordStrength(
    const InternetAccountDTO& account, std::optional<std::int64_t> duplicateCount) const
{
    // The namespace is needed: inside the class the bare name finds this method first, which would
    // call itself without end.
    return tessaly::getAccountDTOPasswordStrength(account, duplicateCount);
}

void startIndexingStrengthWordLists()
{
    // The rating of the sample is thrown away; the call is made for the tables that the first
    // estimate builds.
    QThreadPool::globalInstance()->start([] { zxcvbn::estimate(std::string_view("qwerty1990Sunday")); });
}

}  // namespace tessaly

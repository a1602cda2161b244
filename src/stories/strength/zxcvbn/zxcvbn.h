#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A port of the zxcvbn 4.4.2 password strength estimator: same matchers, same frequency lists and
// keyboard graphs, same guess arithmetic (doubles), so that guesses and scores come out as the
// reference implementation's. Texts are handled as UTF-16 code units, as the reference does.
namespace tessaly::zxcvbn {

// The feedback texts the estimator can give, in the order of the app's translation table.
enum class FeedbackText {
    useAFewWords,
    noNeedForSymbols,
    addAnotherWord,
    shortKeyboardPatterns,
    longerKeyboardPattern,
    repeats,
    sequences,
    avoidDates,
    veryCommonPassword,
    similarToCommonPassword,
    wordByItself,
    namesAndSurnames,
    capitalization,
    reversedWords,
    predictableSubstitutions,
};
inline constexpr int kFeedbackTextCount = 15;

struct Feedback {
    std::optional<FeedbackText> warning;
    std::vector<FeedbackText> suggestions;

    friend bool operator==(const Feedback&, const Feedback&) = default;
};

enum class Pattern { dictionary, spatial, repeat, sequence, regex, date, bruteforce };

struct Match {
    Pattern pattern = Pattern::bruteforce;
    int i = 0;
    int j = 0;
    std::u16string token;

    // dictionary
    std::u16string matchedWord;
    int rank = 0;
    std::string_view dictionaryName;
    bool reversed = false;
    bool l33t = false;
    std::vector<std::pair<char16_t, char16_t>> sub;  // substituted character -> letter

    // spatial
    std::string_view graph;
    int turns = 0;
    int shiftedCount = 0;

    // repeat
    std::u16string baseToken;
    double baseGuesses = 0;
    std::vector<Match> baseMatches;
    double repeatCount = 0;

    // sequence
    std::string_view sequenceName;
    int sequenceSpace = 0;
    bool ascending = false;

    // regex
    std::string_view regexName;

    // date
    std::u16string separator;
    int year = 0;
    int month = 0;
    int day = 0;

    // filled by scoring
    std::optional<double> guesses;
    double guessesLog10 = 0;
};

struct Result {
    double guesses = 1;
    double guessesLog10 = 0;
    int score = 0;
    std::vector<Match> sequence;
    Feedback feedback;
};

namespace detail {
struct UserDictionary;
}

// Words that count as a ranked dictionary of their own, first word most likely; compared in lower
// case. Prepared once, so a screen that rates every keystroke does not rebuild it.
class UserInputs {
public:
    UserInputs();
    UserInputs(const std::vector<std::string>& words);  // NOLINT: a word list reads as user inputs
    const detail::UserDictionary& dictionary() const { return *m_dictionary; }

private:
    std::shared_ptr<const detail::UserDictionary> m_dictionary;
};

struct Options {
    UserInputs userInputs;
    // Leaves "no need for symbols" out of the default advice.
    bool requireSpecialCharacters = false;
    // The year dates and recent years are measured from; the current year when absent.
    std::optional<int> referenceYear;
};

Result estimate(std::u16string_view password, const Options& options = {});
// The UTF-8 password, estimated over its UTF-16 code units.
Result estimate(std::string_view password, const Options& options = {});

// 0 to 4 from the guess count.
int guessesToScore(double guesses);

}  // namespace tessaly::zxcvbn

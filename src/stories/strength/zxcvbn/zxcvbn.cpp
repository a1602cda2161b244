/*
 * Takes one password from text to result: the matchers list its recognisable parts, the scorer
 * picks a sequence of them with a guess count, the count becomes a score, and score and sequence
 * together decide the feedback. The feedback speaks of a single match, the longest of the
 * sequence, and stays empty above score 2. The user word dictionary is prepared here too; it is
 * built once, not changed afterwards, and shared by copies of UserInputs.
 */
#include "stories/strength/zxcvbn/zxcvbn.h"

#include <algorithm>
#include <chrono>

#include "core/utf16.h"
#include "stories/strength/zxcvbn/zxcvbn_internal.h"

namespace tessaly::zxcvbn {
namespace detail {
namespace {

// Returns a value even when there is nothing in it, so a dictionary match never falls back to the
// general advice in feedbackFor(). A list that no branch names gives no warning, yet its matches
// can still earn the suggestions at the end.
std::optional<Feedback> dictionaryFeedback(const Match& match, bool soleMatch)
{
    Feedback feedback;
    const std::string_view dictionary = match.dictionaryName;
    if (dictionary == "passwords") {
        if (soleMatch && !match.l33t && !match.reversed) {
            feedback.warning = FeedbackText::veryCommonPassword;
        } else if (match.guessesLog10 <= 4) {
            // A logarithm of 4 means 10,000 guesses. A reversed or l33t match, or one among
            // several, gets this warning up to that count and none beyond it.
            feedback.warning = FeedbackText::similarToCommonPassword;
        }
    } else if (dictionary == "english_wikipedia") {
        if (soleMatch) feedback.warning = FeedbackText::wordByItself;
    } else if (dictionary == "surnames" || dictionary == "male_names" || dictionary == "female_names") {
        feedback.warning = FeedbackText::namesAndSurnames;
    }
    const std::u16string_view word = match.token;
    // The comparison with toLower() demands a letter that lowering changes, so a token of digits
    // alone, such as 1234, does not pass the second test.
    if (startsUpperOnly(word) || (hasNoLowerCase(word) && toLower(word) != word)) {
        feedback.suggestions.push_back(FeedbackText::capitalization);
    }
    if (match.reversed && match.token.size() >= 4) feedback.suggestions.push_back(FeedbackText::reversedWords);
    if (match.l33t) feedback.suggestions.push_back(FeedbackText::predictableSubstitutions);
    return feedback;
}

// Where the reference has two texts for one case (straight rows and keyboard patterns, single
// and multi-character repeats, the kinds of common password) the app has one; the advice it has
// no text for is left out.
std::optional<Feedback> matchFeedback(const Match& match, bool soleMatch)
{
    switch (match.pattern) {
    case Pattern::dictionary:
        return dictionaryFeedback(match, soleMatch);
    case Pattern::spatial:
        return Feedback{FeedbackText::shortKeyboardPatterns, {FeedbackText::longerKeyboardPattern}};
    case Pattern::repeat:
        return Feedback{FeedbackText::repeats, {}};
    case Pattern::sequence:
        return Feedback{FeedbackText::sequences, {}};
    case Pattern::regex:
    case Pattern::date:
        return Feedback{std::nullopt, {FeedbackText::avoidDates}};
    case Pattern::bruteforce:
        break;
    }
    return std::nullopt;
}

std::vector<FeedbackText> defaultAdvice(bool requireSpecialCharacters)
{
    if (requireSpecialCharacters) return {FeedbackText::useAFewWords};
    return {FeedbackText::useAFewWords, FeedbackText::noNeedForSymbols};
}

}  // namespace

Feedback feedbackFor(int score, const std::vector<Match>& sequence, bool requireSpecialCharacters)
{
    // Tested before the score, because the search for the longest match below needs a first
    // element.
    if (sequence.empty()) return Feedback{std::nullopt, defaultAdvice(requireSpecialCharacters)};
    if (score > 2) return Feedback{};
    const Match* longest = &sequence.front();
    for (const Match& match : sequence) {
        // The strict comparison keeps the earliest of equally long matches.
        if (match.token.size() > longest->token.size()) longest = &match;
    }
    std::optional<Feedback> feedback = matchFeedback(*longest, sequence.size() == 1);
    if (!feedback) {
        // Nothing recognised: the general advice, after the weak-result advice.
        feedback = Feedback{std::nullopt, defaultAdvice(requireSpecialCharacters)};
    }
    feedback->suggestions.insert(feedback->suggestions.begin(), FeedbackText::addAnotherWord);
    return *feedback;
}

}  // namespace detail

int guessesToScore(double guesses)
{
    // Counts just above a power of ten stay in the lower score: 1,004 guesses give 0, and 1,005
    // give 1.
    constexpr double delta = 5;
    if (guesses < 1e3 + delta) return 0;
    if (guesses < 1e6 + delta) return 1;
    if (guesses < 1e8 + delta) return 2;
    if (guesses < 1e10 + delta) return 3;
    return 4;
}

UserInputs::UserInputs() : m_dictionary(std::make_shared<detail::UserDictionary>()) {}

UserInputs::UserInputs(const std::vector<std::string>& words)
{
    auto dictionary = std::make_shared<detail::UserDictionary>();
    dictionary->words.reserve(words.size());
    // All words are stored before the next loop takes views of them as map keys. A word added
    // after that could move the strings and leave the keys dangling.
    for (const std::string& word : words) dictionary->words.push_back(detail::toLower(toUtf16(word)));
    int rank = 1;
    for (const std::u16string& word : dictionary->words) {
        dictionary->ranks[word] = rank++;  // a later duplicate takes the later rank
        dictionary->maxLength = std::max(dictionary->maxLength, word.size());
        // An empty word has used up a rank by now, but it has no first character to record.
        if (word.empty()) continue;
        if (word.front() < 128) {
            dictionary->asciiFirstCharacters.set(word.front());
        } else {
            dictionary->nonAsciiFirstCharacter = true;
        }
    }
    m_dictionary = std::move(dictionary);
}

Result estimate(std::u16string_view password, const Options& options)
{
    // The system clock is read as UTC, so around New Year the year can differ from the local one.
    const int referenceYear = options.referenceYear.value_or(
        static_cast<int>(std::chrono::year_month_day(
                             std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()))
                             .year()));
    // The context only refers to the dictionary, which the options keep alive during the call.
    const detail::Context context{options.userInputs.dictionary(), referenceYear};

    std::vector<Match> matches = detail::omnimatch(password, context);
    detail::Sequence best = detail::mostGuessableMatchSequence(password, matches, context);
    Result result;
    result.guesses = best.guesses;
    result.guessesLog10 = best.guessesLog10;
    result.score = guessesToScore(best.guesses);
    // Reads best.sequence, so it has to run before the next line moves the sequence away.
    result.feedback = detail::feedbackFor(result.score, best.sequence, options.requireSpecialCharacters);
    result.sequence = std::move(best.sequence);
    return result;
}

Result estimate(std::string_view password, const Options& options)
{
    return estimate(std::u16string_view(toUtf16(password)), options);
}

}  // namespace tessaly::zxcvbn

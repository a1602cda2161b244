/*
 * Compares the password estimator with a reference's results, read from JSON. For each entry the
 * test estimates the password with the entry's user words and the file's year, then checks
 * guesses, score, match sequence and feedback. The guesses and their logarithm get a tolerance,
 * the rest must be equal. Since the app words its feedback differently, expectedFeedback first
 * translates the reference's texts through two tables by way of appText, and patternName gives the
 * matches the names the file uses.
 */
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "stories/strength/zxcvbn/zxcvbn.h"

namespace tessaly::zxcvbn {

// GoogleTest finds this by argument-dependent lookup when a comparison of feedback fails. That
// lookup passes over unnamed namespaces, so the function must stay outside the one below.
void PrintTo(const Feedback& feedback, std::ostream* out)
{
    *out << "warning " << (feedback.warning ? static_cast<int>(*feedback.warning) : -1) << ", suggestions";
    for (FeedbackText text : feedback.suggestions) *out << " " << static_cast<int>(text);
}

namespace {

using Texts = std::map<std::string, std::optional<FeedbackText>, std::less<>>;

// The reference's texts and the app's text that stands for each (none: the app gives no text).
const Texts& warningTexts()
{
    // The empty text stands for no warning; it needs its own row, or appText would report it as
    // unknown. Several reference texts may share one of the app's.
    static const Texts texts = {
        {"", std::nullopt},
        {"Straight rows of keys are easy to guess", FeedbackText::shortKeyboardPatterns},
        {"Short keyboard patterns are easy to guess", FeedbackText::shortKeyboardPatterns},
        {"Repeats like \"aaa\" are easy to guess", FeedbackText::repeats},
        {"Repeats like \"abcabcabc\" are only slightly harder to guess than \"abc\"", FeedbackText::repeats},
        {"Sequences like abc or 6543 are easy to guess", FeedbackText::sequences},
        {"Recent years are easy to guess", std::nullopt},
        {"Dates are often easy to guess", std::nullopt},
        {"This is a top-10 common password", FeedbackText::veryCommonPassword},
        {"This is a top-100 common password", FeedbackText::veryCommonPassword},
        {"This is a very common password", FeedbackText::veryCommonPassword},
        {"This is similar to a commonly used password", FeedbackText::similarToCommonPassword},
        {"A word by itself is easy to guess", FeedbackText::wordByItself},
        {"Names and surnames by themselves are easy to guess", FeedbackText::namesAndSurnames},
        {"Common names and surnames are easy to guess", FeedbackText::namesAndSurnames},
    };
    return texts;
}

const Texts& suggestionTexts()
{
    // Suggestions without a counterpart are left out of the expected list. A reference that gives
    // both "Avoid recent years" and "Avoid years that are associated with you" thus leads to one
    // avoidDates, not two.
    static const Texts texts = {
        {"Use a few words, avoid common phrases", FeedbackText::useAFewWords},
        {"No need for symbols, digits, or uppercase letters", FeedbackText::noNeedForSymbols},
        {"Add another word or two. Uncommon words are better.", FeedbackText::addAnotherWord},
        {"Use a longer keyboard pattern with more turns", FeedbackText::longerKeyboardPattern},
        {"Avoid repeated words and characters", std::nullopt},
        {"Avoid sequences", std::nullopt},
        {"Avoid recent years", FeedbackText::avoidDates},
        {"Avoid years that are associated with you", std::nullopt},
        {"Avoid dates and years that are associated with you", FeedbackText::avoidDates},
        {"Capitalization doesn't help very much", FeedbackText::capitalization},
        {"All-uppercase is almost as easy to guess as all-lowercase", FeedbackText::capitalization},
        {"Reversed words aren't much harder to guess", FeedbackText::reversedWords},
        {"Predictable substitutions like '@' instead of 'a' don't help very much",
         FeedbackText::predictableSubstitutions},
    };
    return texts;
}

// A text listed without a counterpart and a text not listed at all both give nullopt, but only the
// second fails the test, which then goes on to its other checks. The transparent std::less<> lets
// the lookup take a string_view without building a string.
std::optional<FeedbackText> appText(const Texts& texts, std::string_view reference)
{
    const auto found = texts.find(reference);
    if (found == texts.end()) {
        ADD_FAILURE() << "reference text without a counterpart: " << reference;
        return std::nullopt;
    }
    return found->second;
}

// The reference's feedback in the app's texts. Where the reference recognises nothing and only
// asks for another word, the app adds its general advice after it.
Feedback expectedFeedback(const boost::json::object& entry)
{
    Feedback feedback;
    feedback.warning = appText(warningTexts(), entry.at("warning").as_string());
    for (const auto& suggestion : entry.at("suggestions").as_array()) {
        if (const auto text = appText(suggestionTexts(), suggestion.as_string())) {
            feedback.suggestions.push_back(*text);
        }
    }
    // The pattern may be something other than a string, such as null, and then nothing is added.
    // With bruteforce and score 1, a lone addAnotherWord grows to addAnotherWord, useAFewWords,
    // noNeedForSymbols; with score 3 it stays alone.
    const auto& longest = entry.at("longest_pattern");
    if (longest.is_string() && longest.as_string() == "bruteforce" && entry.at("score").as_int64() <= 2) {
        feedback.suggestions.push_back(FeedbackText::useAFewWords);
        feedback.suggestions.push_back(FeedbackText::noNeedForSymbols);
    }
    return feedback;
}

std::string_view patternName(Pattern pattern)
{
    switch (pattern) {
    case Pattern::dictionary: return "dictionary";
    case Pattern::spatial: return "spatial";
    case Pattern::repeat: return "repeat";
    case Pattern::sequence: return "sequence";
    case Pattern::regex: return "regex";
    case Pattern::date: return "date";
    case Pattern::bruteforce: return "bruteforce";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

boost::json::object readOracle()
{
    std::ifstream file(TESSALY_STORIES_TEST_DATA "/zxcvbn_oracle.json");
    std::stringstream text;
    text << file.rdbuf();
    return boost::json::parse(text.str()).as_object();
}

TEST(ZxcvbnOracle, EveryPasswordIsRatedAsTheReferenceRatesIt)
{
    const boost::json::object oracle = readOracle();
    const int referenceYear = static_cast<int>(oracle.at("reference_year").as_int64());
    const auto& entries = oracle.at("entries").as_array();
    // A file cut short could otherwise pass with few checks or none.
    ASSERT_GE(entries.size(), 200u);
    for (const auto& value : entries) {
        const auto& entry = value.as_object();
        const std::string password(entry.at("password").as_string());
        SCOPED_TRACE(password);
        Options options;
        options.referenceYear = referenceYear;
        std::vector<std::string> userInputs;
        for (const auto& input : entry.at("user_inputs").as_array()) userInputs.emplace_back(input.as_string());
        options.userInputs = userInputs;
        const Result result = estimate(std::string_view(password), options);

        // JSON numbers without a fraction or exponent are parsed as integers, which to_number
        // converts; as_double would refuse them.
        const double guesses = entry.at("guesses").to_number<double>();
        // The tolerance grows with the value: for 1000000 guesses it is 0.000001. The logarithm
        // below gets a fixed one.
        EXPECT_NEAR(result.guesses, guesses, guesses * 1e-12);
        EXPECT_NEAR(result.guessesLog10, entry.at("guesses_log10").to_number<double>(), 1e-9);
        EXPECT_EQ(result.score, entry.at("score").as_int64());
        // Each side is joined into one text, such as "dictionary 0-3; bruteforce 4-6; ", so that a
        // failure shows both sequences whole, and a missing, extra or moved match makes them
        // differ.
        std::string expectedSequence, actualSequence;
        for (const auto& match : entry.at("sequence").as_array()) {
            const auto& parts = match.as_array();
            expectedSequence += std::string(parts[0].as_string()) + " " + std::to_string(parts[1].as_int64()) + "-" +
                                std::to_string(parts[2].as_int64()) + "; ";
        }
        for (const Match& match : result.sequence) {
            actualSequence += std::string(patternName(match.pattern)) + " " + std::to_string(match.i) + "-" +
                              std::to_string(match.j) + "; ";
        }
        EXPECT_EQ(actualSequence, expectedSequence);
        EXPECT_EQ(result.feedback, expectedFeedback(entry));
    }
}

}  // namespace
}  // namespace tessaly::zxcvbn

/*
 * Checks the password estimator against results stored as JSON. The test rebuilds each input from
 * its stored entry, runs it through estimateOf, turns the outcome into JSON with describe and
 * compares that with the stored object. When the recording variable is set, record first replaces
 * the stored file with the results for recordedInputs, going through the same estimateOf and
 * describe, so that both sides share their options and form.
 */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "core/utf16.h"
#include "stories/strength/zxcvbn/zxcvbn.h"

// The estimator's complete results, bit for bit, for a few hundred varied passwords: the speed-ups
// of the matcher and the scorer must change none of them. zxcvbn_exact_results.json was written by
// this test (TESSALY_RECORD_ZXCVBN_RESULTS=1) from the estimator as it stood before them; it is
// never rewritten to make the test pass. It was written again once the French passwords joined
// the dictionaries: every result that changed then holds a match of that list.
namespace tessaly::zxcvbn {
namespace {

constexpr const char* kFixture = TESSALY_STORIES_TEST_DATA "/zxcvbn_exact_results.json";
// Pinned so that the results do not depend on the day of the run. The fixture does not store it,
// so the recorded results go with this value.
constexpr int kReferenceYear = 2026;

// Exact: the hexadecimal form keeps every bit of a double.
std::string exact(double value)
{
    char text[64];
    // For example, 0.5 becomes 0x1p-1. As text, the value also stays clear of how JSON numbers are
    // printed and parsed.
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

std::string utf8(std::u16string_view text)
{
    return fromUtf16(text);
}

boost::json::object describe(const Match& match)
{
    boost::json::object out;
    // Enumerators are stored as their numbers, here and in the feedback, so reordering Pattern or
    // FeedbackText changes the described results even when the estimator behaves the same.
    out["pattern"] = static_cast<int>(match.pattern);
    out["i"] = match.i;
    out["j"] = match.j;
    out["token"] = utf8(match.token);
    out["guesses"] = match.guesses ? exact(*match.guesses) : "none";
    out["guesses_log10"] = exact(match.guessesLog10);
    switch (match.pattern) {
    case Pattern::dictionary: {
        out["matched_word"] = utf8(match.matchedWord);
        out["rank"] = match.rank;
        out["dictionary"] = match.dictionaryName;
        out["reversed"] = match.reversed;
        out["l33t"] = match.l33t;
        boost::json::array sub;
        // A pair of 4 and a becomes 4>a. The array keeps the order in which match.sub yields its
        // pairs, and that order counts in the comparison.
        for (const auto& [from, to] : match.sub) sub.emplace_back(utf8(std::u16string{from, u'>', to}));
        out["sub"] = std::move(sub);
        break;
    }
    case Pattern::spatial:
        out["graph"] = match.graph;
        out["turns"] = match.turns;
        out["shifted"] = match.shiftedCount;
        break;
    case Pattern::repeat: {
        out["base_token"] = utf8(match.baseToken);
        out["base_guesses"] = exact(match.baseGuesses);
        out["repeat_count"] = exact(match.repeatCount);
        boost::json::array base;
        // A repeated block can itself contain a repeat, so the inner matches go through this same
        // function, down to matches without inner ones.
        for (const Match& inner : match.baseMatches) base.emplace_back(describe(inner));
        out["base_matches"] = std::move(base);
        break;
    }
    case Pattern::sequence:
        out["sequence"] = match.sequenceName;
        out["space"] = match.sequenceSpace;
        out["ascending"] = match.ascending;
        break;
    case Pattern::regex: out["regex"] = match.regexName; break;
    case Pattern::date:
        out["separator"] = utf8(match.separator);
        out["date"] = std::to_string(match.year) + "-" + std::to_string(match.month) + "-" + std::to_string(match.day);
        break;
    case Pattern::bruteforce: break;
    }
    return out;
}

boost::json::object describe(const Result& result)
{
    boost::json::object out;
    out["guesses"] = exact(result.guesses);
    out["guesses_log10"] = exact(result.guessesLog10);
    out["score"] = result.score;
    out["warning"] = result.feedback.warning ? static_cast<int>(*result.feedback.warning) : -1;
    boost::json::array suggestions;
    for (FeedbackText text : result.feedback.suggestions) suggestions.emplace_back(static_cast<int>(text));
    out["suggestions"] = std::move(suggestions);
    boost::json::array sequence;
    for (const Match& match : result.sequence) sequence.emplace_back(describe(match));
    out["sequence"] = std::move(sequence);
    return out;
}

struct Input {
    std::string password;
    std::vector<std::string> userInputs;
    bool requireSpecialCharacters = false;
};

Result estimateOf(const Input& input)
{
    Options options;
    options.referenceYear = kReferenceYear;
    options.userInputs = input.userInputs;
    options.requireSpecialCharacters = input.requireSpecialCharacters;
    return estimate(std::string_view(input.password), options);
}

// A file that cannot be opened leaves the text empty, which the parser rejects by throwing, so the
// test fails instead of running without data.
boost::json::value readJson(const char* path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return boost::json::parse(text.str());
}

// The passwords of the reference fixture, then what the matchers find hardest: long texts, many
// substitutions, repeats of repeats, dates among digits, known words, text outside ASCII.
std::vector<Input> recordedInputs()
{
    std::vector<Input> inputs;
    const auto oracle = readJson(TESSALY_STORIES_TEST_DATA "/zxcvbn_oracle.json");
    for (const auto& value : oracle.at("entries").as_array()) {
        Input input{std::string(value.at("password").as_string()), {}, false};
        for (const auto& word : value.at("user_inputs").as_array()) input.userInputs.emplace_back(word.as_string());
        inputs.push_back(std::move(input));
    }
    // Some literals are split because a hexadecimal escape takes in every hex digit that follows:
    // joined, \xa9 and 2024 would read as one escape, and so would \x9f and e1.
    const std::vector<std::string> chosen = {
        "p4$$w0rdp4$$w0rd",  "4@8({[<3691!|70$5+%2", "|_|_|_|_", "1337h4x0r", "$$$$$$$$",
        "a1b2c3d4e5f6", "abcabcabcabcabcabcabcabcabcabc", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
        "ababababcdcdcdcdabababab", "19801980198019801980", "01021990-03041991", "1990.12.31 2001/1/1",
        "20202020", "1234567898765432", "qwertyuiopasdfghjklzxcvbnm", "1qaz2wsx3edc4rfv5tgb",
        "QWERTYqwertyQWERTY", "!@#$%^&*()_+", "poiuytrewq", "mnbvcxz", "7894561230", "/*-+",
        "correcthorsebatterystaplecorrecthorsebatterystaple", "Tr0ub4dor&3Tr0ub4dor&3", "ThEqUiCkBrOwNfOx",
        "thequickbrownfoxjumpsoverthelazydog", "ILOVEYOUiloveyouILOVEYOU", "drowssapdrowssap",
        "\xc3\xa9t\xc3\xa9" "2024", "\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c" "123",
        "\xf0\x9f\x94\x91" "key" "\xf0\x9f\x94\x91", "\xc3\x9f\xc3\x9f\xc3\x9f", "\xe2\x80\xa8" "line\nbreak\rx",
        "\xe3\x83\x91\xe3\x82\xb9\xe3\x83\xaf\xe3\x83\xbc\xe3\x83\x89" "2000", "Stra\xc3\x9f" "e1",
        "x", "xy", "xyz", "   ", "\t\t", "0", "9876543210zyxwvutsrq", "ZYXWVUTSRQ", "acegikmoqsuwy",
    };
    for (const std::string& password : chosen) inputs.push_back({password, {}, false});
    const std::vector<std::pair<std::string, std::vector<std::string>>> withWords = {
        {"jeandupont1975", {"https://www.example.com", "Jean Dupont", "jeandupont"}},
        {"tnopudnaej", {"jeandupont"}},
        {"j3andup0nt!", {"jeandupont", "example"}},
        {"examplebankexamplebank", {"examplebank", "examplebank", "Example Bank"}},
        {"MyBank2019", {"mybank", "MYBANK"}},
        {"\xc3\xa9" "cole2020", {"\xc3\x89" "cole"}},
    };
    for (const auto& [password, words] : withWords) inputs.push_back({password, words, false});
    // Deterministic pseudo-random texts of every length up to past the app's cut-off.
    std::uint32_t seed = 20261215;
    // Unsigned 32-bit arithmetic wraps at 2^32, so the series is the same on every platform. Each
    // call advances the shared seed: one draw more or fewer changes the passwords after it.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const std::vector<std::string> alphabets = {
        "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789~!@#$%^&*,=?._+-(){}[]|:;<>/\\",
        "0123456789", "aeiou4@3$0!1|7", "qwertyasdfgzxcvb123456",
    };
    const std::vector<std::string> words = {"soleil", "password", "monkey", "dragon", "chocolat", "marie",
                                            "2019",   "azerty",   "!",      "1987",   "Paris",    "jean"};
    for (int n = 0; n < 150; ++n) {
        std::string password;
        // A third of the rounds join 2 to 5 words, and a word may come up more than once; the
        // others draw 1 to 60 characters from one alphabet.
        if (n % 3 == 2) {
            const std::size_t count = 2 + next() % 4;
            for (std::size_t k = 0; k < count; ++k) password += words[next() % words.size()];
        } else {
            const std::string& alphabet = alphabets[static_cast<std::size_t>(n) % alphabets.size()];
            const std::size_t length = 1 + next() % 60;
            for (std::size_t k = 0; k < length; ++k) password += alphabet[next() % alphabet.size()];
        }
        // The cycles of 3, 7 and 5 overlap differently: n = 35 gets joined words, the two user
        // words and the special characters requirement, while n = 7 gets random characters and the
        // user words only.
        inputs.push_back({password, n % 7 == 0 ? std::vector<std::string>{"paris", "jean"} : std::vector<std::string>{},
                          n % 5 == 0});
    }
    return inputs;
}

void record()
{
    // Opening empties the old fixture at once. recordedInputs still works after that, since it
    // reads the oracle file and not this one.
    std::ofstream file(kFixture);
    file << "{\"entries\": [\n";
    bool first = true;
    for (const Input& input : recordedInputs()) {
        boost::json::object entry;
        entry["password"] = input.password;
        boost::json::array words;
        for (const std::string& word : input.userInputs) words.emplace_back(word);
        entry["user_inputs"] = std::move(words);
        entry["require_special_characters"] = input.requireSpecialCharacters;
        entry["result"] = describe(estimateOf(input));
        // One password a line, so that a change shows where it is.
        file << (first ? "" : ",\n") << boost::json::serialize(entry);
        first = false;
    }
    file << "\n]}\n";
}

TEST(ZxcvbnExactResults, EveryPasswordGetsTheRecordedResultToTheLastBit)
{
    // Any value of the variable counts, even an empty one. The comparison then runs against the
    // file just written, so it only shows that a second estimate of the same input agrees.
    if (std::getenv("TESSALY_RECORD_ZXCVBN_RESULTS")) record();
    const auto fixture = readJson(kFixture);
    const auto& entries = fixture.at("entries").as_array();
    // Without entries the loop would check nothing and pass.
    ASSERT_FALSE(entries.empty());
    for (const auto& value : entries) {
        const auto& entry = value.as_object();
        // Taken from the fixture, not from recordedInputs: a change to that list has no effect
        // here until the results are recorded.
        Input input{std::string(entry.at("password").as_string()), {}, entry.at("require_special_characters").as_bool()};
        for (const auto& word : entry.at("user_inputs").as_array()) input.userInputs.emplace_back(word.as_string());
        SCOPED_TRACE(input.password);
        // Object keys may come in any order, but arrays must agree in order and length. Boost.JSON
        // compares signed and unsigned integers by value, so the integer kind the parser picks
        // does not matter.
        EXPECT_EQ(boost::json::value(describe(estimateOf(input))), entry.at("result"));
    }
}

}  // namespace
}  // namespace tessaly::zxcvbn

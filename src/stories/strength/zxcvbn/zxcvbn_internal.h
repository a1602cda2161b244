#pragma once

#include <bitset>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stories/strength/zxcvbn/zxcvbn.h"

// Shared by the matcher, the scorer and the feedback of the estimator.
namespace tessaly::zxcvbn::detail {

// The ranked user inputs of one estimate; later duplicates take the later rank, as in the
// reference.
struct UserDictionary {
    std::vector<std::u16string> words;
    std::unordered_map<std::u16string_view, int> ranks;
    std::size_t maxLength = 0;
    // The first characters of the words: most password positions start none, and skip the lookups.
    std::bitset<128> asciiFirstCharacters;
    bool nonAsciiFirstCharacter = false;

    bool mayStartWith(char16_t c) const { return c < 128 ? asciiFirstCharacters[c] : nonAsciiFirstCharacter; }
};

struct Context {
    const UserDictionary& userInputs;
    int referenceYear = 0;
};

std::u16string toLower(std::u16string_view text);

std::vector<Match> omnimatch(std::u16string_view password, const Context& context);

struct Sequence {
    double guesses = 1;
    double guessesLog10 = 0;
    std::vector<Match> sequence;
};
Sequence mostGuessableMatchSequence(std::u16string_view password, std::vector<Match>& matches,
                                    const Context& context);

Feedback feedbackFor(int score, const std::vector<Match>& sequence, bool requireSpecialCharacters);

// Scoring constants the feedback reads.
bool startsUpperOnly(std::u16string_view word);
bool hasNoLowerCase(std::u16string_view word);

}  // namespace tessaly::zxcvbn::detail

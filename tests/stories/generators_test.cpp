/*
 * Checks the random password, PIN and string generators, and the passphrase generator with its
 * word lists. Random output cannot be compared with fixed text, so the tests draw repeatedly and
 * check properties: length, allowed characters and the presence of each character class. The
 * passphrase tests compare fixed tables of word counts and locale keys, then split generated
 * phrases and look their words up in the list for the same key.
 */
#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stories/generators/passphrase.h"
#include "stories/generators/tessaly_password_generator.h"

namespace tessaly {
namespace {

using Generator = TessalyPasswordGenerator;

// True for an empty text as well, so the callers check the length separately.
bool onlyFrom(std::string_view text, std::string_view alphabet)
{
    return std::all_of(text.begin(), text.end(), [&](char c) { return alphabet.find(c) != std::string_view::npos; });
}

// A template so that it takes the plain functions below as well as the generator's own
// isSpecialCharacter. False for an empty text.
template <class Test>
bool has(std::string_view text, Test test)
{
    return std::any_of(text.begin(), text.end(), test);
}

// Plain ASCII ranges, unlike std::islower, do not depend on the locale and accept negative char
// values.
bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

TEST(PasswordGenerator, AlphabetsHoldTheirCharactersOnceEachAndNoY)
{
    // 61 is 26 lowercase letters, 25 uppercase letters without Y, and 10 digits. The set drops
    // duplicates, so its size matches 90 only if no character repeats.
    EXPECT_EQ(Generator::fullAlphabet.size(), 90u);
    EXPECT_EQ(Generator::alphanumericAlphabet.size(), 61u);
    EXPECT_EQ(std::set<char>(Generator::fullAlphabet.begin(), Generator::fullAlphabet.end()).size(), 90u);
    EXPECT_EQ(Generator::fullAlphabet.find('Y'), std::string_view::npos);
    EXPECT_EQ(Generator::alphanumericAlphabet.back(), '0');
    EXPECT_EQ(Generator::fullAlphabet.back(), '\\');
}

TEST(PasswordGenerator, SpecialCharactersLeaveOutAngleBrackets)
{
    // Wrapped in a string_view because a loop over the bare literal would also visit its
    // terminating null character.
    for (char c : std::string_view("~^!@#$%&*;,=?:._+-(){}[]|/\\")) EXPECT_TRUE(Generator::isSpecialCharacter(c)) << c;
    for (char c : std::string_view("<>aZ0 ")) EXPECT_FALSE(Generator::isSpecialCharacter(c)) << c;
}

TEST(PasswordGenerator, PasswordsHaveTheLengthAlphabetAndEveryClass)
{
    // 4 is the shortest length that can hold a lowercase letter, an uppercase letter, a digit and
    // a special character; there each class appears exactly once. The repeated draws are there to
    // catch a class that is missing only now and then.
    for (int length : {4, 5, 8, 16, 18, 30}) {
        for (int draw = 0; draw < 50; ++draw) {
            const std::string password = Generator::generateRandomPassword(length);
            ASSERT_EQ(password.size(), static_cast<std::size_t>(length));
            EXPECT_TRUE(onlyFrom(password, Generator::fullAlphabet)) << password;
            EXPECT_TRUE(has(password, lower) && has(password, upper) && has(password, digit)) << password;
            EXPECT_TRUE(has(password, Generator::isSpecialCharacter)) << password;
        }
    }
}

TEST(PasswordGenerator, PasswordsWithoutSpecialCharactersAreAlphanumericWithEveryClass)
{
    // Without special characters three classes remain, so the shortest length is 3.
    for (int length : {3, 8, 13, 30}) {
        for (int draw = 0; draw < 50; ++draw) {
            const std::string password = Generator::generateRandomPasswordWithoutSpecialCharacters(length);
            ASSERT_EQ(password.size(), static_cast<std::size_t>(length));
            EXPECT_TRUE(onlyFrom(password, Generator::alphanumericAlphabet)) << password;
            EXPECT_TRUE(has(password, lower) && has(password, upper) && has(password, digit)) << password;
        }
    }
}

TEST(PasswordGenerator, LengthsTooShortForEveryClassAreRefusedInsteadOfLoopingForever)
{
    // 3 is one short of the four classes and 2 one short of the three. The -1 must be refused as a
    // signed number; converted to an unsigned size it would become a huge length.
    EXPECT_THROW(Generator::generateRandomPassword(3), std::invalid_argument);
    EXPECT_THROW(Generator::generateRandomPasswordWithoutSpecialCharacters(2), std::invalid_argument);
    EXPECT_THROW(Generator::generateRandomPassword(-1), std::invalid_argument);
}

TEST(PasswordGenerator, PinIsSixDigitsAndKeepsALeadingZero)
{
    bool sawLeadingZero = false;
    std::set<char> digitsSeen;
    // Stops as soon as both a leading zero and all ten digits have been seen. With evenly drawn
    // digits a PIN starts with 0 one time in ten, so 2000 draws without one are practically
    // impossible. A PIN printed from a number would turn 012345 into 12345 and fail the size
    // check.
    for (int draw = 0; draw < 2000 && !(sawLeadingZero && digitsSeen.size() == 10); ++draw) {
        const std::string pin = Generator::generateRandomDigicode();
        ASSERT_EQ(pin.size(), 6u);
        ASSERT_TRUE(onlyFrom(pin, Generator::pinDigits)) << pin;
        sawLeadingZero = sawLeadingZero || pin.front() == '0';
        digitsSeen.insert(pin.begin(), pin.end());
    }
    EXPECT_TRUE(sawLeadingZero);
    EXPECT_EQ(digitsSeen.size(), 10u);
}

TEST(PasswordGenerator, SecureRandomStringsAreAlphanumericOfTheLength)
{
    // Zero is a valid length here and gives an empty string, while the password generators throw
    // for lengths too short for their classes.
    EXPECT_EQ(Generator::generateSecureRandomString(0), "");
    for (int length : {8, 22}) {
        const std::string text = Generator::generateSecureRandomString(length);
        EXPECT_EQ(text.size(), static_cast<std::size_t>(length));
        EXPECT_TRUE(onlyFrom(text, Generator::alphanumericAlphabet)) << text;
    }
    // Two even draws of 22 characters from 61 practically never match, so equality points to a
    // repeated or fixed sequence.
    EXPECT_NE(Generator::generateSecureRandomString(22), Generator::generateSecureRandomString(22));
}

TEST(Passphrase, WordCountFollowsTheLengthTable)
{
    // Lengths 1 to 30 have their own word count; the last three entries lie outside that range and
    // give 12. So 30 gives 18 words but 31 drops back to 12.
    const std::vector<std::pair<int, int>> table = {
        {1, 1},   {2, 1},   {3, 2},   {4, 2},   {5, 3},   {6, 4},   {7, 4},   {8, 5},   {9, 6},   {10, 6},
        {11, 7},  {12, 7},  {13, 8},  {14, 9},  {15, 9},  {16, 10}, {17, 10}, {18, 11}, {19, 12}, {20, 12},
        {21, 13}, {22, 13}, {23, 14}, {24, 14}, {25, 15}, {26, 15}, {27, 16}, {28, 17}, {29, 17}, {30, 18},
        {0, 12},  {31, 12}, {-1, 12},
    };
    for (const auto& [length, words] : table) {
        EXPECT_EQ(Passphrase::wordCountForPasswordLength(length), words) << length;
    }
}

TEST(Passphrase, GeneratedWordsComeFromTheLanguageListJoinedByHyphens)
{
    const struct {
        std::string_view key;
        int length;
        std::size_t words;
    } cases[] = {{"en", 10, 6}, {"fr", 30, 18}, {"en", 31, 12}, {"fr_FR", 0, 12}};
    for (const auto& c : cases) {
        const std::string passphrase = Passphrase::generate(c.key, c.length);
        std::vector<std::string> words;
        for (std::size_t start = 0;;) {
            // For the last word find returns npos, and substr cuts the oversized count at the end
            // of the text. With "abandon-zoo" the first pass takes 7 characters and moves start to
            // 8, and the second takes "zoo" and leaves the loop. A hyphen inside a listed word
            // would break the count.
            const auto end = passphrase.find('-', start);
            words.push_back(passphrase.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        ASSERT_EQ(words.size(), c.words) << passphrase;
        const auto list = Passphrase::wordList(c.key);
        for (const std::string& word : words) {
            EXPECT_NE(std::find(list.begin(), list.end(), word), list.end()) << word;
        }
    }
}

TEST(Passphrase, LocaleKeysReduceToTheirListWithEnglishAsFallback)
{
    const auto english = Passphrase::wordList("en");
    const auto french = Passphrase::wordList("fr");
    const auto simplified = Passphrase::wordList("zh");
    const auto traditional = Passphrase::wordList("zh_TW");
    EXPECT_EQ(english.front(), "abandon");
    EXPECT_EQ(english.back(), "zoo");
    EXPECT_EQ(french.front(), "abaisser");
    EXPECT_EQ(Passphrase::wordList("es_MX").front(), "ábaco");
    EXPECT_EQ(Passphrase::wordList("pt_BR").front(), "abacate");
    // This form of std::equal reads as many words from the second list as the first one holds, so
    // the traditional list must not be shorter. The loop at the end of this test expects 2048 in
    // both.
    EXPECT_FALSE(std::equal(simplified.begin(), simplified.end(), traditional.begin()));

    // A region is not simply cut off: fr_CA gives the French list, but the unknown fr_XX falls
    // back to English, as do an empty key and an unknown language.
    const struct {
        std::string_view key;
        std::span<const std::string_view> list;
    } cases[] = {
        {"fr_FR", french},   {"fr_CA", french},      {"en_GB", english},      {"zh_CN", simplified},
        {"zh_SG", simplified}, {"zh_HK", traditional}, {"zh_MO", traditional}, {"de_DE", english},
        {"sl_SI", english},  {"fr_XX", english},     {"", english},           {"klingon", english},
    };
    for (const auto& c : cases) {
        // Compares addresses, not words: the keys must share one stored list, and an equal copy
        // would fail.
        EXPECT_EQ(Passphrase::wordList(c.key).data(), c.list.data()) << c.key;
    }
    // 2048 is 2 to the power 11, so an evenly drawn word adds 11 bits.
    for (std::string_view key : {"en", "fr", "cs", "it", "ja", "ko", "pt", "es", "zh", "zh_TW"}) {
        EXPECT_EQ(Passphrase::wordList(key).size(), 2048u) << key;
    }
}

TEST(Passphrase, JapaneseAndKoreanWordsAreDecomposed)
{
    const auto japanese = Passphrase::wordList("ja_JP");
    // At least one word must contain the combining mark, and the count below must find none with
    // the single-character form, so a list in composed form fails both checks.
    EXPECT_TRUE(std::any_of(japanese.begin(), japanese.end(), [](std::string_view word) {
        return word.find("\u3099") != std::string_view::npos;  // combining voiced mark
    }));
    EXPECT_EQ(std::count_if(japanese.begin(), japanese.end(),
                            [](std::string_view word) { return word.find("\u304c") != std::string_view::npos; }),
              0);  // precomposed "ga"
    const auto korean = Passphrase::wordList("ko_KR");
    // Two syllables spelled as five separate letters, two for the first and three for the second;
    // in composed form the word would be two characters and would not match.
    EXPECT_EQ(korean.front(), "\u1100\u1161\u1100\u1167\u11a8");
}

}  // namespace
}  // namespace tessaly

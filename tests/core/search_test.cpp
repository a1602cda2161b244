#include "core/search.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

struct Case {
    std::string text;
    std::string expected;
};

TEST(PrepareForSearchMatch, KeepsPlainLowerCaseLettersDigitsAndAt)
{
    const Case cases[] = {
        {"\xC3\x89lodie's Caf\xC3\xA9", "elodiescafe"},                    // Élodie's Café
        {"Jean-Paul@Example.COM / 2024!", "jeanpaul@examplecom2024"},
        {"https://www.Example.com:8443", "httpswwwexamplecom8443"},
        {"\xC3\x86sop \xC5\x92uvre \xC5\x93il", "asop ouvre oil"},          // Æsop Œuvre œil
        {"Stra\xC3\x9F" "e", "strae"},                                    // sharp s disappears
        {"\xC4\x9B\xC5\xA1\xC5\x99\xC5\xBE", ""},                          // ěšřž: carons other than č
        {"\xC4\x8C" "apek \xC3\x91" "and\xC3\xBA", "capeknandu"},         // Čapek Ñandú
        {"e\xCC\x81t\xC3\xA9", "ete"},                                    // decomposed é
        {"\xC4\xB0stanbul", "istanbul"},                                  // İ lower-cases to i + dot
        {"\xC5\xB8" "e \xC3\xBF", "yey"},                                 // Ÿ ÿ
        {"1\xC2\xAA 2\xC2\xBA", "1a2o"},                                  // ordinal indicators
        {"\xE2\x84\xAA\xE2\x84\xAB", "ka"},                              // Kelvin and Angstrom signs
        {"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC", ""},  // Greek, CJK
        {"\xEF\xBC\xA1\xD9\xA3", ""},                                     // full-width A, Arabic-Indic 3
        {"a\xFF" "b\xC3", "ab"},                                          // malformed UTF-8
        {" ./-_!?,;:'\"()[]{}", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string expected = c.expected;
        std::erase(expected, ' ');
        EXPECT_EQ(prepareForSearchMatch(c.text), expected) << c.text;
    }
}

TEST(PrepareForSearchMatch, FoldsEveryAccentedLetterOfTheTable)
{
    const Case groups[] = {
        {"\xC3\xA0\xC3\xA2\xC2\xAA\xC3\xA6\xC3\xA1\xC3\xA4\xC3\xA3\xC3\xA5\xC4\x81", "aaaaaaaaa"},
        {"\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB\xC4\x99\xC4\x97\xC4\x93", "eeeeeee"},
        {"\xC3\xAE\xC3\xAF\xC3\xAC\xC3\xAD\xC4\xAF\xC4\xAB", "iiiiii"},
        {"\xC3\xB4\xC5\x93\xC2\xBA\xC3\xB6\xC3\xB2\xC3\xB3\xC3\xB5\xC3\xB8\xC5\x8D", "ooooooooo"},
        {"\xC3\xBB\xC3\xB9\xC3\xBC\xC3\xBA\xC5\xAB", "uuuuu"},
        {"\xC3\xBF", "y"},
        {"\xC3\xA7\xC4\x87\xC4\x8D", "ccc"},
        {"\xC3\xB1\xC5\x84", "nn"},
        // The same letters in capitals (ª and º have none).
        {"\xC3\x80\xC3\x82\xC3\x86\xC3\x81\xC3\x84\xC3\x83\xC3\x85\xC4\x80", "aaaaaaaa"},
        {"\xC3\x89\xC3\x88\xC3\x8A\xC3\x8B\xC4\x98\xC4\x96\xC4\x92", "eeeeeee"},
        {"\xC3\x8E\xC3\x8F\xC3\x8C\xC3\x8D\xC4\xAE\xC4\xAA", "iiiiii"},
        {"\xC3\x94\xC5\x92\xC3\x96\xC3\x92\xC3\x93\xC3\x95\xC3\x98\xC5\x8C", "oooooooo"},
        {"\xC3\x9B\xC3\x99\xC3\x9C\xC3\x9A\xC5\xAA", "uuuuu"},
        {"\xC5\xB8", "y"},
        {"\xC3\x87\xC4\x86\xC4\x8C", "ccc"},
        {"\xC3\x91\xC5\x83", "nn"},
    };
    for (const auto& g : groups) EXPECT_EQ(prepareForSearchMatch(g.text), g.expected) << g.text;
}

}  // namespace
}  // namespace tessaly

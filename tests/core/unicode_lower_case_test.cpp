#include "core/unicode_lower_case.h"

#include <string>

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(UnicodeLowerCase, LowerCasesEveryScriptLetterByLetter)
{
    const struct {
        std::string text;
        std::string lower;
    } cases[] = {
        {"ÉLODIE.ŁUKASZ@EXAMPLE.PL", "élodie.łukasz@example.pl"},
        {"Ann.Smith+Tag@Corp.Example", "ann.smith+tag@corp.example"},
        {"ΟΔΥΣΣΕΥΣ", "οδυσσευσ"},            // no final-sigma rule: letter by letter
        {"ДМИТРИЙ@ПОЧТА.РФ", "дмитрий@почта.рф"},
        {"ǅ ǈ Ǳ", "ǆ ǉ ǳ"},                // title-case digraphs
        {"\xE1\xBA\x9E \xE2\x84\xA6 \xE2\x84\xAA \xE2\x84\xAB", "ß ω k å"},  // ẞ, ohm, Kelvin, angstrom
        {"İ", "i\xCC\x87"},                // the one letter that becomes two
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // U+10400 DESERET CAPITAL LONG I
        {"ⓐⒶ", "ⓐⓐ"},
        {"already lower 123 ß 中文", "already lower 123 ß 中文"},
        {"A\xFF\xC3Z", "a\xFF\xC3z"},       // bytes that are not UTF-8 stay as they are
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicodeLowerCase(c.text), c.lower) << c.text;
    }
}

}  // namespace
}  // namespace tessaly

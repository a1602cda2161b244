#include "state/text/lower_case.h"

#include <string>

#include <gtest/gtest.h>

#include "core/unicode_lower_case.h"
#include "core/utf8.h"

namespace tessaly {
namespace {

// E-mail addresses are lower-cased without Qt, search texts with it: both must spell every
// letter alike.
TEST(LowerCase, EmailLowerCaseAgreesWithQtOnEveryCodePoint)
{
    int differences = 0;
    for (char32_t code = 0; code < 0x110000; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        std::string text = "x";  // Qt drops a byte-order mark at the start of a text
        appendUtf8(text, code);
        if (unicodeLowerCase(text) != lowerCase(text) && ++differences <= 10) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(code);
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST(LowerCase, AppendingKeepsWhatTheBufferHeld)
{
    for (const std::string text : {"", "Item 10", "ÉCOLE Été", "İ"}) {
        SCOPED_TRACE(text);
        std::u16string buffer = u"kept ";
        appendLowerCaseUtf16(text, buffer);
        EXPECT_EQ(buffer, u"kept " + lowerCaseUtf16(text));
    }
    EXPECT_EQ(lowerCaseUtf16("ÉCOLE"), u"\u00e9cole");
}

}  // namespace
}  // namespace tessaly

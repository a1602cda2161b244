/*
 * Lower-cases along two paths: pure ASCII text byte by byte, any other text as a whole through
 * QString, even if a single character is not ASCII. Both paths must agree on the ASCII letters, or
 * a name would change its lower case with its neighbours.
 */
#include "state/text/lower_case.h"

#include <algorithm>
#include <iterator>

#include <QString>

namespace tessaly {
namespace {

bool isAscii(std::string_view text)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the test without the
    // cast. An empty text counts as ASCII.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c)
{
    // 'B' gives 66 - 65 + 97 = 98, which is 'b'.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::u16string lowerCaseUtf16(std::string_view text)
{
    std::u16string result;
    appendLowerCaseUtf16(text, result);
    return result;
}

void appendLowerCaseUtf16(std::string_view text, std::u16string& out)
{
    // Most names are ASCII: no round trip through Qt for them.
    if (isAscii(text)) {
        std::transform(text.begin(), text.end(), std::back_inserter(out),
                       [](char c) { return static_cast<char16_t>(asciiLower(c)); });
        return;
    }
    const QString lowered =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower();
    // The length is passed explicitly, so a U+0000 inside the text does not cut it.
    out.append(reinterpret_cast<const char16_t*>(lowered.utf16()),
               static_cast<std::size_t>(lowered.size()));
}

std::string lowerCase(std::string_view text)
{
    if (isAscii(text)) {
        std::string result(text);
        std::transform(result.begin(), result.end(), result.begin(), asciiLower);
        return result;
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toLower()
        .toStdString();
}

}  // namespace tessaly

#include "state/text/lower_case.h"

#include <algorithm>

#include <QString>

namespace tessaly {
namespace {

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::u16string lowerCaseUtf16(std::string_view text)
{
    // Most names are ASCII: no round trip through Qt for them.
    if (isAscii(text)) {
        std::u16string result(text.size(), u'\0');
        std::transform(text.begin(), text.end(), result.begin(),
                       [](char c) { return static_cast<char16_t>(asciiLower(c)); });
        return result;
    }
    const QString lowered =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower();
    return std::u16string(reinterpret_cast<const char16_t*>(lowered.utf16()),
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

/*
 * Joins strings and measures text in code points rather than bytes, longestLineLength relying on
 * codePointCount for each line.
 */
#include "stories/export/export_text.h"

#include <algorithm>

#include "core/utf8.h"

namespace tessaly {

std::string joinTexts(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text.append(separator);
        text.append(parts[i]);
    }
    return text;
}

std::size_t codePointCount(std::string_view text)
{
    std::size_t count = 0, pos = 0;
    while (pos < text.size()) {
        readUtf8CodePoint(text, pos);
        ++count;
    }
    return count;
}

// A line feed at the end opens an empty last line, which cannot raise the result: "ab\nabcd\n"
// gives 4, and empty text gives 0.
std::size_t longestLineLength(std::string_view text)
{
    std::size_t longest = 0;
    while (true) {
        const std::size_t end = text.find('\n');
        longest = std::max(longest, codePointCount(text.substr(0, end)));
        if (end == std::string_view::npos) return longest;
        text.remove_prefix(end + 1);
    }
}

}  // namespace tessaly

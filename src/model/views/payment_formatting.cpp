/*
 * Text helpers for payment numbers: one strips a text to its digits, one sets blanks between
 * groups, and one masks a text that is already grouped.
 */
#include "model/views/payment_formatting.h"

#include "core/utf8.h"

namespace tessaly {

std::string removeNonNumericCharacters(std::string_view text)
{
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    return digits;
}

std::string groupByFour(std::string_view text)
{
    std::string grouped;
    // Enough for the blanks too, since there are never more characters than bytes.
    grouped.reserve(text.size() + text.size() / 4);
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        // Moves `pos` past one whole character, so a group never splits a multi-byte one.
        readUtf8CodePoint(text, pos);
        grouped.append(text.substr(start, pos - start));
        // The second test avoids a blank at the end: eight characters give "1234 5678".
        if (++count % 4 == 0 && pos < text.size()) {
            grouped += ' ';
        }
    }
    return grouped;
}

std::string hideAllButLastGroup(std::string_view grouped)
{
    // Each blank found turns the group before it into a mask: "1234 5678 90" gives "**** **** 90".
    // A text without a blank comes back unchanged, so group it first.
    std::string hidden;
    std::size_t blank = grouped.find(' ');
    while (blank != std::string_view::npos) {
        hidden += "**** ";
        grouped.remove_prefix(blank + 1);
        blank = grouped.find(' ');
    }
    hidden += grouped;
    return hidden;
}

}  // namespace tessaly

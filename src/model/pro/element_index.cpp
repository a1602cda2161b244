/*
 * Reads element identifiers as signed 64-bit integers: parseElementIndex splits off the sign,
 * parses the digits and checks the range, and elementIndexOf turns its empty result into a
 * FormatException.
 */
#include "model/pro/element_index.h"

#include <charconv>
#include <string>

#include "core/format_exception.h"

namespace tessaly {

std::optional<std::int64_t> parseElementIndex(std::string_view id)
{
    std::string_view digits = id;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    // from_chars takes a "-" but no "+"; parse the magnitude and put the sign back.
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // The whole text must be used up: "12a" stops at the letter and is refused, and so is "--5",
    // since an unsigned magnitude takes no sign.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    constexpr std::uint64_t maxPositive = static_cast<std::uint64_t>(INT64_MAX);
    if (negative) {
        if (magnitude > maxPositive + 1) {
            return std::nullopt;
        }
        // The negative side reaches one further: 9223372036854775808 has no positive int64 to
        // negate, so it maps straight to INT64_MIN.
        return magnitude == maxPositive + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > maxPositive) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::int64_t elementIndexOf(std::string_view id)
{
    if (const auto index = parseElementIndex(id)) {
        return *index;
    }
    throw FormatException("Invalid element identifier \"" + std::string(id) + "\"");
}

}  // namespace tessaly

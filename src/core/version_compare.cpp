/*
 * Compares dotted versions by folding each into one weighted number. The four comparisons all rest
 * on isVersionLowerThan, so they agree with each other and raise the same FormatException on
 * malformed input. removeSuffixFromVersion stands apart and reports failure by an empty text.
 */
#include "core/version_compare.h"

#include <cstdint>

#include "core/base64.h"

namespace tessaly {
namespace {

using Number = __int128;

std::int64_t parsePart(std::string_view part, std::string_view version)
{
    if (part.empty()) throw FormatException("Invalid version number: " + std::string(version));
    std::int64_t value = 0;
    for (const char c : part) {
        // The bound is tested before multiplying, so value * 10 + 9 still fits in 64 bits.
        if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10)
            throw FormatException("Invalid version number: " + std::string(version));
        value = value * 10 + (c - '0');
    }
    return value;
}

// "2.3.4" gives 200000 + 3000 + 4 = 203004, and "2.3" gives 203000.
Number extendedVersionNumber(std::string_view version)
{
    static constexpr Number kWeights[] = {100000, 1000, 1};
    Number n = 0;
    std::size_t index = 0;
    std::string_view rest = version;
    for (;;) {
        const std::size_t dot = rest.find('.');
        // Parts after the third are still parsed, so a malformed one raises although its value
        // does not count. A trailing dot leaves an empty part, which raises too.
        const std::int64_t value = parsePart(rest.substr(0, dot), version);
        if (index < 3) n += value * kWeights[index];
        ++index;
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return n;
}

std::size_t digitRun(std::string_view text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end - from;
}

}  // namespace

bool isVersionLowerThan(std::string_view a, std::string_view b)
{
    return extendedVersionNumber(a) < extendedVersionNumber(b);
}

bool isVersionGreaterOrEqual(std::string_view a, std::string_view b)
{
    return !isVersionLowerThan(a, b);
}

bool isVersionLowerOrEqual(std::string_view a, std::string_view b)
{
    return !isVersionLowerThan(b, a);
}

bool isVersionBetweenVersions(std::string_view minimum, std::string_view maximum, std::string_view version)
{
    return isVersionGreaterOrEqual(version, minimum) && isVersionLowerOrEqual(version, maximum);
}

// "1.2.3-beta" gives "1.2.3"; "1.2" and "v1.2.3" give the empty text.
std::string removeSuffixFromVersion(std::string_view text)
{
    std::size_t pos = 0;
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') return {};
            ++pos;
        }
        const std::size_t digits = digitRun(text, pos);
        if (digits == 0) return {};
        pos += digits;
    }
    return std::string(text.substr(0, pos));
}

}  // namespace tessaly

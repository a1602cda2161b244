/*
 * Lower-cases UTF-8 text one code point at a time. unicodeLowerCase decodes the text, answers
 * ASCII and U+0130 itself and passes the remaining code points to lowerCaseOf, which finds the run
 * that could hold the code point by binary search in the constant table kRuns. A code point that
 * comes back unchanged is copied as its source bytes rather than encoded again. Nothing is kept
 * between calls.
 */
#include "core/unicode_lower_case.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/utf8.h"

namespace tessaly {
namespace {

// Runs of capitals that lower-case by the same offset: `count` code points from `first`, every
// `stride`-th one. Made from the Unicode 14 character database (the one-letter lower cases;
// U+0130 alone lower-cases to two letters, handled below).
struct LowerCaseRun {
    char32_t first;
    std::uint16_t count;
    // With stride 2 a run covers alphabets in which capitals and small letters alternate: {0x0100,
    // 24, 2, 1} maps 0x100 to 0x101, 0x102 to 0x103 and so on up to 0x12E.
    std::uint8_t stride;
    // Signed, because some small letters lie below their capitals: 0x178 with -121 gives 0xFF.
    std::int32_t offset;
};

// The runs must stay in ascending order of `first` and must not overlap, since the lookup examines
// just one run: the last that starts at or before the code point.
constexpr LowerCaseRun kRuns[] = {
    {0x0041, 26, 1, 32}, {0x00C0, 23, 1, 32}, {0x00D8, 7, 1, 32}, {0x0100, 24, 2, 1},
    {0x0132, 3, 2, 1}, {0x0139, 8, 2, 1}, {0x014A, 23, 2, 1}, {0x0178, 1, 1, -121},
    {0x0179, 3, 2, 1}, {0x0181, 1, 1, 210}, {0x0182, 2, 2, 1}, {0x0186, 1, 1, 206},
    {0x0187, 1, 1, 1}, {0x0189, 2, 1, 205}, {0x018B, 1, 1, 1}, {0x018E, 1, 1, 79},
    {0x018F, 1, 1, 202}, {0x0190, 1, 1, 203}, {0x0191, 1, 1, 1}, {0x0193, 1, 1, 205},
    {0x0194, 1, 1, 207}, {0x0196, 1, 1, 211}, {0x0197, 1, 1, 209}, {0x0198, 1, 1, 1},
    {0x019C, 1, 1, 211}, {0x019D, 1, 1, 213}, {0x019F, 1, 1, 214}, {0x01A0, 3, 2, 1},
    {0x01A6, 1, 1, 218}, {0x01A7, 1, 1, 1}, {0x01A9, 1, 1, 218}, {0x01AC, 1, 1, 1},
    {0x01AE, 1, 1, 218}, {0x01AF, 1, 1, 1}, {0x01B1, 2, 1, 217}, {0x01B3, 2, 2, 1},
    {0x01B7, 1, 1, 219}, {0x01B8, 1, 1, 1}, {0x01BC, 1, 1, 1}, {0x01C4, 1, 1, 2},
    {0x01C5, 1, 1, 1}, {0x01C7, 1, 1, 2}, {0x01C8, 1, 1, 1}, {0x01CA, 1, 1, 2}, {0x01CB, 9, 2, 1},
    {0x01DE, 9, 2, 1}, {0x01F1, 1, 1, 2}, {0x01F2, 2, 2, 1}, {0x01F6, 1, 1, -97},
    {0x01F7, 1, 1, -56}, {0x01F8, 20, 2, 1}, {0x0220, 1, 1, -130}, {0x0222, 9, 2, 1},
    {0x023A, 1, 1, 10795}, {0x023B, 1, 1, 1}, {0x023D, 1, 1, -163}, {0x023E, 1, 1, 10792},
    {0x0241, 1, 1, 1}, {0x0243, 1, 1, -195}, {0x0244, 1, 1, 69}, {0x0245, 1, 1, 71},
    {0x0246, 5, 2, 1}, {0x0370, 2, 2, 1}, {0x0376, 1, 1, 1}, {0x037F, 1, 1, 116},
    {0x0386, 1, 1, 38}, {0x0388, 3, 1, 37}, {0x038C, 1, 1, 64}, {0x038E, 2, 1, 63},
    {0x0391, 17, 1, 32}, {0x03A3, 9, 1, 32}, {0x03CF, 1, 1, 8}, {0x03D8, 12, 2, 1},
    {0x03F4, 1, 1, -60}, {0x03F7, 1, 1, 1}, {0x03F9, 1, 1, -7}, {0x03FA, 1, 1, 1},
    {0x03FD, 3, 1, -130}, {0x0400, 16, 1, 80}, {0x0410, 32, 1, 32}, {0x0460, 17, 2, 1},
    {0x048A, 27, 2, 1}, {0x04C0, 1, 1, 15}, {0x04C1, 7, 2, 1}, {0x04D0, 48, 2, 1},
    {0x0531, 38, 1, 48}, {0x10A0, 38, 1, 7264}, {0x10C7, 1, 1, 7264}, {0x10CD, 1, 1, 7264},
    {0x13A0, 80, 1, 38864}, {0x13F0, 6, 1, 8}, {0x1C90, 43, 1, -3008}, {0x1CBD, 3, 1, -3008},
    {0x1E00, 75, 2, 1}, {0x1E9E, 1, 1, -7615}, {0x1EA0, 48, 2, 1}, {0x1F08, 8, 1, -8},
    {0x1F18, 6, 1, -8}, {0x1F28, 8, 1, -8}, {0x1F38, 8, 1, -8}, {0x1F48, 6, 1, -8},
    {0x1F59, 4, 2, -8}, {0x1F68, 8, 1, -8}, {0x1F88, 8, 1, -8}, {0x1F98, 8, 1, -8},
    {0x1FA8, 8, 1, -8}, {0x1FB8, 2, 1, -8}, {0x1FBA, 2, 1, -74}, {0x1FBC, 1, 1, -9},
    {0x1FC8, 4, 1, -86}, {0x1FCC, 1, 1, -9}, {0x1FD8, 2, 1, -8}, {0x1FDA, 2, 1, -100},
    {0x1FE8, 2, 1, -8}, {0x1FEA, 2, 1, -112}, {0x1FEC, 1, 1, -7}, {0x1FF8, 2, 1, -128},
    {0x1FFA, 2, 1, -126}, {0x1FFC, 1, 1, -9}, {0x2126, 1, 1, -7517}, {0x212A, 1, 1, -8383},
    {0x212B, 1, 1, -8262}, {0x2132, 1, 1, 28}, {0x2160, 16, 1, 16}, {0x2183, 1, 1, 1},
    {0x24B6, 26, 1, 26}, {0x2C00, 48, 1, 48}, {0x2C60, 1, 1, 1}, {0x2C62, 1, 1, -10743},
    {0x2C63, 1, 1, -3814}, {0x2C64, 1, 1, -10727}, {0x2C67, 3, 2, 1}, {0x2C6D, 1, 1, -10780},
    {0x2C6E, 1, 1, -10749}, {0x2C6F, 1, 1, -10783}, {0x2C70, 1, 1, -10782}, {0x2C72, 1, 1, 1},
    {0x2C75, 1, 1, 1}, {0x2C7E, 2, 1, -10815}, {0x2C80, 50, 2, 1}, {0x2CEB, 2, 2, 1},
    {0x2CF2, 1, 1, 1}, {0xA640, 23, 2, 1}, {0xA680, 14, 2, 1}, {0xA722, 7, 2, 1},
    {0xA732, 31, 2, 1}, {0xA779, 2, 2, 1}, {0xA77D, 1, 1, -35332}, {0xA77E, 5, 2, 1},
    {0xA78B, 1, 1, 1}, {0xA78D, 1, 1, -42280}, {0xA790, 2, 2, 1}, {0xA796, 10, 2, 1},
    {0xA7AA, 1, 1, -42308}, {0xA7AB, 1, 1, -42319}, {0xA7AC, 1, 1, -42315}, {0xA7AD, 1, 1, -42305},
    {0xA7AE, 1, 1, -42308}, {0xA7B0, 1, 1, -42258}, {0xA7B1, 1, 1, -42282}, {0xA7B2, 1, 1, -42261},
    {0xA7B3, 1, 1, 928}, {0xA7B4, 8, 2, 1}, {0xA7C4, 1, 1, -48}, {0xA7C5, 1, 1, -42307},
    {0xA7C6, 1, 1, -35384}, {0xA7C7, 2, 2, 1}, {0xA7D0, 1, 1, 1}, {0xA7D6, 2, 2, 1},
    {0xA7F5, 1, 1, 1}, {0xFF21, 26, 1, 32}, {0x10400, 40, 1, 40}, {0x104B0, 36, 1, 40},
    {0x10570, 11, 1, 39}, {0x1057C, 15, 1, 39}, {0x1058C, 7, 1, 39}, {0x10594, 2, 1, 39},
    {0x10C80, 51, 1, 64}, {0x118A0, 32, 1, 32}, {0x16E40, 32, 1, 32}, {0x1E900, 34, 1, 34},
};

// Returns `cp` itself when no run holds it, which the caller reads as "no mapping".
char32_t lowerCaseOf(char32_t cp)
{
    // Finds the first run that starts after `cp`; the run before it is the sole candidate.
    const auto after = std::upper_bound(std::begin(kRuns), std::end(kRuns), cp,
                                        [](char32_t c, const LowerCaseRun& run) { return c < run.first; });
    // Below 0x41 there is no earlier run, and stepping back from the beginning would be undefined.
    if (after == std::begin(kRuns)) return cp;
    const LowerCaseRun& run = *std::prev(after);
    const char32_t step = cp - run.first;
    // Being past the start of a run is not enough. 0x101 is one step into a run of stride 2, so it
    // is already a small letter; 0xD7 is 23 steps into the 23 letters from 0xC0, one past their
    // end. Both come back unchanged.
    if (step % run.stride != 0 || step / run.stride >= run.count) return cp;
    // The sum is formed in signed arithmetic so that negative offsets work.
    return static_cast<char32_t>(static_cast<std::int32_t>(cp) + run.offset);
}

}  // namespace

std::string unicodeLowerCase(std::string_view text)
{
    std::string out;
    // An estimate, not a limit: U+023A takes two bytes and its lower case U+2C65 takes three.
    out.reserve(text.size());
    // The loop has no step of its own; readUtf8CodePoint moves `pos` on, and `start` remembers
    // where the code point began.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = readUtf8CodePoint(text, pos);
        if (cp < 0x80) {
            out += cp >= 'A' && cp <= 'Z' ? static_cast<char>(cp + ('a' - 'A')) : static_cast<char>(cp);
        } else if (cp == 0x130) {
            // Handled before the table because a run can yield just one code point, and this
            // letter needs two.
            out += "i\u0307";
        } else if (const char32_t lower = lowerCaseOf(cp); lower != cp) {
            appendUtf8(out, lower);
        } else {
            // As it was, malformed bytes included.
            out.append(text, start, pos - start);
        }
    }
    return out;
}

}  // namespace tessaly

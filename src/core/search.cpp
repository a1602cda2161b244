/*
 * Reduces a text to lower-case ASCII letters, digits and "@" so that matching ignores case,
 * accents, spaces and punctuation: "Élan-Vital 2" becomes "elanvital2". Both the query and the
 * searched text need this treatment to be comparable. Each code point gives at most one character,
 * so "Æ" becomes "a", and "ß", which has no entry in the table, disappears. A text of nothing but
 * punctuation gives an empty string, which callers must expect.
 */
#include "core/search.h"

#include <algorithm>
#include <iterator>

#include "core/utf8.h"

namespace tessaly {
namespace {

struct Fold {
    char32_t codePoint;
    char letter;
};

// Every non-ASCII code point whose lower-case form is one of the folded letters or holds an
// ASCII letter (U+0130 lower-cases to "i" + U+0307, the Kelvin sign to "k", the Angstrom sign
// to "å"). Anything else outside ASCII is removed. Sorted by code point.
constexpr Fold kFolds[] = {
    {0x00AA, 'a'}, {0x00BA, 'o'}, {0x00C0, 'a'}, {0x00C1, 'a'}, {0x00C2, 'a'}, {0x00C3, 'a'},
    {0x00C4, 'a'}, {0x00C5, 'a'}, {0x00C6, 'a'}, {0x00C7, 'c'}, {0x00C8, 'e'}, {0x00C9, 'e'},
    {0x00CA, 'e'}, {0x00CB, 'e'}, {0x00CC, 'i'}, {0x00CD, 'i'}, {0x00CE, 'i'}, {0x00CF, 'i'},
    {0x00D1, 'n'}, {0x00D2, 'o'}, {0x00D3, 'o'}, {0x00D4, 'o'}, {0x00D5, 'o'}, {0x00D6, 'o'},
    {0x00D8, 'o'}, {0x00D9, 'u'}, {0x00DA, 'u'}, {0x00DB, 'u'}, {0x00DC, 'u'}, {0x00E0, 'a'},
    {0x00E1, 'a'}, {0x00E2, 'a'}, {0x00E3, 'a'}, {0x00E4, 'a'}, {0x00E5, 'a'}, {0x00E6, 'a'},
    {0x00E7, 'c'}, {0x00E8, 'e'}, {0x00E9, 'e'}, {0x00EA, 'e'}, {0x00EB, 'e'}, {0x00EC, 'i'},
    {0x00ED, 'i'}, {0x00EE, 'i'}, {0x00EF, 'i'}, {0x00F1, 'n'}, {0x00F2, 'o'}, {0x00F3, 'o'},
    {0x00F4, 'o'}, {0x00F5, 'o'}, {0x00F6, 'o'}, {0x00F8, 'o'}, {0x00F9, 'u'}, {0x00FA, 'u'},
    {0x00FB, 'u'}, {0x00FC, 'u'}, {0x00FF, 'y'}, {0x0100, 'a'}, {0x0101, 'a'}, {0x0106, 'c'},
    {0x0107, 'c'}, {0x010C, 'c'}, {0x010D, 'c'}, {0x0112, 'e'}, {0x0113, 'e'}, {0x0116, 'e'},
    {0x0117, 'e'}, {0x0118, 'e'}, {0x0119, 'e'}, {0x012A, 'i'}, {0x012B, 'i'}, {0x012E, 'i'},
    {0x012F, 'i'}, {0x0130, 'i'}, {0x0143, 'n'}, {0x0144, 'n'}, {0x014C, 'o'}, {0x014D, 'o'},
    {0x0152, 'o'}, {0x0153, 'o'}, {0x016A, 'u'}, {0x016B, 'u'}, {0x0178, 'y'}, {0x212A, 'k'},
    {0x212B, 'a'},
};

// The binary search in prepareForSearchMatch needs this order; an entry out of place could be
// missed without any error at run time.
static_assert(std::is_sorted(std::begin(kFolds), std::end(kFolds),
                             [](const Fold& a, const Fold& b) { return a.codePoint < b.codePoint; }));

}  // namespace

std::string prepareForSearchMatch(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // This call moves pos forward, and nothing else in the loop does. A combining accent
        // arrives as a code point of its own and is dropped, so "e" followed by U+0301 matches a
        // single "é".
        const char32_t cp = readUtf8CodePoint(text, pos);
        if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9') || cp == '@') {
            out += static_cast<char>(cp);
        } else if (cp >= 'A' && cp <= 'Z') {
            out += static_cast<char>(cp - 'A' + 'a');
        } else if (cp >= 0x80) {
            const auto fold = std::lower_bound(std::begin(kFolds), std::end(kFolds), cp,
                                               [](const Fold& f, char32_t c) { return f.codePoint < c; });
            // lower_bound gives the first entry not below cp, which may be a different character:
            // U+00D0 lands on the entry for U+00D1 and must not become "n". Code points above the
            // last entry give the end.
            if (fold != std::end(kFolds) && fold->codePoint == cp) out += fold->letter;
        }
    }
    return out;
}

}  // namespace tessaly

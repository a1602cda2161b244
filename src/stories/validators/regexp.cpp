/*
 * Builds the master password patterns from the single list masterPasswordCharacters, so a change
 * to that list reaches both, and holds the white space test. Each pattern is assembled on the
 * first call and kept for later ones.
 */
#include "stories/validators/regexp.h"

#include <QString>

namespace tessaly::regexp {
namespace {

// The master password set as a character class body: "-", "\" and "]" escaped.
std::string characterClassBody()
{
    std::u32string body;
    for (char32_t c : masterPasswordCharacters) {
        // The list contains ")-#": unescaped, that would read as a range running backwards, which
        // is a syntax error, and a bare "]" would close the class early.
        if (c == U'-' || c == U'\\' || c == U']') body.push_back(U'\\');
        body.push_back(c);
    }
    return QString::fromStdU32String(body).toStdString();
}

}  // namespace

const std::string& strongPasswordRegExp()
{
    static const std::string pattern =
        "^(?=.*[a-z])(?=.*[A-Z])(?=.*[0-9])(?=.*[" + characterClassBody() + "])(?=.{12,})";
    return pattern;
}

const std::string& unallowedCharactersRegExp()
{
    static const std::string pattern = "[^a-zA-Z0-9" + characterClassBody() + "]";
    return pattern;
}

bool isRegExpSpace(char32_t c) noexcept
{
    switch (c) {
    case U'\t': case U'\n': case U'\v': case U'\f': case U'\r': case U' ': case U'\u00a0':
    case U'\u1680': case U'\u2028': case U'\u2029': case U'\u202f': case U'\u205f':
    case U'\u3000': case U'\ufeff':
        return true;
    default:
        return c >= U'\u2000' && c <= U'\u200a';
    }
}

}  // namespace tessaly::regexp

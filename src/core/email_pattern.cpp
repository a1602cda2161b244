/*
 * Checks the shape of an email address and tells whether two addresses count as the same. The
 * check splits at the first '@' and tests both sides byte by byte against ASCII sets. The
 * comparison does not run that check: it trims and lower-cases both texts, then compares them
 * whole and without their "+" extensions.
 */
#include "core/email_pattern.h"

#include <string>

#include "core/unicode_lower_case.h"
#include "core/utf8.h"

namespace tessaly {
namespace {

bool isAlphanumeric(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isLocalPartCharacter(char c) noexcept
{
    return isAlphanumeric(c) || std::string_view("!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
}

bool isLabel(std::string_view label) noexcept
{
    if (label.empty() || !isAlphanumeric(label.front()) || !isAlphanumeric(label.back())) {
        return false;
    }
    for (const char c : label) {
        if (!isAlphanumeric(c) && c != '-') return false;
    }
    return true;
}

bool isLocalPart(std::string_view local) noexcept
{
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= local.size(); ++i) {
        if (i == local.size() || local[i] == '.') {
            // Refuses an empty run, as in ".a", "a..b", "a." or an empty text; the loop goes one
            // past the end to close the last run.
            if (i == runStart) return false;
            runStart = i + 1;
        } else if (!isLocalPartCharacter(local[i])) {
            return false;
        }
    }
    return true;
}

std::string withoutEmailExtension(const std::string& email)
{
    const auto at = email.find('@');
    if (at == std::string::npos) return email;
    const std::string local = email.substr(0, at);
    return local.substr(0, local.find('+')) + email.substr(at);
}

}  // namespace

bool matchesEmailPattern(std::string_view text) noexcept
{
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || !isLocalPart(text.substr(0, at))) return false;
    // A second '@' ends up in here, where isLabel refuses it.
    const std::string_view domain = text.substr(at + 1);
    std::size_t labels = 0;
    std::size_t labelStart = 0;
    for (std::size_t i = 0; i <= domain.size(); ++i) {
        if (i == domain.size() || domain[i] == '.') {
            if (!isLabel(domain.substr(labelStart, i - labelStart))) return false;
            ++labels;
            labelStart = i + 1;
        }
    }
    // A single label is not enough: "a@localhost" fails.
    return labels >= 2;
}

bool isEmailEquivalentTo(std::string_view a, std::string_view b)
{
    const std::string first = unicodeLowerCase(trimWhitespace(a));
    const std::string second = unicodeLowerCase(trimWhitespace(b));
    return first == second || withoutEmailExtension(first) == withoutEmailExtension(second);
}

}  // namespace tessaly

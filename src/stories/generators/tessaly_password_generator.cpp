#include "stories/generators/tessaly_password_generator.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include "stories/generators/secure_random.h"

namespace tessaly {
namespace {

std::string draw(std::string_view alphabet, int length)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(std::max(length, 0)));
    for (int i = 0; i < length; ++i) {
        text.push_back(alphabet[secureUniform(static_cast<std::uint32_t>(alphabet.size()))]);
    }
    return text;
}

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

using ClassTest = bool (*)(char);

// Redraws the whole text, never single characters, so the result stays uniform over the
// qualifying texts.
std::string drawWithEveryClass(std::string_view alphabet, int length,
                               std::initializer_list<ClassTest> classes)
{
    // A shorter text can never hold every class: refuse rather than draw forever.
    if (length < static_cast<int>(classes.size())) {
        throw std::invalid_argument("A generated password needs at least one character per class");
    }
    for (;;) {
        std::string text = draw(alphabet, length);
        const bool complete = std::all_of(classes.begin(), classes.end(), [&](ClassTest test) {
            return std::any_of(text.begin(), text.end(), test);
        });
        if (complete) {
            return text;
        }
    }
}

}  // namespace

bool TessalyPasswordGenerator::isSpecialCharacter(char c) noexcept
{
    // The ASCII members of the special-character set; "<" and ">" are not in it.
    static constexpr std::string_view special = "~^!@#$%&*;,=?:._+-(){}[]|/\\";
    return special.find(c) != std::string_view::npos;
}

std::string TessalyPasswordGenerator::generateRandomPassword(int length)
{
    return drawWithEveryClass(fullAlphabet, length,
                              {isLower, isUpper, isDigit, [](char c) { return isSpecialCharacter(c); }});
}

std::string TessalyPasswordGenerator::generateRandomPasswordWithoutSpecialCharacters(int length)
{
    return drawWithEveryClass(alphanumericAlphabet, length, {isLower, isUpper, isDigit});
}

std::string TessalyPasswordGenerator::generateRandomDigicode()
{
    return draw(pinDigits, 6);
}

std::string TessalyPasswordGenerator::generateSecureRandomString(int length)
{
    return draw(alphanumericAlphabet, length);
}

}  // namespace tessaly

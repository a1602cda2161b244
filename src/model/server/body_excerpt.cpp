#include "model/server/body_excerpt.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tessaly {

namespace {

constexpr std::string_view kMask = "\"***\"";

bool isSensitiveKey(std::string_view key)
{
    static constexpr std::array<std::string_view, 8> kWords = {
        "data", "challenge", "key", "session", "password", "secret", "token", "share"};
    std::string lower(key);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (std::string_view word : kWords) {
        if (lower.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Index just past the string literal that opens at `start`; the end of the text when it is not
// closed.
std::size_t endOfString(std::string_view text, std::size_t start)
{
    for (std::size_t i = start + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return text.size();
}

// Index just past the JSON value that starts at `start` (a container up to its matching close,
// a scalar up to the next delimiter); lenient on malformed text.
std::size_t endOfValue(std::string_view text, std::size_t start)
{
    const char first = text[start];
    if (first == '"') {
        return endOfString(text, start);
    }
    if (first == '{' || first == '[') {
        int depth = 0;
        std::size_t i = start;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                i = endOfString(text, i);
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
            ++i;
        }
        return text.size();
    }
    std::size_t i = start;
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' &&
           !isSpace(text[i])) {
        ++i;
    }
    return i;
}

bool followedByColon(std::string_view text, std::size_t from)
{
    while (from < text.size() && isSpace(text[from])) {
        ++from;
    }
    return from < text.size() && text[from] == ':';
}

}  // namespace

std::string bodyExcerpt(std::string_view body, std::size_t maxLength)
{
    std::string out;
    out.reserve(std::min(body.size(), maxLength) + 16);
    bool maskNextValue = false;
    bool afterColon = false;
    std::size_t i = 0;
    while (i < body.size() && out.size() <= maxLength) {
        const char c = body[i];
        if (isSpace(c)) {
            out += c;
            ++i;
            continue;
        }
        if (maskNextValue && afterColon) {
            i = endOfValue(body, i);
            out += kMask;
            maskNextValue = false;
            afterColon = false;
            continue;
        }
        afterColon = false;
        if (c == '"') {
            const std::size_t end = endOfString(body, i);
            const std::string_view literal = body.substr(i, end - i);
            if (followedByColon(body, end)) {
                maskNextValue = isSensitiveKey(literal);
            }
            // A literal longer than what is left of the excerpt is copied only in part.
            out += literal.substr(0, maxLength + 1 - out.size());
            i = end;
            continue;
        }
        if (c == ':') {
            afterColon = true;
        } else {
            maskNextValue = false;
        }
        out += c;
        ++i;
    }
    if (i >= body.size() && out.size() <= maxLength) {
        return out;
    }
    std::size_t cut = std::min(out.size(), maxLength);
    // Never split a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    out.resize(cut);
    out += "... (" + std::to_string(body.size()) + " bytes)";
    return out;
}

}  // namespace tessaly

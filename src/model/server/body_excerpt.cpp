#include "model/server/body_excerpt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <utility>

namespace tessaly {

namespace {

constexpr std::string_view kMask = "\"***\"";

std::string lowered(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

bool isSensitiveKey(std::string_view key)
{
    static constexpr std::array<std::string_view, 8> kWords = {
        "data", "challenge", "key", "session", "password", "secret", "token", "share"};
    const std::string lower = lowered(key);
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

// The text up to `maxLength` bytes, never split inside a UTF-8 sequence.
std::string_view cutAt(std::string_view text, std::size_t maxLength)
{
    if (text.size() <= maxLength) {
        return text;
    }
    std::size_t cut = maxLength;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut);
}

// An HTML page in place of JSON (a proxy's or a server's error page): its title tells what
// happened; its markup, which whoever served the page chose, stays out. "HTML page", the title
// between quotes with its white space collapsed and cut short, and the body's length.
std::optional<std::string> pageSummary(std::string_view body, std::size_t maxLength)
{
    const std::size_t start = body.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || body[start] != '<') {
        return std::nullopt;
    }
    // Only the page's head is looked at, however long the page.
    const std::string head = lowered(body.substr(0, 4096));
    std::string summary = "HTML page";
    const std::size_t tag = head.find("<title");
    const std::size_t open = tag == std::string::npos ? tag : head.find('>', tag);
    const std::size_t close = open == std::string::npos ? open : head.find("</title", open);
    if (close != std::string::npos) {
        std::string title;
        for (char c : body.substr(open + 1, close - open - 1)) {
            if (isSpace(c)) {
                if (!title.empty() && title.back() != ' ') {
                    title += ' ';
                }
            } else {
                title += c;
            }
        }
        while (!title.empty() && title.back() == ' ') {
            title.pop_back();
        }
        const std::size_t titleLength = std::min<std::size_t>(maxLength, 80);
        if (!title.empty()) {
            summary += " \"" + std::string(cutAt(title, titleLength)) + (title.size() > titleLength ? "...\"" : "\"");
        }
    }
    return summary + " (" + std::to_string(body.size()) + " bytes)";
}

}  // namespace

std::string bodyExcerpt(std::string_view body, std::size_t maxLength)
{
    if (std::optional<std::string> page = pageSummary(body, maxLength)) {
        return std::move(*page);
    }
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
    out.resize(cutAt(out, maxLength).size());
    out += "... (" + std::to_string(body.size()) + " bytes)";
    return out;
}

}  // namespace tessaly

/*
 * Recognises the app's links among the program arguments and removes them, keeping the first.
 */
#include "app/shell/launch_link.h"

#include <cstring>
#include <string>

#include <sodium.h>

namespace tessaly {

namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isLaunchLink(std::string_view argument)
{
    return startsWithNoCase(argument, "tessaly:") || startsWithNoCase(argument, "otpauth:");
}

std::string takeLaunchLink(int& argc, char** argv)
{
    std::string link;
    for (int i = 1; i < argc; ++i) {
        if (!isLaunchLink(argv[i])) continue;
        if (link.empty()) link = argv[i];
        sodium_memzero(argv[i], std::strlen(argv[i]));
        // The closing null moves down too: {app, link, -v} with argc 3 becomes {app, -v} with 2,
        // and --i revisits the filled slot.
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    return link;
}

}  // namespace tessaly

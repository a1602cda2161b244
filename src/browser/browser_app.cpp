#include "browser/browser_app.h"

namespace tessaly {

namespace {

struct BrowserAppNames {
    std::string_view name;
    std::string_view displayName;
};

constexpr std::array<BrowserAppNames, kAllBrowserApps.size()> kNames{{
    {"googlechrome", "Google Chrome"},
    {"firefox", "Mozilla Firefox"},
    {"edge", "Microsoft Edge"},
    {"safari", "Safari"},
    {"opera", "Opera"},
    {"brave", "Brave Browser"},
    {"vivaldi", "Vivaldi"},
    {"tor", "Tor"},
    {"unknown", "Unknown"},
}};

}  // namespace

std::string_view browserAppName(BrowserApp browser)
{
    return kNames.at(static_cast<std::size_t>(browser)).name;
}

std::string_view browserAppDisplayName(BrowserApp browser)
{
    return kNames.at(static_cast<std::size_t>(browser)).displayName;
}

BrowserApp browserAppFromName(std::string_view name)
{
    for (BrowserApp browser : kAllBrowserApps) {
        if (browserAppName(browser) == name) return browser;
    }
    return BrowserApp::unknown;
}

}  // namespace tessaly

/*
 * Answers every question about a browser from one constant table: names, icon, start command and
 * executable paths. An enum value is turned directly into a row index, so the rows must stand in
 * the order of the enum. The reverse lookup and the list text go through the same names, which
 * keeps them consistent with the table. The returned views point at static data and stay valid for
 * the whole run.
 */
#include "browser/browser_app.h"

namespace tessaly {

namespace {

struct BrowserAppTraits {
    std::string_view name;
    std::string_view displayName;
    // Holds nullopt, not an empty string, for a browser without a command, as in the safari row.
    std::optional<std::string_view> startCommand;
    std::string_view icon;
    // A row fills all three paths or none; an empty initialiser leaves three empty views.
    std::array<std::string_view, 3> paths;
};

// The array's size comes from kAllBrowserApps, so a surplus row does not compile. A forgotten row
// does compile: it shifts the later ones up and leaves an empty row at the end. Add a browser to
// the enum, the list and this table at the same position.
constexpr std::array<BrowserAppTraits, kAllBrowserApps.size()> kTraits{{
    {"googlechrome", "Google Chrome", "chrome", "assets/icons/browsers/chrome.svg",
     {R"(C:\Users\%USERNAME%\AppData\Local\Google\Chrome\Application\chrome.exe)",
      R"(%PROGRAMFILES%\Google\Chrome\Application\chrome.exe)",
      R"(%PROGRAMFILES(X86)%\Google\Chrome\Application\chrome.exe)"}},
    {"firefox", "Mozilla Firefox", "firefox", "assets/icons/browsers/mozillafirefox.svg",
     {R"(C:\Users\%USERNAME%\AppData\Local\Mozilla Firefox\firefox.exe)",
      R"(%PROGRAMFILES%\Mozilla Firefox\firefox.exe)", R"(%PROGRAMFILES(X86)%\Mozilla Firefox\firefox.exe)"}},
    {"edge", "Microsoft Edge", "msedge", "assets/icons/browsers/edge.svg",
     {R"(C:\Users\%USERNAME%\AppData\Local\Microsoft\Edge\Application\msedge.exe)",
      R"(%PROGRAMFILES%\Microsoft\Edge\Application\msedge.exe)",
      R"(%PROGRAMFILES(X86)%\Microsoft\Edge\Application\msedge.exe)"}},
    {"safari", "Safari", std::nullopt, "assets/icons/browsers/safari.svg", {}},
    {"opera", "Opera", "opera", "assets/icons/browsers/opera.svg",
     {R"(C:\Users\%USERNAME%\AppData\Local\Programs\Opera\opera.exe)", R"(%PROGRAMFILES%\Opera\opera.exe)",
      R"(%PROGRAMFILES(X86)%\Opera\opera.exe)"}},
    {"brave", "Brave Browser", "brave", "assets/icons/browsers/brave.svg",
     {R"(C:\Users\%USERNAME%\AppData\Local\BraveSoftware\Brave-Browser\Application\brave.exe)",
      R"(%PROGRAMFILES%\BraveSoftware\Brave-Browser\Application\brave.exe)",
      R"(%PROGRAMFILES(X86)%\BraveSoftware\Brave-Browser\Application\brave.exe)"}},
    {"vivaldi", "Vivaldi", "vivaldi", "assets/icons/browsers/vivaldi.svg",
     {R"(C:\Users\%USERNAME%\AppData\Local\Vivaldi\Application\vivaldi.exe)",
      R"(%PROGRAMFILES%\Vivaldi\Application\vivaldi.exe)", R"(%PROGRAMFILES(X86)%\Vivaldi\Application\vivaldi.exe)"}},
    {"tor", "Tor", "tor", "assets/icons/browsers/tor.svg",
     {R"(C:\Users\%USERNAME%\Desktop\Tor Browser\Browser\tor.exe)", R"(%PROGRAMFILES%\Tor Browser\Browser\tor.exe)",
      R"(%PROGRAMFILES(X86)%\Tor Browser\Browser\tor.exe)"}},
    {"unknown", "Unknown", std::nullopt, "assets/icons/browsers/chromium.svg", {}},
}};

const BrowserAppTraits& traits(BrowserApp browser)
{
    // For example, edge has the value 2 and gets the third row. A value outside the table makes
    // at() throw std::out_of_range.
    return kTraits.at(static_cast<std::size_t>(browser));
}

}  // namespace

std::string_view browserAppName(BrowserApp browser)
{
    return traits(browser).name;
}

std::string_view browserAppDisplayName(BrowserApp browser)
{
    return traits(browser).displayName;
}

BrowserApp browserAppFromName(std::string_view name)
{
    for (BrowserApp browser : kAllBrowserApps) {
        // The comparison is case-sensitive, so "firefox" is found while "Firefox" falls through to
        // unknown.
        if (browserAppName(browser) == name) return browser;
    }
    return BrowserApp::unknown;
}

std::string_view browserAppIcon(BrowserApp browser)
{
    return traits(browser).icon;
}

std::optional<std::string_view> browserAppStartCommand(BrowserApp browser)
{
    return traits(browser).startCommand;
}

std::span<const std::string_view> browserAppExecutablePaths(BrowserApp browser)
{
    // Must stay a reference: the returned span points into the table, and a local copy would leave
    // it dangling.
    const auto& paths = traits(browser).paths;
    // Testing the first path is enough, given that rows have all paths or none. An empty span
    // spares callers from meeting three empty strings.
    return paths.front().empty() ? std::span<const std::string_view>() : std::span<const std::string_view>(paths);
}

std::string browserAppListText(std::span<const BrowserApp> browsers)
{
    std::string text = "[";
    for (std::size_t i = 0; i < browsers.size(); ++i) {
        // The separator goes before each entry but the first, so no trailing comma arises and an
        // empty span gives "[]".
        if (i > 0) text += ", ";
        text += "BrowserApp.";
        text += browserAppName(browsers[i]);
    }
    return text + "]";
}

}  // namespace tessaly

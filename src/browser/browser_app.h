#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaly {

// The browsers the app knows, in their fixed order. The name travels in set-up addresses and in
// the session cache.
enum class BrowserApp { googlechrome, firefox, edge, safari, opera, brave, vivaldi, tor, unknown };

inline constexpr std::array<BrowserApp, 9> kAllBrowserApps{
    BrowserApp::googlechrome, BrowserApp::firefox, BrowserApp::edge,
    BrowserApp::safari,       BrowserApp::opera,   BrowserApp::brave,
    BrowserApp::vivaldi,      BrowserApp::tor,     BrowserApp::unknown};

// "googlechrome", "firefox", ...
std::string_view browserAppName(BrowserApp browser);
// "Google Chrome", "Mozilla Firefox", ...
std::string_view browserAppDisplayName(BrowserApp browser);
// The value of that exact name; unknown when none has it.
BrowserApp browserAppFromName(std::string_view name);
// "assets/icons/browsers/chrome.svg", ...
std::string_view browserAppIcon(BrowserApp browser);
// The Windows start command ("chrome", "msedge", ...); none for safari and unknown.
std::optional<std::string_view> browserAppStartCommand(BrowserApp browser);
// The Windows executable paths tried in order, with "%USERNAME%", "%PROGRAMFILES%" and
// "%PROGRAMFILES(X86)%" still in them; none for safari and unknown.
std::span<const std::string_view> browserAppExecutablePaths(BrowserApp browser);
// "[BrowserApp.firefox, BrowserApp.edge]"
std::string browserAppListText(std::span<const BrowserApp> browsers);

}  // namespace tessaly

#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qcorotask.h>

#include "browser/browser_app.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

// How a child process ended: started directly with an argument list, never through a shell.
// A process that could not start has the exit code -1 and the reason as its error output.
struct ChildProcessResult {
    int exitCode = -1;
    std::string standardOutput;
    std::string standardError;
};

QCoro::Task<ChildProcessResult> runChildProcess(std::string program, std::vector<std::string> arguments,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(10));

// --- Windows: the registry's browser clients, then the usual install paths -------------------

enum class RegistryHive { localMachine, currentUser };

// "HKLM\SOFTWARE\Clients\StartMenuInternet" or the HKCU one: the key "reg query" is given.
std::string_view startMenuInternetKey(RegistryHive hive);
// The client names in what "reg query" printed for that hive: on each line, the run after
// "HKEY_LOCAL_MACHINE\SOFTWARE\Clients\StartMenuInternet\" (or the HKEY_CURRENT_USER one) up to
// a backslash or the end of the line. Case-sensitive, anywhere in the line.
std::vector<std::string> registryClientNames(std::string_view regOutput, RegistryHive hive);
// Both hives through `run` ("reg" "query" key), machine-wide names first; a query that fails or
// exits non-zero gives no names.
QCoro::Task<std::vector<std::string>> browsersFromRegistry(
    std::function<QCoro::Task<ChildProcessResult>(std::string, std::vector<std::string>)> run);

// "%USERNAME%", "%PROGRAMFILES%" and "%PROGRAMFILES(X86)%" replaced by the variables' values
// (empty when unset).
std::string expandWindowsPath(std::string_view path,
                              const std::function<std::optional<std::string>(const std::string&)>& environment);
// Each browser in declaration order, at most once: listed when a client name, lower-cased,
// contains its lower-cased display name or start command; else when one of its paths exists.
// `fileExists` may throw, which ends the detection.
std::vector<BrowserApp> detectWindowsBrowsers(
    const std::vector<std::string>& clientNames, const std::function<bool(const std::string&)>& fileExists,
    const std::function<std::optional<std::string>(const std::string&)>& environment);

// "cmd" is given "/c" and "start " + command + " " + the address with each of the shell's
// operators "^", "&", "|", "<" and ">" escaped by a "^".
std::vector<std::string> windowsOpenArguments(BrowserApp browser, std::string_view url);
// CannotOpenBrowser for a non-zero exit with something on the error output.
void throwIfBrowserDidNotOpen(BrowserApp browser, const ChildProcessResult& result);

// --- Linux: desktop entries and the default browser --------------------------------------------

struct DesktopEntry {
    // The desktop file id: its path under an applications folder, "/" as "-" ("firefox.desktop").
    std::string id;
    std::string exec = {};
    // Hidden=true: removed by the user; it masks entries of the same id further down the path.
    bool hidden = false;
};

// The [Desktop Entry] group's Exec and Hidden; none for a text without that group or of another
// type than Application.
std::optional<DesktopEntry> parseDesktopEntry(std::string id, std::string_view text);
// The browser a desktop file id stands for (the ids of the distributions' and Flatpak's
// packages), compared without letter case.
std::optional<BrowserApp> browserOfDesktopId(std::string_view desktopId);
// $XDG_DATA_HOME (else ~/.local/share) then each of $XDG_DATA_DIRS (else /usr/local/share and
// /usr/share), each with "/applications".
std::vector<std::filesystem::path> applicationFolders();
// The entries of those folders, the first of each id only.
std::vector<DesktopEntry> readDesktopEntries(const std::vector<std::filesystem::path>& folders);
// Each browser in declaration order, at most once: one with a visible entry, and the default
// browser's.
std::vector<BrowserApp> detectLinuxBrowsers(const std::vector<DesktopEntry>& entries,
                                            std::optional<std::string_view> defaultBrowserId);
// The Exec line's arguments (quoting and escapes undone) with the address in place of %u, %U,
// %f or %F, or appended when there is none of them; the other field codes dropped.
std::vector<std::string> desktopExecArguments(std::string_view exec, std::string_view url);

// --- The app's side ----------------------------------------------------------------------------

class BrowserDetector {
public:
    // The installed browsers, in declaration order; logs "- getInstalledBrowsers [...]".
    static QCoro::Task<std::vector<BrowserApp>> getInstalledBrowsers();
    // The registry's client names (Windows); nothing elsewhere.
    static QCoro::Task<std::vector<std::string>> _getBrowsersFromRegistry();
};

// Whether desktopOpenOrThrow can start that browser itself: it has a start command (Windows) or
// a desktop entry (Linux).
bool canOpenBrowserDirectly(BrowserApp browser);
// Opens the address in that browser; completes once it is handed over. CannotOpenBrowser when
// the browser refused it or is not installed.
QCoro::Task<> desktopOpenOrThrow(BrowserApp browser, std::string url);

// The detected browsers; empty until the first detection.
ValueNotifier<std::vector<BrowserApp>>& availableBrowserListNotifier();
// Detects and publishes; a failure is reported ("storyLoadBrowsers") and leaves the list.
QCoro::Task<> storyLoadAvailableBrowsers();

}  // namespace tessaly

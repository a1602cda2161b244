/*
 * Finds which known browsers are installed and opens an address in a chosen one. On Windows the
 * client names printed by "reg query" are matched first and install paths are tried next;
 * elsewhere the desktop entries of the application folders are read and xdg-settings is asked for
 * the default browser. The parsing and matching functions are compiled on both platforms and work
 * on the texts, names and lookups passed to them, while the functions of the app's side choose the
 * platform with Q_OS_WIN. storyLoadAvailableBrowsers runs the detection and publishes its result
 * through availableBrowserListNotifier.
 */
#include "browser/browsers/browser_detector.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <system_error>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <qcoroprocess.h>

#include "core/error_reporter_interface.h"
#include "model/exceptions/app_exceptions.h"
#include "state/text/lower_case.h"

namespace tessaly {

namespace {

// Lowers byte by byte. The lambda takes an unsigned char because std::tolower is undefined for
// negative values, which bytes above 127 would be where char is signed.
std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// A variable set to nothing gives an empty string, not nullopt, so applicationFolders tests for
// both. The value is copied at once because getenv's pointer may not outlive a later change of the
// environment.
std::optional<std::string> processEnvironment(const std::string& name)
{
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    // The search goes on after the inserted text, so a value that itself contains `from` is not
    // replaced again and the loop ends. `from` must not be empty, as an empty text is found at
    // every position.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Desktop file ids of each browser's packages (distributions, Flatpak, Snap), lower-cased and
// without ".desktop".
struct BrowserDesktopIds {
    BrowserApp browser;
    std::array<std::string_view, 5> ids;
};

// Ids must be written in lower case, because browserOfDesktopId lowers only the id it is given.
// Keep five ids in each row: a shorter row would be filled up with empty views, and an empty id
// would then match that browser.
constexpr std::array<BrowserDesktopIds, 7> kDesktopIds{{
    {BrowserApp::googlechrome,
     {"google-chrome", "google-chrome-stable", "google-chrome-beta", "google-chrome-unstable", "com.google.chrome"}},
    {BrowserApp::firefox, {"firefox", "firefox-esr", "org.mozilla.firefox", "firefox_firefox", "firefox-developer-edition"}},
    {BrowserApp::edge, {"microsoft-edge", "microsoft-edge-stable", "microsoft-edge-beta", "microsoft-edge-dev", "com.microsoft.edge"}},
    {BrowserApp::opera, {"opera", "opera-stable", "opera-beta", "com.opera.opera", "opera_opera"}},
    {BrowserApp::brave, {"brave-browser", "brave-browser-stable", "brave-browser-beta", "com.brave.browser", "brave_brave"}},
    {BrowserApp::vivaldi, {"vivaldi", "vivaldi-stable", "vivaldi-snapshot", "com.vivaldi.vivaldi", "vivaldi_vivaldi-stable"}},
    {BrowserApp::tor, {"torbrowser", "torbrowser-launcher", "torbrowser-settings", "org.torproject.torbrowser-launcher",
                       "start-tor-browser"}},
}};

// The carriage return is stripped too, so files with Windows line ends parse the same. A newline
// is not, so callers cut the text into lines first. Blank text gives an empty string.
std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The value of a desktop-entry string: "\s", "\n", "\t", "\r" and "\\" undone.
std::string unescapedValue(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // An unknown escape keeps its backslash, since execWords undoes a second level of
        // escaping. Inside double quotes, the file's \\$ becomes \$ here and $ there.
        default: out += '\\'; out += value[i];
        }
    }
    return out;
}

// The Exec value cut into words: double quotes group, and inside them a backslash escapes
// '"', '`', '$' and '\'.
std::vector<std::string> execWords(std::string_view exec)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that a pair of quotes with nothing between them still counts
    // as a word.
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                // Steps over the escaped character as well, so an escaped double quote does not
                // end the quoted part.
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is built.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it. If a quote is never closed, the rest of the text ends
    // up in this word.
    if (inWord) words.push_back(std::move(word));
    return words;
}

// Reads the folders anew on each call and returns the first entry of that browser that is not
// hidden. Entries come in folder order, so one in the user's folder is preferred to a system-wide
// one.
std::optional<DesktopEntry> entryOf(BrowserApp browser)
{
    for (DesktopEntry& entry : readDesktopEntries(applicationFolders())) {
        if (!entry.hidden && browserOfDesktopId(entry.id) == browser) return std::move(entry);
    }
    return std::nullopt;
}

QCoro::Task<std::optional<std::string>> defaultBrowserDesktopId()
{
    // Built apart: GCC 12 miscompiles a braced list of literals as a coroutine's argument.
    std::vector<std::string> arguments{std::string("get"), std::string("default-web-browser")};
    const ChildProcessResult result = co_await runChildProcess("xdg-settings", std::move(arguments));
    // A missing xdg-settings, a timeout and a crash all come back as -1, so they mean "no default
    // known" here and not an error.
    if (result.exitCode != 0) co_return std::nullopt;
    // Only the first line counts: "firefox.desktop\n" gives "firefox.desktop". Without a newline,
    // find returns npos and substr takes the whole text.
    const std::string id = trimmed(result.standardOutput.substr(0, result.standardOutput.find('\n')));
    if (id.empty()) co_return std::nullopt;
    co_return id;
}

}  // namespace

QCoro::Task<ChildProcessResult> runChildProcess(std::string program, std::vector<std::string> arguments,
                                                std::chrono::milliseconds timeout)
{
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    QProcess process;
    // Starts with the exit code -1, so the early returns below only need to fill in the reason.
    ChildProcessResult result;
    // A missing program would otherwise only show once the start's whole timeout has passed.
    const QString found = QStandardPaths::findExecutable(QString::fromStdString(program));
    // findExecutable searches PATH. An absolute path goes on to the start even when it was not
    // found, so that QProcess reports the reason itself.
    if (found.isEmpty() && !std::filesystem::path(program).is_absolute()) {
        result.standardError = "No program " + program;
        co_return result;
    }
    // The timeout applies to the start and again to the wait for the end, so with the default of
    // 10 seconds a call may take about 20 before it gives up.
    const bool started = co_await qCoro(process).start(QString::fromStdString(program), list, QIODevice::ReadOnly, timeout);
    if (!started) {
        result.standardError = process.errorString().toStdString();
        co_return result;
    }
    const bool finished = co_await qCoro(process).waitForFinished(timeout);
    if (!finished) {
        // The short blocking wait lets the killed process end before `process` is destroyed, as a
        // QProcess must not be destroyed while its program runs. Output printed before the timeout
        // is not returned.
        process.kill();
        process.waitForFinished(1000);
        result.standardError = "Timed out";
        co_return result;
    }
    // The child writes in the system's local encoding; going through QString turns it into the
    // UTF-8 that the parsers work on.
    result.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput()).toStdString();
    result.standardError = QString::fromLocal8Bit(process.readAllStandardError()).toStdString();
    // exitCode() means nothing after a crash, so a crash is given -1, like a failed start.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    co_return result;
}

// --- Windows -------------------------------------------------------------------------------------

std::string_view startMenuInternetKey(RegistryHive hive)
{
    // "reg" accepts these short hive names but prints the long ones, which is why
    // registryClientNames looks for HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.
    return hive == RegistryHive::localMachine ? R"(HKLM\SOFTWARE\Clients\StartMenuInternet)"
                                              : R"(HKCU\SOFTWARE\Clients\StartMenuInternet)";
}

// A line ending in "\StartMenuInternet\Google Chrome\shell" gives "Google Chrome". The line of the
// key itself gives nothing, as no name follows it. Repeated names are kept, which does no harm to
// the matching in detectWindowsBrowsers.
std::vector<std::string> registryClientNames(std::string_view regOutput, RegistryHive hive)
{
    static const std::regex machine(R"(HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\StartMenuInternet\\([^\\\r\n]+))");
    static const std::regex user(R"(HKEY_CURRENT_USER\\SOFTWARE\\Clients\\StartMenuInternet\\([^\\\r\n]+))");
    const std::regex& pattern = hive == RegistryHive::localMachine ? machine : user;
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= regOutput.size()) {
        // The minimum turns npos into the text's length, so a last line without a newline is read
        // too. The next start then lies past the end and the loop stops.
        const std::size_t end = std::min(regOutput.find('\n', start), regOutput.size());
        const std::string line(regOutput.substr(start, end - start));
        std::smatch match;
        if (std::regex_search(line, match, pattern)) names.push_back(match[1].str());
        start = end + 1;
    }
    return names;
}

QCoro::Task<std::vector<std::string>> browsersFromRegistry(
    std::function<QCoro::Task<ChildProcessResult>(std::string, std::vector<std::string>)> run)
{
    std::vector<std::string> names;
    for (const RegistryHive hive : {RegistryHive::localMachine, RegistryHive::currentUser}) {
        // The try block is inside the loop so that a failure in the first hive does not lose the
        // names of the second.
        try {
            std::vector<std::string> arguments{std::string("query"), std::string(startMenuInternetKey(hive))};
            const ChildProcessResult result = co_await run("reg", std::move(arguments));
            if (result.exitCode != 0) continue;
            for (std::string& name : registryClientNames(result.standardOutput, hive)) names.push_back(std::move(name));
        } catch (...) {
            // A registry that cannot be read only leaves the paths to look at.
        }
    }
    co_return names;
}

// The placeholders are replaced one after the other, each at every place it occurs.
// "%PROGRAMFILES%\App\app.exe" with the value "C:\Program Files" becomes "C:\Program
// Files\App\app.exe".
std::string expandWindowsPath(std::string_view path,
                              const std::function<std::optional<std::string>(const std::string&)>& environment)
{
    std::string expanded = replaceAll(std::string(path), "%USERNAME%", environment("USERNAME").value_or(""));
    expanded = replaceAll(std::move(expanded), "%PROGRAMFILES(X86)%", environment("PROGRAMFILES(X86)").value_or(""));
    return replaceAll(std::move(expanded), "%PROGRAMFILES%", environment("PROGRAMFILES").value_or(""));
}

std::vector<BrowserApp> detectWindowsBrowsers(
    const std::vector<std::string>& clientNames, const std::function<bool(const std::string&)>& fileExists,
    const std::function<std::optional<std::string>(const std::string&)>& environment)
{
    std::vector<std::string> lowerNames;
    for (const std::string& name : clientNames) lowerNames.push_back(lowerCase(name));
    std::vector<BrowserApp> found;
    for (BrowserApp browser : kAllBrowserApps) {
        const std::string displayName = lowerCase(browserAppDisplayName(browser));
        const auto command = browserAppStartCommand(browser);
        const std::string lowerCommand = command ? lowerCase(*command) : std::string();
        const bool inRegistry = std::ranges::any_of(lowerNames, [&](const std::string& name) {
            // The test of `command` is needed because an empty lowerCommand is contained in every
            // name and would report the browser as installed on any registry entry.
            return contains(name, displayName) || (command && contains(name, lowerCommand));
        });
        if (inRegistry) {
            found.push_back(browser);
            // A registry match settles it, so the disk is not asked for this browser and it cannot
            // be listed twice.
            continue;
        }
        for (std::string_view path : browserAppExecutablePaths(browser)) {
            if (fileExists(expandWindowsPath(path, environment))) {
                found.push_back(browser);
                break;
            }
        }
    }
    return found;
}

std::vector<std::string> windowsOpenArguments(BrowserApp browser, std::string_view url)
{
    const auto command = browserAppStartCommand(browser);
    // Not only "&": any of the shell's operators in an address would end the command there and
    // run what follows, so each is escaped (the escape character itself first).
    std::string escaped;
    for (const char c : url) {
        if (c == '^' || c == '&' || c == '|' || c == '<' || c == '>') escaped += '^';
        escaped += c;
    }
    // Without a start command the text is "start", two spaces and the address.
    // canOpenBrowserDirectly answers false for such a browser, so ask it first.
    return {"/c", "start " + std::string(command.value_or("")) + " " + escaped};
}

void throwIfBrowserDidNotOpen(BrowserApp browser, const ChildProcessResult& result)
{
    // Both conditions are needed: a non-zero exit without any error text is taken as opened. A
    // timeout or a missing program has the code -1 and a text from runChildProcess, so those
    // throw.
    if (result.exitCode != 0 && !result.standardError.empty()) {
        throw CannotOpenBrowser(std::string(browserAppDisplayName(browser)), result.exitCode, result.standardError);
    }
}

// --- Linux ---------------------------------------------------------------------------------------

std::optional<DesktopEntry> parseDesktopEntry(std::string id, std::string_view text)
{
    DesktopEntry entry{.id = std::move(id)};
    bool inGroup = false;
    bool seenGroup = false;
    std::string type;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const std::string clean = trimmed(line);
        if (clean.empty() || clean.front() == '#') continue;
        if (clean.front() == '[') {
            // Any other header ends the group. Without this, the Exec of a group such as "[Desktop
            // Action new-window]" would replace the main one.
            inGroup = clean == "[Desktop Entry]";
            seenGroup = seenGroup || inGroup;
            continue;
        }
        if (!inGroup) continue;
        // Only the first "=" separates key and value, so "Exec=app --mode=x %u" keeps "app
        // --mode=x %u" as its value.
        const auto equals = clean.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = trimmed(std::string_view(clean).substr(0, equals));
        const std::string value = trimmed(std::string_view(clean).substr(equals + 1));
        if (key == "Exec") entry.exec = unescapedValue(value);
        else if (key == "Hidden") entry.hidden = value == "true";
        else if (key == "Type") type = value;
    }
    if (!seenGroup || type != "Application") return std::nullopt;
    // A hidden entry is returned like any other, since the callers decide: detectLinuxBrowsers and
    // entryOf skip it.
    return entry;
}

std::optional<BrowserApp> browserOfDesktopId(std::string_view desktopId)
{
    std::string id = asciiLower(desktopId);
    // Done after the lowering, so ".DESKTOP" is removed too. "Org.Mozilla.Firefox.desktop" becomes
    // "org.mozilla.firefox" and is found; the comparison is with the whole id, never a part of it.
    if (id.ends_with(".desktop")) id.resize(id.size() - std::string_view(".desktop").size());
    for (const BrowserDesktopIds& known : kDesktopIds) {
        if (std::ranges::find(known.ids, std::string_view(id)) != known.ids.end()) return known.browser;
    }
    return std::nullopt;
}

// The order of the result is the order of precedence, because readDesktopEntries keeps the first
// entry of each id. Variables that are set but empty count as unset, and without HOME the user's
// folder is left out.
std::vector<std::filesystem::path> applicationFolders()
{
    std::vector<std::filesystem::path> folders;
    const auto dataHome = processEnvironment("XDG_DATA_HOME");
    if (dataHome && !dataHome->empty()) {
        folders.emplace_back(*dataHome);
    } else if (const auto home = processEnvironment("HOME")) {
        folders.emplace_back(std::filesystem::path(*home) / ".local" / "share");
    }
    const auto dataDirs = processEnvironment("XDG_DATA_DIRS");
    std::string dirs = dataDirs && !dataDirs->empty() ? *dataDirs : "/usr/local/share:/usr/share";
    std::istringstream parts(dirs);
    for (std::string dir; std::getline(parts, dir, ':');) {
        // Empty parts, as in "/a::/b", are skipped; they would otherwise become the relative path
        // "applications".
        if (!dir.empty()) folders.emplace_back(dir);
    }
    for (auto& folder : folders) folder /= "applications";
    return folders;
}

std::vector<DesktopEntry> readDesktopEntries(const std::vector<std::filesystem::path>& folders)
{
    std::vector<DesktopEntry> entries;
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        std::error_code error;
        std::filesystem::recursive_directory_iterator files(folder, error);
        // A folder that does not exist or cannot be opened is normal here and is passed over.
        if (error) continue;
        for (const auto& file : files) {
            if (!file.is_regular_file(error) || file.path().extension() != ".desktop") continue;
            // With the folder "/usr/share/applications", the file "kde/app.desktop" in it gets the
            // id "kde-app.desktop".
            std::string id = file.path().lexically_relative(folder).generic_string();
            std::replace(id.begin(), id.end(), '/', '-');
            // Files of other programs are dropped before they are opened. The id is claimed before
            // parsing, so a hidden entry in an earlier folder, or one that does not parse, still
            // masks the later ones of that id.
            if (!browserOfDesktopId(id) || !seen.insert(id).second) continue;
            std::ifstream in(file.path());
            std::stringstream text;
            text << in.rdbuf();
            if (auto entry = parseDesktopEntry(id, text.str())) entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

std::vector<BrowserApp> detectLinuxBrowsers(const std::vector<DesktopEntry>& entries,
                                            std::optional<std::string_view> defaultBrowserId)
{
    // The set removes duplicates when a browser has several entries; the loop over kAllBrowserApps
    // below then gives the declaration order.
    std::set<BrowserApp> installed;
    for (const DesktopEntry& entry : entries) {
        if (entry.hidden || entry.exec.empty()) continue;
        if (const auto browser = browserOfDesktopId(entry.id)) installed.insert(*browser);
    }
    // The default browser counts even without a visible entry with an Exec line.
    if (defaultBrowserId) {
        if (const auto browser = browserOfDesktopId(*defaultBrowserId)) installed.insert(*browser);
    }
    std::vector<BrowserApp> found;
    for (BrowserApp browser : kAllBrowserApps) {
        if (installed.contains(browser)) found.push_back(browser);
    }
    return found;
}

std::vector<std::string> desktopExecArguments(std::string_view exec, std::string_view url)
{
    std::vector<std::string> arguments;
    bool placed = false;
    for (const std::string& word : execWords(exec)) {
        if (word == "%u" || word == "%U" || word == "%f" || word == "%F") {
            // Only the first of these words takes the address; further ones vanish. "app %u --new
            // %U" gives "app", the address and "--new".
            if (!placed) arguments.emplace_back(url);
            placed = true;
            continue;
        }
        std::string argument;
        for (std::size_t i = 0; i < word.size(); ++i) {
            // A single "%" at the end of a word stays. "%%" becomes "%", so "50%%" gives "50%".
            if (word[i] != '%' || i + 1 == word.size()) {
                argument += word[i];
            } else if (word[++i] == '%') {
                argument += '%';
            }
            // Any other field code (%i, %c, %k, deprecated ones) is dropped.
        }
        // A word made only of a dropped code, such as "%i", is empty by now and must not reach the
        // browser as an empty argument.
        if (!argument.empty()) arguments.push_back(std::move(argument));
    }
    // The address is in the list in every case, so the result is never empty and
    // desktopOpenOrThrow may take its front.
    if (!placed) arguments.emplace_back(url);
    return arguments;
}

// --- The app's side ------------------------------------------------------------------------------

QCoro::Task<std::vector<std::string>> BrowserDetector::_getBrowsersFromRegistry()
{
#ifdef Q_OS_WIN
    // The lambda is needed because the default timeout is not part of runChildProcess's type, so
    // the function alone does not fit a two-argument std::function.
    co_return co_await browsersFromRegistry(
        [](std::string program, std::vector<std::string> arguments) {
            return runChildProcess(std::move(program), std::move(arguments));
        });
#else
    co_return std::vector<std::string>();
#endif
}

QCoro::Task<std::vector<BrowserApp>> BrowserDetector::getInstalledBrowsers()
{
#ifdef Q_OS_WIN
    const std::vector<std::string> names = co_await _getBrowsersFromRegistry();
    const std::vector<BrowserApp> found = detectWindowsBrowsers(
        names, [](const std::string& path) { return std::filesystem::exists(std::filesystem::path(path)); },
        processEnvironment);
#else
    const std::vector<DesktopEntry> entries = readDesktopEntries(applicationFolders());
    const std::optional<std::string> defaultId = co_await defaultBrowserDesktopId();
    // The view points into defaultId, which therefore has to live until the call returns.
    const std::vector<BrowserApp> found =
        detectLinuxBrowsers(entries, defaultId ? std::optional<std::string_view>(*defaultId) : std::nullopt);
#endif
    errorReporter().addLog("- getInstalledBrowsers " + browserAppListText(found));
    co_return found;
}

bool canOpenBrowserDirectly(BrowserApp browser)
{
#ifdef Q_OS_WIN
    return browserAppStartCommand(browser).has_value();
#else
    // Scans the folders on the calling thread each time, so the answer follows packages installed
    // or removed since the last detection.
    return entryOf(browser).has_value();
#endif
}

QCoro::Task<> desktopOpenOrThrow(BrowserApp browser, std::string url)
{
#ifdef Q_OS_WIN
    const ChildProcessResult result = co_await runChildProcess("cmd", windowsOpenArguments(browser, url));
    throwIfBrowserDidNotOpen(browser, result);
#else
    const auto entry = entryOf(browser);
    // The entry is looked up again here, so a browser removed after it was listed ends in this
    // exception.
    if (!entry) throw CannotOpenBrowser(std::string(browserAppDisplayName(browser)), -1, "No desktop entry");
    std::vector<std::string> arguments = desktopExecArguments(entry->exec, url);
    const QString program = QString::fromStdString(arguments.front());
    QStringList list;
    for (std::size_t i = 1; i < arguments.size(); ++i) list << QString::fromStdString(arguments[i]);
    // Detached: a browser started here runs on after the app; the hand-over is what is awaited.
    QProcess process;
    process.setProgram(program);
    process.setArguments(list);
    // The browser outlives the app, so it gets the null device instead of the app's own standard
    // streams.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Only a failed start is noticed. What the browser does with the address afterwards is not
    // seen here.
    if (!process.startDetached()) {
        throw CannotOpenBrowser(std::string(browserAppDisplayName(browser)), -1, process.errorString().toStdString());
    }
    // Nothing is awaited on this branch, so this statement makes the function a coroutine, and the
    // exceptions above reach the caller through the task.
    co_return;
#endif
}

ValueNotifier<std::vector<BrowserApp>>& availableBrowserListNotifier()
{
    static ValueNotifier<std::vector<BrowserApp>> value{{}};
    return value;
}

QCoro::Task<> storyLoadAvailableBrowsers()
{
    try {
        auto detection = BrowserDetector::getInstalledBrowsers();
        // The value is set only once the detection has succeeded, so a failure does not publish an
        // empty list.
        availableBrowserListNotifier().setValue(co_await detection);
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "storyLoadBrowsers");
    }
}

}  // namespace tessaly

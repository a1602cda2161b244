/*
 * Checks how installed browsers are found and how an address is handed to one, on Windows and on
 * Linux. The Windows tests feed registry output, file lookups and environment values in as plain
 * data and functions, so they run on any system. The Linux tests write real desktop entries into
 * temporary folders and start a small script in place of a browser, then read back the arguments
 * it received. That fixture changes XDG_DATA_DIRS for the whole process and has to put it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <QTemporaryDir>

#include "browser/browsers/browser_detector.h"
#include "browser/pairing/setup_page_opener.h"
#include "model/exceptions/app_exceptions.h"
#include "support/data_folder_fixture.h"
#include "support/local_personal_server.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using Env = std::map<std::string, std::string>;

// Stands in for the process environment: the returned function owns its map, and a name missing
// from it gives no value, which is different from an empty one.
std::function<std::optional<std::string>(const std::string&)> environment(Env values)
{
    return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
        const auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

const Env kWindowsEnv{{"USERNAME", "ada"}, {"PROGRAMFILES", R"(C:\Program Files)"},
                      {"PROGRAMFILES(X86)", R"(C:\Program Files (x86))"}};

// --- BrowserApp --------------------------------------------------------------------------------

TEST(BrowserApps, NamesIconsAndCommands)
{
    // Names are matched with their case, so "Vivaldi" is not recognised while "vivaldi" is.
    EXPECT_EQ(browserAppFromName("vivaldi"), BrowserApp::vivaldi);
    EXPECT_EQ(browserAppFromName("Vivaldi"), BrowserApp::unknown);
    EXPECT_EQ(browserAppIcon(BrowserApp::firefox), "assets/icons/browsers/mozillafirefox.svg");
    EXPECT_EQ(browserAppIcon(BrowserApp::unknown), "assets/icons/browsers/chromium.svg");
    EXPECT_EQ(browserAppStartCommand(BrowserApp::edge), "msedge");
    // Safari has neither a start command nor a path to look for, so it can only be found by its
    // registry name.
    EXPECT_EQ(browserAppStartCommand(BrowserApp::safari), std::nullopt);
    EXPECT_TRUE(browserAppExecutablePaths(BrowserApp::safari).empty());
    EXPECT_EQ(browserAppExecutablePaths(BrowserApp::tor).front(), R"(C:\Users\%USERNAME%\Desktop\Tor Browser\Browser\tor.exe)");
    const std::vector<BrowserApp> list{BrowserApp::firefox, BrowserApp::tor};
    EXPECT_EQ(browserAppListText(list), "[BrowserApp.firefox, BrowserApp.tor]");
    EXPECT_EQ(browserAppListText({}), "[]");
}

TEST(ChildProcesses, OutputsAndExitCode)
{
    // After the script, "sh" becomes $0 and "a b;c" becomes $1. The space and the semicolon arrive
    // untouched because the argument list is passed on as it is, with no further shell to split
    // it.
    const ChildProcessResult ended =
        runTask(runChildProcess("sh", {"-c", "printf 'out %s' \"$1\"; printf err >&2; exit 3", "sh", "a b;c"}));
    EXPECT_EQ(ended.exitCode, 3);
    EXPECT_EQ(ended.standardOutput, "out a b;c");
    EXPECT_EQ(ended.standardError, "err");
    // A program that cannot be started is not an exception: the result has exit code -1 and a text
    // on the error output.
    const ChildProcessResult missing = runTask(runChildProcess("no-such-program-here", {}), 2s);
    EXPECT_EQ(missing.exitCode, -1);
    EXPECT_FALSE(missing.standardError.empty());
}

// --- Windows -----------------------------------------------------------------------------------

TEST(WindowsDetection, ClientNamesFromWhatRegPrints)
{
    // The first line is the key itself and has no client name. The "\shell" line shows that only
    // the segment right after the key counts, giving "IEXPLORE.EXE", and that leading spaces are
    // accepted. The lower-case line is not matched, and the last line belongs to the other hive.
    const std::string machine =
        "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\StartMenuInternet\r\n"
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\StartMenuInternet\\Firefox-308046B0AF4A39CB\r\n"
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\StartMenuInternet\\Google Chrome\r\n"
        "  HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\StartMenuInternet\\IEXPLORE.EXE\\shell\r\n"
        "hkey_local_machine\\software\\clients\\startmenuinternet\\lower\r\n"
        "HKEY_CURRENT_USER\\SOFTWARE\\Clients\\StartMenuInternet\\Brave\r\n";
    EXPECT_EQ(registryClientNames(machine, RegistryHive::localMachine),
              (std::vector<std::string>{"Firefox-308046B0AF4A39CB", "Google Chrome", "IEXPLORE.EXE"}));
    EXPECT_EQ(registryClientNames(machine, RegistryHive::currentUser), std::vector<std::string>{"Brave"});
    EXPECT_TRUE(registryClientNames("", RegistryHive::localMachine).empty());
}

TEST(WindowsDetection, BothHivesMachineFirstAndFailuresIgnored)
{
    struct Case {
        ChildProcessResult machine;
        ChildProcessResult user;
        bool machineThrows;
        std::vector<std::string> names;
    };
    const std::string machineOut = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\StartMenuInternet\\Opera\n";
    const std::string userOut = "HKEY_CURRENT_USER\\SOFTWARE\\Clients\\StartMenuInternet\\Opera\n"
                                "HKEY_CURRENT_USER\\SOFTWARE\\Clients\\StartMenuInternet\\Vivaldi\n";
    // In the first case Opera is in both hives and is listed twice, as duplicates are not merged
    // at this stage. In the second the machine query prints Opera but exits with 1, so its output
    // is dropped and only the user's names remain. The last two show a failed and a throwing query
    // leaving the other hive's names intact.
    const Case cases[] = {
        {{0, machineOut, ""}, {0, userOut, ""}, false, {"Opera", "Opera", "Vivaldi"}},
        {{1, machineOut, "denied"}, {0, userOut, ""}, false, {"Opera", "Vivaldi"}},
        {{0, machineOut, ""}, {-1, "", "not found"}, false, {"Opera"}},
        {{0, machineOut, ""}, {0, userOut, ""}, true, {"Opera", "Vivaldi"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> commands;
        // Takes its arguments by value because it is a coroutine. The command is recorded before
        // the throw, so the check below also proves that the user hive is still queried after the
        // machine query has thrown.
        auto run = [&](std::string program, std::vector<std::string> arguments) -> QCoro::Task<ChildProcessResult> {
            commands.push_back(program + " " + arguments.at(0) + " " + arguments.at(1));
            const bool machine = arguments.at(1).starts_with("HKLM");
            if (machine && c.machineThrows) throw std::runtime_error("no reg");
            co_return machine ? c.machine : c.user;
        };
        EXPECT_EQ(runTask(browsersFromRegistry(run)), c.names);
        EXPECT_EQ(commands, (std::vector<std::string>{R"(reg query HKLM\SOFTWARE\Clients\StartMenuInternet)",
                                                      R"(reg query HKCU\SOFTWARE\Clients\StartMenuInternet)"}));
    }
}

TEST(WindowsDetection, RegistryNamesThenPaths)
{
    struct Case {
        const char* why;
        std::vector<std::string> names;
        std::set<std::string> files;
        std::vector<BrowserApp> found;
    };
    // The expected order is that of the browser list, not of the input: Firefox is named first in
    // the first case, yet Chrome comes out first. A browser seen both in the registry and on disk
    // is reported once.
    const Case cases[] = {
        {"by command and by display name", {"FIREFOX-308046B0AF4A39CB", "Google Chrome"}, {},
         {BrowserApp::googlechrome, BrowserApp::firefox}},
        {"registry and disk: once", {"Microsoft Edge"}, {R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)"},
         {BrowserApp::edge}},
        {"Tor on the user's desktop", {}, {R"(C:\Users\ada\Desktop\Tor Browser\Browser\tor.exe)"}, {BrowserApp::tor}},
        {"program files", {}, {R"(C:\Program Files\BraveSoftware\Brave-Browser\Application\brave.exe)",
                               R"(C:\Program Files (x86)\Opera\opera.exe)"},
         {BrowserApp::opera, BrowserApp::brave}},
        {"safari and unknown only by name", {"Safari", "Unknown browser"}, {}, {BrowserApp::safari, BrowserApp::unknown}},
        {"nothing", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto exists = [&c](const std::string& path) { return c.files.contains(path); };
        EXPECT_EQ(detectWindowsBrowsers(c.names, exists, environment(kWindowsEnv)), c.found) << c.why;
    }
    // Every path present: still never safari or unknown.
    EXPECT_EQ(detectWindowsBrowsers({}, [](const std::string&) { return true; }, environment(kWindowsEnv)),
              (std::vector<BrowserApp>{BrowserApp::googlechrome, BrowserApp::firefox, BrowserApp::edge, BrowserApp::opera,
                                       BrowserApp::brave, BrowserApp::vivaldi, BrowserApp::tor}));
    // An error while looking for a file is passed on to the caller and not taken to mean that the
    // browser is absent.
    EXPECT_THROW(detectWindowsBrowsers({}, [](const std::string&) -> bool { throw std::runtime_error("io"); },
                                       environment(kWindowsEnv)),
                 std::runtime_error);
}

TEST(WindowsDetection, PathVariables)
{
    // The name PROGRAMFILES(X86) contains brackets and begins like PROGRAMFILES, so the text
    // between the percent signs has to be matched as a whole.
    EXPECT_EQ(expandWindowsPath(R"(%PROGRAMFILES(X86)%\a;%PROGRAMFILES%\b;C:\Users\%USERNAME%\c)", environment(kWindowsEnv)),
              R"(C:\Program Files (x86)\a;C:\Program Files\b;C:\Users\ada\c)");
    // A variable that is not set is replaced by nothing, so "%PROGRAMFILES%\b" becomes "\b".
    EXPECT_EQ(expandWindowsPath(R"(%PROGRAMFILES%\b;C:\Users\%USERNAME%\c)", environment({})), R"(\b;C:\Users\\c)");
}

TEST(WindowsOpening, EveryAmpersandIsEscapedForTheShell)
{
    // The command travels as one argument after /c and is read by the shell, where a bare & would
    // end it and run the rest. Each one gets its own caret, so "&&" becomes "^&^&".
    EXPECT_EQ(windowsOpenArguments(BrowserApp::googlechrome, "https://x.example/?a=1&b=2&&c"),
              (std::vector<std::string>{"/c", "start chrome https://x.example/?a=1^&b=2^&^&c"}));
    // The shell's other operators too: none may end the command and start another.
    EXPECT_EQ(windowsOpenArguments(BrowserApp::firefox, "https://x.example/?q=a|calc>out<in^"),
              (std::vector<std::string>{"/c", "start firefox https://x.example/?q=a^|calc^>out^<in^^"}));
    EXPECT_EQ(windowsOpenArguments(BrowserApp::edge, "https://x.example/"),
              (std::vector<std::string>{"/c", "start msedge https://x.example/"}));
}

TEST(WindowsOpening, OnlyANonZeroExitWithErrorOutputFails)
{
    // Both signs are needed for a failure: exit code 0 with a warning passes, and so does exit
    // code 1 with nothing on the error output.
    EXPECT_NO_THROW(throwIfBrowserDidNotOpen(BrowserApp::firefox, {0, "", "warning"}));
    EXPECT_NO_THROW(throwIfBrowserDidNotOpen(BrowserApp::firefox, {1, "", ""}));
    // Written as try and catch because the text and the exit code are checked too; ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        throwIfBrowserDidNotOpen(BrowserApp::googlechrome, {9009, "", "not found"});
        ADD_FAILURE() << "no failure";
    } catch (const CannotOpenBrowser& error) {
        EXPECT_STREQ(error.what(), "CannotOpenBrowser Google Chrome, exitCode: 9009, stderr: not found");
        EXPECT_EQ(error.exitCode(), 9009);
    }
}

// --- Linux -------------------------------------------------------------------------------------

TEST(LinuxDetection, DesktopEntries)
{
    // The first Exec line belongs to an action group and must not be picked up; only keys under
    // [Desktop Entry] count.
    const auto entry = parseDesktopEntry("firefox-esr.desktop", "# comment\n[Desktop Action new]\nExec=wrong\n"
                                                                 "[Desktop Entry]\nType=Application\nName=Firefox\n"
                                                                 "Exec=/usr/lib/firefox-esr/firefox-esr %u\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->exec, "/usr/lib/firefox-esr/firefox-esr %u");
    EXPECT_FALSE(entry->hidden);
    // A hidden entry without an Exec line still has to be returned, since its purpose is to mask
    // an entry with the same id in another folder.
    EXPECT_TRUE(parseDesktopEntry("x.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n")->hidden);
    // Two inputs that give no entry: a link rather than an application, and keys that stand under
    // no group header.
    EXPECT_FALSE(parseDesktopEntry("x.desktop", "[Desktop Entry]\nType=Link\nURL=https://x\n"));
    EXPECT_FALSE(parseDesktopEntry("x.desktop", "Type=Application\nExec=x\n"));

    // Several ids lead to the same browser, including the reversed-domain form. "firefoxy.desktop"
    // shows that beginning with a known name is not enough, and Chromium maps to no browser here.
    const std::pair<const char*, std::optional<BrowserApp>> ids[] = {
        {"google-chrome.desktop", BrowserApp::googlechrome}, {"com.google.Chrome.desktop", BrowserApp::googlechrome},
        {"firefox-esr.desktop", BrowserApp::firefox},        {"org.mozilla.firefox.desktop", BrowserApp::firefox},
        {"microsoft-edge.desktop", BrowserApp::edge},        {"brave-browser.desktop", BrowserApp::brave},
        {"vivaldi-stable.desktop", BrowserApp::vivaldi},     {"torbrowser.desktop", BrowserApp::tor},
        {"opera.desktop", BrowserApp::opera},                {"chromium.desktop", std::nullopt},
        {"firefoxy.desktop", std::nullopt},                  {"vim.desktop", std::nullopt},
    };
    for (const auto& [id, browser] : ids) EXPECT_EQ(browserOfDesktopId(id), browser) << id;
}

TEST(LinuxDetection, ExecLinesBecomeArgumentLists)
{
    struct Case {
        const char* exec;
        std::vector<std::string> arguments;
    };
    // Holds a space, an ampersand, a semicolon and a command substitution, so any splitting or
    // shell expansion would show in the result.
    const std::string url = "https://x.example/?a=1&b=$(touch x);c";
    // The address takes the place of %u, %U or %f. In the third line %i, %c and %k vanish and no
    // field is left for the address, so it is added at the end. In the fourth, escapes inside
    // quotes are undone and %% becomes a single percent sign.
    const Case cases[] = {
        {"/usr/bin/firefox %u", {"/usr/bin/firefox", url}},
        {"brave-browser-stable %U --flag", {"brave-browser-stable", url, "--flag"}},
        {"\"/opt/My Browser/run\" --icon %i %c %k", {"/opt/My Browser/run", "--icon", url}},
        {"env \"A=\\\"q\\\" \\$HOME\" run 100%% %f", {"env", "A=\"q\" $HOME", "run", "100%", url}},
        {"flatpak run org.mozilla.firefox @@u %u @@", {"flatpak", "run", "org.mozilla.firefox", "@@u", url, "@@"}},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopExecArguments(c.exec, url), c.arguments) << c.exec;
}

// Desktop entries in the test's data home (the user's) and in a system folder of its own.
class LinuxDesktopTest : public DataFolderTest {
protected:
    // The base class comes first because dataHome() lies in the folder it prepares. The
    // `applications` folders are created here since write() does not create missing ones.
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ASSERT_TRUE(m_system.isValid());
        home = dataHome();
        system = std::filesystem::path(m_system.path().toStdString());
        std::filesystem::create_directories(home / "applications");
        std::filesystem::create_directories(system / "applications" / "sub");
        // Kept as an optional so that TearDown() can tell a variable that was unset from one that
        // was empty.
        if (const char* value = std::getenv("XDG_DATA_DIRS")) m_savedDataDirs = value;
        // Replaces the system folders with the test's own, so browsers installed on the machine do
        // not turn up through them. The trailing colon adds an empty element to the list, which
        // the reading code has to cope with.
        setenv("XDG_DATA_DIRS", (system.string() + ":").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_savedDataDirs) setenv("XDG_DATA_DIRS", m_savedDataDirs->c_str(), 1);
        else unsetenv("XDG_DATA_DIRS");
        DataFolderTest::TearDown();
    }

    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read or run right after.
    static void write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path) << text;
    }

    // A browser whose entry runs a script that writes its arguments, one a line, to `received`.
    void installRecordingBrowser(const std::string& desktopId)
    {
        const std::filesystem::path script = home / "browser.sh";
        // The arguments go to a ".part" file that is then renamed. Since receivedArguments() waits
        // only for the final name to exist, writing to it directly could let the test read half a
        // list.
        write(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + received().string() +
                          ".part\"\nmv \"" + received().string() + ".part\" \"" + received().string() + "\"\n");
        // The entry runs the script as a program, so it needs the execute permission.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // The script's path is quoted in the Exec line, so a space in the temporary folder's name
        // would not split it.
        write(home / "applications" / desktopId,
              "[Desktop Entry]\nType=Application\nExec=\"" + script.string() + "\" --new-window %u\n");
    }
    std::filesystem::path received() const { return home / "received"; }
    std::vector<std::string> receivedArguments() const
    {
        // Opening a browser does not wait for it to end, so the file can appear later than the
        // call returns. Each line is one argument; an argument with a line break in it would come
        // back as two.
        spinUntil([&] { return std::filesystem::exists(received()); });
        std::ifstream in(received());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path home;
    std::filesystem::path system;

private:
    QTemporaryDir m_system;
    std::optional<std::string> m_savedDataDirs;
};

TEST_F(LinuxDesktopTest, InstalledBrowsersFromTheirEntries)
{
    // Of the four system entries only Firefox should remain: Vivaldi is masked by the user's entry
    // of the same id, Opera sits in a sub-folder, and vim is no browser.
    write(system / "applications" / "firefox.desktop", "[Desktop Entry]\nType=Application\nExec=firefox %u\n");
    write(system / "applications" / "vivaldi-stable.desktop", "[Desktop Entry]\nType=Application\nExec=vivaldi %U\n");
    write(system / "applications" / "sub" / "opera.desktop", "[Desktop Entry]\nType=Application\nExec=opera %U\n");
    write(system / "applications" / "vim.desktop", "[Desktop Entry]\nType=Application\nExec=vim %F\n");
    // The user's own entry hides the system's.
    write(home / "applications" / "vivaldi-stable.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n");

    const auto entries = readDesktopEntries(applicationFolders());
    EXPECT_EQ(detectLinuxBrowsers(entries, std::nullopt), (std::vector<BrowserApp>{BrowserApp::firefox}));
    // A sub-folder's entry has its own id ("sub-opera.desktop"), not a browser's.
    EXPECT_EQ(detectLinuxBrowsers(entries, "brave-browser.desktop"),
              (std::vector<BrowserApp>{BrowserApp::firefox, BrowserApp::brave}));
    // The second parameter can add a browser that has no entry, as Brave above, but one that is
    // already in the list is not added again.
    EXPECT_EQ(detectLinuxBrowsers(entries, "firefox.desktop"), (std::vector<BrowserApp>{BrowserApp::firefox}));

    ScopedRecordingReporter reporter;
    const auto found = runTask(BrowserDetector::getInstalledBrowsers());
    EXPECT_EQ(found.front(), BrowserApp::firefox);
    // rfind with position 0 compared to 0 tests for a prefix. The closing bracket is left out, so
    // further browsers may follow Firefox in the line.
    EXPECT_EQ(reporter->logs.back().rfind("- getInstalledBrowsers [BrowserApp.firefox", 0), 0u) << reporter->logs.back();
    // The story has to publish the same list through the notifier that the detector returned
    // directly.
    runTask(storyLoadAvailableBrowsers());
    EXPECT_EQ(availableBrowserListNotifier().value(), found);
}

TEST_F(LinuxDesktopTest, OpeningHandsTheAddressOverAsOneArgumentWithoutAShell)
{
    installRecordingBrowser("brave-browser.desktop");
    // Brave has an entry in the test's folders and Edge has none, which is what decides whether
    // direct opening is possible.
    EXPECT_TRUE(canOpenBrowserDirectly(BrowserApp::brave));
    EXPECT_FALSE(canOpenBrowserDirectly(BrowserApp::edge));
    // Run through a shell, this address would create the file `pwned` and execute `id` twice. The
    // test then checks that the file does not exist and that the script got the whole text as a
    // single argument after --new-window.
    const std::string url = "https://x.example/?a=1&b=2;touch " + (home / "pwned").string() + " $(id) `id`";
    runTask(desktopOpenOrThrow(BrowserApp::brave, url));
    EXPECT_EQ(receivedArguments(), (std::vector<std::string>{"--new-window", url}));
    EXPECT_FALSE(std::filesystem::exists(home / "pwned"));

    // With no entry for Edge there is nothing to start, so the call throws and the error carries
    // the display name, "Microsoft Edge".
    try {
        runTask(desktopOpenOrThrow(BrowserApp::edge, "https://x.example/"));
        ADD_FAILURE() << "no failure";
    } catch (const CannotOpenBrowser& error) {
        EXPECT_EQ(error.browser(), "Microsoft Edge");
    }
}

// The pairing's set-up address (it may carry a channel key) never reaches the command line: the
// chosen browser is started on the forwarding page of the data folder.
TEST_F(LinuxDesktopTest, TheSetUpAddressReachesTheChosenBrowserThroughItsForwardingPage)
{
    const PluginNativePath nativePath;
    installRecordingBrowser("firefox.desktop");
    const std::string address = "https://app.example/browser-channel-setup?sessionId=s&secret=K3Y";
    runTask(openSetupAddressInBrowser(BrowserApp::firefox, address));
    const std::vector<std::string> arguments = receivedArguments();
    // Expects --new-window and one address; the assertion also guards the access to element 1 in
    // the next lines.
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[1].rfind("file://", 0), 0u) << arguments[1];
    // Command lines can be read by other processes on the machine, so the key from the address
    // must not appear here, not even as part of the page's file name.
    EXPECT_EQ(arguments[1].find("K3Y"), std::string::npos);
    // Comes last, once the script has recorded its arguments, so the page is not taken away while
    // the started browser may still need it.
    removeForwardingPages();
}

}  // namespace
}  // namespace tessaly::testing

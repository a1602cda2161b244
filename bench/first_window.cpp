// Time from process start to the first window, idle and busy (as many spinning processes as
// processors, started and stopped here, each busy sample 300 ms after the one before), against
// KeePassXC's window in the same run. Not a Google Benchmark: each sample is one new process,
// started by the driver and timed from just before the spawn, ours and KeePassXC's in turn.
//
//   xvfb-run -a build/bench/first_window [runs]      (default 20 runs of each, idle then busy)
//
// Both windows are timed alike from outside, as the X server tells the driver it mapped them
// (KeePassXC then closed, with fresh settings, data and runtime folders each run); ours also from
// inside: its first paint, the resident memory then, and the same once the start-up sequence has
// shown the app's frame. The child does what the app's main does, against a temporary data folder.
// Without an X server (the offscreen platform) or without KeePassXC, it says so and gives ours.
//
// Instructions up to the first paint (callgrind, --dump-before='QWidgetPrivate::drawWidget*', every
// thread of the process):
// - 107.3M -> 82.9M once the native plug-in (24M, nearly all of it the loader's) loads after the
//   first paint;
// - 433.5M -> 85.0M once the strength estimator's word lists (348M on a helper thread, started
//   before the window) are indexed after the first paint; resident memory at the first paint
//   44-46 -> 40 MiB. Wall times at load average 12-14, two rounds in turn of 8 runs each: first
//   paint 371 and 238 before, 319 and 364 after; KeePassXC's window mapped 603-1039 in the same
//   runs: within noise, as the indexing ran on processors the window did not need.
// Of what is left (85M): the loader 40M (36M of it looking up symbols; about a third of the symbol
// relocations are in libraries the first window does not use: OpenSSL's libcrypto, Qt Network,
// DBus, Svg and WebSockets, the workbook, PDF, QR code, big-number and keychain libraries; putting
// Qt Core, Gui, Widgets and the C++ library first among the needed libraries saved only 3.6M),
// fontconfig's set-up 28M (the first text needs it), the platform plug-in 9.5M.
// The first paint was once timed after the work that waits for it (the recorder saw the paint
// after the watcher that starts that work, up to 250 ms later at load 10); it is now timed before.
// Busy samples now start 300 ms apart, as the open's do (one that followed at once could start on
// the processor the last had just left). 12 runs each on an 8-core virtual machine of its own,
// back to back / 300 ms apart, busy: window mapped 65 (33-76) / 70 (65-76), first paint 79 / 88;
// KeePassXC's window 298 (156-321) / 310 (298-336); ours / KeePassXC 0.22x / 0.23x. Idle, the same
// runs: window mapped 35, first paint 42, KeePassXC 158 and 153.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#if TESSALY_BENCH_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>

#include "busy_machine.h"
#include "sample_figures.h"
#include "app/shell/first_paint.h"
#include "app/shell/guarded_application.h"
#include "app/shell/main_window.h"
#include "app/shell/single_instance.h"
#include "app/shell/startup.h"
#include "platform/native/native_services.h"
#include "state/app/app_flags.h"
#include "state/credentials/element_lists.h"
#include "stories/strength/password_strength.h"
#include "stories/websites/perso_websites.h"
#include "ui/desktop/toolkit_desktop.h"
#include "ui/l10n/language.h"
#include "ui/theme/style_sheet.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

double sinceSpawnMs(long long spawnedAtNs)
{
    const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    return (now - spawnedAtNs) / 1e6;
}

// Reports the first paint of the window it watches.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<void()> onPaint) : m_onPaint(std::move(onPaint)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_onPaint) {
            auto once = std::move(m_onPaint);
            m_onPaint = nullptr;
            QTimer::singleShot(0, once);
        }
        return false;
    }

private:
    std::function<void()> m_onPaint;
};

int child(int argc, char** argv, long long spawnedAtNs)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    tessaly::GuardedApplication app(argc, argv);
    tessaly::SingleInstance instance;
    if (instance.forwardToRunningInstance({})) return 2;
    tessaly::installToolkitDesktop();
    tessaly::setPasswordStrengthEstimator(std::make_shared<tessaly::ZxcvbnPasswordStrengthEstimator>());
    tessaly::setPersoWebsitesProvider([] { return tessaly::persoWebsites(); });
    tessaly::applyTessalyTheme(app);
    tessaly::Language::installSystemLanguage();
    tessaly::initAppFlavor();

    std::unique_ptr<tessaly::NativeServices> native;
    tessaly::MainWindow window;
    double firstWindowMs = 0;
    long firstWindowKiB = 0;
    FirstPaint paint([&] {
        firstWindowMs = sinceSpawnMs(spawnedAtNs);
        firstWindowKiB = residentKiB();
    });
    window.show();
    tessaly::setAppWindow(window.windowHandle());
    tessaly::StartupBody body;
    body.rootPage = [] { return new QWidget; };
    // As the app: the plug-in and the start-up sequence once the window is painted.
    std::optional<decltype(tessaly::runStartup(&window, body))> started;
    tessaly::whenFirstPainted(&window, [&] {
        tessaly::startIndexingStrengthWordLists();
        native = tessaly::NativeServices::start();
        started.emplace(tessaly::runStartup(&window, body));
    });
    // Installed last, so seeing the paint first: the window is timed as painted before the work
    // that waited for it (the plug-in, the start-up sequence) runs on the same turn of the loop.
    window.installEventFilter(&paint);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!started || !started->isReady() || firstWindowMs == 0) return;
        std::printf("%.1f %ld %.1f %ld\n", firstWindowMs, firstWindowKiB, sinceSpawnMs(spawnedAtNs), residentKiB());
        std::fflush(stdout);
        QApplication::quit();
    });
    poll.start(1);
    const int status = QApplication::exec();
    tessaly::setAppWindow(nullptr);
    return status;
}

using tessaly::bench::median;
using tessaly::bench::summary;

#if TESSALY_BENCH_HAVE_XCB
// Watches the X server for top-level windows being mapped, so that any program's window is timed
// alike from outside: the moment the server maps it, as it tells its clients.
class MapWatcher {
public:
    MapWatcher()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection)) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_ready = true;
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    bool ready() const { return m_ready; }

    // Forgets what was mapped before the next spawn.
    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) std::free(event);
    }

    // When the first window (not a menu or tooltip) was mapped since drain(); none by the deadline.
    std::optional<Clock::time_point> awaitMapped(Clock::time_point deadline)
    {
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                    !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
                std::free(event);
                if (mapped) return Clock::now();
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            ::poll(&descriptor, 1, static_cast<int>(std::max<long long>(left, 1)));
        }
        return std::nullopt;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    bool m_ready = false;
};
#else
class MapWatcher {
public:
    bool ready() const { return false; }
    void drain() {}
    std::optional<Clock::time_point> awaitMapped(Clock::time_point) { return std::nullopt; }
};
#endif

// Fresh folders for one program's run: its settings, data, cache and runtime folder (so that
// neither app finds another instance of itself, nor the last run's state).
std::vector<std::string> freshEnvironment(const QTemporaryDir& home)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("XDG_CONFIG_HOME=") || text.starts_with("XDG_DATA_HOME=") ||
            text.starts_with("XDG_CACHE_HOME=") || text.starts_with("XDG_RUNTIME_DIR=")) {
            continue;
        }
        environment.emplace_back(text);
    }
    for (const char* name : {"config", "data", "cache", "runtime"}) QDir(home.path()).mkpath(name);
    environment.push_back("XDG_CONFIG_HOME=" + home.filePath("config").toStdString());
    environment.push_back("XDG_DATA_HOME=" + home.filePath("data").toStdString());
    environment.push_back("XDG_CACHE_HOME=" + home.filePath("cache").toStdString());
    environment.push_back("XDG_RUNTIME_DIR=" + home.filePath("runtime").toStdString());
    return environment;
}

struct Ours {
    double mapped = 0;  // 0 when not watched
    double firstPaint = 0;
    double firstPaintMiB = 0;
    double appFrame = 0;
    double appFrameMiB = 0;
};

std::optional<Ours> runOurs(MapWatcher& watcher)
{
    int pipe[2];
    if (::pipe(pipe) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    watcher.drain();
    const auto start = Clock::now();
    std::string stamp = std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count());
    std::string self = "/proc/self/exe";
    std::string flag = "--child";
    char* childArgs[] = {self.data(), flag.data(), stamp.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, childArgs, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return std::nullopt;
    }
    Ours ours;
    if (watcher.ready()) {
        if (const auto mapped = watcher.awaitMapped(start + std::chrono::seconds(30))) {
            ours.mapped = std::chrono::duration<double, std::milli>(*mapped - start).count();
        }
    }
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    long paintKiB = 0;
    long frameKiB = 0;
    if (std::sscanf(out.c_str(), "%lf %ld %lf %ld", &ours.firstPaint, &paintKiB, &ours.appFrame, &frameKiB) != 4) {
        return std::nullopt;
    }
    ours.firstPaintMiB = paintKiB / 1024.0;
    ours.appFrameMiB = frameKiB / 1024.0;
    return ours;
}

// KeePassXC's window, from its spawn to its mapping; the program is then closed.
std::optional<double> runKeePassXC(MapWatcher& watcher, const std::string& program)
{
    QTemporaryDir home;
    const std::vector<std::string> environment = freshEnvironment(home);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    watcher.drain();
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    const auto mapped = watcher.awaitMapped(start + std::chrono::seconds(30));
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
        pollfd none{};
        ::poll(&none, 0, 10);
    }
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    if (!mapped) return std::nullopt;
    return std::chrono::duration<double, std::milli>(*mapped - start).count();
}

struct Figures {
    std::vector<double> mapped, firstPaint, firstPaintMiB, appFrame, appFrameMiB, keePassXC;
};

// Each sample starts `settle` after the one before.
Figures measure(int runs, MapWatcher& watcher, const std::optional<std::string>& keePassXC,
                std::chrono::milliseconds settle = {})
{
    Figures figures;
    for (int i = 0; i < runs; ++i) {
        std::this_thread::sleep_for(settle);
        const std::optional<Ours> ours = runOurs(watcher);
        if (!ours) {
            std::fprintf(stderr, "run %d of ours gave no figures\n", i);
            std::exit(1);
        }
        if (ours->mapped > 0) figures.mapped.push_back(ours->mapped);
        figures.firstPaint.push_back(ours->firstPaint);
        figures.firstPaintMiB.push_back(ours->firstPaintMiB);
        figures.appFrame.push_back(ours->appFrame);
        figures.appFrameMiB.push_back(ours->appFrameMiB);
        if (keePassXC) {
            std::this_thread::sleep_for(settle);
            if (const auto window = runKeePassXC(watcher, *keePassXC)) figures.keePassXC.push_back(*window);
        }
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child") {
        return child(argc, argv, std::atoll(argv[2]));
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    MapWatcher watcher;
    std::optional<std::string> keePassXC = tessaly::bench::programInPath("keepassxc");
    std::printf("First window in a fresh process, from its spawn: median (min-max) of %d, ms\n", runs);
    if (!watcher.ready()) {
        std::printf("No X server to watch (run under xvfb-run -a): windows mapped and KeePassXC not measured\n");
        keePassXC.reset();
    } else if (!keePassXC) {
        std::printf("KeePassXC is not installed (Debian package keepassxc): not measured\n");
    }
    std::fflush(stdout);
    const double idleLoad = tessaly::bench::loadAverage();
    const Figures idle = measure(runs, watcher, keePassXC);
    double busyLoad = 0;
    int spinners = 0;
    Figures busy;
    {
        const tessaly::bench::BusyMachine machine;
        spinners = machine.count();
        busyLoad = tessaly::bench::loadAverage();
        busy = measure(runs, watcher, keePassXC, tessaly::bench::BusyMachine::kSettle);
    }
    std::printf("idle: load average %.1f at its start; busy: %d spinning processes, load average %.1f at its start\n",
                idleLoad, spinners, busyLoad);
    std::printf("%-44s %-20s %-20s\n", "", "idle", "busy");
    const auto row = [](const char* name, const std::vector<double>& a, const std::vector<double>& b) {
        std::printf("%-44s %-20s %-20s\n", name, summary(a).c_str(), summary(b).c_str());
    };
    row("ours, window mapped", idle.mapped, busy.mapped);
    row("ours, first paint", idle.firstPaint, busy.firstPaint);
    row("ours, app frame (start-up sequence done)", idle.appFrame, busy.appFrame);
    row("ours, resident MiB at the first paint", idle.firstPaintMiB, busy.firstPaintMiB);
    row("ours, resident MiB with the app frame", idle.appFrameMiB, busy.appFrameMiB);
    row("KeePassXC, window mapped", idle.keePassXC, busy.keePassXC);
    if (!idle.keePassXC.empty() && !busy.keePassXC.empty() && !idle.mapped.empty()) {
        std::printf("ours / KeePassXC, medians of the window mapped: idle %.2fx, busy %.2fx\n",
                    median(idle.mapped) / median(idle.keePassXC), median(busy.mapped) / median(busy.keePassXC));
        std::printf("ours first paint / KeePassXC mapped: idle %.2fx, busy %.2fx\n",
                    median(idle.firstPaint) / median(idle.keePassXC), median(busy.firstPaint) / median(busy.keePassXC));
    }
    return 0;
}

// Time from process start to the first painted main window, and the resident memory then; the
// same again once the start-up sequence has shown the app's frame. Not a Google Benchmark: each
// sample is one new process, started by the driver and timed from just before the spawn.
//
//   xvfb-run -a build/bench/first_window [runs]      (default 20 runs; prints each, then medians)
//
// The child does what the app's main does, against a temporary data folder.
//
// Instructions up to the first paint (callgrind, --dump-before='QWidgetPrivate::drawWidget*'):
// 107.3M -> 82.9M once the native plug-in (24M, nearly all of it the loader's) loads after the
// first paint. Of what is left: the loader before main 39M, fontconfig's set-up 28M (needed by
// the first text anyway), the font engines of the first paint, the platform plug-in 9.5M. Wall
// times at load average 21-23 were within their noise both ways (first window 440-840 ms).

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>

#include "app/shell/first_paint.h"
#include "app/shell/guarded_application.h"
#include "app/shell/main_window.h"
#include "app/shell/single_instance.h"
#include "app/shell/startup.h"
#include "core/huge_pages.h"
#include "platform/native/app_window.h"
#include "platform/native/native_services.h"
#include "state/app/app_flags.h"
#include "state/credentials/element_lists.h"
#include "stories/strength/password_strength.h"
#include "stories/websites/perso_websites.h"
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
    window.installEventFilter(&paint);
    window.show();
    tessaly::setAppWindow(window.windowHandle());
    tessaly::StartupBody body;
    body.rootPage = [] { return new QWidget; };
    // As the app: the plug-in and the start-up sequence once the window is painted.
    std::optional<decltype(tessaly::runStartup(&window, body))> started;
    tessaly::whenFirstPainted(&window, [&] {
        native = tessaly::NativeServices::start();
        started.emplace(tessaly::runStartup(&window, body));
    });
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child") {
        // As the app starts.
        tessaly::adviseHeapInHugePages();
        return child(argc, argv, std::atoll(argv[2]));
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    std::vector<double> window, windowMiB, ready, readyMiB;
    for (int i = 0; i < runs; ++i) {
        int pipe[2];
        if (::pipe(pipe) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        std::string stamp = std::to_string(now);
        std::string self = "/proc/self/exe";
        std::string flag = "--child";
        char* childArgs[] = {self.data(), flag.data(), stamp.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, childArgs, environ) != 0) return 1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        std::string out;
        char buffer[256];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
        ::close(pipe[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        double w = 0, r = 0;
        long wk = 0, rk = 0;
        if (std::sscanf(out.c_str(), "%lf %ld %lf %ld", &w, &wk, &r, &rk) != 4) {
            std::fprintf(stderr, "run %d gave no figures\n", i);
            return 1;
        }
        std::printf("run %2d: first window %6.1f ms, %6.1f MiB; app frame %6.1f ms, %6.1f MiB\n", i, w, wk / 1024.0, r,
                    rk / 1024.0);
        window.push_back(w);
        windowMiB.push_back(wk / 1024.0);
        ready.push_back(r);
        readyMiB.push_back(rk / 1024.0);
    }
    std::printf("median: first window %.1f ms, %.1f MiB; app frame %.1f ms, %.1f MiB\n", median(window),
                median(windowMiB), median(ready), median(readyMiB));
    return 0;
}

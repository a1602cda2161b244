#pragma once

// A machine whose every processor is taken by other work, as a user's desktop often is (a build,
// a browser, a video call): one spinning process per processor this program may run on, started
// here and stopped when this goes, also when the benchmark fails or is killed (each spinner dies
// with its parent).
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <vector>

namespace tessaly::bench {

inline int usableProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

class BusyMachine {
public:
    explicit BusyMachine(int spinners = usableProcessorCount())
    {
        const pid_t parent = ::getpid();
        installStopOnSignals();
        for (int i = 0; i < spinners; ++i) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                // The parent may have died before the line above.
                if (::getppid() != parent) ::_exit(0);
                for (volatile unsigned long spin = 0;;) spin = spin + 1;
            }
            if (child > 0) spinnersList().push_back(child);
        }
    }
    ~BusyMachine() { stopAll(); }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

    int count() const { return static_cast<int>(spinnersList().size()); }

    // How long a busy sample waits after the one before: a process that ends leaves its processor
    // free for a few milliseconds, until the system moves a spinner onto it, and the next sample
    // would start there rather than on a busy machine.
    static constexpr std::chrono::milliseconds kSettle{300};

private:
    static std::vector<pid_t>& spinnersList()
    {
        static std::vector<pid_t> pids;
        return pids;
    }

    static void stopAll()
    {
        for (const pid_t pid : spinnersList()) ::kill(pid, SIGKILL);
        for (const pid_t pid : spinnersList()) ::waitpid(pid, nullptr, 0);
        spinnersList().clear();
    }

    // Interrupted (Ctrl+C, a time-out's SIGTERM): the spinners go first, then this program as the
    // signal would have ended it.
    static void installStopOnSignals()
    {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction action {};
            action.sa_handler = [](int received) {
                for (const pid_t pid : spinnersList()) ::kill(pid, SIGKILL);
                std::signal(received, SIG_DFL);
                std::raise(received);
            };
            ::sigaction(signal, &action, nullptr);
        }
    }
};

}  // namespace tessaly::bench

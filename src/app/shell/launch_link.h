#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// Whether a program argument is a link the app handles: "tessaly:" or "otpauth:", in any case.
bool isLaunchLink(std::string_view argument);

// The link the app was started with, taken out of its arguments before anything else reads them:
// it may carry a one-time-password secret or a contact or pairing code, and any local user can
// read a program's command line (/proc/<pid>/cmdline). Its bytes are overwritten where the system
// shows them, and `argc`/`argv` are left without it. In the program started again by the
// huge-page restart, the link handed over by LaunchLinkHandOver is the one given back.
std::string takeLaunchLink(int& argc, char** argv);

// Hands the link to the program that replaces this one at the huge-page restart, through an
// inherited pipe (never its arguments or environment, which other users or the programs it starts
// could read). Undone when it goes: the restart did not happen.
class LaunchLinkHandOver {
public:
    explicit LaunchLinkHandOver(const std::string& link);
    ~LaunchLinkHandOver();
    LaunchLinkHandOver(const LaunchLinkHandOver&) = delete;
    LaunchLinkHandOver& operator=(const LaunchLinkHandOver&) = delete;

    // False when a link could not be handed over: the program must not restart, or it is lost.
    bool ready() const { return m_ready; }

private:
    int m_readEnd = -1;
    bool m_ready = true;
};

}  // namespace tessaly

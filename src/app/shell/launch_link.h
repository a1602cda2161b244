#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// Whether a program argument is a link the app handles: "tessaly:" or "otpauth:", in any case.
bool isLaunchLink(std::string_view argument);

// The link the app was started with, taken out of its arguments before anything else reads them:
// it may carry a one-time-password secret or a contact or pairing code, and any local user can
// read a program's command line (/proc/<pid>/cmdline). Its bytes are overwritten where the system
// shows them, and `argc`/`argv` are left without it.
std::string takeLaunchLink(int& argc, char** argv);

}  // namespace tessaly

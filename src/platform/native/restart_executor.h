#pragma once

#include <qcorotask.h>

namespace tessaly {

// Restarts the app through the host executable.
class RestartExecutor {
public:
    RestartExecutor() = delete;

    // The host's "restart" reply: true when the restart was initiated; no reply counts as false.
    // Never raises: a failure is reported (context "RestartExecutor.restartApp") and answers false.
    static QCoro::Task<bool> restartApp();
};

}  // namespace tessaly

#include "plugin/winapi/thread_pool.h"

#include <QThreadPool>
#include <openssl/crypto.h>

#include "plugin/winapi/last_error.h"

namespace tessaly::winapi {
namespace {

constexpr DWORD ERROR_SHUTDOWN_IN_PROGRESS = 1115;

// The pool of this library: its destruction at exit waits for the work still running.
QThreadPool& pool()
{
    static QThreadPool instance;
    return instance;
}

}  // namespace

bool TrySubmitThreadpoolCallback(std::function<void()> work)
{
    if (!work) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    try {
        pool().start([work = std::move(work)] {
            work();
            // OpenSSL keeps state per thread (random generators, error queue) that it frees when the
            // thread ends, unless its own cleanup at exit ran first: a pool thread still ending
            // then would leave it behind. Released after each callback instead.
            OPENSSL_thread_stop();
        });
        return true;
    } catch (...) {
        SetLastError(ERROR_SHUTDOWN_IN_PROGRESS);
        return false;
    }
}

}  // namespace tessaly::winapi

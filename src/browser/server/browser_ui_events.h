#pragma once

#include <cstdint>
#include <functional>

#include <qcorotask.h>

namespace tessaly {

// What an extension's lock and unlock requests do in the interface: installed once by the app's
// interface, empty until then. Each completes when the request is handled, or fails.
struct BrowserUIEvents {
    static std::function<QCoro::Task<>(std::int64_t vaultIndex)> onLockVaultBrowserRequest;
    static std::function<QCoro::Task<>(std::int64_t vaultIndex)> onUnlockVaultBrowserRequest;
};

}  // namespace tessaly

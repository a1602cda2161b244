#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <qcorotask.h>

namespace tessaly {

// The offline cache of a professional vault, "vault<index>.OFFLINE_CACHE.json", encrypted by the
// caller. One lock serialises every cache file; reads and writes run on a worker thread.
class ProVaultOfflineCachePersistor {
public:
    // Nothing when the file does not exist.
    static QCoro::Task<std::optional<std::string>> read(std::int64_t index);
    // Atomic replacement.
    static QCoro::Task<> write(std::int64_t index, std::string text);
    // Without the lock; no error when there is no file.
    static void remove(std::int64_t index);
};

}  // namespace tessaly

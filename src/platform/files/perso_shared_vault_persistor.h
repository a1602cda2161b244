#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <qcorotask.h>

namespace tessaly {

// One personal shared vault file "vault<index>.sharedVault<id>.txt", encrypted by its
// orchestrator. Each file has a lock of its own, so writes of different files run in parallel;
// reads and writes run on a worker thread.
class PersoSharedVaultPersistor {
public:
    // Nothing when the file does not exist.
    static QCoro::Task<std::optional<std::string>> read(std::int64_t index,
                                                        std::string sharedVaultId);
    // Atomic replacement.
    static QCoro::Task<> write(std::int64_t index, std::string sharedVaultId, std::string text);
    // No error when there is no file.
    static QCoro::Task<> remove(std::int64_t index, std::string sharedVaultId);
    // Answers at once, without waiting for a read or write of the file in progress.
    static bool hasFile(std::int64_t index, const std::string& sharedVaultId);
};

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "platform/files/mapped_file.h"

namespace tessaly {

// The personal vault data file "vault<index>.DATA.txt", encrypted by the caller. One lock
// serialises every data file; reads and writes run on a worker thread. Called from the event
// loop, like every persistor.
class PersoVaultPersistor {
public:
    // Nothing when the file does not exist.
    static QCoro::Task<std::optional<std::string>> read(std::int64_t index);
    // The same file mapped, for the unlock, which reads it once: nothing when it does not exist.
    static QCoro::Task<std::optional<MappedFile>> map(std::int64_t index);
    // Atomic replacement.
    static QCoro::Task<> write(std::int64_t index, std::string text);
};

}  // namespace tessaly

#pragma once

#include <cstdint>

#include <qcorotask.h>

namespace tessaly {

// "VAULT_<index>_HAS_FORCED_BACKUP_UPDATES" (false when absent).
class ShouldForceBackupUpdates {
public:
    // Stores true.
    static QCoro::Task<> setForced(std::int64_t index);
    // Stores false: the next synchronisation renews the backups again.
    static QCoro::Task<> clearForced(std::int64_t index);
    static QCoro::Task<bool> getForced(std::int64_t index);
};

}  // namespace tessaly

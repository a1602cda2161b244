#pragma once

#include <cstdint>

#include <qcorotask.h>

namespace tessaly {

// "VAULT_<index>_AUTOLOCK_WITH_SESSION": lock the vault when the operating-system session locks
// (false when absent).
class LockWithSessionPersistor {
public:
    static QCoro::Task<> setShouldAutolockWithSession(std::int64_t index, bool shouldLock);
    static QCoro::Task<bool> getShouldAutolockWithSession(std::int64_t index);
};

}  // namespace tessaly

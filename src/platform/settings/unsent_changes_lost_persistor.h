#pragma once

#include <cstdint>

#include <qcorotask.h>

namespace tessaly {

// "VAULT_<index>_UNSENT_CHANGES_LOST": a lock nobody could be asked about dropped changes of the
// professional vault that no offline copy may keep; the next start tells the user once (false
// when absent).
class UnsentChangesLostPersistor {
public:
    static QCoro::Task<> setLost(std::int64_t index, bool lost);
    static QCoro::Task<bool> lost(std::int64_t index);
};

}  // namespace tessaly

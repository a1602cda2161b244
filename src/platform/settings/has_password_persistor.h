#pragma once

#include <cstdint>

#include <qcorotask.h>

namespace tessaly {

// "VAULT_<index>_HAS_PASSWORD": the personal vault has a master password of its own (false when
// absent).
class HasPasswordPersistor {
public:
    static QCoro::Task<> setHasPassword(std::int64_t index, bool hasPassword);
    static QCoro::Task<bool> hasPassword(std::int64_t index);
};

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <optional>

#include <qcorotask.h>

namespace tessaly {

// "VAULT_<index>_AUTO_LOCK_DELAY_IN_SECONDS": the vault's auto-lock delay chosen on this device.
class LockDelayPersistor {
public:
    // Nothing removes the key.
    static QCoro::Task<> setAutolockDelayInSeconds(std::int64_t index,
                                                   std::optional<std::int64_t> seconds);
    // Also leaves the breadcrumb "- getAutolockDelayInSeconds " + the value read ("null" when
    // absent).
    static QCoro::Task<std::optional<std::int64_t>> getAutolockDelayInSeconds(std::int64_t index);
};

// "VAULT_<index>_AUTO_LOCK_DELAY_IN_SECONDS_SERVER_MAX": the longest delay the organisation
// server allows.
class ServerMaxLockDelayPersistor {
public:
    static QCoro::Task<> set(std::int64_t index, std::optional<std::int64_t> seconds);
    static QCoro::Task<std::optional<std::int64_t>> get(std::int64_t index);
};

// "VAULT_<index>_AUTO_LOCK_DELAY_IN_SECONDS_SERVER_DEFAULT": the delay the organisation server
// proposes.
class ServerDefaultLockDelayPersistor {
public:
    static QCoro::Task<> set(std::int64_t index, std::optional<std::int64_t> seconds);
    static QCoro::Task<std::optional<std::int64_t>> get(std::int64_t index);
};

}  // namespace tessaly

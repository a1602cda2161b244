/*
 * Keeps three optional delays per vault, in seconds: the one chosen on the device, the server's
 * maximum and the server's default. Each has its own key and class, and they are neither compared
 * nor combined here, so a caller that needs the delay in force must read and weigh them itself.
 * Setting no value removes the key, which then reads back as nothing.
 */
#include "platform/settings/lock_delay_persistor.h"

#include <string>

#include "core/error_reporter_interface.h"
#include "platform/settings/settings_values.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {
namespace {

std::string delayKey(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "AUTO_LOCK_DELAY_IN_SECONDS");
}

std::string serverMaxKey(std::int64_t index)
{
    // This key begins with the whole text of the device delay's key, but the store looks keys up
    // by their full name, so the two do not collide.
    return SimpleStorage::buildKeyForVault(index, "AUTO_LOCK_DELAY_IN_SECONDS_SERVER_MAX");
}

std::string serverDefaultKey(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "AUTO_LOCK_DELAY_IN_SECONDS_SERVER_DEFAULT");
}

}  // namespace

QCoro::Task<> LockDelayPersistor::setAutolockDelayInSeconds(std::int64_t index,
                                                            std::optional<std::int64_t> seconds)
{
    return settings_values::setInteger(delayKey(index), seconds);
}

QCoro::Task<std::optional<std::int64_t>> LockDelayPersistor::getAutolockDelayInSeconds(
    std::int64_t index)
{
    auto read = settings_values::getInteger(delayKey(index));
    // The value is awaited here, unlike in the server readers, because the log line needs it. A
    // stored 300 logs "300", and a stored 0 logs "0", which stays distinct from "null".
    const std::optional<std::int64_t> seconds = co_await read;
    errorReporter().addLog("- getAutolockDelayInSeconds " +
                           (seconds ? std::to_string(*seconds) : std::string("null")));
    co_return seconds;
}

QCoro::Task<> ServerMaxLockDelayPersistor::set(std::int64_t index,
                                               std::optional<std::int64_t> seconds)
{
    return settings_values::setInteger(serverMaxKey(index), seconds);
}

QCoro::Task<std::optional<std::int64_t>> ServerMaxLockDelayPersistor::get(std::int64_t index)
{
    return settings_values::getInteger(serverMaxKey(index));
}

QCoro::Task<> ServerDefaultLockDelayPersistor::set(std::int64_t index,
                                                   std::optional<std::int64_t> seconds)
{
    return settings_values::setInteger(serverDefaultKey(index), seconds);
}

QCoro::Task<std::optional<std::int64_t>> ServerDefaultLockDelayPersistor::get(std::int64_t index)
{
    return settings_values::getInteger(serverDefaultKey(index));
}

}  // namespace tessaly

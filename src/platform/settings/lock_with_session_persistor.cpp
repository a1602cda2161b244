#include "platform/settings/lock_with_session_persistor.h"

#include "platform/settings/settings_values.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {
namespace {

std::string key(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "AUTOLOCK_WITH_SESSION");
}

}  // namespace

QCoro::Task<> LockWithSessionPersistor::setShouldAutolockWithSession(std::int64_t index,
                                                                     bool shouldLock)
{
    return settings_values::setFlag(key(index), shouldLock);
}

QCoro::Task<bool> LockWithSessionPersistor::getShouldAutolockWithSession(std::int64_t index)
{
    return settings_values::getFlag(key(index), false);
}

}  // namespace tessaly

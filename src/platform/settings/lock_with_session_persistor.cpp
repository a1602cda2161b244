/*
 * Stores one flag per vault saying whether it should lock along with the session. It only records
 * the choice; watching the session and locking are left to the callers.
 */
#include "platform/settings/lock_with_session_persistor.h"

#include "platform/settings/settings_values.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {
namespace {

std::string lockWithSessionKey(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "AUTOLOCK_WITH_SESSION");
}

}  // namespace

QCoro::Task<> LockWithSessionPersistor::setShouldAutolockWithSession(std::int64_t index,
                                                                     bool shouldLock)
{
    return settings_values::setFlag(lockWithSessionKey(index), shouldLock);
}

QCoro::Task<bool> LockWithSessionPersistor::getShouldAutolockWithSession(std::int64_t index)
{
    // A vault with no stored choice does not lock with the session.
    return settings_values::getFlag(lockWithSessionKey(index), false);
}

}  // namespace tessaly

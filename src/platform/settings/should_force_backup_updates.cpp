/*
 * Keeps one flag per vault that records whether backup updates were already forced. Setting and
 * clearing both write a value under the same key, so repeating either leaves the same state.
 */
#include "platform/settings/should_force_backup_updates.h"

#include "platform/settings/settings_values.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {
namespace {

std::string forceBackupUpdatesKey(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "HAS_FORCED_BACKUP_UPDATES");
}

}  // namespace

QCoro::Task<> ShouldForceBackupUpdates::setForced(std::int64_t index)
{
    return settings_values::setFlag(forceBackupUpdatesKey(index), true);
}

QCoro::Task<> ShouldForceBackupUpdates::clearForced(std::int64_t index)
{
    // Stores false instead of removing the key; getForced reads both the same way.
    return settings_values::setFlag(forceBackupUpdatesKey(index), false);
}

QCoro::Task<bool> ShouldForceBackupUpdates::getForced(std::int64_t index)
{
    return settings_values::getFlag(forceBackupUpdatesKey(index), false);
}

}  // namespace tessaly

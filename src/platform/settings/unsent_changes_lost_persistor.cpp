/*
 * Stores one flag per vault recording that unsent changes were dropped, so that a later start can
 * tell the user.
 */
#include "platform/settings/unsent_changes_lost_persistor.h"

#include "platform/settings/settings_values.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {
namespace {

std::string unsentChangesLostKey(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "UNSENT_CHANGES_LOST");
}

}  // namespace

QCoro::Task<> UnsentChangesLostPersistor::setLost(std::int64_t index, bool lost)
{
    // The same method raises and clears the flag; reading does not clear it.
    return settings_values::setFlag(unsentChangesLostKey(index), lost);
}

QCoro::Task<bool> UnsentChangesLostPersistor::lost(std::int64_t index)
{
    return settings_values::getFlag(unsentChangesLostKey(index), false);
}

}  // namespace tessaly

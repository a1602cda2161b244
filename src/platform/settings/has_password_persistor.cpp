/*
 * Stores one flag per vault telling whether it has its own password; only the flag passes through
 * here, not the password.
 */
#include "platform/settings/has_password_persistor.h"

#include "platform/settings/settings_values.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {
namespace {

std::string hasPasswordKey(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "HAS_PASSWORD");
}

}  // namespace

QCoro::Task<> HasPasswordPersistor::setHasPassword(std::int64_t index, bool hasPassword)
{
    // False is stored as a value and does not remove the key, though both read back as false.
    return settings_values::setFlag(hasPasswordKey(index), hasPassword);
}

QCoro::Task<bool> HasPasswordPersistor::hasPassword(std::int64_t index)
{
    return settings_values::getFlag(hasPasswordKey(index), false);
}

}  // namespace tessaly

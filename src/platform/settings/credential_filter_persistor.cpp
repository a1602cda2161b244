/*
 * Keeps two independent settings per vault: the filter map itself and whether filters should be
 * kept on the device. Changing one leaves the other as it is, so turning the flag off does not
 * remove a stored map. The map goes straight to the settings store, the flag through the shared
 * flag helpers.
 */
#include "platform/settings/credential_filter_persistor.h"

#include <string>

#include "platform/settings/settings_values.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {
namespace {

std::string filterKey(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "PERSISTED_CREDENTIAL_FILTER_VALUE");
}

std::string persistKey(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "PERSIST_CREDENTIAL_FILTERS_ON_DEVICE");
}

}  // namespace

QCoro::Task<> CredentialFilterPersistor::setPersistedFilterValue(
    std::int64_t index, std::optional<boost::json::object> filters)
{
    std::optional<boost::json::value> stored;
    // An empty map is still a value: it is stored and reads back as an empty map, while no map at
    // all leaves this empty and removes the key.
    if (filters) stored = boost::json::value(std::move(*filters));
    auto write = SimpleStorage::set(filterKey(index), std::move(stored));
    co_await write;
}

QCoro::Task<std::optional<boost::json::object>> CredentialFilterPersistor::getPersistedFilterValue(
    std::int64_t index)
{
    return SimpleStorage::get<json::Object>(filterKey(index));
}

QCoro::Task<> CredentialFilterPersistor::setShouldPersistFiltersOnDevice(std::int64_t index,
                                                                         bool shouldPersist)
{
    return settings_values::setFlag(persistKey(index), shouldPersist);
}

QCoro::Task<bool> CredentialFilterPersistor::shouldPersistFiltersOnDevice(std::int64_t index)
{
    // With no stored choice, filters are not to be persisted.
    return settings_values::getFlag(persistKey(index), false);
}

}  // namespace tessaly

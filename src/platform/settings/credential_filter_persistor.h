#pragma once

#include <cstdint>
#include <optional>

#include <boost/json/object.hpp>
#include <qcorotask.h>

namespace tessaly {

// The credential filters of a vault: "VAULT_<index>_PERSISTED_CREDENTIAL_FILTER_VALUE" (the
// filter map) and "VAULT_<index>_PERSIST_CREDENTIAL_FILTERS_ON_DEVICE" (false when absent).
class CredentialFilterPersistor {
public:
    // Nothing removes the key.
    static QCoro::Task<> setPersistedFilterValue(std::int64_t index,
                                                 std::optional<boost::json::object> filters);
    static QCoro::Task<std::optional<boost::json::object>> getPersistedFilterValue(
        std::int64_t index);

    static QCoro::Task<> setShouldPersistFiltersOnDevice(std::int64_t index, bool shouldPersist);
    static QCoro::Task<bool> shouldPersistFiltersOnDevice(std::int64_t index);
};

}  // namespace tessaly

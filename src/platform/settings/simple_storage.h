#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <qcorotask.h>

#include "core/json_read.h"

namespace tessaly {

// Every preference of the app, global and per vault, in one JSON object kept in memory and in
// the file "settings.json". The file is read once per run; each change rewrites it as a whole,
// atomically. One lock serialises every access: never call the store while holding its lock.
// Called from the event loop.
class SimpleStorage {
public:
    // The stored value, or nothing when the key is absent.
    static QCoro::Task<std::optional<boost::json::value>> get(std::string key);
    // The same, read by a kind of core/json_read.h (json::Boolean, json::Integer, json::Object
    // ...): a value of another type raises JsonReadError; null reads as nothing.
    template <class Kind>
    static QCoro::Task<std::optional<json::ValueOf<Kind>>> get(std::string key);

    // Stores the value; nothing removes the key. The file is rewritten in any case.
    static QCoro::Task<> set(std::string key, std::optional<boost::json::value> value);

    // "VAULT_" + index + "_" + name.
    static std::string buildKeyForVault(std::int64_t index, std::string_view name);
    // Removes every key of the vault: those starting with "VAULT_" + index + "_".
    static QCoro::Task<> deleteAllSettingsAssociatedWithVault(std::int64_t index);

    // Tests only: forgets the object kept in memory, so the next access reads the file again.
    static void resetForTesting();
};

template <class Kind>
QCoro::Task<std::optional<json::ValueOf<Kind>>> SimpleStorage::get(std::string key)
{
    auto read = get(key);
    const std::optional<boost::json::value> value = co_await read;
    if (!value || value->is_null()) co_return std::nullopt;
    co_return json::ValueOf<Kind>(json::detail::readNamed<Kind>(*value, key));
}

}  // namespace tessaly

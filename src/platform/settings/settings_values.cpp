/*
 * Converts between plain C++ values and the JSON values of the settings store. The keys are taken
 * by value, so each coroutine owns its key while it is suspended.
 */
#include "platform/settings/settings_values.h"

#include "platform/settings/simple_storage.h"

namespace tessaly::settings_values {

QCoro::Task<bool> getFlag(std::string key, bool fallback)
{
    auto read = SimpleStorage::get<json::Boolean>(std::move(key));
    const std::optional<bool> value = co_await read;
    // A stored null also gives the fallback, but a value of another type raises JsonReadError.
    co_return value.value_or(fallback);
}

QCoro::Task<> setFlag(std::string key, bool value)
{
    auto write = SimpleStorage::set(std::move(key), boost::json::value(value));
    co_await write;
}

QCoro::Task<std::optional<std::int64_t>> getInteger(std::string key)
{
    auto read = SimpleStorage::get<json::Integer>(std::move(key));
    co_return co_await read;
}

QCoro::Task<> setInteger(std::string key, std::optional<std::int64_t> value)
{
    std::optional<boost::json::value> stored;
    // Left empty, this makes the store remove the key; zero is stored like any other number.
    if (value) stored = boost::json::value(*value);
    auto write = SimpleStorage::set(std::move(key), std::move(stored));
    co_await write;
}

}  // namespace tessaly::settings_values

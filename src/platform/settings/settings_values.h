#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <qcorotask.h>

// Typed reads and writes of single settings keys, shared by the key persistors.
namespace tessaly::settings_values {

// The boolean under the key, or the fallback when the key is absent.
QCoro::Task<bool> getFlag(std::string key, bool fallback);
QCoro::Task<> setFlag(std::string key, bool value);

// The integer under the key; nothing removes it.
QCoro::Task<std::optional<std::int64_t>> getInteger(std::string key);
QCoro::Task<> setInteger(std::string key, std::optional<std::int64_t> value);

}  // namespace tessaly::settings_values

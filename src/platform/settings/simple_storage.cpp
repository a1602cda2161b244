/*
 * Holds the app's settings in memory and mirrors them to one JSON file. Each access takes the
 * lock, loads the file if that has not been done, then works on the cached object; a change also
 * writes the whole object back before the lock is released. A damaged file is repaired as far as
 * possible, set aside, reported and replaced by what could be read.
 */
#include "platform/settings/simple_storage.h"

#include <exception>

#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "platform/async/async_lock.h"
#include "platform/files/damaged_file_exception.h"
#include "platform/files/tessaly_files.h"
#include "platform/files/vault_file_io.h"
#include "platform/log/local_logger.h"

namespace tessaly {
namespace {

struct Store {
    // Held across the awaits too, so a second access can't start between a change and its write.
    AsyncLock lock;
    // Empty means not loaded yet, which differs from a loaded object without keys.
    std::optional<boost::json::object> cache;
    bool loggedBadFormat = false;
};

Store& store()
{
    static Store settings;
    return settings;
}

std::filesystem::path settingsFile()
{
    return TessalyFiles::getFile("settings.json");
}

// A text of two characters or fewer is an empty object; a text that is not JSON is read up to
// the longest start of it that is. JSON that is not an object raises JsonReadError.
boost::json::object parseWithRepair(std::string_view text, bool& damaged)
{
    std::optional<boost::json::object> object = json::parseObjectRepairingEnd(text, [&] {
        // The log line is written once per run, while the damaged flag is raised at each repair.
        if (!store().loggedBadFormat) {
            LocalLogger::write("Settings file bad format exception : ");
            store().loggedBadFormat = true;
        }
        damaged = true;
    });
    return object ? std::move(*object) : boost::json::object{};
}

QCoro::Task<> write(boost::json::object object)
{
    auto task = vault_file_io::writeInBackground(settingsFile(), json::serialize(object));
    co_await task;
}

// Called with the lock held.
QCoro::Task<> ensureLoaded()
{
    Store& s = store();
    // A parse that raises leaves the cache empty, so the next access reads the file again.
    if (s.cache) co_return;
    const std::filesystem::path file = settingsFile();
    const std::optional<std::string> text = TessalyFiles::readString(file);
    bool damaged = false;
    boost::json::object object = text ? parseWithRepair(*text, damaged) : boost::json::object{};
    s.cache = object;
    if (damaged) {
        // Keep the damaged file: the repair may have dropped settings.
        const std::string setAsideAs = TessalyFiles::setAside(file);
        errorReporter().reportException(
            std::make_exception_ptr(DamagedFileException(file.filename().string(), setAsideAs)),
            "SimpleStorage.load");
        // Must follow the setting aside, as it writes to the damaged file's own path.
        auto rewrite = write(std::move(object));
        co_await rewrite;
    }
}

}  // namespace

QCoro::Task<std::optional<boost::json::value>> SimpleStorage::get(std::string key)
{
    AsyncLock::Guard guard = co_await store().lock.acquire();
    auto load = ensureLoaded();
    co_await load;
    const boost::json::value* value = store().cache->if_contains(key);
    if (value == nullptr) co_return std::nullopt;
    // Returns a copy, because the pointer leads into the cache, which may change once the lock is
    // released.
    co_return boost::json::value(*value);
}

QCoro::Task<> SimpleStorage::set(std::string key, std::optional<boost::json::value> value)
{
    AsyncLock::Guard guard = co_await store().lock.acquire();
    auto load = ensureLoaded();
    co_await load;
    boost::json::object changed = *store().cache;
    if (value) {
        changed[key] = std::move(*value);
    } else {
        changed.erase(key);
    }
    store().cache = changed;
    // The cache already has its own copy, so this one can be moved into the write.
    auto task = write(std::move(changed));
    co_await task;
}

std::string SimpleStorage::buildKeyForVault(std::int64_t index, std::string_view name)
{
    return "VAULT_" + std::to_string(index) + "_" + std::string(name);
}

QCoro::Task<> SimpleStorage::deleteAllSettingsAssociatedWithVault(std::int64_t index)
{
    AsyncLock::Guard guard = co_await store().lock.acquire();
    auto load = ensureLoaded();
    co_await load;
    // The closing underscore keeps vaults apart: "VAULT_1_" does not match a key starting with
    // "VAULT_12_".
    const std::string prefix = buildKeyForVault(index, "");
    boost::json::object kept;
    for (const auto& entry : *store().cache) {
        if (!std::string_view(entry.key()).starts_with(prefix)) kept.emplace(entry.key(), entry.value());
    }
    store().cache = kept;
    auto task = write(std::move(kept));
    co_await task;
}

void SimpleStorage::resetForTesting()
{
    // The lock is left alone, and the file on disk is not touched.
    store().cache.reset();
    store().loggedBadFormat = false;
}

}  // namespace tessaly

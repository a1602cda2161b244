/*
 * Reads the device identifier from its file, or creates it there under a lock, and takes the
 * creation date from the same file's modification time.
 */
#include "platform/files/device_uuid_persistor.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "core/uuid.h"
#include "platform/async/async_lock.h"
#include "platform/files/tessaly_files.h"

namespace tessaly {
namespace {

AsyncLock& uuidLock()
{
    static AsyncLock lock;
    return lock;
}

}  // namespace

QCoro::Task<std::string> DeviceUUIDPersistor::get()
{
    // Held from the read to the write, so that two first callers cannot each create an identifier.
    AsyncLock::Guard guard = co_await uuidLock().acquire();
    const auto file = TessalyFiles::getFile("uuid");
    if (std::optional<std::string> text = TessalyFiles::readString(file)) co_return std::move(*text);
    std::string uuid = uuidV4();
    TessalyFiles::writeStringAtomically(file, uuid);
    co_return uuid;
}

DateTime DeviceUUIDPersistor::getUUIDCreationDate()
{
    struct stat info {};
    if (::stat(TessalyFiles::getFile("uuid").c_str(), &info) != 0) {
        if (errno == ENOENT) return DateTime::now();
        throw std::system_error(errno, std::generic_category(), "Cannot read v6-uuid");
    }
    // Nanoseconds are cut to whole microseconds: 5 s and 1999 ns give 5000001.
    return DateTime::fromMicrosecondsSinceEpoch(
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000 + info.st_mtim.tv_nsec / 1000);
}

}  // namespace tessaly

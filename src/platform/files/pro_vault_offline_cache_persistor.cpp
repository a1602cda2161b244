#include "platform/files/pro_vault_offline_cache_persistor.h"

#include "platform/async/async_lock.h"
#include "platform/files/tessaly_files.h"
#include "platform/files/vault_file_io.h"

namespace tessaly {
namespace {

AsyncLock& cacheFilesLock()
{
    static AsyncLock lock;
    return lock;
}

std::filesystem::path cacheFile(std::int64_t index)
{
    return TessalyFiles::getFile("vault" + std::to_string(index) + ".OFFLINE_CACHE.json");
}

}  // namespace

QCoro::Task<std::optional<std::string>> ProVaultOfflineCachePersistor::read(std::int64_t index)
{
    AsyncLock::Guard guard = co_await cacheFilesLock().acquire();
    auto task = vault_file_io::readInBackground(cacheFile(index));
    co_return co_await task;
}

QCoro::Task<> ProVaultOfflineCachePersistor::write(std::int64_t index, std::string text)
{
    AsyncLock::Guard guard = co_await cacheFilesLock().acquire();
    auto task = vault_file_io::writeInBackground(cacheFile(index), std::move(text));
    co_await task;
}

void ProVaultOfflineCachePersistor::remove(std::int64_t index)
{
    std::filesystem::remove(cacheFile(index));
}

}  // namespace tessaly

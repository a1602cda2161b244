/*
 * Reads and writes the offline cache text of professional vaults through vault_file_io, under one
 * lock shared by every index, and deletes it directly.
 */
#include "platform/files/pro_vault_offline_cache_persistor.h"

#include <filesystem>

#include "platform/async/async_lock.h"
#include "platform/files/tessaly_files.h"
#include "platform/files/vault_file_io.h"

namespace tessaly {
namespace {

AsyncLock cacheFilesLock;

std::string cacheFileName(std::int64_t index)
{
    return "vault" + std::to_string(index) + ".OFFLINE_CACHE.json";
}

}  // namespace

QCoro::Task<std::optional<std::string>> ProVaultOfflineCachePersistor::read(std::int64_t index)
{
    return vault_file_io::read(&cacheFilesLock, cacheFileName(index));
}

QCoro::Task<> ProVaultOfflineCachePersistor::write(std::int64_t index, std::string text)
{
    return vault_file_io::write(&cacheFilesLock, cacheFileName(index), std::move(text));
}

// Runs at once on the calling thread, without cacheFilesLock. A missing file is no error; other
// failures raise std::filesystem::filesystem_error.
void ProVaultOfflineCachePersistor::remove(std::int64_t index)
{
    std::filesystem::remove(TessalyFiles::getFile(cacheFileName(index)));
}

}  // namespace tessaly

#include "platform/files/perso_shared_vault_persistor.h"

#include <map>
#include <memory>

#include "platform/async/async_lock.h"
#include "platform/files/tessaly_files.h"
#include "platform/files/vault_file_io.h"

namespace tessaly {
namespace {

std::string fileName(std::int64_t index, const std::string& sharedVaultId)
{
    return "vault" + std::to_string(index) + ".sharedVault" + sharedVaultId + ".txt";
}

// One lock per file name, created on first use and kept for the run.
AsyncLock& fileLock(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<AsyncLock>> locks;
    std::unique_ptr<AsyncLock>& lock = locks[name];
    if (!lock) lock = std::make_unique<AsyncLock>();
    return *lock;
}

}  // namespace

QCoro::Task<std::optional<std::string>> PersoSharedVaultPersistor::read(std::int64_t index,
                                                                        std::string sharedVaultId)
{
    const std::string name = fileName(index, sharedVaultId);
    AsyncLock::Guard guard = co_await fileLock(name).acquire();
    auto task = vault_file_io::readInBackground(TessalyFiles::getFile(name));
    co_return co_await task;
}

QCoro::Task<> PersoSharedVaultPersistor::write(std::int64_t index, std::string sharedVaultId,
                                               std::string text)
{
    const std::string name = fileName(index, sharedVaultId);
    AsyncLock::Guard guard = co_await fileLock(name).acquire();
    auto task = vault_file_io::writeInBackground(TessalyFiles::getFile(name), std::move(text));
    co_await task;
}

QCoro::Task<> PersoSharedVaultPersistor::remove(std::int64_t index, std::string sharedVaultId)
{
    const std::string name = fileName(index, sharedVaultId);
    AsyncLock::Guard guard = co_await fileLock(name).acquire();
    std::filesystem::remove(TessalyFiles::getFile(name));
}

bool PersoSharedVaultPersistor::hasFile(std::int64_t index, const std::string& sharedVaultId)
{
    return std::filesystem::exists(TessalyFiles::getFile(fileName(index, sharedVaultId)));
}

}  // namespace tessaly

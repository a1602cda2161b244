/*
 * Builds a file name from the vault index and the shared vault id, looks up the lock of that name,
 * and hands both to vault_file_io for reads and writes. remove takes the same lock itself, while
 * hasFile takes none.
 */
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
    // Index 2 and id "abc" give "vault2.sharedVaultabc.txt".
    return "vault" + std::to_string(index) + ".sharedVault" + sharedVaultId + ".txt";
}

// One lock per file name, created on first use and kept for the run.
AsyncLock& fileLock(const std::string& name)
{
    // The map has no guard of its own and relies on calls coming from the event loop. Entries are
    // never erased, so a lock's address stays valid for the run.
    static std::map<std::string, std::unique_ptr<AsyncLock>> locks;
    std::unique_ptr<AsyncLock>& lock = locks[name];
    if (!lock) lock = std::make_unique<AsyncLock>();
    return *lock;
}

}  // namespace

QCoro::Task<std::optional<std::string>> PersoSharedVaultPersistor::read(std::int64_t index,
                                                                        std::string sharedVaultId)
{
    // This is no coroutine: name and lock are settled before the task is returned.
    std::string name = fileName(index, sharedVaultId);
    AsyncLock* lock = &fileLock(name);
    return vault_file_io::read(lock, std::move(name));
}

QCoro::Task<> PersoSharedVaultPersistor::write(std::int64_t index, std::string sharedVaultId,
                                               std::string text)
{
    std::string name = fileName(index, sharedVaultId);
    AsyncLock* lock = &fileLock(name);
    return vault_file_io::write(lock, std::move(name), std::move(text));
}

QCoro::Task<> PersoSharedVaultPersistor::remove(std::int64_t index, std::string sharedVaultId)
{
    const std::string name = fileName(index, sharedVaultId);
    AsyncLock::Guard guard = co_await fileLock(name).acquire();
    // Returns false for a missing file instead of raising.
    std::filesystem::remove(TessalyFiles::getFile(name));
}

bool PersoSharedVaultPersistor::hasFile(std::int64_t index, const std::string& sharedVaultId)
{
    return std::filesystem::exists(TessalyFiles::getFile(fileName(index, sharedVaultId)));
}

}  // namespace tessaly

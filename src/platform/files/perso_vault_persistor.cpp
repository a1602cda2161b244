#include "platform/files/perso_vault_persistor.h"

#include "platform/async/async_lock.h"
#include "platform/files/tessaly_files.h"
#include "platform/files/vault_file_io.h"

namespace tessaly {
namespace {

AsyncLock& dataFilesLock()
{
    static AsyncLock lock;
    return lock;
}

std::filesystem::path dataFile(std::int64_t index)
{
    return TessalyFiles::getFile("vault" + std::to_string(index) + ".DATA.txt");
}

}  // namespace

QCoro::Task<std::optional<std::string>> PersoVaultPersistor::read(std::int64_t index)
{
    AsyncLock::Guard guard = co_await dataFilesLock().acquire();
    auto task = vault_file_io::readInBackground(dataFile(index));
    co_return co_await task;
}

QCoro::Task<> PersoVaultPersistor::write(std::int64_t index, std::string text)
{
    AsyncLock::Guard guard = co_await dataFilesLock().acquire();
    auto task = vault_file_io::writeInBackground(dataFile(index), std::move(text));
    co_await task;
}

}  // namespace tessaly

/*
 * Passes reads, mappings and writes of the personal vault data files to vault_file_io, with the
 * file name built from the index.
 */
#include "platform/files/perso_vault_persistor.h"

#include "platform/async/async_lock.h"
#include "platform/files/vault_file_io.h"

namespace tessaly {
namespace {

// Shared by every index, so work on vault 1 can hold up vault 2.
AsyncLock dataFilesLock;

std::string dataFileName(std::int64_t index)
{
    // Index 2 gives "vault2.DATA.txt".
    return "vault" + std::to_string(index) + ".DATA.txt";
}

}  // namespace

QCoro::Task<std::optional<std::string>> PersoVaultPersistor::read(std::int64_t index)
{
    return vault_file_io::read(&dataFilesLock, dataFileName(index));
}

QCoro::Task<std::optional<MappedFile>> PersoVaultPersistor::map(std::int64_t index)
{
    return vault_file_io::map(&dataFilesLock, dataFileName(index));
}

QCoro::Task<> PersoVaultPersistor::write(std::int64_t index, std::string text)
{
    return vault_file_io::write(&dataFilesLock, dataFileName(index), std::move(text));
}

}  // namespace tessaly

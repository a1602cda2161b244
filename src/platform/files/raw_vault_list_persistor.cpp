/*
 * Loads and saves the vault list under one lock shared by the whole process. A read creates a
 * missing file from the default list, and replaces a damaged one with its repaired list once the
 * original has been set aside. Both writes happen while the read still holds the lock, so no
 * persist can slip in between reading the text and rewriting it. Reading runs in the coroutine
 * itself, while writes go to a worker thread.
 */
#include "platform/files/raw_vault_list_persistor.h"

#include <exception>
#include <optional>
#include <string>

#include "core/error_reporter_interface.h"
#include "platform/async/async_lock.h"
#include "platform/async/frame_linkage.h"
#include "platform/files/damaged_file_exception.h"
#include "platform/files/tessaly_files.h"
#include "platform/files/vault_file_io.h"
#include "platform/log/local_logger.h"

namespace tessaly {
namespace {

AsyncLock& vaultListLock()
{
    static AsyncLock lock;
    return lock;
}

std::filesystem::path vaultListFile()
{
    return TessalyFiles::getFile("vaults.json");
}

}  // namespace

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<PersistableVaultList> RawVaultListPersistor::read()
{
    AsyncLock::Guard guard = co_await vaultListLock().acquire();
    const std::filesystem::path file = vaultListFile();
    std::optional<std::string> text = TessalyFiles::readString(file);
    if (!text) {
        // The default text then takes the same parsing path below as a text read from disk.
        text = PersistableVaultList::defaultList().toFileText();
        auto create = vault_file_io::writeInBackground(file, *text);
        co_await create;
    }
    bool damaged = false;
    auto logBadFormat = [&damaged](const std::string& line) {
        damaged = true;
        LocalLogger::write(line);
    };
    PersistableVaultList list = PersistableVaultList::fromFileText(*text, logBadFormat);
    if (damaged) {
        // Keep what the damaged file holds: the repaired list may have lost vaults.
        const std::string setAsideAs = TessalyFiles::setAside(file);
        errorReporter().reportException(
            std::make_exception_ptr(DamagedFileException(file.filename().string(), setAsideAs)),
            "RawVaultListPersistor.read");
        auto rewrite = vault_file_io::writeInBackground(file, list.toFileText());
        co_await rewrite;
    }
    co_return list;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> RawVaultListPersistor::persist(PersistableVaultList list)
{
    AsyncLock::Guard guard = co_await vaultListLock().acquire();
    // Uses the variant without a lock, because this coroutine already holds vaultListLock until
    // the write has finished.
    auto write = vault_file_io::writeInBackground(vaultListFile(), list.toFileText());
    co_await write;
}

}  // namespace tessaly

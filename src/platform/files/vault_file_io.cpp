/*
 * Runs the blocking TessalyFiles calls on a worker thread, so the awaiting coroutine does not
 * block its own thread. The functions that take a lock hold it until the worker has finished,
 * which keeps operations under the same lock in sequence. The file name is turned into a path
 * before the worker starts.
 */
#include "platform/files/vault_file_io.h"

#include <filesystem>
#include <utility>

#include "platform/async/async_lock.h"
#include "platform/async/frame_linkage.h"
#include "platform/async/run_in_background.h"
#include "platform/files/tessaly_files.h"

namespace tessaly::vault_file_io {

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<std::optional<std::string>> read(AsyncLock* lock, std::string name)
{
    AsyncLock::Guard guard = co_await lock->acquire();
    const std::filesystem::path file = TessalyFiles::getFile(name);
    // Saves the trip to the worker for a missing file. One that vanishes after this check still
    // gives nothing, because readString treats it the same way.
    if (!std::filesystem::exists(file)) co_return std::nullopt;
    auto reading = [file] { return TessalyFiles::readString(file); };
    auto task = runInBackground(std::move(reading));
    co_return co_await task;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<std::optional<MappedFile>> map(AsyncLock* lock, std::string name)
{
    AsyncLock::Guard guard = co_await lock->acquire();
    const std::filesystem::path file = TessalyFiles::getFile(name);
    // The lock is released on return, while the caller goes on using the mapping. Writers replace
    // the file by rename instead of changing it in place, so the mapped content stays as it was.
    auto mapping = [file] { return MappedFile::open(file); };
    auto task = runInBackground(std::move(mapping));
    co_return co_await task;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> write(AsyncLock* lock, std::string name, std::string text)
{
    AsyncLock::Guard guard = co_await lock->acquire();
    auto task = writeInBackground(TessalyFiles::getFile(name), std::move(text));
    co_await task;
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> writeInBackground(std::filesystem::path file, std::string text)
{
    // The closure owns its path and text, so the worker does not depend on the caller's strings.
    auto writing = [file, text = std::move(text)] { TessalyFiles::writeStringAtomically(file, text); };
    auto task = runInBackground(std::move(writing));
    co_await task;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

}  // namespace tessaly::vault_file_io

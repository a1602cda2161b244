#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "platform/files/mapped_file.h"

namespace tessaly {
class AsyncLock;
}

namespace tessaly::vault_file_io {

// Under the lock (which must live for the run): the text of the file given to TessalyFiles by
// that name, read on a worker thread; nothing when the file does not exist.
QCoro::Task<std::optional<std::string>> read(AsyncLock* lock, std::string name);
// The same file mapped rather than read: for big files read once, in one pass.
QCoro::Task<std::optional<MappedFile>> map(AsyncLock* lock, std::string name);

// Under the lock: TessalyFiles::writeStringAtomically of the named file, on a worker thread.
QCoro::Task<> write(AsyncLock* lock, std::string name, std::string text);

// TessalyFiles::writeStringAtomically on a worker thread, for callers that hold their own lock.
QCoro::Task<> writeInBackground(std::filesystem::path file, std::string text);

}  // namespace tessaly::vault_file_io

#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <qcorotask.h>

namespace tessaly::vault_file_io {

// The file's text, read on a worker thread; nothing when the file does not exist (tested on the
// calling thread).
QCoro::Task<std::optional<std::string>> readInBackground(std::filesystem::path file);

// TessalyFiles::writeStringAtomically on a worker thread.
QCoro::Task<> writeInBackground(std::filesystem::path file, std::string text);

}  // namespace tessaly::vault_file_io

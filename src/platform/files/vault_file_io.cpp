#include "platform/files/vault_file_io.h"

#include <utility>

#include "platform/async/run_in_background.h"
#include "platform/files/tessaly_files.h"

namespace tessaly::vault_file_io {

QCoro::Task<std::optional<std::string>> readInBackground(std::filesystem::path file)
{
    if (!std::filesystem::exists(file)) co_return std::nullopt;
    auto read = [file] { return TessalyFiles::readString(file); };
    auto task = runInBackground(std::move(read));
    co_return co_await task;
}

QCoro::Task<> writeInBackground(std::filesystem::path file, std::string text)
{
    auto write = [file, text = std::move(text)] { TessalyFiles::writeStringAtomically(file, text); };
    auto task = runInBackground(std::move(write));
    co_await task;
}

}  // namespace tessaly::vault_file_io

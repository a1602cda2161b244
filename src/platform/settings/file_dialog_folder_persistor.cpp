/*
 * Remembers one folder path as text under a global key, shared by all vaults. The path is stored
 * and returned as given, with no check here that the folder still exists.
 */
#include "platform/settings/file_dialog_folder_persistor.h"

#include <utility>

#include <boost/json/value.hpp>

#include "platform/settings/simple_storage.h"

namespace tessaly {

namespace {

// It lacks the "VAULT_" prefix, so deleting a vault's settings leaves it.
constexpr const char* kLastFolderKey = "LAST_FILE_DIALOG_FOLDER";

}  // namespace

QCoro::Task<std::optional<std::string>> FileDialogFolderPersistor::get()
{
    auto read = SimpleStorage::get<json::Text>(kLastFolderKey);
    co_return co_await read;
}

QCoro::Task<> FileDialogFolderPersistor::set(std::string folder)
{
    auto write = SimpleStorage::set(kLastFolderKey, boost::json::value(std::move(folder)));
    co_await write;
}

}  // namespace tessaly

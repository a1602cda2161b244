/*
 * Stores a vault's folded folders as a JSON array of identifiers and reads them back without
 * repeats. The write keeps the list as given; only the read drops duplicates.
 */
#include "platform/settings/folding_state_persistor.h"

#include <algorithm>

#include <boost/json/array.hpp>

#include "platform/settings/simple_storage.h"

namespace tessaly {
namespace {

std::string foldingStateKey(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "FOLDED_FOLDERS");
}

}  // namespace

QCoro::Task<> FoldingStatePersistor::setFoldingState(std::int64_t index,
                                                     std::vector<std::string> folderIds)
{
    // An empty list is stored as an empty array, which reads back the same as an absent key.
    boost::json::array ids;
    for (const std::string& id : folderIds) ids.emplace_back(id);
    auto write = SimpleStorage::set(foldingStateKey(index), boost::json::value(std::move(ids)));
    co_await write;
}

QCoro::Task<std::vector<std::string>> FoldingStatePersistor::getFoldingState(std::int64_t index)
{
    auto read = SimpleStorage::get<json::ListOf<json::Text>>(foldingStateKey(index));
    const std::optional<std::vector<std::string>> ids = co_await read;
    std::vector<std::string> folderIds;
    if (!ids) co_return folderIds;
    for (const std::string& id : *ids) {
        // Comparing with what was already kept preserves the order: "b", "a", "b" gives "b", "a".
        // The search is linear, so the cost grows with the square of the list.
        if (std::find(folderIds.begin(), folderIds.end(), id) == folderIds.end()) {
            folderIds.push_back(id);
        }
    }
    co_return folderIds;
}

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <set>
#include <string>

#include <qcorotask.h>

namespace tessaly {

// "VAULT_<index>_FOLDED_FOLDERS": the identifiers of the folded folders, stored as an array.
class FoldingStatePersistor {
public:
    static QCoro::Task<> setFoldingState(std::int64_t index, std::set<std::string> folderIds);
    // Empty when absent; an identifier stored twice counts once.
    static QCoro::Task<std::set<std::string>> getFoldingState(std::int64_t index);
};

}  // namespace tessaly

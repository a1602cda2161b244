#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <qcorotask.h>

namespace tessaly {

// "VAULT_<index>_FOLDED_FOLDERS": the identifiers of the folded folders, a set stored as an
// array in the set's own order.
class FoldingStatePersistor {
public:
    static QCoro::Task<> setFoldingState(std::int64_t index, std::vector<std::string> folderIds);
    // In stored order; empty when absent; an identifier stored twice counts once, at its first
    // place.
    static QCoro::Task<std::vector<std::string>> getFoldingState(std::int64_t index);
};

}  // namespace tessaly

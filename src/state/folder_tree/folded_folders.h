#pragma once

#include <string>

#include <qcorotask.h>

#include "state/engine/value_notifier.h"
#include "state/folder_tree/ordered_id_set.h"

namespace tessaly {

// The folders the user folded in the credential list, kept per vault on this device
// ("FOLDED_FOLDERS", a JSON array in set order). Every change is stored in the background;
// storage errors are reported ("FoldedFolders.doPersist") and the value in memory stays.
class FoldedFolders {
public:
    static ValueNotifier<OrderedIdSet>& notifier();

    // Loads the current vault's stored set, keeping only the folders that still exist, in the
    // order of folderListState; rewrites the stored set when some were dropped. Without current
    // vault the set becomes empty and nothing is stored.
    static QCoro::Task<> initForCurrentVault();
    // Folds an open folder (appended at the end) or opens a folded one.
    static void switchFolderState(const std::string& folderId);
    // Folds exactly these folders (fold all, unfold all).
    static void bulkSetFoldingState(OrderedIdSet folderIds);
};

}  // namespace tessaly

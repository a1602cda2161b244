/*
 * Holds the current vault's folded folders in one notifier and writes changes to the settings.
 * initForCurrentVault loads the stored set and needs the current vault and the folder list to be
 * in place; the two setters publish first and then start a write without waiting for it.
 */
#include "state/folder_tree/folded_folders.h"

#include <exception>
#include <utility>
#include <vector>

#include "core/error_reporter_interface.h"
#include "platform/settings/folding_state_persistor.h"
#include "state/folder_tree/folder_trees.h"
#include "state/vaults/current_vault.h"

namespace tessaly {
namespace {

// Runs in the background: nobody waits for it.
QCoro::Task<> persistNewState(OrderedIdSet folded)
{
    // The set is a by-value parameter, so it lives in the coroutine frame after the caller has
    // returned.
    try {
        const auto current = currentVault().value();
        if (!current) co_return;
        auto write = FoldingStatePersistor::setFoldingState(current->index, folded.items());
        co_await write;
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "FoldedFolders.doPersist");
    }
}

}  // namespace

ValueNotifier<OrderedIdSet>& FoldedFolders::notifier()
{
    static auto* value = new ValueNotifier<OrderedIdSet>(OrderedIdSet());
    return *value;
}

QCoro::Task<> FoldedFolders::initForCurrentVault()
{
    const auto current = currentVault().value();
    if (!current) {
        notifier().setValue(OrderedIdSet());
        co_return;
    }
    auto read = FoldingStatePersistor::getFoldingState(current->index);
    const OrderedIdSet stored(co_await read);
    OrderedIdSet folded;
    for (const auto& folder : *folderListState().value()) {
        if (stored.contains(folder->id())) folded.insert(folder->id());
    }
    // Stored {a, b, c} with only folders a and c in the list gives {a, c}; 2 < 3, so the shorter
    // set is written back.
    const bool dropped = folded.size() < stored.size();
    notifier().setValue(folded);
    if (dropped) persistNewState(std::move(folded));
}

void FoldedFolders::switchFolderState(const std::string& folderId)
{
    OrderedIdSet folded = notifier().value();
    // erase tells whether the folder was folded: from {a}, switching a gives an empty set and
    // switching b gives {a, b}.
    if (!folded.erase(folderId)) folded.insert(folderId);
    notifier().setValue(folded);
    persistNewState(std::move(folded));
}

void FoldedFolders::bulkSetFoldingState(OrderedIdSet folderIds)
{
    notifier().setValue(folderIds);
    persistNewState(std::move(folderIds));
}

}  // namespace tessaly

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "state/engine/value_notifier.h"

namespace tessaly {

// Why the server will not take changes this device made in a shared vault: the user's access
// level changed (a reader of a professional shared vault may not write), or the user is no longer
// a recipient.
enum class SharedChangesNotKeptReason { accessChanged, accessRemoved };

// Changes of one shared vault that waited to be sent and were dropped: the synchronisation took
// the server's copy instead, or the shared vault left the vault with them.
struct SharedChangesNotKept {
    // As the vault names it; "-" for a shared vault made for one single element.
    std::string sharedVaultName;
    bool singleElement = false;
    // The elements the changes were about, each once, in the order they were changed; those whose
    // name could not be told are left out.
    std::vector<std::string> elementNames;
    std::size_t changeCount = 0;
    SharedChangesNotKeptReason reason = SharedChangesNotKeptReason::accessChanged;

    friend bool operator==(const SharedChangesNotKept&, const SharedChangesNotKept&) = default;
};

// What the user has not been told yet, oldest first. The synchronisations add; the window tells
// the user and takes them.
ValueNotifier<std::vector<SharedChangesNotKept>>& sharedChangesNotKept();
void addSharedChangesNotKept(SharedChangesNotKept notice);
// Empties the list; what it held.
std::vector<SharedChangesNotKept> takeSharedChangesNotKept();

}  // namespace tessaly

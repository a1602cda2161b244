#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/events/tessaly_event.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "stories/import/import_type.h"

namespace tessaly::testing {

// The lists an import runs against, with the events it queued applied to them as a
// synchronisation would.
struct ImportVaultLists {
    std::vector<std::shared_ptr<const FolderState>> folders;
    std::vector<std::shared_ptr<const InternetAccountState>> accounts;
    std::vector<std::shared_ptr<const SecureCodeState>> codes;
    std::vector<TessalyEvent> queue;
    int nextId = 1;

    // Runs the import helper over the lists; answers the count it gave.
    std::int64_t import(const std::string& bytes, ImportType type);
    // Applies the queued creations to the lists and empties the queue.
    void applyQueue();
    // The folder path of an element's parent, from the lists.
    std::string pathOf(const std::string& parentId) const;
};

}  // namespace tessaly::testing

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "model/events/tessaly_event.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"

namespace tessaly {

// What an import file is turned into events against: where the events go, the folders as they
// are when asked, new element identifiers, and the elements an import must not duplicate.
struct ImportTarget {
    // Queues the events in order: all of them, or none when it fails.
    std::function<void(std::vector<TessalyEvent>)> addEvents;
    std::function<std::vector<std::shared_ptr<const FolderState>>()> folders;
    std::function<std::string()> nextElementID;
    std::vector<std::shared_ptr<const InternetAccountState>> internetAccounts;
    std::vector<std::shared_ptr<const SecureCodeState>> secureCodes;
};

// The import of one file (its bytes and kind bound by the import story): parses all of it, then
// sends its events to the target; answers how many elements it created.
using ImportDataHelper = std::function<QCoro::Task<std::int64_t>(ImportTarget target)>;

}  // namespace tessaly

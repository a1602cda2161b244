#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <qcorotask.h>

#include "model/events/secure_code_events.h"
#include "vaults/perso/import_into_queue.h"

namespace tessaly::testing {

inline QCoro::Task<std::int64_t> importCodes(ImportTarget target, int count)
{
    std::vector<TessalyEvent> events;
    for (int i = 0; i < count; ++i) {
        events.emplace_back(SecureCodeCreationEvent(target.nextElementID(), "Code", "0000", "0_0", std::nullopt));
    }
    target.addEvents(std::move(events));
    co_return count;
}

// An import of `count` secure codes at the root, queued together, as the import story queues a
// file's events.
inline ImportDataHelper importOfCodes(int count)
{
    return [count](ImportTarget target) { return importCodes(std::move(target), count); };
}

}  // namespace tessaly::testing

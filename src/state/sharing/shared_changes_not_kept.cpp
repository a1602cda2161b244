/*
 * Holds the untold notices in one process-wide list. Adding and taking both copy the list, then
 * publish the new content through setValue.
 */
#include "state/sharing/shared_changes_not_kept.h"

#include <utility>

namespace tessaly {

ValueNotifier<std::vector<SharedChangesNotKept>>& sharedChangesNotKept()
{
    static auto* notices = new ValueNotifier<std::vector<SharedChangesNotKept>>({});
    return *notices;
}

void addSharedChangesNotKept(SharedChangesNotKept notice)
{
    std::vector<SharedChangesNotKept> notices = sharedChangesNotKept().value();
    notices.push_back(std::move(notice));
    sharedChangesNotKept().setValue(std::move(notices));
}

std::vector<SharedChangesNotKept> takeSharedChangesNotKept()
{
    // Copied before the list is emptied; the other order would return nothing.
    std::vector<SharedChangesNotKept> notices = sharedChangesNotKept().value();
    sharedChangesNotKept().setValue({});
    return notices;
}

}  // namespace tessaly

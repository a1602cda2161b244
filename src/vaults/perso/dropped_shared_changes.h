#pragma once

#include <vector>

#include "model/events/tessaly_event.h"
#include "model/perso/event_list.h"
#include "state/sharing/shared_changes_not_kept.h"

namespace tessaly {

// What the unsent events of a personal shared vault were about, told to a user who no longer has
// access to it: the shared vault's name (a shared vault of one element is named by that element)
// and the elements' names as its stored log leaves them, which is what the others have; an
// element not stored yet by the name its creation gives it.
SharedChangesNotKept unsentSharedChanges(const EventList& stored, const std::vector<TessalyEvent>& unsent);

// Tells the user of changes that left the vault with their shared vault; nothing when there were
// none.
void tellSharedChangesDropped(SharedChangesNotKept dropped);

}  // namespace tessaly

#pragma once

#include <vector>

#include "model/events/tessaly_event.h"
#include "model/perso/perso_vault_state.h"
#include "perso_state_snapshot.h"

namespace tessaly::testing {

// The personal vault rebuild as its rules read, one list scan per event and new lists for every
// change: slow, plain, and the yardstick of the indexed rebuild. It has the same amendments: an
// absent connector note clears it, and an event that a shared vault's log may not hold is
// reported and skipped.
PersoStateSnapshot referencePersoRebuild(const std::vector<TessalyEvent>& mainLog,
                                         const std::vector<PersoSharedVaultLog>& sharedVaultLogs);

}  // namespace tessaly::testing

#pragma once

#include <optional>
#include <string>

#include <qcorotask.h>

#include "vaults/shared/shared_vault_stories.h"

class QWidget;

namespace tessaly {

// Asks the name of a new shared folder and the name the other recipients will see (proposed:
// `defaultDisplayName`). Both are given back exactly as typed; nothing when cancelled. Clicking
// outside does not close it.
QCoro::Task<std::optional<PersoSharedVaultForm>> showPersoSharedVaultCreationForm(QWidget* context,
                                                                                  std::string defaultDisplayName);

}  // namespace tessaly

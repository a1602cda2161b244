#pragma once

#include <vector>

#include <QString>

#include "state/sharing/shared_changes_not_kept.h"

class QWidget;

namespace tessaly {

// What the user reads about changes a shared vault did not keep: for each shared
// vault, why (the access changed or was withdrawn) and which elements the changes were about, in
// the interface language; one paragraph per shared vault.
QString sharedChangesNotKeptMessage(const std::vector<SharedChangesNotKept>& notices);
QString sharedChangesNotKeptTitle();

// The window tells each such loss as it is found, in an information dialog, one at a time.
void installSharedChangesNotKeptNotice(QWidget* window);

}  // namespace tessaly

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "model/perso/perso_shared_vault_recipient.h"

namespace tessaly {

// One personal shared vault as the personal vault state shows it.
struct SharedVaultDTO {
    // The last "sharedVaultEditName" of its log; "..." while the log names none, the empty text
    // while the log is empty.
    std::string name = {};
    // In the order of their "sharedVaultAddRecipient" events.
    std::vector<PersoSharedVaultRecipient> recipients = {};
    // Set while the shared vault is in the personal vault's trash.
    std::optional<DateTime> deletedAt = {};

    // Each given field replaces the old one. The deletion date comes from a provider so that a
    // copy can also clear it.
    SharedVaultDTO copyWith(
        std::optional<std::string> newName = std::nullopt,
        std::optional<std::vector<PersoSharedVaultRecipient>> newRecipients = std::nullopt,
        const std::function<std::optional<DateTime>()>& newDeletedAt = nullptr) const;

    // "SharedVaultDTO(name: ..., recipients: [...], deletedAt: ...)".
    std::string toString() const;
};

}  // namespace tessaly

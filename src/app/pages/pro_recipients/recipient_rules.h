#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/pro/access_level.h"
#include "model/pro/pro_shared_vault_remote_data.h"

namespace tessaly {

// The shared vault of a professional shared element ("sv12/34" gives 12); none when the text
// before the first "/" is not "sv" and decimal digits.
std::optional<std::int64_t> sharedVaultIdOfElement(const std::string& elementId);

// What the recipients screen derives from the loaded list and the user's own address.
struct RecipientOverview {
    // The first recipient with the user's address, compared without case: servers and
    // administrators do not keep the case the user typed.
    std::optional<ProSharedVaultRecipientWithEmail> ownEntry;
    bool isOwner = false;
    // An owner whom no other recipient joins as owner.
    bool isLastOwner = false;
    // Owners, editors, readers and blind, each in list order.
    std::array<std::vector<ProSharedVaultRecipientWithEmail>, 4> groups;
};

RecipientOverview recipientOverview(const std::vector<ProSharedVaultRecipientWithEmail>& recipients,
                                    const std::string& ownEmail);

// The group a level is listed in: 0 for owners to 3 for blind.
int recipientGroupIndex(AccessLevel level);

// Whether the user may select and change a line of that level: the owners' lines only for an
// owner who is not the last one, the other lines for any owner.
bool mayEditRecipientLine(const RecipientOverview& overview, AccessLevel lineLevel);

// The only owner left out of the selection, when exactly one is.
std::optional<std::int64_t> soleUnselectedOwner(const std::vector<ProSharedVaultRecipientWithEmail>& recipients,
                                                const std::vector<std::int64_t>& selection);

// Adds (at the end, once) or removes the id. Selecting the sole unselected owner is refused and
// leaves the selection as it was: at least one owner always stays out of any bulk change.
// False when refused.
bool toggleRecipientSelection(std::vector<std::int64_t>& selection,
                              const std::vector<ProSharedVaultRecipientWithEmail>& recipients, std::int64_t recipientId,
                              bool willBeSelected);

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "model/exceptions/tessaly_exception.h"
#include "model/pro/access_level.h"
#include "model/views/trusted_contact_state.h"

namespace tessaly {

// The recipient screen of a personal shared vault. Each story works on the current personal
// vault (with none it ends without a callback), drives the loader and the synchronisation
// indicator, and tells the outcome through callbacks; a failure gives the app's own exception,
// or null, and is reported under the story's name.

using PersoSharedVaultStoryError = std::function<void(const TessalyException* error)>;

struct PersoSharedVaultAddRecipientRequest {
    // An element of the shared vault (its root folder, or its one credential).
    std::string elementId;
    PersoSharedVaultStoryError onError;
    std::function<void()> onNoInvitableContact;
    std::function<void()> onContactNotConfirmed;
    std::function<void()> onSuccess;
    // Answers the chosen contact's relationship identifier, or none.
    std::function<QCoro::Task<std::optional<std::string>>(std::vector<TrustedContactState> contacts)> chooseContact;
};
QCoro::Task<> storyPersoSharedVaultAddRecipient(PersoSharedVaultAddRecipientRequest request);

struct PersoSharedVaultRecipientRequest {
    std::string elementId;
    // None only when leaving a shared vault whose log never named me: it is then only dropped.
    std::optional<std::int64_t> recipientIndex;
    PersoSharedVaultStoryError onError;
    std::function<void()> onSuccess;
};
QCoro::Task<> storyPersoSharedVaultGiveOwnership(PersoSharedVaultRecipientRequest request);
QCoro::Task<> storyPersoSharedVaultRemoveOwnership(PersoSharedVaultRecipientRequest request);
QCoro::Task<> storyPersoSharedVaultExcludeRecipient(PersoSharedVaultRecipientRequest request);
// With my own recipient index.
QCoro::Task<> storyPersoSharedVaultLeave(PersoSharedVaultRecipientRequest request);

// My level on the element in the current personal vault; a reader's with none.
AccessLevel storyGetMyAccessLevel(const std::string& elementId);
AccessLevel storyGetRecipientAccessLevel(const std::string& elementId, std::int64_t recipientIndex);

}  // namespace tessaly

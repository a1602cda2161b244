#pragma once

#include <functional>
#include <string>

#include <qcorotask.h>

#include "model/vault_list/vault_public_description.h"
#include "vaults/unlock/unlock_callbacks.h"

namespace tessaly {

// True while storyOnSelectVaultForUnlock runs: the browser-extension requests refuse a second
// unlock meanwhile.
extern bool unlockInProgress;

// What the unlock of the vault the user picked receives from the vault list screen.
struct UnlockStoryRequest {
    VaultPublicDescription description;
    std::string cancelLabel;
    std::string unlockTitle;
    AskNewMasterPassword askNewMasterPassword;
    ShowEmailConfirmation showEmailConfirmation;
    AskPassword askPassword;
    UnlockErrorCallback onError;
    std::function<void()> onUnlocked;
};

// The unlock of the vault the user picked: a personal vault through PersoAuthenticationProcess,
// a professional one through the professional authentication process. On success the vault
// becomes current and onUnlocked is called. Any exception is reported with the context
// "storyOnSelectVaultForUnlock" and no callback is called; cancelling the prompt ends quietly.
QCoro::Task<> storyOnSelectVaultForUnlock(UnlockStoryRequest request);

}  // namespace tessaly

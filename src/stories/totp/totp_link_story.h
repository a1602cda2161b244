#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "core/uri.h"
#include "stories/totp/totp_stories.h"

namespace tessaly {

class InternetAccountState;

// The vault a user picked for a one-time-password key; no index when the user cancelled.
struct ChosenVault {
    std::optional<std::int64_t> index;
    bool isPro = false;
};

// What the screens do for a one-time-password link; installed once while the interface runs.
struct TotpLinkCallbacks {
    // Shows the vault choice and unlocks the chosen vault.
    std::function<QCoro::Task<ChosenVault>()> requestChooseVault;
    // (name, login): add the key to this one matching account?
    std::function<QCoro::Task<bool>(std::string name, std::string login)> requestConfirmationToEditAccount;
    std::function<QCoro::Task<bool>()> requestConfirmationToCreateAccount;
    // Opens the account creation screen filled with the link's data.
    std::function<void(TotpInitialData data)> onStartInternetAccountCreation;
    // The matching accounts as "name (login)" lines: add the key to one of them?
    std::function<QCoro::Task<bool>(std::string matchList)> onRequestConfirmationToEditAnExistingAccount;
    // The picked account's identifier, or none.
    std::function<QCoro::Task<std::optional<std::string>>(
        std::vector<std::shared_ptr<const InternetAccountState>> matches)>
        onRequestToPickAnAccount;
    std::function<void(std::string name)> onAccountEdited;
    std::function<void()> onAccountUpdateError;
};

// An "otpauth" link opened in the app: its key goes to the one account it names, after
// confirmation, or starts a new account.
class TotpLinkStory {
public:
    TotpLinkStory() = delete;

    static TotpLinkCallbacks& callbacks();

    // Takes a link that passed TotpStories::validateTotpUri; never fails. The key is queued on
    // the account, the vault synchronised, and only then the account reported edited.
    static QCoro::Task<> handleTotpLink(Uri uri);
};

}  // namespace tessaly

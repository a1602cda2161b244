/*
 * Takes a one-time-password key from a link to an account in a vault the user chooses. The work is
 * a chain of questions asked through installed callbacks, and the number of matching accounts
 * decides its course: none starts a creation, one asks to confirm, several ask to confirm and then
 * to pick. The callbacks are shared process-wide and have to be installed before the first link
 * arrives. Failures outside the account update surface as exceptions that the public entry point
 * absorbs and reports.
 */
#include "stories/totp/totp_link_story.h"

#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "core/unicode_lower_case.h"
#include "model/views/internet_account_state.h"
#include "model/views/unlocked_vault_elements.h"
#include "platform/async/attempt.h"
#include "state/credentials/search_state.h"
#include "stories/credentials/credential_vault.h"
#include "stories/story_pattern.h"

namespace tessaly {

namespace {

using AccountList = std::vector<std::shared_ptr<const InternetAccountState>>;

// An account of the link's site (an address or the name holds the issuer) with the link's very
// login. A link without a login names no account.
bool matchesLink(const InternetAccountState& account, const TotpInitialData& data)
{
    // The login must be equal to the letter, case included, whereas the lower-cased issuer only
    // has to occur somewhere: "Example" matches an account named "My Example shop".
    if (!data.login || account.login() != *data.login) return false;
    const std::string issuer = unicodeLowerCase(data.issuer);
    for (const std::string& url : account.urls()) {
        if (url.find(issuer) != std::string::npos) return true;
    }
    return unicodeLowerCase(account.name()).find(issuer) != std::string::npos;
}

// Names the absent callback in a StateError, where calling an empty std::function would throw a
// std::bad_function_call that says nothing. It returns its argument by reference, so the callback
// must outlive the call; those passed here live in a static.
template <typename Callback>
const Callback& installed(const Callback& callback, const char* name)
{
    if (!callback) throw StateError(std::string("The one-time-password link callback is not installed: ") + name);
    return callback;
}

// Queues the key on the account, sends it, and only then tells the user.
QCoro::Task<> addKeyTo(std::shared_ptr<CredentialVault> vault, std::shared_ptr<const InternetAccountState> account,
                       TotpUrlDescriptor totp)
{
    const TotpLinkCallbacks& callbacks = TotpLinkStory::callbacks();
    // The step refers to this coroutine's own parameters. That holds because the coroutine frame
    // stays alive, suspended on the run below, until the step has ended.
    std::function<QCoro::Task<>()> step = [&vault, &account, &totp]() -> QCoro::Task<> {
        co_await vault->editInternetAccountTotp(account->id(), totp);
        // If the synchronisation fails after the edit, the step as a whole fails and the user is
        // told of an error, although the key is already queued on the account.
        co_await vault->launchFullSynchro();
    };
    auto run = runStoryStep("handleTotpLink", std::move(step));
    if (!co_await std::move(run)) {
        installed(callbacks.onAccountUpdateError, "onAccountUpdateError")();
        co_return;
    }
    setSearch(account->name());
    installed(callbacks.onAccountEdited, "onAccountEdited")(account->name());
}

QCoro::Task<> handleSteps(Uri uri)
{
    const TotpLinkCallbacks& callbacks = TotpLinkStory::callbacks();
    const ChosenVault chosen = co_await installed(callbacks.requestChooseVault, "requestChooseVault")();
    if (!chosen.index) co_return;
    // The link is read only after the vault choice, so a malformed "digits" or "period" value
    // raises its exception once the user has already picked a vault.
    TotpInitialData data = TotpStories::extractDataFromUri(uri);
    // Kept as an import keeps it: a key every export can write.
    data.totp = data.totp.withLinkForm();
    const auto vault = credentialVaultAt(*chosen.index, chosen.isPro);
    if (!vault) throw StateError("The chosen vault is not open");
    AccountList matches;
    for (const auto& account : vault->unlockedElements()->internetAccounts()) {
        if (matchesLink(*account, data)) matches.push_back(account);
    }
    if (matches.empty()) {
        installed(callbacks.onStartInternetAccountCreation, "onStartInternetAccountCreation")(std::move(data));
        co_return;
    }
    if (matches.size() == 1) {
        const auto& account = matches.front();
        const bool editing = co_await installed(callbacks.requestConfirmationToEditAccount,
                                                "requestConfirmationToEditAccount")(account->name(), account->login());
        if (editing) {
            co_await addKeyTo(vault, account, std::move(data.totp));
            co_return;
        }
        // Refusing the single match still leaves the offer to create a new account. With several
        // matches, a refusal further down ends the story at once.
        const bool creating =
            co_await installed(callbacks.requestConfirmationToCreateAccount, "requestConfirmationToCreateAccount")();
        if (creating) {
            installed(callbacks.onStartInternetAccountCreation, "onStartInternetAccountCreation")(std::move(data));
        }
        co_return;
    }
    std::string list;
    for (const auto& account : matches) {
        if (!list.empty()) list += "\n";
        list += account->name() + " (" + account->login() + ")";
    }
    const bool editing = co_await installed(callbacks.onRequestConfirmationToEditAnExistingAccount,
                                            "onRequestConfirmationToEditAnExistingAccount")(std::move(list));
    if (!editing) co_return;
    const std::optional<std::string> picked =
        co_await installed(callbacks.onRequestToPickAnAccount, "onRequestToPickAnAccount")(matches);
    if (!picked) co_return;
    // The picker answers with an identifier, so the account is found again among the matches. An
    // identifier from outside the list is an error, not a cancellation.
    for (const auto& account : matches) {
        if (account->id() == *picked) {
            co_await addKeyTo(vault, account, std::move(data.totp));
            co_return;
        }
    }
    throw StateError("The picked account is not among the matching accounts");
}

}  // namespace

TotpLinkCallbacks& TotpLinkStory::callbacks()
{
    // Built on first use and kept until the process exits, so the references the steps hold across
    // their awaits stay valid. The interface installs its callbacks by writing through the
    // returned reference.
    static TotpLinkCallbacks installedCallbacks;
    return installedCallbacks;
}

QCoro::Task<> TotpLinkStory::handleTotpLink(Uri uri)
{
    // The link carries the secret itself, so the log gets the story's name and nothing of the
    // link.
    errorReporter().addLog("handleTotpLink");
    auto steps = handleSteps(std::move(uri));
    co_await attempt(std::move(steps), "TotpLinkStory.handleTotpLink");
}

}  // namespace tessaly

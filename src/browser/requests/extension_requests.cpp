/*
 * Serves the requests a browser extension sends, one JSON object in and one answer out.
 * handleBrowserExtensionMessages checks that a kind is present and hands the request to dispatch,
 * which logs the kind, restarts the autolock delays and picks the handler by name. Handlers look
 * up the vault, check the account's access level where secrets are read or changed, then act.
 * Exceptions from any of them end in the outer function, which reports them and answers with a
 * generic error. The unlock mark is the one state shared between requests.
 */
#include "browser/requests/extension_requests.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "browser/requests/extension_vault.h"
#include "browser/requests/password_shield_memo.h"
#include "browser/requests/vault_list_content.h"
#include "browser/server/browser_ui_events.h"
#include "browser/server/channel_envelope.h"
#include "core/error_reporter_interface.h"
#include "core/http_basic.h"
#include "core/json_read.h"
#include "core/safe_uri.h"
#include "model/exceptions/app_exceptions.h"
#include "platform/async/frame_linkage.h"
#include "state/app/loading_state.h"
#include "stories/clipboard/clipboard_stories.h"
#include "stories/generators/tessaly_password_generator.h"
#include "stories/totp/totp_stories.h"
#include "vaults/vault_app_hooks.h"

// Requests, their arguments and their answers:
//   "ping"                                                 {"pong": true}
//   "unlockVault" vaultId                                  {"success": true}; {"success": false} when the
//                                                          user leaves the prompt; {"success": false,
//                                                          "error": "unlock_in_progress"}
//   "lockVault" vaultId                                    {}
//   "getVaultListContent"                                  {"persoVaults", "proVaults"}
//   "getAccountCredentials" vaultId accountId              {"login", "password", "passwordShield"}
//   "copyPassword" vaultId accountId                       {}
//   "getAccountTotp" vaultId accountId                     {"totp", "remainingSeconds"}
//   "getHttpBasicAuthenticatedUrl" vaultId accountId url   {"authenticatedUrl"}
//   "generateStrongPassword"                               {"generatedPassword"}
//   "createAccountInVault" vaultId url? login? password?   {"success": true}
//   "updateAccountInVault" vaultId accountId newLogin? newPassword?   {"success": true}
//   "addUrlToAccount" vaultId? url? accountId?             {"success": true}; {"success": false}
// The writing kinds answer {"success": false, "error": "vault_locked_or_missing"} without such an
// unlocked vault. Unknown kinds: {"error": "unknwown_request"} (the spelling the extensions test
// for); no "request": {"error": "missing_request"}; any failure: {"error": "contract_error"}.

namespace tessaly {

namespace {

constexpr const char* kContext = "handleBrowserExtensionMessages";
constexpr const char* kVaultRootFolderId = "0_0";
constexpr int kGeneratedPasswordLength = 18;

// Covers the whole app, not one vault: while a prompt is open for vault 1, a request to unlock
// vault 2 is turned away too.
bool g_unlockInProgress = false;

// A request the account's access level does not allow; the text names the level and the kind only.
class ExtensionAccessRefused final : public std::runtime_error {
public:
    ExtensionAccessRefused(AccessLevel level, const std::string& kind)
        : std::runtime_error("Access level " + std::string(level.toString()) + " refuses " + kind)
    {
    }
};

// A value_ref only refers to its argument, so the object is built at once, while the arguments are
// still alive. Do not store the list.
boost::json::object answer(std::initializer_list<std::pair<boost::json::string_view, boost::json::value_ref>> entries)
{
    return boost::json::object(entries);
}

// Deliberately one answer for both cases: the extension is not told whether the vault is locked or
// absent.
boost::json::object lockedOrMissing()
{
    return answer({{"success", false}, {"error", "vault_locked_or_missing"}});
}

// Holds the global loader from the first write of a request to its end. A hold, not a show: the
// end of a request hides no loader a story still shows, nor does a story's hide end the hold.
class RequestLoader {
public:
    void show()
    {
        // Repeated calls keep the first hold, so a handler may call show() without knowing whether
        // one is already held.
        if (!m_hold) m_hold.emplace();
    }
    void release() { m_hold.reset(); }

private:
    std::optional<LoaderHold> m_hold;
};

// Clears the app-wide unlock mark however the request ends.
struct UnlockMark {
    UnlockMark() { g_unlockInProgress = true; }
    ~UnlockMark() { g_unlockInProgress = false; }
    // A copy's destructor would clear the mark while the original request is still waiting at the
    // prompt.
    UnlockMark(const UnlockMark&) = delete;
    UnlockMark& operator=(const UnlockMark&) = delete;
};

struct FoundAccount {
    std::shared_ptr<ExtensionVault> vault;
    // Keeps the account's state alive.
    std::shared_ptr<const UnlockedVaultElements> elements;
    // Points into `elements` and is set once findAccount returns; it must not be used after
    // `elements` is released.
    const InternetAccountState* account = nullptr;
};

// The professional vault of that index, else the personal one; its unlocked state must hold the
// account.
FoundAccount findAccount(std::int64_t vaultId, const std::string& accountId)
{
    const ExtensionVaultLookup& lookup = extensionVaultLookup();
    std::shared_ptr<ExtensionVault> vault = lookup.proVault(vaultId);
    if (!vault) vault = lookup.persoVault(vaultId);
    if (!vault) throw ProbableMultipleInstallationsException("No vault with id " + std::to_string(vaultId));
    auto elements = vault->unlockedElements();
    // The personal vault is tried only when no professional one has this index. If professional
    // vault 2 is locked, this throws even when personal vault 2 is unlocked, whereas
    // unlockedVault(2) would return the personal one.
    if (!elements) throw LockedVaultException(vaultId);
    const auto& accounts = elements->internetAccounts();
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&accountId](const auto& account) { return account->id() == accountId; });
    if (found == accounts.end()) {
        throw ProbableMultipleInstallationsException("No account with id " + accountId + " in vault " +
                                                     std::to_string(vaultId));
    }
    // Taken before `elements` is moved below. Moving the shared pointer leaves the vault's state
    // where it is, so the address stays valid.
    const InternetAccountState* account = found->get();
    return FoundAccount{std::move(vault), std::move(elements), account};
}

// The account's secrets, for a level that may see them.
FoundAccount findReadableAccount(const boost::json::object& request, const std::string& kind)
{
    FoundAccount found = findAccount(json::read<json::Integer>(request, "vaultId"),
                                     json::read<json::Text>(request, "accountId"));
    // The level is asked for after the lookup, so an unknown account raises the lookup's error and
    // not an access refusal. The four kinds that hand out secrets all come through here.
    const AccessLevel access = found.vault->accessLevel(found.account->id());
    if (!access.canSeeSecrets()) throw ExtensionAccessRefused(access, kind);
    return found;
}

// The unlocked professional vault of that index, else the unlocked personal one.
std::shared_ptr<ExtensionVault> unlockedVault(std::int64_t vaultId)
{
    const ExtensionVaultLookup& lookup = extensionVaultLookup();
    // Requires the vault to be unlocked as part of the match, so a locked professional vault does
    // not hide an unlocked personal one of the same index. The result is null when neither is
    // open.
    if (auto pro = lookup.proVault(vaultId); pro && pro->unlockedElements()) return pro;
    if (auto perso = lookup.persoVault(vaultId); perso && perso->unlockedElements()) return perso;
    return nullptr;
}

void requireUpdateAccess(const ExtensionVault& vault, const std::string& accountId, const std::string& kind)
{
    // Writing needs its own right: a level that may see secrets is not enough. Callers check this
    // before the first edit, so a refusal leaves the account unchanged.
    const AccessLevel access = vault.accessLevel(accountId);
    if (!access.canUpdateSecrets()) throw ExtensionAccessRefused(access, kind);
}

void restartAutolockDelays()
{
    const ExtensionVaultLookup& lookup = extensionVaultLookup();
    for (const VaultPublicDescription& description : lookup.descriptions()) {
        const std::int64_t index = vaultIndex(description);
        // The index alone does not tell the kind of vault, so the description's type chooses the
        // lookup.
        const auto vault = std::holds_alternative<ProVaultPublicDescription>(description) ? lookup.proVault(index)
                                                                                         : lookup.persoVault(index);
        // Locked vaults are skipped, as is a description for which the lookup finds no vault.
        if (vault && vault->unlockedElements()) vault->resetAutolockDelay();
    }
}

// Credentials go only into an https address of one of the account's own sites (same host and
// stated port as one of its https addresses), never into whatever address the request names.
bool isOwnHttpsSite(const InternetAccountState& account, const Uri& uri)
{
    // If the account's only address is https on host A with no port, any path on A passes, while
    // plain http, a subdomain of A or port 8443 on A is refused.
    if (uri.scheme() != "https" || uri.host().empty()) return false;
    return std::ranges::any_of(account.urls(), [&uri](const std::string& url) {
        const Uri own = parseUnsafeUri(url);
        return own.scheme() == "https" && own.host() == uri.host() && own.port() == uri.port();
    });
}

std::string cutAtQueryAndFragment(std::string url)
{
    // Cuts at whichever mark comes first: both /a?x#y and /a#y?x end as /a.
    if (const auto query = url.find('?'); query != std::string::npos) url.resize(query);
    if (const auto fragment = url.find('#'); fragment != std::string::npos) url.resize(fragment);
    return url;
}

QCoro::Task<boost::json::object> unlockVault(boost::json::object request)
{
    // Tested before the mark is made. If the mark came first, a refused second request would clear
    // it on leaving while the first prompt is still open. There is no await between the two steps,
    // so another request cannot slip in there.
    if (g_unlockInProgress) co_return answer({{"success", false}, {"error", "unlock_in_progress"}});
    const UnlockMark mark;
    const std::int64_t vaultId = json::read<json::Integer>(request, "vaultId");
    // A local copy, so the handler being awaited survives if another is installed while the prompt
    // is open.
    const auto onUnlock = BrowserUIEvents::onUnlockVaultBrowserRequest;
    if (!onUnlock) throw std::logic_error("No unlock handler has been installed.");
    co_await onUnlock(vaultId);
    // The prompt may have been left without unlocking: the request ends there too.
    if (!unlockedVault(vaultId)) co_return answer({{"success", false}});
    // Reached only when the vault really is unlocked, so an abandoned prompt causes no refresh.
    broadcastRefreshVaultsInBrowserExtensions();
    co_return answer({{"success", true}});
}

QCoro::Task<boost::json::object> lockVault(boost::json::object request)
{
    const std::int64_t vaultId = json::read<json::Integer>(request, "vaultId");
    const auto onLock = BrowserUIEvents::onLockVaultBrowserRequest;
    if (!onLock) throw std::logic_error("No lock handler has been installed.");
    // Awaited before the broadcast, so extensions are told to refresh after the lock handler has
    // finished.
    co_await onLock(vaultId);
    broadcastRefreshVaultsInBrowserExtensions();
    co_return boost::json::object();
}

boost::json::object getAccountCredentials(const boost::json::object& request)
{
    const FoundAccount found = findReadableAccount(request, "getAccountCredentials");
    const DetailedStrength strength = passwordShieldStrength(*found.account);
    return answer({{"login", found.account->login()},
                   {"password", found.account->password()},
                   {"passwordShield", passwordShieldWord(strength.agg)}});
}

QCoro::Task<boost::json::object> copyPassword(boost::json::object request)
{
    // Kept in the coroutine across the await, so the account stays alive until the copy is done.
    const FoundAccount found = findReadableAccount(request, "copyPassword");
    // Cleared 45 seconds later whatever the vault's clipboard preference.
    co_await clipboardStoryHooks().copy(found.account->password(), true, true);
    co_return boost::json::object();
}

boost::json::object getAccountTotp(const boost::json::object& request)
{
    const FoundAccount found = findReadableAccount(request, "getAccountTotp");
    const auto& totp = found.account->totp();
    // An account without a TOTP counts as a failure, so the extension receives contract_error and
    // not an empty code.
    if (!totp) throw ProbableMultipleInstallationsException("No TOTP in account.");
    return answer({{"totp", TotpStories::generateTotp(*totp)}, {"remainingSeconds", TotpStories::remainingTotpSeconds(*totp)}});
}

boost::json::object getHttpBasicAuthenticatedUrl(const boost::json::object& request)
{
    const FoundAccount found = findReadableAccount(request, "getHttpBasicAuthenticatedUrl");
    const Uri uri = parseUnsafeUri(json::read<json::Text>(request, "url"));
    // Checked before the URL is built, so login and password are never joined to a foreign
    // address.
    if (!isOwnHttpsSite(*found.account, uri)) {
        throw std::invalid_argument("HTTP Basic credentials are only put into an https address of the account's sites");
    }
    return answer({{"authenticatedUrl",
                    buildHttpBasicUrl(uri, found.account->login(), found.account->password()).toString()}});
}

QCoro::Task<boost::json::object> createAccountInVault(boost::json::object request, RequestLoader* loader)
{
    const std::int64_t vaultId = json::read<json::Integer>(request, "vaultId");
    const std::optional<std::string> url = json::readOptional<json::Text>(request, "url");
    std::string login = json::readOptional<json::Text>(request, "login").value_or("");
    std::string password = json::readOptional<json::Text>(request, "password").value_or("");
    // Without an address the account gets none (not "://") and is named after its login.
    std::string name;
    std::vector<std::string> urls;
    if (url && !url->empty()) {
        const Uri address = parseUnsafeUri(*url);
        name = address.host();
        // Stores what getSafeOrigin returns, not the address as sent. An address without a host
        // adds no entry.
        if (!address.host().empty()) urls.push_back(getSafeOrigin(address));
    }
    // With no url and the login "user1", the account is named "user1" and has no addresses.
    if (name.empty()) name = login;
    loader->show();
    const auto vault = unlockedVault(vaultId);
    if (!vault) co_return lockedOrMissing();
    // Comes after the vault check, so a locked vault is reported as such even when the request
    // also lacks a name.
    if (name.empty()) throw std::invalid_argument("An account needs an address or a login to be named after");
    co_await vault->createInternetAccount(std::move(login), std::move(name), kVaultRootFolderId, std::move(password),
                                          std::move(urls));
    co_return answer({{"success", true}});
}

QCoro::Task<boost::json::object> updateAccountInVault(boost::json::object request, RequestLoader* loader)
{
    const std::int64_t vaultId = json::read<json::Integer>(request, "vaultId");
    const std::string accountId = json::read<json::Text>(request, "accountId");
    const std::optional<std::string> newLogin = json::readOptional<json::Text>(request, "newLogin");
    const std::optional<std::string> newPassword = json::readOptional<json::Text>(request, "newPassword");
    loader->show();
    const auto vault = unlockedVault(vaultId);
    if (!vault) co_return lockedOrMissing();
    requireUpdateAccess(*vault, accountId, "updateAccountInVault");
    // Empty counts as absent, so this request cannot blank a login or a password; with neither
    // given it still answers success. The login is edited first, and if that throws the password
    // is not touched.
    if (newLogin && !newLogin->empty()) co_await vault->editInternetAccountLogin(accountId, *newLogin);
    if (newPassword && !newPassword->empty()) co_await vault->editInternetAccountPassword(accountId, *newPassword);
    co_return answer({{"success", true}});
}

QCoro::Task<boost::json::object> addUrlToAccount(boost::json::object request, RequestLoader* loader)
{
    const std::optional<std::int64_t> vaultId = json::readOptional<json::Integer>(request, "vaultId");
    const std::optional<std::string> url = json::readOptional<json::Text>(request, "url");
    const std::optional<std::string> accountId = json::readOptional<json::Text>(request, "accountId");
    // Missing fields are answered with a plain success false, before the loader shows and without
    // a reported exception, unlike missing fields in the other kinds.
    if (!url || url->empty() || !accountId || !vaultId) co_return answer({{"success", false}});
    loader->show();
    const auto vault = unlockedVault(*vaultId);
    if (!vault) co_return lockedOrMissing();
    requireUpdateAccess(*vault, *accountId, "addUrlToAccount");
    // The query and fragment are dropped before storing, since they belong to one visit and may
    // carry session data.
    co_await vault->addInternetAccountUrl(*accountId, cutAtQueryAndFragment(*url));
    co_return answer({{"success", true}});
}

QCoro::Task<RequestAnswer> dispatch(boost::json::object request, RequestLoader* loader)
{
    // at() throws on a missing key; the caller has already checked that "request" is there.
    const boost::json::value& kindValue = request.at("request");
    // Logs the kind alone, never the arguments, which may hold passwords. A kind that is not a
    // string is logged by its JSON type, before the read below deals with it.
    errorReporter().addLog(std::string(kContext) + " " +
                           (kindValue.is_string() ? std::string(kindValue.get_string()) : std::string(json::typeName(kindValue))));
    // Any request that gets this far counts as activity, even a ping or an unknown kind, and
    // extends the delay of each unlocked vault.
    restartAutolockDelays();
    const std::string kind = json::read<json::Text>(request, "request");
    if (kind == "ping") co_return answer({{"pong", true}});
    // Moving the request is fine because the branch returns at once, so no later comparison sees
    // the emptied object.
    if (kind == "unlockVault") co_return co_await unlockVault(std::move(request));
    if (kind == "lockVault") co_return co_await lockVault(std::move(request));
    // This answer is passed on as finished JSON text, without building an object first as the
    // other kinds do.
    if (kind == "getVaultListContent") co_return RequestAnswer::fromCompactJson(getVaultListContentJson(lendMessageBuffer()));
    if (kind == "getAccountCredentials") co_return getAccountCredentials(request);
    if (kind == "copyPassword") co_return co_await copyPassword(std::move(request));
    if (kind == "getAccountTotp") co_return getAccountTotp(request);
    if (kind == "getHttpBasicAuthenticatedUrl") co_return getHttpBasicAuthenticatedUrl(request);
    if (kind == "generateStrongPassword") {
        co_return answer({{"generatedPassword", TessalyPasswordGenerator::generateRandomPassword(kGeneratedPasswordLength)}});
    }
    if (kind == "createAccountInVault") co_return co_await createAccountInVault(std::move(request), loader);
    if (kind == "updateAccountInVault") co_return co_await updateAccountInVault(std::move(request), loader);
    if (kind == "addUrlToAccount") co_return co_await addUrlToAccount(std::move(request), loader);
    co_return answer({{"error", "unknwown_request"}});
}

}  // namespace

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<RequestAnswer> handleBrowserExtensionMessages(boost::json::object request)
{
    // Answered before dispatch, so such a message is not logged and does not restart the autolock
    // delays.
    if (!request.contains("request")) co_return answer({{"error", "missing_request"}});
    // Declared outside the try, so the pointer given to dispatch stays valid throughout and the
    // hold lasts until a failure has been reported.
    RequestLoader loader;
    std::exception_ptr failure;
    try {
        auto served = dispatch(std::move(request), &loader);
        co_return co_await served;
    } catch (...) {
        failure = std::current_exception();
    }
    // The details go to the error reporter; the extension learns only that the request failed.
    errorReporter().reportException(failure, kContext);
    co_return answer({{"error", "contract_error"}});
}
TESSALY_IGNORE_FRAME_LINKAGE_END

bool browserUnlockInProgress()
{
    // True from the moment an unlockVault request is accepted until it ends, whether by success,
    // by a left prompt or by an exception.
    return g_unlockInProgress;
}

}  // namespace tessaly

/*
 * Connects accounts at partner services with the accounts in the user's vaults: signing in,
 * importing, creating and editing. A protocol link first has a vault chosen, then signs in with a
 * known account, imports one by its token, or leads to the creation screen. Partner calls go
 * through connector_api, local changes through the connector vault, and screens through function
 * slots, most of which must be set when they are reached. Creation, import and e-mail edits change
 * the partner first and the vault second, so a failure between the two leaves the partner ahead.
 */
#include "stories/connectors/connector_stories.h"

#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/safe_uri.h"
#include "core/state_error.h"
#include "core/user_error_text.h"
#include "model/connectors/button_config.h"
#include "model/connectors/imported_account_data.h"
#include "model/json_support/to_map_array.h"
#include "platform/api/connector/connector_api.h"
#include "platform/api/personal/tessaly_api.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/async/attempt.h"
#include "platform/native/open_url.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/credentials/element_lists.h"
#include "state/credentials/search_state.h"
#include "stories/connectors/connector_vault.h"
#include "stories/credentials/credential_stories.h"
#include "stories/generators/tessaly_password_generator.h"
#include "stories/story_pattern.h"
#include "vaults/setup/protocol_link.h"

namespace tessaly {

namespace {

// Shared by import and creation, so both give their accounts passwords of the same length.
constexpr int kConnectorPasswordLength = 18;
constexpr const char* kLinkContext = "ConnectorStories.handleConnectorLink";

std::vector<boost::json::object> toObjects(const std::vector<SharedFieldStructure>& fields)
{
    std::vector<boost::json::object> objects;
    objects.reserve(fields.size());
    for (const SharedFieldStructure& field : fields) objects.push_back(field.toMap());
    return objects;
}

// The partner's one-time sign-in, opened in the external browser. The address comes from the
// partner's server: only a web page is handed to the desktop, never another scheme's handler.
QCoro::Task<> connectAndOpen(std::string partnerUrl, std::string userId, std::string password,
                             std::optional<std::string> buttonId)
{
    // The user id is copied, not moved, because the query below needs it again.
    const connector_api::ConnectorConnectResult result =
        co_await connector_api::connect(partnerUrl, userId, std::move(password), std::move(buttonId));
    const std::string scheme = parseUnsafeUri(result.redirectionUri).scheme();
    // Checked before the connection token is put in a query, so an address with another scheme,
    // such as "file:", throws before anything is opened.
    if (scheme != "https" && scheme != "http") {
        throw std::runtime_error("The partner's sign-in address is not a web address");
    }
    QueryParameters query{{"userId", userId}, {"connectionToken", result.connectionToken}};
    co_await serviceOpenUrl(result.redirectionUri, std::move(query));
}

// The first connector account of the current vault for that partner and, when given, that user.
std::shared_ptr<const ConnectorAccountState> findConnectorAccount(const std::string& url,
                                                                  const std::optional<std::string>& userId)
{
    for (const auto& account : *connectorAccountListState().value()) {
        if (account->url() != url) continue;
        // An empty user id filters nothing, just like a missing one; the first account of the
        // partner in list order is then taken.
        if (userId && !userId->empty() && account->login() != *userId) continue;
        return account;
    }
    return nullptr;
}

// The login is compared again because the lookup ignores an empty user id and could return another
// user's account. The password comparison keeps an older account of the same user from passing for
// the one just imported.
bool holdsImportedAccount(const std::string& url, const std::string& userId, const std::string& password)
{
    const auto account = findConnectorAccount(url, userId);
    return account && account->login() == userId && account->password() == password;
}

// Returns a reference to the slot itself, so a caller that awaits the slot's task should copy the
// function first. An unset slot raises StateError with its name.
template <class Slot>
const Slot& requireSlot(const Slot& slot, const char* name)
{
    if (!slot) throw StateError(std::string("No connector screen for ") + name);
    return slot;
}

// None when the address does not parse or has no host; the title prompt is still shown, just
// without a suggestion.
std::optional<std::string> partnerHost(const std::string& url)
{
    const std::optional<Uri> uri = Uri::parse(url);
    if (!uri || uri->host().empty()) return std::nullopt;
    return uri->host();
}

// Deals with a failed sign-in itself: the user is told through onConnectError, and the failure
// does not travel on to handleConnectorLink, which would announce it again through
// onLinkStoryError.
QCoro::Task<> signIn(std::shared_ptr<const ConnectorAccountState> account, std::string buttonId)
{
    auto signingIn = connectAndOpen(account->url(), account->login(), account->password(), std::move(buttonId));
    const auto signedIn = co_await attempt(std::move(signingIn));
    if (signedIn.succeeded()) co_return;
    requireSlot(ConnectorStories::onConnectError, "onConnectError")(userErrorText(signedIn.failure()));
    errorReporter().reportException(signedIn.failure(), kLinkContext);
}

QCoro::Task<> storeImportedAccount(ImportedAccountData imported, std::string title, std::string password,
                                   std::string url, std::int64_t vaultIndex, bool isPro)
{
    // Asked for again on each try, so a retry from importAccount does not hold on to the vault
    // object of the failed one.
    const auto vault = requireConnectorVault(vaultIndex, isPro);
    co_await vault->createConnectorAccount(toObjects(imported.userData), imported.userId, title, std::move(password),
                                           std::move(url));
    requireSlot(ConnectorStories::onAccountCreationSuccess, "onAccountCreationSuccess")(title);
    setSearch(title);
}

// The partner's account, imported under a title asked first: until the title is known nothing
// has changed at the partner.
QCoro::Task<> importAccount(std::string url, std::string token, std::int64_t vaultIndex, bool isPro)
{
    // handleConnectorLink has already shown the loader; it goes away while the title prompt waits
    // and comes back once there is a title.
    hideLoader();
    // A copy: a prompt's coroutine lives on its function, which the hub may replace meanwhile.
    const auto askTitle =
        requireSlot(ConnectorStories::onRequestAccountNameForAutoImport, "onRequestAccountNameForAutoImport");
    const std::optional<std::string> title = co_await askTitle(partnerHost(url));
    // An empty title counts as a cancelled prompt.
    if (!title || title->empty()) co_return;
    showLoader();

    // Shared because the same secret serves every try at storing the account and is also handed to
    // the onImportedPasswordNotStored prompt, which can keep its own reference.
    const auto password =
        std::make_shared<const SecretText>(TessalyPasswordGenerator::generateRandomPassword(kConnectorPasswordLength));
    auto exporting = connector_api::exportAccountWithToken(url, std::move(token), password->text());
    auto exported = co_await attempt(std::move(exporting));
    if (exported.failed()) {
        errorReporter().reportException(exported.failure(), kLinkContext);
        requireSlot(ConnectorStories::onImportDataError, "onImportDataError")(userErrorText(exported.failure()));
        co_return;
    }
    // From here on the partner knows the account by this password alone: it stays until the
    // vault holds it, or the user has seen it.
    const ImportedAccountData imported = exported.takeValue();
    // Each pass tries to store the same account with the same password. The loop ends when that
    // succeeds, when the vault turns out to hold the account after all, or when the prompt answers
    // false; true starts another pass. The export is not repeated, as the partner has already
    // completed it.
    for (;;) {
        auto storing = storeImportedAccount(imported, *title, password->text(), url, vaultIndex, isPro);
        const auto stored = co_await attempt(std::move(storing));
        if (stored.succeeded()) co_return;
        hideLoader();
        errorReporter().reportException(stored.failure(), kLinkContext);
        requireSlot(ConnectorStories::onAccountCreationError,
                    "onAccountCreationError")(userErrorText(stored.failure()));
        // A synchronisation that failed after the account was queued still leaves it in the vault.
        if (holdsImportedAccount(url, imported.userId, password->text())) co_return;
        const auto keep = requireSlot(ConnectorStories::onImportedPasswordNotStored, "onImportedPasswordNotStored");
        auto asking = keep(imported.userId, password);
        if (!co_await std::move(asking)) co_return;
        showLoader();
    }
}

// Looks for the account in the local list first, then once more after a full synchronisation,
// since the list may be behind. Only when both lookups find nothing is the partner check made, so
// a link to an account the user already has skips it.
QCoro::Task<> followConnectorLink(Uri link, std::int64_t vaultIndex, bool isPro)
{
    const std::optional<std::string> url = linkQueryParameter(link, "url");
    const std::optional<std::string> buttonId = linkQueryParameter(link, "buttonId");
    if (!url || !buttonId) throw StateError("A connector link without its url or buttonId");
    const std::optional<std::string> userId = linkQueryParameter(link, "userId");

    auto account = findConnectorAccount(*url, userId);
    if (!account) {
        co_await requireConnectorVault(vaultIndex, isPro)->launchFullSynchro();
        account = findConnectorAccount(*url, userId);
    }
    if (!account) {
        const bool partner = co_await tessalyApi()->checkIsPartner(*url);
        if (!partner) {
            requireSlot(ConnectorStories::onNotAPartnerError, "onNotAPartnerError")();
            co_return;
        }
    }
    // Requested before the paths split, so a failure here stops the link before any sign-in,
    // import or creation screen. Only the creation screen uses the fields.
    const ButtonConfig config = co_await connector_api::getConnectorButtonConfig(*url, *buttonId);
    if (account) {
        co_await signIn(std::move(account), *buttonId);
        co_return;
    }
    // A token that is present and not empty selects the import; otherwise the user creates the
    // account by hand.
    const std::optional<std::string> token = linkQueryParameter(link, "connectionToken");
    if (token && !token->empty()) {
        co_await importAccount(*url, *token, vaultIndex, isPro);
        co_return;
    }
    requireSlot(ConnectorStories::onGoToCreateConnectorAccount, "onGoToCreateConnectorAccount")(*url, *buttonId,
                                                                                                config.fields);
}

// Gives the vault's index and whether it is professional; no index means that none was chosen.
// Being a coroutine, it turns an unset slot into a failure of its task, which the attempt in
// handleConnectorLink catches.
QCoro::Task<std::pair<std::optional<std::int64_t>, bool>> chooseVault()
{
    const auto choose = requireSlot(ConnectorStories::onRequestChooseVault, "onRequestChooseVault");
    co_return co_await choose();
}

// The new addresses of the e-mail fields in the account's data; the other fields stay.
std::vector<boost::json::object> withNewEmails(const std::vector<boost::json::object>& accountData,
                                               const std::vector<SharedFieldStructure>& newEmailFields)
{
    std::vector<boost::json::object> data;
    data.reserve(accountData.size());
    std::size_t next = 0;
    const std::string_view emailType = requestableFieldName(RequestableField::email);
    for (const boost::json::object& entry : accountData) {
        const auto* type = entry.if_contains("type");
        const bool isEmail = type && type->is_string() && type->get_string() == emailType;
        // E-mails are paired by position, not by key. With entries e-mail, text, e-mail and two
        // new fields, the first new field replaces the first entry, the text is copied, and the
        // second new field replaces the third entry. Once the new fields run out, remaining e-mail
        // entries stay as they were.
        if (isEmail && next < newEmailFields.size()) {
            data.push_back(newEmailFields[next++].toMap());
        } else {
            data.push_back(entry);
        }
    }
    // New fields beyond the existing e-mail entries go at the end: three new ones against two
    // entries append the third.
    for (; next < newEmailFields.size(); ++next) data.push_back(newEmailFields[next].toMap());
    return data;
}

// Reads the object shape that generateEmailValue builds; a value of any other shape gives an empty
// string, so typing an address over it counts as a change.
std::string currentAddress(const SharedFieldStructure& field)
{
    if (!field.value.is_object()) return {};
    const auto* address = field.value.get_object().if_contains("address");
    return address && address->is_string() ? std::string(address->get_string()) : std::string();
}

// Raised by an edit given a field that is not an e-mail.
std::runtime_error notAnEmailField(RequestableField type)
{
    return std::runtime_error("Cannot extract email on field of type " + toString(type));
}

// The vault is edited only once the partner has accepted the new addresses; if the partner call
// throws, the local data stays untouched. The edit is not synchronised here:
// onEditConnectorAccount does that once, after its other changes.
QCoro::Task<> sendNewEmails(std::shared_ptr<const ConnectorAccountState> account, std::shared_ptr<ConnectorVault> vault,
                            std::vector<SharedFieldStructure> newEmailFields)
{
    co_await connector_api::updateData(account->url(), account->login(), account->password(), newEmailFields);
    vault->editConnectorAccountData(account->id(), withNewEmails(account->accountData(), newEmailFields));
}

void callIfSet(const std::function<void()>& callback)
{
    if (callback) callback();
}

// The common ending of a failed edit, except for a TessalyException while sending the e-mails,
// which goes to onPartnerError instead.
void editFailed(const std::exception_ptr& failure, const std::function<void()>& onError)
{
    hideLoader();
    syncLoaderFailure();
    errorReporter().reportException(failure, "ConnectorStories.onEditConnectorAccount");
    callIfSet(onError);
}

}  // namespace

// Requires the same two parameters without which followConnectorLink throws.
bool ConnectorStories::isConnectorProcotolLink(const Uri& link)
{
    return link.host() == "protocol" && linkQueryParameter(link, "url") && linkQueryParameter(link, "buttonId");
}

QCoro::Task<> ConnectorStories::handleConnectorLink(Uri link)
{
    errorReporter().addLog("handleConnectorLink");
    auto choosing = chooseVault();
    auto chosen = co_await attempt(std::move(choosing));
    if (chosen.failed()) {
        errorReporter().reportException(chosen.failure(), kLinkContext);
        co_return;
    }
    const std::pair<std::optional<std::int64_t>, bool> choice = chosen.value();
    // Closing the choice without a vault ends the story silently, before the loader has been
    // shown.
    if (!choice.first) co_return;
    showLoader();
    auto following = followConnectorLink(std::move(link), *choice.first, choice.second);
    const auto followed = co_await attempt(std::move(following));
    // Reached after failures too, because attempt holds them; the import may already have hidden
    // the loader by then.
    hideLoader();
    if (followed.succeeded()) co_return;
    errorReporter().reportException(followed.failure(), kLinkContext);
    // The slot receives null when the failure is not a TessalyException, so it has to accept that.
    // Unlike the slots taken through requireSlot, it may be left unset.
    if (onLinkStoryError) onLinkStoryError(followed.failureAs<TessalyException>());
}

QCoro::Task<> ConnectorStories::onCreateConnectorAccount(CreateRequest request)
{
    errorReporter().addLog("onCreateConnectorAccount");
    // Copied out before the request is moved into the step below; afterwards the request's own
    // callbacks can no longer be relied on.
    auto onSuccess = request.onSuccess ? request.onSuccess : [] {};
    auto onError = request.onError ? request.onError : [] {};
    std::function<QCoro::Task<>()> step = [request = std::move(request)]() -> QCoro::Task<> {
        std::vector<SharedFieldStructure> shared;
        shared.reserve(request.fields.size());
        for (std::size_t i = 0; i < request.fields.size(); ++i) {
            const ButtonFieldDeclaration& field = request.fields[i];
            // The typed values run parallel to the fields; a missing one makes at() throw before
            // the partner is contacted.
            const std::string& typed = request.values.at(i);
            // An e-mail is stored as an object with an "address" member, the other types as a
            // plain string.
            boost::json::value value = field.type == RequestableField::email
                                           ? boost::json::value(generateEmailValue(typed))
                                           : boost::json::value(boost::json::string(typed));
            shared.push_back(SharedFieldStructure{field.type, field.key, std::move(value)});
        }
        const std::string password = TessalyPasswordGenerator::generateRandomPassword(kConnectorPasswordLength);
        // The user id comes from the partner's answer, so the vault can be written only after this
        // call. Signing in comes last: if it fails, the account and its generated password are
        // already stored in the vault.
        const std::string userId = co_await connector_api::createAccount(request.partnerUrl, password, shared);
        co_await requireCurrentConnectorVault()->createConnectorAccount(toObjects(shared), userId, request.title,
                                                                        password, request.partnerUrl);
        co_await connectAndOpen(request.partnerUrl, userId, password, request.buttonId);
        setSearch(request.title);
    };
    co_await runStoryStepThen("ConnectorStories.onCreateConnectorAccount", std::move(step), std::move(onSuccess),
                              std::move(onError));
}

QCoro::Task<> ConnectorStories::onEditConnectorAccount(EditRequest request)
{
    errorReporter().addLog("onEditConnectorAccount");
    std::vector<SharedFieldStructure> newEmailFields;
    bool dataChanged = false;
    // Checks the whole request before the loader appears and before anything changes. A field that
    // is not an e-mail, a missing address or a missing account all end in editFailed.
    try {
        for (std::size_t i = 0; i < request.emailFields.size(); ++i) {
            const SharedFieldStructure& field = request.emailFields[i];
            if (field.type != RequestableField::email) throw notAnEmailField(field.type);
            const std::string& address = request.newAddresses.at(i);
            if (address != currentAddress(field)) dataChanged = true;
            // Unchanged addresses are included as well: withNewEmails pairs by position, so
            // leaving one out would shift the following ones onto the wrong entries.
            newEmailFields.push_back(SharedFieldStructure{field.type, field.key, generateEmailValue(address)});
        }
        if (!request.account) throw StateError("No connector account to edit");
    } catch (...) {
        editFailed(std::current_exception(), request.onError);
        co_return;
    }
    const auto& account = request.account;
    const bool titleChanged = request.newTitle != account->name();
    const bool noteChanged = !areEqualOrBothEmptyOrNull(request.newNote, account->note());
    // Returns before any loader or request, so saving an untouched form costs no synchronisation.
    if (!dataChanged && !titleChanged && !noteChanged) {
        callIfSet(request.onNoChange);
        co_return;
    }

    showLoader();
    syncLoaderStart();
    std::shared_ptr<ConnectorVault> vault;
    try {
        // Taken once and used for all the edits and the synchronisation, so switching the current
        // vault during a wait does not send part of the edit elsewhere.
        vault = requireCurrentConnectorVault();
    } catch (...) {
        editFailed(std::current_exception(), request.onError);
        co_return;
    }
    if (dataChanged) {
        auto sending = sendNewEmails(account, vault, std::move(newEmailFields));
        const auto sent = co_await attempt(std::move(sending));
        // A TessalyException goes to the partner's error screen, any other failure to onError.
        // Either way the story stops before the title and note are touched.
        if (const TessalyException* refusal = sent.failureAs<TessalyException>()) {
            hideLoader();
            syncLoaderFailure();
            if (request.onPartnerError) request.onPartnerError(*refusal);
            errorReporter().reportException(sent.failure(), "onEditConnectorAccount");
            co_return;
        }
        if (sent.failed()) {
            editFailed(sent.failure(), request.onError);
            co_return;
        }
    }
    // Made only after the partner has accepted any new e-mails; the single synchronisation below
    // covers these changes together with the account data.
    if (titleChanged) vault->editConnectorAccountName(account->id(), request.newTitle);
    if (noteChanged) vault->editConnectorAccountNote(account->id(), request.newNote);
    auto synchronising = vault->synchroniseChange();
    const auto synchronised = co_await attempt(std::move(synchronising));
    if (synchronised.failed()) {
        editFailed(synchronised.failure(), request.onError);
        co_return;
    }
    hideLoader();
    syncLoaderSuccess();
    callIfSet(request.onSuccess);
}

// Signs in directly, without a button id. Success has no callback: the loader is hidden and the
// sign-in continues in the browser.
QCoro::Task<> ConnectorStories::connect(std::string userId, std::function<void(const std::string& error)> onError,
                                        std::string password, std::string partnerUrl)
{
    showLoader();
    auto signingIn = connectAndOpen(std::move(partnerUrl), std::move(userId), std::move(password), std::nullopt);
    const auto signedIn = co_await attempt(std::move(signingIn));
    hideLoader();
    if (signedIn.succeeded()) co_return;
    errorReporter().reportException(signedIn.failure(), "ConnectorStories.connect");
    if (onError) onError(userErrorText(signedIn.failure()));
}

std::vector<std::string> extractEmails(const std::vector<std::shared_ptr<const ConnectorAccountState>>& accounts)
{
    std::vector<std::string> emails;
    std::unordered_set<std::string> kept;
    for (const auto& account : accounts) {
        for (const boost::json::object& entry : account->accountData()) {
            const SharedFieldStructure field = SharedFieldStructure::fromMap(entry);
            if (field.type != RequestableField::email) continue;
            std::string address = currentAddress(field);
            // The insertion tells whether the address is new, so the order of first appearance is
            // kept: a, b, a gives a, b. The comparison is exact, so spellings that differ in case
            // stay separate. The set holds its own copy, which lets the address be moved into the
            // result.
            if (!address.empty() && kept.insert(address).second) emails.push_back(std::move(address));
        }
    }
    return emails;
}

// The counterpart of currentAddress: both rely on the same "address" member and have to change
// together.
boost::json::object generateEmailValue(const std::string& address)
{
    return boost::json::object{{"address", address}};
}

}  // namespace tessaly

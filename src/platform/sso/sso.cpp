/*
 * Runs sign-ons from the discovery document to the exchanged code. startProtocol stores the
 * callbacks, fetches the configuration, records a pending sign-on under a random state and opens
 * the provider's page. The provider's answer comes back later through onOpenidRedirect, which
 * finds the sign-on by that state and either calls a callback, fails it or exchanges the code. The
 * pending sign-ons, the callbacks and the installed hooks share one static object, used without
 * locks, so everything must stay on the event loop's thread. awaitOutcome joins a sign-on's two
 * completions into a single result or exception.
 */
#include "platform/sso/sso.h"

#include <exception>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/error_reporter_interface.h"
#include "core/exception_text.h"
#include "core/json_read.h"
#include "core/user_error_text.h"
#include "core/uri_component.h"
#include "core/uuid.h"
#include "model/exceptions/auth_exceptions.h"
#include "platform/api/pro/pro_http.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
#include "platform/native/open_url.h"
#include "platform/sso/open_id_configuration.h"
#include "platform/sso/pending_sso_connection.h"
#include "platform/sso/pkce.h"

namespace tessaly {

namespace {

// The errors the app itself gives the identity-provider configuration handler.
constexpr const char* kConfigurationFetchFailed = "openid_configuration_fetch_failed";
constexpr const char* kConfigurationInvalid = "openid_configuration_invalid";

// The pending sign-ons are kept apart by key, but there is one set of callbacks for all: an answer
// to an older sign-on reaches the callbacks of the latest startProtocol.
struct SSOState {
    // Keyed by the state value sent to the provider.
    std::map<std::string, PendingSSOConnection> inProgressRequestStates;
    SSO::RedirectCallback _onRedirect;
    SSO::ErrorCallback _onProgrammingError;
    SSO::ErrorCallback _onIdentityProviderConfigurationError;
    SSO::ErrorCallback _onTemporaryServerError;
    SSO::ErrorCallback _onUserActionError;
    SSO::UrlOpener urlOpener;
    std::function<void()> hideLoader;
};

// The object is built on first use and never replaced, only assigned to, so a reference held
// across a co_await stays valid.
SSOState& ssoState()
{
    static SSOState state;
    return state;
}

// Copied before the call: a callback may start another sign-on, which replaces it.
void call(SSO::ErrorCallback callback, std::string error, std::optional<std::string> description)
{
    // A caller may leave a callback empty; the error is then dropped, since calling an empty
    // std::function would throw.
    if (callback) callback(std::move(error), std::move(description));
}

// --- Form encoding of query components (application/x-www-form-urlencoded) ---------------------

bool isUnreserved(unsigned char c)
{
    // Explicit ASCII ranges keep the answer independent of the locale. Bytes from 0x80 up match
    // none of them, so each byte of a multi-byte UTF-8 character gets escaped.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

// Works byte by byte: "openid email" becomes "openid+email", and the two bytes C3 A9 of "é" become
// "%C3%A9".
std::string formEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    // The unsigned type matters: where char is signed, a byte such as 0xC3 would be negative and
    // its shifted value would index before the start of kHex.
    for (const unsigned char c : text) {
        if (isUnreserved(c)) {
            encoded.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            encoded.push_back('+');
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 0x0F]);
        }
    }
    return encoded;
}

// A parameter of that name takes the value, in its place; a new one goes last.
void setParameter(QueryParameters& parameters, std::string key, std::string value)
{
    // Overwriting in place keeps the order of the endpoint's own parameters.
    for (auto& [existingKey, existingValue] : parameters) {
        if (existingKey == key) {
            existingValue = std::move(value);
            return;
        }
    }
    parameters.emplace_back(std::move(key), std::move(value));
}

// The first parameter of that name wins. One that is present with an empty value gives an empty
// text, not nothing, so callers that test the optional treat it as sent.
std::optional<std::string> parameter(const QueryParameters& parameters, std::string_view key)
{
    for (const auto& [name, value] : parameters) {
        if (name == key) return value;
    }
    return std::nullopt;
}

// --- The protocol ---------------------------------------------------------------------------------

std::optional<Uri> usableEndpoint(const std::string& endpoint)
{
    // Decided before parsing, so an empty endpoint counts as missing whatever the parser would
    // make of it.
    if (endpoint.empty()) return std::nullopt;
    return Uri::parse(endpoint);
}

// Fails in two ways: a status other than 200 gives nothing, while a failed request or a body that
// does not read as a configuration throws. fetchOpenIdConfiguration folds both into nothing.
QCoro::Task<std::optional<OpenIdConfiguration>> readOpenIdConfiguration(std::string url)
{
    const TessalyApiResponse response = co_await pro_api::getForJSON(url);
    if (response.statusCode != 200) co_return std::nullopt;
    co_return OpenIdConfiguration::fromJson(json::parseObject(response.body));
}

// Lets startProtocol test for a single kind of failure. Only exceptions are logged here; a status
// other than 200 passes through as a successful attempt holding nothing.
QCoro::Task<std::optional<OpenIdConfiguration>> fetchOpenIdConfiguration(std::string url)
{
    Attempt<std::optional<OpenIdConfiguration>> fetched = co_await attempt(readOpenIdConfiguration(std::move(url)));
    if (fetched.succeeded()) co_return fetched.takeValue();
    errorReporter().addLog("Error fetching openid_configuration file: " + exceptionText(fetched.failure()));
    co_return std::nullopt;
}

// The code for the sign-on's tokens; a result completes the connection's success.
QCoro::Task<> exchangeAuthCode(std::string code, PendingSSOConnection* connection)
{
    // Copied for the same reason as in call(): the callback may start another sign-on and so
    // replace the stored function while it runs. It is called before the exchange begins, so the
    // caller can react to the return while the server is still working.
    const SSO::RedirectCallback onRedirect = ssoState()._onRedirect;
    if (onRedirect) onRedirect();
    // The exchange gets onFailure itself, so it can end the sign-on with its own text and then
    // return nothing instead of throwing.
    auto exchange = TessalyProApi::authenticateWithOpenidAuthCode(code, connection->serverUrl, connection->codeVerifier,
                                                                  connection->nonce, connection->onFailure,
                                                                  connection->openidConfigurationUrl);
    const std::optional<SSOAuthenticatedResult> result = co_await exchange;
    // Nothing: the server refused the code and the exchange has failed the sign-on.
    if (result && !connection->onSuccess.isCompleted()) connection->onSuccess.complete(*result);
}

QCoro::Task<> openInBrowser(std::string url)
{
    // This copy lives in the coroutine's frame for the whole wait. An opener that is a coroutine
    // lambda reads its captures from it after each suspension, even if the installed opener is
    // replaced meanwhile.
    const SSO::UrlOpener opener = ssoState().urlOpener;
    if (opener) {
        auto opening = opener(std::move(url));
        co_await opening;
        co_return;
    }
    // Else nothing would show: the sign-on would wait for a page nobody sees.
    if (!desktopOpenUrl(buildOpenUrl(url, std::nullopt))) throw WebBrowserUnavailableException();
}

// The error callback of a provider's error code, or nothing for a code of no known group.
std::optional<SSO::ErrorCallback> callbackForError(std::string_view error)
{
    const SSOState& state = ssoState();
    if (error == "invalid_request" || error == "unsupported_response_type") {
        return state._onProgrammingError;
    }
    if (error == "unauthorized_client" || error == "invalid_resource") {
        return state._onIdentityProviderConfigurationError;
    }
    if (error == "server_error" || error == "temporarily_unavailable") {
        return state._onTemporaryServerError;
    }
    if (error == "login_required" || error == "interaction_required" || error == "access_denied") {
        return state._onUserActionError;
    }
    // Nothing differs from a known group with an empty callback: that returns an optional holding
    // an empty function, so onOpenidRedirect leaves the sign-on pending instead of failing it.
    return std::nullopt;
}

// Takes the pending sign-on out of the map: whatever follows finishes it.
std::optional<PendingSSOConnection> takePending(const std::optional<std::string>& requestState)
{
    if (!requestState) return std::nullopt;
    auto& pending = ssoState().inProgressRequestStates;
    const auto found = pending.find(*requestState);
    if (found == pending.end()) return std::nullopt;
    // Moved out before the erase, which destroys the entry. With the entry gone, a second redirect
    // carrying the same state finds nothing, so a code is exchanged at most once per sign-on.
    PendingSSOConnection connection = std::move(found->second);
    pending.erase(found);
    return connection;
}

// Each of a sign-on's two completions forwards its outcome to one result; the first one wins.
QCoro::Task<> forwardSuccess(SharedCompletion<SSOAuthenticatedResult> onSuccess,
                             SharedCompletion<SSOAuthenticatedResult> outcome)
{
    // A failed completion arrives as a failed attempt and merely ends this forwarder; awaitOutcome
    // relies on that to release it after a failed sign-on.
    Attempt<SSOAuthenticatedResult> succeeded = co_await attempt(onSuccess.wait());
    // No suspension lies between the check and the completion, so on one thread the other
    // forwarder cannot slip in between.
    if (succeeded.succeeded() && !outcome.isCompleted()) outcome.complete(succeeded.takeValue());
}

QCoro::Task<> forwardFailure(SharedCompletion<std::string> onFailure, SharedCompletion<SSOAuthenticatedResult> outcome)
{
    Attempt<std::string> failed = co_await attempt(onFailure.wait());
    // The check also discards the empty text with which awaitOutcome releases this forwarder after
    // a success.
    if (failed.succeeded() && !outcome.isCompleted()) {
        outcome.fail(std::make_exception_ptr(std::runtime_error(failed.takeValue())));
    }
}

// The exchange may already have completed onFailure with its own text; that first text stands.
void failConnection(PendingSSOConnection& connection, std::string text)
{
    if (!connection.onFailure.isCompleted()) connection.onFailure.complete(std::move(text));
}

}  // namespace

// The order of steps matters: the callbacks are stored before the first wait because configuration
// errors are reported through them, and the sign-on is recorded before the page opens. When the
// configuration is unusable, the caller hears of it through the callback alone; neither completion
// is touched and nothing becomes pending.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> SSO::startProtocol(std::string clientId, bool forceNewLogin,
                                 SharedCompletion<SSOAuthenticatedResult> onSuccess,
                                 SharedCompletion<std::string> onFailure,
                                 ErrorCallback onIdentityProviderConfigurationError,
                                 ErrorCallback onProgrammingError, RedirectCallback onRedirect,
                                 ErrorCallback onTemporaryServerError,
                                 ErrorCallback onUserActionError,
                                 std::string openidConfigurationUrl, std::string serverUrl)
{
    SSOState& state = ssoState();
    state._onRedirect = std::move(onRedirect);
    state._onProgrammingError = std::move(onProgrammingError);
    state._onIdentityProviderConfigurationError = std::move(onIdentityProviderConfigurationError);
    state._onTemporaryServerError = std::move(onTemporaryServerError);
    state._onUserActionError = std::move(onUserActionError);

    // The address is passed on as a copy because the pending sign-on takes the original further
    // down. Another startProtocol may run during this wait, and the errors below then go to the
    // callbacks it stored.
    const std::optional<OpenIdConfiguration> configuration =
        co_await fetchOpenIdConfiguration(openidConfigurationUrl);
    if (!configuration) {
        call(state._onIdentityProviderConfigurationError, kConfigurationFetchFailed,
             "Cannot fetch OpenID Connect configuration.");
        co_return;
    }
    const std::optional<Uri> authorizationEndpoint =
        usableEndpoint(configuration->authorizationEndpoint);
    // The token endpoint is checked but not kept: a document without a usable one is rejected
    // here, before the user is sent to a page whose code could not be exchanged.
    if (!authorizationEndpoint || !usableEndpoint(configuration->tokenEndpoint)) {
        call(state._onIdentityProviderConfigurationError, kConfigurationInvalid,
             "OpenID Connect endpoints are empty.");
        co_return;
    }

    // The state travels to the provider and back and is the key of the pending sign-on. The
    // verifier stays in the app until the exchange; only its hash goes into the address.
    const std::string requestState = uuidV4();
    std::string codeVerifier = pkce::randomString(kCodeVerifierLength);
    const std::string codeChallenge = pkce::codeChallengeS256(codeVerifier);
    std::string nonce = pkce::randomString(kNonceLength);
    // Built before the entry below, which moves the nonce and the verifier away.
    const std::string url = authorizationUrl(*authorizationEndpoint, clientId, requestState,
                                             codeChallenge, nonce, forceNewLogin);
    // Recorded before the browser opens, because the redirect can arrive while the opener is still
    // being awaited; without the entry it would be ignored as unknown.
    state.inProgressRequestStates.insert_or_assign(
        requestState,
        PendingSSOConnection{std::move(serverUrl), std::move(openidConfigurationUrl),
                             std::string(kScope), std::string(kRedirectUri),
                             std::move(codeVerifier), std::move(nonce), std::move(onSuccess),
                             std::move(onFailure)});
    const Attempt<> opened = co_await attempt(openInBrowser(url));
    // Erased by key, not by iterator: a redirect may have taken the entry during the wait, and
    // erasing an absent key does nothing.
    if (opened.failed()) state.inProgressRequestStates.erase(requestState);
    opened.rethrowIfFailed();
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<SSOAuthenticatedResult> SSO::awaitOutcome(SharedCompletion<SSOAuthenticatedResult> onSuccess,
                                                      SharedCompletion<std::string> onFailure)
{
    // A third completion, separate from the caller's two, gives both forwarders one place to
    // settle the outcome.
    SharedCompletion<SSOAuthenticatedResult> outcome;
    auto succeeding = forwardSuccess(onSuccess, outcome);
    auto failing = forwardFailure(onFailure, outcome);
    // Caught as an attempt so that the releases below also run after a failure; takeValue raises
    // the failure at the end.
    Attempt<SSOAuthenticatedResult> ended = co_await attempt(outcome.wait());
    // The sign-on has left the pending ones: nothing completes the other side any more, so its
    // forwarder is released here rather than kept waiting for good.
    if (!onSuccess.isCompleted()) onSuccess.fail(std::make_exception_ptr(std::runtime_error("The sign-on failed")));
    // After a success this wakes forwardFailure with "", which finds the outcome already completed
    // and drops it.
    if (!onFailure.isCompleted()) onFailure.complete(std::string());
    co_return ended.takeValue();
}

// An error takes precedence over a code when a link carries both. Links with neither, or with a
// state that is not pending, end without effect.
QCoro::Task<> SSO::onOpenidRedirect(Uri link)
{
    // A link without a query is read as one with an empty query.
    const QueryParameters parameters = parseFormQuery(link.query().value_or(""));
    const std::optional<std::string> error = parameter(parameters, "error");
    const std::optional<std::string> description = parameter(parameters, "error_description");
    const std::optional<std::string> code = parameter(parameters, "code");
    const std::optional<std::string> requestState = parameter(parameters, "state");

    if (error) {
        if (const std::optional<ErrorCallback> callback = callbackForError(*error)) {
            // The sign-on stays pending: its caller decides what the error means.
            call(*callback, *error, description);
            co_return;
        }
        // No callback of the caller expects this code: end the sign-on rather than leave its
        // caller waiting for good.
        if (std::optional<PendingSSOConnection> connection = takePending(requestState)) {
            errorReporter().addLog("SSO.onOpenidRedirect unknown error code: " + *error);
            failConnection(*connection, description.value_or(*error));
        }
        co_return;
    }
    // Tested before takePending, so a link without a code leaves its sign-on pending for a later
    // one.
    if (!code) co_return;
    std::optional<PendingSSOConnection> connection = takePending(requestState);
    if (!connection) co_return;

    // The connection now lives only in this coroutine's frame, which outlasts the awaited
    // exchange, so the pointer stays valid throughout.
    const Attempt<> exchanged = co_await attempt(exchangeAuthCode(*code, &*connection));
    // Reached by exceptions only. A code the server refused makes the exchange return normally, so
    // neither the loader hider nor the error report runs for it here.
    if (exchanged.failed()) {
        if (const auto hideLoader = ssoState().hideLoader) hideLoader();
        errorReporter().reportException(exchanged.failure(), "SSO.onOpenidRedirect");
        failConnection(*connection, exceptionText(exchanged.failure()));
    }
}

// The path plays no part in the test, so links with and without the final slash both pass.
bool SSO::isOpenidRedirectLink(const Uri& uri)
{
    return uri.scheme() == "tessaly" && uri.host() == "openidconnect";
}

std::string SSO::userText(const std::string& error, const std::optional<std::string>& errorDescription)
{
    if (error == kConfigurationFetchFailed || error == kConfigurationInvalid) {
        return userErrorText(std::make_exception_ptr(IdentityProviderUnavailableException()));
    }
    // For "access_denied" described as "Cancelled" the user reads "Cancelled"; without a
    // description, "access_denied".
    return errorDescription.value_or(error);
}

// Rebuilds the address from its parts around the merged parameters. An endpoint query of
// "tenant=a&prompt=none" with a forced login becomes "tenant=a&prompt=login&client_id=...": prompt
// is replaced where it stood, and the new names follow in the order set here.
std::string SSO::authorizationUrl(const Uri& authorizationEndpoint, std::string_view clientId,
                                  std::string_view state, std::string_view codeChallenge,
                                  std::string_view nonce, bool forceNewLogin)
{
    QueryParameters parameters = parseFormQuery(authorizationEndpoint.query().value_or(""));
    setParameter(parameters, "client_id", std::string(clientId));
    setParameter(parameters, "response_type", "code");
    setParameter(parameters, "redirect_uri", std::string(kRedirectUri));
    setParameter(parameters, "response_mode", "query");
    setParameter(parameters, "scope", std::string(kScope));
    setParameter(parameters, "state", std::string(state));
    setParameter(parameters, "code_challenge_method", "S256");
    setParameter(parameters, "code_challenge", std::string(codeChallenge));
    setParameter(parameters, "nonce", std::string(nonce));
    setParameter(parameters, "prompt", forceNewLogin ? "login" : "select_account");

    std::string url = authorizationEndpoint.scheme() + ":";
    if (authorizationEndpoint.hasAuthority()) {
        url += "//";
        if (!authorizationEndpoint.userInfo().empty()) {
            url += authorizationEndpoint.userInfo() + "@";
        }
        url += authorizationEndpoint.host();
        if (authorizationEndpoint.hasPort()) {
            url += ":" + std::to_string(authorizationEndpoint.port());
        }
    }
    url += authorizationEndpoint.path();
    // The list cannot be empty, as ten different names were set above, so the question mark is
    // always followed by a parameter.
    url += "?";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) url += "&";
        url += formEncode(parameters[i].first) + "=" + formEncode(parameters[i].second);
    }
    // The fragment has to come last: anything after "#" belongs to it, and parameters placed there
    // would not reach the provider's server.
    if (authorizationEndpoint.fragment()) url += "#" + *authorizationEndpoint.fragment();
    return url;
}

void SSO::setUrlOpenerForTesting(UrlOpener opener)
{
    ssoState().urlOpener = std::move(opener);
}

void SSO::setLoaderHider(std::function<void()> hideLoader)
{
    // An empty function is allowed and turns the hook off, since it is tested before the call.
    ssoState().hideLoader = std::move(hideLoader);
}

// A sign-on whose provider answered with a known error code still counts; one whose code is being
// exchanged no longer does.
std::size_t SSO::pendingCount()
{
    return ssoState().inProgressRequestStates.size();
}

void SSO::resetForTesting()
{
    // Assigns into the same object, so a startProtocol suspended at this moment keeps a valid
    // reference but finds the callbacks empty.
    ssoState() = SSOState();
}

}  // namespace tessaly

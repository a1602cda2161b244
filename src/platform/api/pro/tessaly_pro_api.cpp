/*
 * Sends requests to one vault's server and renews the sessions they depend on. A request goes out
 * with the current session; when the answer says that the session is not valid, a
 * re-authentication fetches challenges, answers them with the device key and, for a full session,
 * the kept password, and the request is sent again with the new session. Re-authentications of one
 * kind are merged through a shared completion held in a member. The members are read again after
 * each wait that may change them, because other coroutines on the same thread can run meanwhile.
 */
#include "platform/api/pro/tessaly_pro_api.h"

#include <exception>
#include <stdexcept>
#include <utility>
#include <variant>

#include <sodium.h>

#include "core/json_write.h"
#include "core/safe_uri.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/api/pro/pro_api_replies.h"
#include "platform/api/pro/pro_http.h"
#include "platform/async/attempt.h"
#include "platform/app_version/app_version.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/pro_device_key_pair_persistor.h"

namespace tessaly {

namespace {

void wipe(std::string& text)
{
    // clear() only sets the length to zero and leaves the characters in memory, so they are
    // overwritten first; sodium_memzero is not optimised away as a plain memset might be.
    if (!text.empty()) sodium_memzero(text.data(), text.size());
    text.clear();
}

boost::json::value optionalText(const std::optional<std::string>& text)
{
    // An absent session is sent as an explicit null, so the key stays in the body.
    return text ? boost::json::value(*text) : boost::json::value(nullptr);
}

// optionalText as json::serialize writes it.
template <class Out>
void writeOptionalText(Out& out, const std::optional<std::string>& text)
{
    if (text) {
        out.string(*text);
    } else {
        out += "null";
    }
}

std::string endpointUrl(const std::string& serverUrl, const std::string& endpoint)
{
    return urlWithCleanEnd(serverUrl) + "/api2/" + endpoint;
}

}  // namespace

std::shared_ptr<TessalyProApi> TessalyProApi::create(ProVaultPublicDescription description)
{
    return std::make_shared<TessalyProApi>(Token{}, std::move(description));
}

TessalyProApi::TessalyProApi(Token, ProVaultPublicDescription description)
    : m_description(std::move(description))
{
}

TessalyProApi::~TessalyProApi()
{
    forgetSecret(m_deviceSession);
    forgetSecret(m_deviceOnlySession);
    forgetSecret(m_searchSession);
    forgetSecret(m_masterPassword);
}

void TessalyProApi::forgetSecret(std::optional<std::string>& value)
{
    // Wiped before reset(), which would free the string with its characters still in it.
    if (value) wipe(*value);
    value.reset();
}

void TessalyProApi::setNewServerUrl(std::string newServerUrl)
{
    m_description = m_description.copyWith(std::nullopt, std::nullopt, std::nullopt,
                                           std::move(newServerUrl));
}

void TessalyProApi::setMasterPassword(std::optional<std::string> password)
{
    forgetSecret(m_masterPassword);
    // Copied, then the argument wiped: a moved short text would leave its bytes behind.
    if (password) m_masterPassword.emplace(*password);
    forgetSecret(password);
    // A replaced password has proved nothing yet: until it opens a session, runFullReauth gives it
    // a single try.
    m_passwordAccepted = false;
}

boost::json::object TessalyProApi::identityBody(bool withDeviceSession, bool withAppVersion) const
{
    boost::json::object body;
    body["userEmail"] = m_description.email();
    body["deviceId"] = m_description.deviceId();
    // The key is present even when there is no session, and its presence is what makes
    // _postWithReauth put the new session in before a resend.
    if (withDeviceSession) body["deviceSession"] = optionalText(m_deviceSession);
    if (withAppVersion) body["appVersion"] = appVersionCache().value_or("");
    return body;
}

// The offsets count from the start of the writer's text and cover the value with its quotes. In an
// empty writer, email "a", device "d" and no session give
// {"userEmail":"a","deviceId":"d","deviceSession": as 48 characters, then null, so begin is 48 and
// end is 52. The caller goes on after appVersion and closes the brace.
TessalyProApi::SessionPlace TessalyProApi::writeIdentity(json::TextWriter& out) const
{
    out += R"({"userEmail":)";
    out.string(m_description.email());
    out += R"(,"deviceId":)";
    out.string(m_description.deviceId());
    out += R"(,"deviceSession":)";
    SessionPlace place;
    place.begin = out.size();
    writeOptionalText(out, m_deviceSession);
    place.end = out.size();
    out += R"(,"appVersion":)";
    out.string(appVersionCache().value_or(""));
    return place;
}

TessalyProApi::SessionRewrite TessalyProApi::rewriteSessionAt(SessionPlace place)
{
    return [place](const std::string& sent, const std::optional<std::string>& session) {
        // A counting pass finds the new value's length before the text is built. For a
        // 1000-character text where null (4) becomes "abc" with quotes (5), the result has 1000 -
        // 4 + 5 = 1001 characters. The place must come from the very text passed as `sent`, or the
        // cut falls elsewhere.
        json::TextSize sessionSize;
        writeOptionalText(sessionSize, session);
        json::TextWriter out(sent.size() - (place.end - place.begin) + sessionSize.size());
        out.append(sent.data(), place.begin);
        writeOptionalText(out, session);
        out.append(sent.data() + place.end, sent.size() - place.end);
        return std::make_shared<const std::string>(std::move(out).take());
    };
}

// --- The frame ---------------------------------------------------------------------------------

QCoro::Task<TessalyApiResponse> TessalyProApi::postRequest(std::string serverUrl,
                                                           std::string endpoint,
                                                           boost::json::object body)
{
    const std::string url = endpointUrl(serverUrl, endpoint);
    co_return co_await pro_api::postForJSON(url, std::move(body));
}

QCoro::Task<TessalyApiResponse> TessalyProApi::_post(std::string endpoint,
                                                     boost::json::object body)
{
    // Lives in the coroutine frame, so the members stay valid across the waits below. It needs an
    // owning shared_ptr to exist already. Private coroutines such as runFullReauth take no such
    // reference and rely on their caller's.
    auto self = shared_from_this();
    co_return co_await postRequest(m_description.serverUrl(), std::move(endpoint),
                                   std::move(body));
}

QCoro::Task<TessalyApiResponse> TessalyProApi::_postWithReauth(std::string endpoint,
                                                               boost::json::object body)
{
    auto self = shared_from_this();
    // Written before the lambda below moves the body away. The object is kept only when it holds a
    // session to replace; otherwise the rewrite stays empty and the same text is resent.
    auto text = std::make_shared<const std::string>(json::serialize(body));
    SessionRewrite withNewSession;
    if (body.contains("deviceSession")) {
        withNewSession = [body = std::move(body)](const std::string&,
                                                  const std::optional<std::string>& session) mutable {
            body["deviceSession"] = optionalText(session);
            return std::make_shared<const std::string>(json::serialize(body));
        };
    }
    co_return co_await _postTextWithReauth(std::move(endpoint), std::move(text), std::move(withNewSession));
}

QCoro::Task<TessalyApiResponse> TessalyProApi::_postTextWithReauth(std::string endpoint,
                                                                   std::shared_ptr<const std::string> body,
                                                                   SessionRewrite withNewSession)
{
    auto self = shared_from_this();
    auto posting = pro_api::postJsonText(endpointUrl(m_description.serverUrl(), endpoint), body);
    TessalyApiResponse response = co_await posting;
    if (response.statusCode == 404) throw ProServerNotFoundException();
    if (response.statusCode != 401) co_return response;

    // A failed re-authentication leaves from here, and nothing is resent.
    co_await fullReauth();
    // m_deviceSession is read only now, after the wait, so it is the session just opened. The URL
    // is likewise built again, which picks up a setNewServerUrl made in between.
    if (withNewSession) body = withNewSession(*body, m_deviceSession);
    auto resending = pro_api::postJsonText(endpointUrl(m_description.serverUrl(), endpoint), std::move(body));
    co_return co_await resending;
}

QCoro::Task<TessalyApiResponse> TessalyProApi::_postWithDeviceOnlyAuth(std::string endpoint,
                                                                       boost::json::object body,
                                                                       bool isRetry)
{
    auto self = shared_from_this();
    if (!m_deviceOnlySession) co_await _deviceOnlyReauth();
    // Overwrites the value on a retry, where the body already carries the refused session.
    body["deviceOnlySession"] = optionalText(m_deviceOnlySession);

    // The body is copied into the request because the retry below needs it again.
    TessalyApiResponse response = co_await _post(endpoint, body);
    if (response.statusCode == 404) throw ProServerNotFoundException();
    // A 401 with an empty body is returned to the caller as it is, while one with an undecodable
    // body raises. On the retry the whole check is skipped, so a second refusal cannot start a
    // third request.
    if (response.statusCode == 401 && !isRetry && !response.body.empty()) {
        const std::optional<boost::json::object> reply = pro_api::objectIfDecodable(response);
        if (!reply) pro_api::throwUnexpected(response);
        if (pro_api::hasErrorText(*reply, "badDeviceSession")) {
            co_await _deviceOnlyReauth();
            co_return co_await _postWithDeviceOnlyAuth(std::move(endpoint), std::move(body),
                                                       true);
        }
    }
    co_return response;
}

QCoro::Task<> TessalyProApi::fullReauth()
{
    auto self = shared_from_this();
    co_await singleFlight(&m_fullReauth, &TessalyProApi::runFullReauth);
}

// The first caller becomes the runner and later ones wait on its completion. Nothing suspends
// between the check and the assignment, so on the single event loop thread two callers cannot both
// become runners.
QCoro::Task<> TessalyProApi::singleFlight(std::optional<SharedCompletion<>>* running,
                                          QCoro::Task<> (TessalyProApi::*work)())
{
    if (*running && !(*running)->isCompleted()) {
        // Copied, because the runner empties the member while this coroutine is still waiting.
        const SharedCompletion<> pending = **running;
        co_await pending.wait();
        co_return;
    }
    SharedCompletion<> completion;
    *running = completion;
    // The failure is caught as a value so that the member is reset and the waiters are told before
    // it is rethrown to the runner's own caller.
    const Attempt<> worked = co_await attempt((this->*work)());
    // Comes before the completion is settled: a waiter that resumes and needs another run then
    // starts a fresh one instead of finding the finished one.
    running->reset();
    if (worked.failed()) {
        completion.fail(worked.failure());
        worked.rethrowIfFailed();
    }
    completion.complete();
}

QCoro::Task<> TessalyProApi::runFullReauth()
{
    // Read once, at the start. If true, a wrong-password answer in round 1 leads to round 2 with
    // new challenges, and a refusal there is rethrown; if false, the refusal in round 1 is already
    // final.
    const bool knownRight = m_passwordAccepted;
    for (int round = 1;; ++round) {
        const AuthenticationChallenges challenges = co_await getAuthenticationChallenges();
        const auto* full = std::get_if<DeviceAndPasswordChallenge>(&challenges);
        if (full == nullptr) {
            throw std::runtime_error("Should not reauthenticate with a DeviceChallenge");
        }
        std::string passwordResponse = co_await _getPasswordChallengeResponse(full->passwordChallenge);
        std::string deviceResponse = co_await signDeviceChallenge(full->deviceChallenge);
        const Attempt<> authenticated =
            co_await attempt(authenticate(std::move(deviceResponse), std::move(passwordResponse)));
        // The vault changed under the challenge: once more, never more (a wrong password is
        // never tried twice, so it never counts twice toward the server's block).
        if (knownRight && round == 1 && authenticated.failureAs<WrongMasterPasswordException>()) continue;
        authenticated.rethrowIfFailed();
        // Without a kept password the empty answer was sent, so success then proves nothing about
        // a password.
        m_passwordAccepted = m_masterPassword.has_value();
        co_return;
    }
}

QCoro::Task<std::string> TessalyProApi::_getPasswordChallengeResponse(PasswordChallenge challenge)
{
    auto self = shared_from_this();
    if (!m_masterPassword) co_return std::string();
    co_return co_await TessalyCryptographyV2::computePasswordChallengeResponse(
        challenge.passwordChallenge, challenge.passwordDerivationSalt, challenge.dataFormat,
        challenge.derivationAlgorithm, challenge.cpuCost, challenge.memoryCost,
        *m_masterPassword);
}

QCoro::Task<> TessalyProApi::_deviceOnlyReauth()
{
    auto self = shared_from_this();
    co_await singleFlight(&m_deviceOnlyReauth, &TessalyProApi::runDeviceOnlyReauth);
}

QCoro::Task<> TessalyProApi::runDeviceOnlyReauth()
{
    // If the pending full run fails, wait() raises its failure and the old device-only session
    // stays in place.
    if (m_fullReauth && !m_fullReauth->isCompleted()) {
        // A full session serves as a device-only one.
        const SharedCompletion<> full = *m_fullReauth;
        co_await full.wait();
        forgetSecret(m_deviceOnlySession);
        m_deviceOnlySession = m_deviceSession;
        co_return;
    }
    const AuthenticationChallenges challenges = co_await getAuthenticationChallenges();
    // Both kinds of challenge carry a device challenge, so this also works for a vault without
    // data; a password challenge is left unanswered.
    std::string deviceChallenge =
        std::visit([](const auto& challenge) { return challenge.deviceChallenge; }, challenges);
    std::string deviceResponse = co_await signDeviceChallenge(std::move(deviceChallenge));
    co_await authenticateDeviceOnly(std::move(deviceResponse));
}

QCoro::Task<TessalyApiResponse> TessalyProApi::postAnsweringChallenges(
    std::string endpoint, boost::json::object body, ChallengeReader challengeOf)
{
    // With kMaxSignedAttempts at 3: post, sign, post, sign, post, then throw if a challenge still
    // comes back. The answer is examined before the count, so a final answer to the third post is
    // still returned.
    for (int attempt = 1;; ++attempt) {
        TessalyApiResponse response = co_await _post(endpoint, body);
        const std::optional<std::string> challenge = challengeOf(response);
        if (!challenge) co_return response;
        if (attempt == kMaxSignedAttempts) {
            pro_api::throwUnexpected(response, pro_api::attemptsExhaustedDetail(endpoint));
        }
        body["deviceChallengeResponse"] = co_await signDeviceChallenge(*challenge);
    }
}

QCoro::Task<std::string> TessalyProApi::signDeviceChallenge(std::string deviceChallenge) const
{
    // The index is copied out before the wait, and no member is touched after it.
    const std::int64_t index = m_description.index();
    std::optional<Base64KeyPair> keyPair = co_await ProDeviceAuthenticationKeyPairPersistor::get(index);
    if (!keyPair) {
        throw std::runtime_error("No device authentication key pair for the vault " +
                                 std::to_string(index));
    }
    std::string response = TessalyCryptographyV2::signWithPrivateKey(deviceChallenge,
                                                                      keyPair->privateKey);
    // The private key is needed only for the signature, so this copy is cleared before the
    // coroutine ends.
    wipe(keyPair->privateKey);
    co_return response;
}

}  // namespace tessaly

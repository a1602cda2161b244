#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <qcorotask.h>

#include "core/uri.h"
#include "platform/async/shared_completion.h"
#include "platform/sso/sso_authenticated_result.h"

namespace tessaly {

// Single sign-on with an organisation's OpenID Connect identity provider: the authorisation-code
// flow with PKCE (S256). The provider's page opens in the external browser; the provider sends
// the user back through the app link "tessaly://openidconnect/?code=...&state=...", which the
// app's deep-link hub hands to onOpenidRedirect; the organisation server then exchanges the code
// and answers an OpenID session and the user's e-mail address. The app never calls the
// provider's token endpoint itself.
//
// Everything is static and runs on the event loop's thread. Sign-ons in progress are told apart
// by their state; each ends once, through its own completions: a result on success, a text
// otherwise.
class SSO {
public:
    // (error code, error description or nothing).
    using ErrorCallback =
        std::function<void(std::string error, std::optional<std::string> errorDescription)>;
    using RedirectCallback = std::function<void()>;
    // Opens an address.
    using UrlOpener = std::function<QCoro::Task<>(std::string url)>;

    static constexpr std::string_view kScope = "openid email";
    static constexpr std::string_view kRedirectUri = "tessaly://openidconnect/";
    static constexpr std::size_t kCodeVerifierLength = 64;
    static constexpr std::size_t kNonceLength = 32;

    SSO() = delete;

    // Reads the discovery document, records a pending sign-on under a new random state and
    // opens the provider's authorisation page; returns without waiting for the sign-in. The five
    // callbacks replace those of earlier calls, for every pending sign-on. A document that cannot
    // be read calls `onIdentityProviderConfigurationError` with "openid_configuration_fetch_failed",
    // one with empty or unusable endpoints with "openid_configuration_invalid"; nothing is
    // raised then. A page no web browser could open raises WebBrowserUnavailableException and
    // leaves no sign-on pending. `forceNewLogin` asks the provider for a fresh login ("prompt"
    // "login") rather than an account choice ("select_account").
    // Callers: name the callbacks before a co_await on this call (see platform/async/README.md).
    static QCoro::Task<> startProtocol(std::string clientId, bool forceNewLogin,
                                       SharedCompletion<SSOAuthenticatedResult> onSuccess,
                                       SharedCompletion<std::string> onFailure,
                                       ErrorCallback onIdentityProviderConfigurationError,
                                       ErrorCallback onProgrammingError,
                                       RedirectCallback onRedirect,
                                       ErrorCallback onTemporaryServerError,
                                       ErrorCallback onUserActionError,
                                       std::string openidConfigurationUrl, std::string serverUrl);

    // The outcome of a sign-on started with these two completions: its result, or a
    // std::runtime_error holding the text of its failure. Waits as long as the sign-on is pending;
    // once it ended, nothing is left waiting for the outcome that did not come.
    static QCoro::Task<SSOAuthenticatedResult> awaitOutcome(SharedCompletion<SSOAuthenticatedResult> onSuccess,
                                                            SharedCompletion<std::string> onFailure);

    // The deep-link hub's entry point for links that pass isOpenidRedirectLink. An error sent
    // back by the provider goes to the callback of its group: "invalid_request" and
    // "unsupported_response_type" to the programming error callback; "unauthorized_client" and
    // "invalid_resource" to the identity-provider configuration one; "server_error" and
    // "temporarily_unavailable" to the temporary server error one; "login_required",
    // "interaction_required" and "access_denied" to the user action one. Any other error code
    // fails the sign-on its state names with the description (else the code). A code with the
    // state of a pending sign-on calls the redirect callback and exchanges the code through the
    // organisation server. Links for unknown or finished sign-ons are ignored.
    static QCoro::Task<> onOpenidRedirect(Uri link);
    // Scheme "tessaly" and host "openidconnect".
    static bool isOpenidRedirectLink(const Uri& uri);

    // What the user reads of an error a handler received: the interface's words for the app's own
    // ("openid_configuration_fetch_failed", "openid_configuration_invalid"), whose English texts
    // are meant for the log; the provider's description, else its code, for what it sent back.
    static std::string userText(const std::string& error, const std::optional<std::string>& errorDescription);

    // The authorisation address: the endpoint with its own query parameters, to which the
    // request's are added (replacing any of the same name), form-encoded.
    static std::string authorizationUrl(const Uri& authorizationEndpoint, std::string_view clientId,
                                        std::string_view state, std::string_view codeChallenge,
                                        std::string_view nonce, bool forceNewLogin);

    // Tests only: opens pages in place of the external browser (serviceOpenUrl); an empty
    // opener restores it.
    static void setUrlOpenerForTesting(UrlOpener opener);
    // Hides the app's global loader when an exchange fails; installed by the app at start-up.
    static void setLoaderHider(std::function<void()> hideLoader);

    // Sign-ons waiting for their redirect.
    static std::size_t pendingCount();
    // Tests only: forgets pending sign-ons, callbacks and installed hooks.
    static void resetForTesting();
};

}  // namespace tessaly

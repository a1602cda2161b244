#pragma once

#include <string>

#include "platform/async/shared_completion.h"
#include "platform/sso/sso_authenticated_result.h"

namespace tessaly {

// One sign-on waiting for the identity provider to send the user back to the app.
struct PendingSSOConnection {
    // The organisation server that exchanges the authorisation code.
    std::string serverUrl;
    // The identity provider's discovery document.
    std::string openidConfigurationUrl;
    std::string scope;
    std::string redirectUri;
    std::string codeVerifier;
    std::string nonce;
    SharedCompletion<SSOAuthenticatedResult> onSuccess;
    // Receives the text of what went wrong.
    SharedCompletion<std::string> onFailure;
};

}  // namespace tessaly

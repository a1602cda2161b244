#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <qcorotask.h>

#include "model/vault_list/pro_vault_config.h"

namespace tessaly {

struct SSOEnrolmentRequest {
    // The organisation server's URL.
    std::string serverUrl;
    // The organisation's configuration; its first single sign-on entry is used.
    ProVaultConfig config;
    std::function<void(const std::string& error)> onError;
    // The vault of that index exists; the server wants the device confirmed by e-mail.
    std::function<void(std::int64_t vaultIndex)> onEmailConfirmation;
    // The browser came back to the app.
    std::function<void()> onRedirect;
    // The vault of that index is ready to be opened.
    std::function<void(std::int64_t vaultIndex)> onSuccess;
};

class SSOStories {
public:
    SSOStories() = delete;

    // Signs the user in with the organisation's identity provider in the external browser, waits
    // (without time limit) for the redirect back into the app, then creates the professional vault
    // for the e-mail address the provider vouched for, the OpenID session proving the device. An
    // organisation without single sign-on fails before any browser opens. Errors the provider
    // sends back go to onError and the story keeps waiting for a later redirect of the same
    // sign-in; any other failure is reported ("SSO.startProtocol") and ends in onError.
    static QCoro::Task<> enrollVaultWithSSO(SSOEnrolmentRequest request);
};

}  // namespace tessaly

#pragma once

#include <functional>
#include <string>

#include <qcorotask.h>

#include "model/exceptions/server_exceptions.h"
#include "model/vault_list/pro_vault_config.h"

namespace tessaly {

// What the professional vault creation page passes to the stories that fetch an organisation's
// configuration; every run ends in exactly one of them, with the loader hidden.
struct ProVaultCreationCallbacks {
    std::function<void(const ProServerNotFoundException& error)> onServerNotFound;
    std::function<void()> onOtherError;
    std::function<void()> onDnsFailure;
    // No server URL pre-configured by the administrator (the page then asks for one).
    std::function<void()> onMissingPreconfig;
    // `url`: the organisation server URL that answered.
    std::function<void(ProVaultConfig bankConfig, std::string url)> onConfigReady;
    // The loader's text, given the organisation's name, while the product's server is asked
    // whether the address is a registered organisation server.
    std::function<std::string(const std::string& bankName)> loaderText;
    // The product's server does not know the address as a registered organisation server.
    std::function<void()> onNotRegistered;
};

// The moves to a new address an organisation may chain before the creation gives up.
inline constexpr int kMaxProServerMoves = 5;

// Fetches the configuration of the server a set-up link or a typed address names, following the
// organisation's "newUrl" at most kMaxProServerMoves times and only to https (or http on
// 127.0.0.1); a longer chain or another address ends in onOtherError. Then, under the loader's
// text, asks the product's server whether that address belongs to a registered organisation
// ("checkIsPro"): only a registered one reaches onConfigReady.
QCoro::Task<> storyCreateProVaultWithUrl(std::string setupUrlOrServerUrl, ProVaultCreationCallbacks callbacks);

// The same from the administrator's pre-configured "proConfigUrl".
QCoro::Task<> storyCreateProVaultWithPreconfig(ProVaultCreationCallbacks callbacks);

// Whether the creation may follow an organisation's move to `url`.
bool isAcceptableProServerMove(const std::string& url);

}  // namespace tessaly

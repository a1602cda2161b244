/*
 * Turns a typed address, a set-up link or the administrator's preset into a configuration ready
 * for creating a professional vault. Both stories keep the callbacks in their own coroutine frame
 * and lend a pointer to an inner coroutine, so an exception that escapes it is reported and
 * answered with onOtherError in one place. createWithUrl repeats fetchCreationConfig until a
 * server answers without naming a new address, then asks whether that last address is registered.
 * A server not found and a transport error are answered inside fetchCreationConfig and do not
 * reach that report.
 */
#include "vaults/setup/pro_vault_creation_stories.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/uri.h"
#include "model/server/pro_config_response.h"
#include "platform/api/personal/tessaly_api.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/async/attempt.h"
#include "platform/files/gpo_configuration.h"
#include "state/app/loading_state.h"
#include "vaults/setup/pro_setup_story.h"

namespace tessaly {

namespace {

// The transport names a failed name resolution this way.
constexpr std::string_view kNameNotResolved = "ERROR_WINHTTP_NAME_NOT_RESOLVED";

// How one fetch ended: the configuration, the address to follow, or a callback already called.
struct CreationStep {
    // Holds a value whenever `ended` is false; createWithUrl dereferences it on that ground
    // without testing it.
    std::optional<ProConfigResponse> config;
    bool ended = false;
};

QCoro::Task<CreationStep> fetchCreationConfig(const std::string& serverUrl, const ProVaultCreationCallbacks& callbacks)
{
    Attempt<ProConfigResponse> fetched = co_await attempt(TessalyProApi::getProConfig(serverUrl));
    if (fetched.succeeded()) co_return CreationStep{fetched.takeValue(), false};
    if (const auto* notFound = fetched.failureAs<ProServerNotFoundException>()) {
        hideLoader();
        callbacks.onServerNotFound(*notFound);
        co_return CreationStep{std::nullopt, true};
    }
    if (const auto* transport = fetched.failureAs<HttpTransportException>()) {
        hideLoader();
        if (transport->error().find(kNameNotResolved) != std::string::npos) {
            callbacks.onDnsFailure();
        } else {
            callbacks.onOtherError();
        }
        co_return CreationStep{std::nullopt, true};
    }
    // Failures of another type leave as exceptions, so that storyCreateProVaultWithUrl reports
    // them and calls onOtherError.
    fetched.rethrowIfFailed();
    co_return CreationStep{};
}

QCoro::Task<> createWithUrl(std::string input, const ProVaultCreationCallbacks* callbacks)
{
    for (int moves = 0;; ++moves) {
        errorReporter().addLog("storyCreateProVaultWithUrl");
        showLoader();
        const std::string serverUrl = ProSetupStory::extractServerUrlFromSetupUrl(input);
        const CreationStep step = co_await fetchCreationConfig(serverUrl, *callbacks);
        if (step.ended) co_return;
        const ProConfigResponse& config = *step.config;
        // `moves` counts the addresses already followed: the fetches with 0 to 4 may each lead to
        // a new one, and a sixth answer (`moves` is 5) that still names another address raises.
        if (config.newUrl && !config.newUrl->empty()) {
            // Two servers naming each other, or a move off https, would otherwise take the
            // enrolment with them.
            if (moves >= kMaxProServerMoves) throw std::runtime_error("The organisation server moved too many times");
            if (!isAcceptableProServerMove(*config.newUrl)) {
                throw std::runtime_error("The organisation server moved to an address that is not https");
            }
            // Copied, because `config` refers into `step`, which is destroyed when the loop goes
            // round. The new address passes through extractServerUrlFromSetupUrl like the first
            // input.
            input = *config.newUrl;
            continue;
        }
        showLoader(callbacks->loaderText ? std::optional(callbacks->loaderText(config.bankName)) : std::nullopt);
        const std::shared_ptr<const TessalyApi> api = tessalyApi();
        auto asking = api->checkIsPro(serverUrl);
        const bool registered = co_await std::move(asking);
        hideLoader();
        if (!registered) {
            callbacks->onNotRegistered();
            co_return;
        }
        // Passes on the extracted address of the last round, the one that answered and was found
        // registered, not the text the user gave.
        callbacks->onConfigReady(config.toProVaultConfig(), serverUrl);
        co_return;
    }
}

QCoro::Task<> createWithPreconfig(const ProVaultCreationCallbacks* callbacks)
{
    const GpoConfigurationModel preconfig = co_await GpoConfiguration::get();
    if (!preconfig.proConfigUrl) {
        callbacks->onMissingPreconfig();
        co_return;
    }
    // That story answers the failures of its own fetch, so the caller's attempt is there mainly
    // for a failure to read the pre-configuration.
    co_await storyCreateProVaultWithUrl(*preconfig.proConfigUrl, *callbacks);
}

}  // namespace

bool isAcceptableProServerMove(const std::string& url)
{
    const std::optional<Uri> uri = Uri::parse(url);
    if (!uri || uri->host().empty()) return false;
    return uri->scheme() == "https" || (uri->scheme() == "http" && uri->host() == "127.0.0.1");
}

QCoro::Task<> storyCreateProVaultWithUrl(std::string setupUrlOrServerUrl, ProVaultCreationCallbacks callbacks)
{
    const Attempt<> done = co_await attempt(createWithUrl(std::move(setupUrlOrServerUrl), &callbacks));
    if (done.succeeded()) co_return;
    hideLoader();
    errorReporter().reportException(done.failure(), "storyCreateProVaultWithUrl");
    callbacks.onOtherError();
}

QCoro::Task<> storyCreateProVaultWithPreconfig(ProVaultCreationCallbacks callbacks)
{
    errorReporter().addLog("storyCreateProVaultWithPreconfig");
    const Attempt<> done = co_await attempt(createWithPreconfig(&callbacks));
    if (done.succeeded()) co_return;
    hideLoader();
    errorReporter().reportException(done.failure(), "storyCreateProVaultWithPreconfig");
    callbacks.onOtherError();
}

}  // namespace tessaly

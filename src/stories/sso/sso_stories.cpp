#include "stories/sso/sso_stories.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "core/user_error_text.h"
#include "model/exceptions/auth_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/async/shared_completion.h"
#include "platform/sso/sso.h"
#include "state/app/loading_state.h"
#include "vaults/setup/pro_setup_story.h"

namespace tessaly {

namespace {

constexpr const char* kContext = "SSO.startProtocol";

// The sign-in's two outcomes, as one result. Each forwarder ends once its outcome comes or the
// other one has decided the result.
QCoro::Task<> forwardSignIn(SharedCompletion<SSOAuthenticatedResult> signedIn,
                            SharedCompletion<SSOAuthenticatedResult> result)
{
    auto waiting = signedIn.wait();
    const Attempt<SSOAuthenticatedResult> value = co_await attempt(std::move(waiting));
    if (value.succeeded() && !result.isCompleted()) result.complete(value.value());
}

QCoro::Task<> forwardFailure(SharedCompletion<std::string> failed, SharedCompletion<SSOAuthenticatedResult> result)
{
    const std::string text = co_await failed.wait();
    if (!result.isCompleted()) result.fail(std::make_exception_ptr(std::runtime_error(text)));
}

QCoro::Task<> enrol(SSOEnrolmentRequest request)
{
    if (!request.config.ssoConfigs || request.config.ssoConfigs->empty()) {
        throw StateError("The organisation offers no single sign-on");
    }
    const SSOConfig sso = request.config.ssoConfigs->front();

    SharedCompletion<SSOAuthenticatedResult> signedIn;
    SharedCompletion<std::string> failed;
    SharedCompletion<SSOAuthenticatedResult> result;
    // Left running: each ends when its outcome comes, or once the result is known (below); a
    // sign-in the user abandons keeps them waiting with the sign-on itself.
    auto forwardingSignIn = forwardSignIn(signedIn, result);
    auto forwardingFailure = forwardFailure(failed, result);

    const std::function<void(const std::string&)> onError = request.onError;
    SSO::ErrorCallback shown = [onError](std::string error, std::optional<std::string> description) {
        if (onError) onError(description.value_or(error));
    };
    SSO::ErrorCallback programmingError = [onError](std::string error, std::optional<std::string> description) {
        const std::string text = description.value_or(error);
        errorReporter().reportException(std::make_exception_ptr(SSOProgrammingError(text)), kContext);
        if (onError) onError(text);
    };
    const std::function<void()> onRedirect = request.onRedirect;
    SSO::RedirectCallback redirected = [onRedirect] {
        showLoader();
        if (onRedirect) onRedirect();
    };
    auto starting = SSO::startProtocol(sso.clientId, false, signedIn, failed, shown, programmingError, redirected,
                                       shown, shown, sso.openidConfigurationUrl, request.serverUrl);
    const Attempt<> started = co_await attempt(std::move(starting));
    if (started.failed()) {
        // No sign-on is pending (no browser could show its page): neither outcome will come.
        signedIn.fail(std::make_exception_ptr(std::runtime_error("Not started")));
        failed.complete(std::string());
        started.rethrowIfFailed();
    }

    auto waiting = result.wait();
    const Attempt<SSOAuthenticatedResult> outcome = co_await attempt(std::move(waiting));
    // The outcome that did not come never will for this enrolment: its forwarder would otherwise
    // wait, and hold its frame, for as long as the app runs. The sign-on completes neither twice.
    if (!signedIn.isCompleted()) signedIn.fail(std::make_exception_ptr(std::runtime_error("Signed in otherwise")));
    if (!failed.isCompleted()) failed.complete(std::string());
    const SSOAuthenticatedResult authenticated = outcome.value();

    const auto onSuccess = request.onSuccess;
    const auto onEmailConfirmation = request.onEmailConfirmation;
    std::function<void(DeviceAccessRequestResult, std::int64_t)> onDeviceAccessRequested =
        [onSuccess, onEmailConfirmation](DeviceAccessRequestResult access, std::int64_t vaultIndex) {
            hideLoader();
            if (access == DeviceAccessRequestResult::authorized) {
                if (onSuccess) onSuccess(vaultIndex);
            } else if (onEmailConfirmation) {
                onEmailConfirmation(vaultIndex);
            }
        };
    std::function<void(std::int64_t)> onExistingVault = [onSuccess](std::int64_t vaultIndex) {
        hideLoader();
        if (onSuccess) onSuccess(vaultIndex);
    };
    auto creating = ProSetupStory::createProVaultWithEmailSubStory(
        request.config, authenticated.email, std::move(onDeviceAccessRequested), std::move(onExistingVault),
        authenticated.openidSession, request.serverUrl);
    co_await std::move(creating);
}

}  // namespace

QCoro::Task<> SSOStories::enrollVaultWithSSO(SSOEnrolmentRequest request)
{
    const std::function<void(const std::string&)> onError = request.onError;
    auto enrolling = enrol(std::move(request));
    const auto enrolled = co_await attempt(std::move(enrolling));
    if (enrolled.succeeded()) co_return;
    hideLoader();
    errorReporter().reportException(enrolled.failure(), kContext);
    if (onError) onError(userErrorText(enrolled.failure()));
}

}  // namespace tessaly

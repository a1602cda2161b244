/*
 * Enrols a professional vault through the organisation's single sign-on. The sign-on protocol is
 * given two shared completions, and the enrolment waits for their outcome before it hands the
 * e-mail address and the OpenID session to the vault creation. The callbacks it passes on hold
 * copies of the caller's functions, so they do not depend on the request. Exceptions thrown on the
 * way reach one ending, which hides the loader, reports the failure and calls onError.
 */
#include "stories/sso/sso_stories.h"

#include <exception>
#include <optional>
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

QCoro::Task<> enrol(SSOEnrolmentRequest request)
{
    // A missing list and an empty one are both refused here, since front() on an empty list is
    // undefined.
    if (!request.config.ssoConfigs || request.config.ssoConfigs->empty()) {
        throw StateError("The organisation offers no single sign-on");
    }
    const SSOConfig sso = request.config.ssoConfigs->front();

    SharedCompletion<SSOAuthenticatedResult> signedIn;
    SharedCompletion<std::string> failed;

    const std::function<void(const std::string&)> onError = request.onError;
    // Only tells the caller: this callback neither reports nor throws, so it does not end the
    // enrolment.
    SSO::ErrorCallback shown = [onError](std::string error, std::optional<std::string> description) {
        if (onError) onError(SSO::userText(error, description));
    };
    SSO::ErrorCallback programmingError = [onError](std::string error, std::optional<std::string> description) {
        // The description is preferred and the bare error is used when there is none. Unlike the
        // callback above, this one also reports.
        const std::string text = description.value_or(error);
        errorReporter().reportException(std::make_exception_ptr(SSOProgrammingError(text)), kContext);
        if (onError) onError(text);
    };
    const std::function<void()> onRedirect = request.onRedirect;
    SSO::RedirectCallback redirected = [onRedirect] {
        // Shown only once the browser has come back; the vault callbacks below hide it again, or
        // the failure ending in enrollVaultWithSSO does.
        showLoader();
        if (onRedirect) onRedirect();
    };
    auto starting = SSO::startProtocol(sso.clientId, false, signedIn, failed, shown, programmingError, redirected,
                                       shown, shown, sso.openidConfigurationUrl, request.serverUrl);
    // A start that fails (no browser could show its page) leaves no sign-on pending.
    co_await std::move(starting);
    auto waiting = SSO::awaitOutcome(signedIn, failed);
    const Attempt<SSOAuthenticatedResult> outcome = co_await attempt(std::move(waiting));
    const SSOAuthenticatedResult authenticated = outcome.value();

    const auto onSuccess = request.onSuccess;
    const auto onEmailConfirmation = request.onEmailConfirmation;
    std::function<void(DeviceAccessRequestResult, std::int64_t)> onDeviceAccessRequested =
        [onSuccess, onEmailConfirmation](DeviceAccessRequestResult access, std::int64_t vaultIndex) {
            hideLoader();
            // Every answer other than authorized leads to the e-mail confirmation.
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
    // Copied before the request is moved away, because the failure ending still needs it.
    const std::function<void(const std::string&)> onError = request.onError;
    auto enrolling = enrol(std::move(request));
    const auto enrolled = co_await attempt(std::move(enrolling));
    if (enrolled.succeeded()) co_return;
    hideLoader();
    errorReporter().reportException(enrolled.failure(), kContext);
    if (onError) onError(userErrorText(enrolled.failure()));
}

}  // namespace tessaly

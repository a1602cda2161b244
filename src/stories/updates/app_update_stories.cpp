/*
 * Finds out whether a newer version of the application exists and leads the user to it, through
 * the store or the MSI installer. The advertised check compares versions, calls back when an
 * update is due and re-arms a timer that repeats it. Updating and manual checking are separate
 * paths that branch on whether the application came from the store. Calls to the outside go
 * through one replaceable platform object, and install progress is published in a shared notifier.
 */
#include "stories/updates/app_update_stories.h"

#include <cmath>
#include <exception>
#include <memory>
#include <utility>
#include <variant>

#include <QTimer>

#include "core/error_reporter_interface.h"
#include "core/version_compare.h"
#include "model/exceptions/app_exceptions.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/async/attempt.h"
#include "platform/native/open_url.h"
#include "platform/native/store_page.h"
#include "platform/native/tessaly_platform.h"
#include "platform/native/tessaly_platform_channel.h"
#include "state/app/loading_state.h"
#include "state/vaults/vault_list_orchestrator.h"

namespace tessaly {
namespace {

// Starts as the default platform on first use. Callers fetch it anew for each operation, so a
// replacement takes effect from the next call on.
AppUpdatePlatform& updatePlatform()
{
    static AppUpdatePlatform platform = defaultAppUpdatePlatform();
    return platform;
}

// The one periodic check; absent until the first check and after a stop.
std::unique_ptr<QTimer>& periodicTimer()
{
    static std::unique_ptr<QTimer> timer;
    return timer;
}

// One professional vault with the preference set is enough to silence the popup for the whole
// application. A vault that leaves the preference out counts as allowing it.
bool anyOrganisationPreventsUpdatePopup()
{
    for (const auto& vault : vaultListOrchestrator().proVaults().values()) {
        if (vault && vault->description().config().preventUpdatePopup.value_or(false)) return true;
    }
    return false;
}

QCoro::Task<AppVersionInformationsDto> fetchVersionsOrFallback()
{
    // A failed request yields the built-in fallback instead of an exception, so the caller still
    // gets an interval and the periodic check survives a spell offline.
    auto fetching = attempt(updatePlatform().fetchAppVersionInformations());
    Attempt<AppVersionInformationsDto> fetched = co_await fetching;
    if (fetched.failed()) co_return AppVersionInformationsDto::fallback();
    co_return fetched.takeValue();
}

void rearmPeriodicCheck(double intervalInMinutes, OnUpdateAvailable onUpdateAvailable)
{
    AppUpdateStories::stopCheckingForAppUpdates();
    auto timer = std::make_unique<QTimer>();
    // The interval may be fractional and is cut to whole seconds: 0.5 minutes gives 30 seconds,
    // and 1.51 minutes, or 90.6 seconds, gives 90.
    const auto period = std::chrono::seconds(static_cast<std::int64_t>(std::trunc(intervalInMinutes * 60)));
    timer->setInterval(period);
    QObject::connect(timer.get(), &QTimer::timeout, [onUpdateAvailable] {
        // A QCoro task starts at once and runs on after its Task object is destroyed, so letting
        // this local go at the end of the slot does not cancel the check. The lambda holds its own
        // copy of the callback for as long as the timer exists.
        auto check = AppUpdateStories::checkForAdvertizedAppUpdates(onUpdateAvailable);
    });
    timer->start();
    periodicTimer() = std::move(timer);
}

QCoro::Task<> checkVersions(OnUpdateAvailable onUpdateAvailable)
{
    // Returns before the timer is touched: a periodic check already running keeps ticking and
    // notices when the preference is lifted, while a first check that ends here starts no timer.
    if (anyOrganisationPreventsUpdatePopup()) co_return;
    const AppVersionInformationsDto versions = co_await fetchVersionsOrFallback();
    // Re-arming comes before the version comparison, so checks continue whether or not an update
    // is found, at the interval just received.
    rearmPeriodicCheck(versions.appVersionCheckIntervalInMinutes, onUpdateAvailable);
    const std::optional<std::string> newest = versions.mostRecentVersionFor("windows");
    if (!newest) co_return;
    const std::string appVersion = removeSuffixFromVersion(appVersionCache().value_or(""));
    if (!isVersionLowerThan(appVersion, *newest)) co_return;
    // With version 2.0 installed, 2.5 newest and 2.2 the minimum, the update is blocking and 2.2
    // is passed on; with a minimum of 1.8 it is optional and 2.5 is passed on. The minimum is not
    // consulted when the application is already at the newest version.
    const bool isBlocking = isVersionLowerThan(appVersion, versions.minimumAllowedAppVersion);
    onUpdateAvailable(appVersion, isBlocking ? versions.minimumAllowedAppVersion : *newest, isBlocking);
}

void openStorePageLater()
{
    const AppUpdatePlatform& platform = updatePlatform();
    // The platform is fetched again when the delay has passed, so the lambda holds no reference to
    // it. The opening is detached, and the named attempt takes care of its failure.
    QTimer::singleShot(platform.storePageDelay, [] {
        auto opening = attempt(updatePlatform().openUrl(storePageUrl()), "_installWindowsUpdate");
    });
}

QCoro::Task<UpdateEndStatus> installFromStore(std::function<void()> onStart)
{
    // The notifier still holds the value of the previous install, so it is reset before onStart,
    // which may bring up a display of the progress.
    updateProgress().setValue(0.0);
    if (onStart) onStart();
    const StoreUpdateResponse response = co_await updatePlatform().installWindowsStoreUpdate(
        [](double progress) { updateProgress().setValue(progress); });
    // A failure answered by the store is reported here but not thrown, so the caller still
    // receives an end status for it.
    if (const auto* failed = std::get_if<StoreUpdateFailed>(&response)) {
        errorReporter().reportException(
            std::make_exception_ptr(MicrosoftStoreError(failed->errorCode, failed->errorMessage)),
            "TessalyPlatform.installWindowsStoreUpdate");
    }
    co_return updateEndStatusOf(response);
}

// onStart and onEnd are used only when an update is installed from the store. The MSI check and
// the opening of the store page call neither.
QCoro::Task<> updateFromInstallerOrStore(std::function<void(UpdateEndStatus)> onEnd, std::function<void()> onStart)
{
    if (!updatePlatform().isStoreApp()) {
        co_await updatePlatform().checkForMsiUpdates();
        co_return;
    }
    const UpdateCheckResult onStore = co_await AppUpdateStories::_hasWindowsStoreUpdate();
    if (onStore == UpdateCheckResult::updateAvailable) {
        co_await AppUpdateStories::_installWindowsUpdate(std::move(onEnd), std::move(onStart));
    } else {
        // Reached both when the store has no update and when asking it failed, so the user can
        // look for themselves in either case.
        co_await updatePlatform().openUrl(storePageUrl());
    }
}

// Unlike doUpdate, this does not ask the store for updates or install one: a store install goes
// straight to its page.
QCoro::Task<> openStoreOrInstallerCheck()
{
    if (updatePlatform().isStoreApp()) {
        co_await updatePlatform().openUrl(storePageUrl());
    } else {
        co_await updatePlatform().checkForMsiUpdates();
    }
}

// The user's cancellation stays a cancellation: it is no success.
struct StoreResultToEndStatus {
    UpdateEndStatus operator()(const StoreUpdateCompleted&) const { return UpdateEndStatus::updateSuccess; }
    UpdateEndStatus operator()(const StoreUpdateCanceled&) const { return UpdateEndStatus::updateCancelled; }
    UpdateEndStatus operator()(const StoreUpdateErrorLowBattery&) const
    {
        return UpdateEndStatus::abortedLowBattery;
    }
    UpdateEndStatus operator()(const StoreUpdateErrorWifiRecommended&) const
    {
        return UpdateEndStatus::abortedUseWifi;
    }
    UpdateEndStatus operator()(const StoreUpdateErrorWifiRequired&) const
    {
        return UpdateEndStatus::abortedUseWifi;
    }
    // Overload resolution prefers the exact non-template matches above, so this takes what they
    // leave. A new kind of response would land here as an error without the compiler objecting.
    UpdateEndStatus operator()(const auto&) const { return UpdateEndStatus::updateError; }
};

}  // namespace

UpdateEndStatus updateEndStatusOf(const StoreUpdateResponse& response)
{
    return std::visit(StoreResultToEndStatus{}, response.kind());
}

ValueNotifier<double>& updateProgress()
{
    static ValueNotifier<double> progress(0.0);
    return progress;
}

// The lambdas look their services up when called, not when the platform is built. The delay before
// the store page is not set here and keeps the value AppUpdatePlatform gives it.
AppUpdatePlatform defaultAppUpdatePlatform()
{
    AppUpdatePlatform platform;
    platform.fetchAppVersionInformations = [] { return tessalyApi()->fetchAppVersionInformations(); };
    platform.isStoreApp = [] { return TessalyPlatform::isStoreApp(); };
    platform.hasUpdatesAvailableOnStore = [] { return TessalyPlatform::hasUpdatesAvailableOnStore(); };
    platform.installWindowsStoreUpdate = [](std::function<void(double)> onProgress) {
        return TessalyPlatform::installWindowsStoreUpdate(std::move(onProgress));
    };
    platform.checkForMsiUpdates = [] { return TessalyPlatformChannel::checkForMsiUpdates(); };
    platform.openUrl = [](std::string url) { return serviceOpenUrl(std::move(url)); };
    return platform;
}

void setAppUpdatePlatform(AppUpdatePlatform platform)
{
    updatePlatform() = std::move(platform);
}

QCoro::Task<> AppUpdateStories::checkForAdvertizedAppUpdates(OnUpdateAvailable onUpdateAvailable)
{
    errorReporter().addLog("checkForAdvertizedAppUpdates");
    // The attempt covers the callback as well: an exception thrown by onUpdateAvailable is caught
    // and does not reach the timer's slot.
    co_await attempt(checkVersions(std::move(onUpdateAvailable)), "checkForAppUpdates");
}

void AppUpdateStories::stopCheckingForAppUpdates()
{
    // A tick may be running this very timer's slot: the object goes once control is back.
    if (QTimer* timer = periodicTimer().release()) {
        // Deletion waits for the event loop, so the timer is stopped first to keep it from firing
        // meanwhile. Releasing the pointer has already emptied the shared slot, which leaves room
        // for a new timer straight away.
        timer->stop();
        timer->deleteLater();
    }
}

std::optional<std::chrono::seconds> AppUpdateStories::periodicCheckInterval()
{
    const auto& timer = periodicTimer();
    if (!timer || !timer->isActive()) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(timer->intervalAsDuration());
}

QCoro::Task<> AppUpdateStories::doUpdate(std::function<void(UpdateEndStatus)> onEnd, std::function<void()> onStart)
{
    errorReporter().addLog("doUpdate");
    showLoader();
    // The attempt turns an exception into a failed result, so the loader is hidden after a failure
    // too.
    co_await attempt(updateFromInstallerOrStore(std::move(onEnd), std::move(onStart)), "doUpdate");
    hideLoader();
}

QCoro::Task<> AppUpdateStories::checkForMsiOrStoreUpdateOnWindows(std::function<void()> onError)
{
    showLoader();
    const Attempt<> checked = co_await attempt(openStoreOrInstallerCheck(), "checkForMsiOrStoreUpdateOnWindows");
    if (checked.failed() && onError) onError();
    hideLoader();
}

QCoro::Task<UpdateCheckResult> AppUpdateStories::_hasWindowsStoreUpdate()
{
    // Asking can go wrong in two ways, and both end as an error result. A call that throws is
    // handled by the named attempt, whereas a refusal arrives as an ordinary answer and has to be
    // reported by hand below.
    auto asking = attempt(updatePlatform().hasUpdatesAvailableOnStore(), "_hasWindowsStoreUpdate");
    const Attempt<HasUpdatesAvailableOnStoreResponse> answer = co_await asking;
    if (answer.failed()) co_return UpdateCheckResult::error;
    if (const auto* refused = std::get_if<HasUpdateAvailableOnStoreErrorResponse>(&answer.value())) {
        errorReporter().reportException(
            std::make_exception_ptr(MicrosoftStoreError(refused->errorCode, refused->errorMessage)),
            "TessalyPlatform.hasWindowsStoreUpdate");
        co_return UpdateCheckResult::error;
    }
    const auto& success = std::get<HasUpdateAvailableOnStoreSuccessResponse>(answer.value());
    co_return success.hasUpdatesAvailable ? UpdateCheckResult::updateAvailable : UpdateCheckResult::noUpdateAvailable;
}

QCoro::Task<> AppUpdateStories::_installWindowsUpdate(std::function<void(UpdateEndStatus)> onEnd,
                                                      std::function<void()> onStart)
{
    const Attempt<UpdateEndStatus> installed =
        co_await attempt(installFromStore(std::move(onStart)), "_installWindowsUpdate");
    // An install that threw has no value to read, so it is announced as updateError.
    if (onEnd) onEnd(installed.failed() ? UpdateEndStatus::updateError : installed.value());
    // The store page is scheduled whatever the outcome, success and cancellation included, and
    // after onEnd has run.
    openStorePageLater();
}

}  // namespace tessaly

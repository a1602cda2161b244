#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "model/server/app_version_informations.h"
#include "platform/native/has_updates_available_on_store_response.h"
#include "platform/native/store_update_response.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

enum class UpdateCheckResult { updateAvailable, noUpdateAvailable, error };

// How a store update ended. The user's cancellation is not a success.
enum class UpdateEndStatus { updateSuccess, abortedUseWifi, abortedLowBattery, updateError, updateCancelled };

// The end status of the store's answer to an install.
UpdateEndStatus updateEndStatusOf(const StoreUpdateResponse& response);

// The store download's progress, 0.0 to 1.0 (0.0 at start); keeps its last value.
ValueNotifier<double>& updateProgress();

// What the update stories reach outside the app; the defaults are the platform's.
struct AppUpdatePlatform {
    // The product server's advertised versions (TessalyApi.fetchAppVersionInformations).
    std::function<QCoro::Task<AppVersionInformationsDto>()> fetchAppVersionInformations;
    std::function<bool()> isStoreApp;
    std::function<QCoro::Task<HasUpdatesAvailableOnStoreResponse>()> hasUpdatesAvailableOnStore;
    std::function<QCoro::Task<StoreUpdateResponse>(std::function<void(double)> onProgress)> installWindowsStoreUpdate;
    // The host's installer update check.
    std::function<QCoro::Task<>()> checkForMsiUpdates;
    // Opens an address in the external browser.
    std::function<QCoro::Task<>(std::string url)> openUrl;
    // How long after a store install the product's page opens.
    std::chrono::milliseconds storePageDelay{3000};
};
AppUpdatePlatform defaultAppUpdatePlatform();
// Tests only: replaces the platform; nothing restores the default one.
void setAppUpdatePlatform(AppUpdatePlatform platform);

// The update prompt's arguments.
using OnUpdateAvailable =
    std::function<void(std::string currentVersion, std::string expectedVersion, bool isBlocking)>;

class AppUpdateStories {
public:
    AppUpdateStories() = delete;

    // Compares the app's version with the advertised ones and calls onUpdateAvailable when it is
    // older than the newest (blocking, with the minimum as expected version, when it is older than
    // the minimum too); then checks again every advertised interval. Nothing at all when a
    // professional vault's organisation forbids the prompt. Failures are reported
    // ("checkForAppUpdates").
    static QCoro::Task<> checkForAdvertizedAppUpdates(OnUpdateAvailable onUpdateAvailable);
    // Cancels and forgets the periodic check.
    static void stopCheckingForAppUpdates();
    // The period of the running periodic check, if one runs.
    static std::optional<std::chrono::seconds> periodicCheckInterval();

    // The update button: the installer's check, or the store's install with progress (the
    // product's store page when the store has nothing). Failures are reported ("doUpdate").
    static QCoro::Task<> doUpdate(std::function<void(UpdateEndStatus)> onEnd, std::function<void()> onStart);
    // The settings' update entry: the store page, or the installer's check. A failure is reported
    // and onError called.
    static QCoro::Task<> checkForMsiOrStoreUpdateOnWindows(std::function<void()> onError);

    static QCoro::Task<UpdateCheckResult> _hasWindowsStoreUpdate();
    static QCoro::Task<> _installWindowsUpdate(std::function<void(UpdateEndStatus)> onEnd,
                                               std::function<void()> onStart);
};

}  // namespace tessaly

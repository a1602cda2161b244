#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/winapi/replaceable.h"

// Stands in for the application store (StoreContext) and for the restart request an installed
// update makes (CoreApplication.RequestRestartAsync). This platform has no application store:
// by default no update is ever offered. Tests script a store.
namespace tessaly::winapi {

enum class StorePackageUpdateState {
    Pending = 0,
    Downloading = 1,
    Deploying = 2,
    Completed = 3,
    Canceled = 4,
    OtherError = 5,
    ErrorLowBattery = 6,
    ErrorWiFiRecommended = 7,
    ErrorWiFiRequired = 8,
};

struct StorePackageUpdate {
    std::string PackageFamilyName;
};

struct StorePackageUpdateStatus {
    double TotalDownloadProgress = 0;
    StorePackageUpdateState PackageUpdateState = StorePackageUpdateState::Pending;
};

struct StorePackageUpdateResult {
    StorePackageUpdateState OverallState = StorePackageUpdateState::Pending;
};

using StoreProgressHandler = std::function<void(const StorePackageUpdateStatus& status)>;

class StoreContext {
public:
    virtual ~StoreContext() = default;

    // Both run as asynchronous operations, on a thread of the pool; they raise HResultError.
    virtual std::vector<StorePackageUpdate> GetAppAndOptionalStorePackageUpdates() = 0;
    // Reports progress from the thread it runs on while it downloads and installs.
    virtual StorePackageUpdateResult RequestDownloadAndInstallStorePackageUpdates(
        const std::vector<StorePackageUpdate>& updates, const StoreProgressHandler& progress) = 0;

    // StoreContext.GetDefault: the store in use.
    static std::shared_ptr<StoreContext> GetDefault();
};

// The store of this platform: it offers nothing.
class NoApplicationStore : public StoreContext {
public:
    std::vector<StorePackageUpdate> GetAppAndOptionalStorePackageUpdates() override { return {}; }
    StorePackageUpdateResult RequestDownloadAndInstallStorePackageUpdates(const std::vector<StorePackageUpdate>&,
                                                                          const StoreProgressHandler&) override
    {
        return {StorePackageUpdateState::OtherError};
    }
};

// The store in use: NoApplicationStore unless a test installed another.
Replaceable<StoreContext>& StoreContexts();
using ScopedStoreContext = ScopedReplacement<StoreContext, &StoreContexts>;

using RestartHandler = std::function<void(const std::string& launchArguments)>;

class CoreApplication {
public:
    // Passes the request to the installed handler; without one (no store install) nothing
    // restarts. Raises what the handler raises.
    static void RequestRestartAsync(const std::string& launchArguments);
};

Replaceable<RestartHandler>& RestartHandlers();

class ScopedRestartHandler : public ScopedReplacement<RestartHandler, &RestartHandlers> {
public:
    explicit ScopedRestartHandler(RestartHandler handler)
        : ScopedReplacement(std::make_shared<RestartHandler>(std::move(handler)))
    {
    }
};

}  // namespace tessaly::winapi

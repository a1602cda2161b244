#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

class ScopedStoreContext {
public:
    explicit ScopedStoreContext(std::shared_ptr<StoreContext> store);
    ~ScopedStoreContext();
    ScopedStoreContext(const ScopedStoreContext&) = delete;
    ScopedStoreContext& operator=(const ScopedStoreContext&) = delete;

private:
    std::shared_ptr<StoreContext> m_previous;
};

class CoreApplication {
public:
    // Passes the request to the installed handler; without one (no store install) nothing
    // restarts. Raises what the handler raises.
    static void RequestRestartAsync(const std::string& launchArguments);
};

class ScopedRestartHandler {
public:
    explicit ScopedRestartHandler(std::function<void(const std::string& launchArguments)> handler);
    ~ScopedRestartHandler();
    ScopedRestartHandler(const ScopedRestartHandler&) = delete;
    ScopedRestartHandler& operator=(const ScopedRestartHandler&) = delete;

private:
    std::function<void(const std::string&)> m_previous;
};

}  // namespace tessaly::winapi

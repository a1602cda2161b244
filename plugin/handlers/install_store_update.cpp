/*
 * Runs a store update as a chain of steps: list the updates, install them, answer with a status,
 * ask for a restart. Each step hands its operation and the next member function to await, which
 * comes back to the starting thread with the outcome. The pending callback owns the Installation
 * between steps.
 */
#include "plugin/handlers/store_update_support.h"
#include "plugin/handlers/store_updates.h"
#include "plugin/winapi/async_operation.h"
#include "plugin/winapi/hresult.h"
#include "plugin/winapi/last_error.h"

namespace tessaly::plugin {
namespace {

using namespace winapi;

constexpr const char* kFailed = "FAILED";

std::string statusText(StorePackageUpdateState state)
{
    switch (state) {
    case StorePackageUpdateState::Completed: return "COMPLETED";
    case StorePackageUpdateState::Canceled: return "CANCELED";
    case StorePackageUpdateState::OtherError: return "OTHER_ERROR";
    case StorePackageUpdateState::ErrorLowBattery: return "ERROR_LOW_BATTERY";
    case StorePackageUpdateState::ErrorWiFiRecommended: return "ERROR_WIFI_RECOMMENDED";
    case StorePackageUpdateState::ErrorWiFiRequired: return "ERROR_WIFI_REQUIRED";
    case StorePackageUpdateState::Pending:
    case StorePackageUpdateState::Downloading:
    case StorePackageUpdateState::Deploying: break;
    }
    // Reached by the three states of an update still in progress and by values the enumeration
    // does not name.
    return "UNKNOWN_STATUS";
}

// One installation, from the update list to the restart request. Each wait continues on the
// thread that began it (the platform thread).
struct Installation : std::enable_shared_from_this<Installation> {
    std::shared_ptr<MethodResult> result;
    // Fetched while the object is being made, which InstallStoreUpdate does inside
    // AnswerStoreStep, so an exception from here ends up there.
    std::shared_ptr<StoreContext> store = StoreContext::GetDefault();

    template <typename T>
    void await(std::function<T()> operation, void (Installation::*next)(const AsyncResult<T>&))
    {
        const ApartmentContext context;
        // Keeps the object alive until the callback has run, as InstallStoreUpdate drops its own
        // pointer on return.
        auto self = shared_from_this();
        const bool started = StartAsync<T>(std::move(operation), [self, context, next](AsyncResult<T> outcome) {
            context.Resume([self, next, outcome = std::move(outcome)] {
                // Guards the next step separately, because the step that began the wait has long
                // returned by now.
                AnswerStoreStep(self->result, kFailed, [&] { ((*self).*next)(outcome); });
            });
        });
        if (!started) throw PlatformError(HRESULT_FROM_WIN32(GetLastError()));
    }

    void start()
    {
        // A local copy lets the closure hold the store itself instead of a bare this pointer.
        auto store = this->store;
        await<std::vector<StorePackageUpdate>>([store] { return store->GetAppAndOptionalStorePackageUpdates(); },
                                               &Installation::install);
    }

    void install(const AsyncResult<std::vector<StorePackageUpdate>>& outcome)
    {
        const std::vector<StorePackageUpdate>& updates = outcome.GetResults();
        if (updates.empty()) {
            result->success(ChannelMap{{"status", "NO_UPDATE_AVAILABLE"}});
            return;
        }
        auto store = this->store;
        // The closure copies the list: updates refers into outcome, which is not kept once this
        // step returns.
        await<StorePackageUpdateResult>(
            [store, updates] {
                return store->RequestDownloadAndInstallStorePackageUpdates(updates, &PostStoreUpdateProgress);
            },
            &Installation::finish);
    }

    void finish(const AsyncResult<StorePackageUpdateResult>& outcome)
    {
        const StorePackageUpdateState state = outcome.GetResults().OverallState;
        // Answered before the restart is requested, since a restart ends the process that would
        // have to reply. States other than Completed stop here.
        result->success(ChannelMap{{"status", statusText(state)}});
        if (state != StorePackageUpdateState::Completed) return;
        try {
            CoreApplication::RequestRestartAsync("");
        } catch (...) {
            // Already answered: a refused restart has nowhere to go.
        }
    }
};

}  // namespace

void InstallStoreUpdate(const ChannelValue&, const std::shared_ptr<MethodResult>& result)
{
    ContinueOnPlatformThread([result] {
        AnswerStoreStep(result, kFailed, [&] {
            // Must be owned by a shared_ptr before start(), because await calls shared_from_this.
            auto installation = std::make_shared<Installation>();
            installation->result = result;
            installation->start();
        });
    });
}

}  // namespace tessaly::plugin

/*
 * Asks the store for the app's package updates and answers whether the list has entries. The query
 * starts on the platform thread, and its outcome is read back there through the apartment context.
 */
#include "plugin/handlers/store_update_support.h"
#include "plugin/handlers/store_updates.h"
#include "plugin/winapi/async_operation.h"
#include "plugin/winapi/hresult.h"
#include "plugin/winapi/last_error.h"

namespace tessaly::plugin {

using namespace winapi;

void HasUpdatesAvailableOnStore(const ChannelValue&, const std::shared_ptr<MethodResult>& result)
{
    ContinueOnPlatformThread([result] {
        AnswerStoreStep(result, "ERROR", [&] {
            std::shared_ptr<StoreContext> store = StoreContext::GetDefault();
            const ApartmentContext context;
            const bool started = StartAsync<std::vector<StorePackageUpdate>>(
                [store] { return store->GetAppAndOptionalStorePackageUpdates(); },
                [result, context](AsyncResult<std::vector<StorePackageUpdate>> updates) {
                    context.Resume([result, updates = std::move(updates)] {
                        // Needs its own AnswerStoreStep: this runs after the outer one has
                        // returned, so an exception from GetResults could not reach that one.
                        AnswerStoreStep(result, "ERROR", [&] {
                            const bool available = !updates.GetResults().empty();
                            result->success(ChannelMap{{"status", "SUCCESS"}, {"hasUpdatesAvailable", available}});
                        });
                    });
                });
            // No callback will come in this case, so the failure is thrown to the enclosing
            // AnswerStoreStep.
            if (!started) throw PlatformError(HRESULT_FROM_WIN32(GetLastError()));
        });
    });
}

}  // namespace tessaly::plugin

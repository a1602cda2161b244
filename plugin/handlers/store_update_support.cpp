// What the two store handlers share: the continuation through the platform thread's queue, the
// error replies and the progress reports.
#include "plugin/handlers/store_update_support.h"

#include "plugin/channel_methods.h"
#include "plugin/handlers/store_updates.h"
#include "plugin/hresult_names.h"
#include "plugin/tessaly_core_windows.h"
#include "plugin/winapi/hresult.h"

namespace tessaly::plugin {

// HRESULT failures are negative when read as signed numbers; the cast keeps the bits, so E_FAIL,
// -2147467259, becomes "0x80004005".
std::string FormatHresultCode(std::int32_t code)
{
    return HresultHexText(static_cast<std::uint32_t>(code));
}

ChannelMap StoreErrorReply(std::string status, const winapi::HResultError& error)
{
    return ChannelMap{{"status", std::move(status)},
                      {"errorCode", FormatHresultCode(error.code())},
                      {"errorMessage", winapi::MessageOf(error)}};
}

void ContinueOnPlatformThread(std::function<void()> continuation)
{
    if (g_dispatcherQueue) {
        // The continuation is kept in a shared pointer so that a refusal does not lose it: when
        // TryEnqueue returns false, the same function is moved back out and runs below. After an
        // accepted enqueue the early return keeps it from running twice.
        auto shared = std::make_shared<std::function<void()>>(std::move(continuation));
        if (g_dispatcherQueue.TryEnqueue([shared] { (*shared)(); })) return;
        continuation = std::move(*shared);
    }
    continuation();
}

void AnswerStoreStep(const std::shared_ptr<MethodResult>& result, const std::string& failureStatus,
                     const std::function<void()>& step)
{
    // The platform error must be caught before the catch-all, which would otherwise turn it into
    // the failed-handler error and lose the caller's status.
    try {
        step();
    } catch (const winapi::HResultError& error) {
        result->success(StoreErrorReply(failureStatus, error));
    } catch (...) {
        ReplyFailedHandler(*result, std::current_exception());
    }
}

void PostStoreUpdateProgress(const winapi::StorePackageUpdateStatus& status)
{
    // The queued work captures the bare number, so it does not depend on the status object, which
    // is only borrowed for this call.
    const double progress = status.TotalDownloadProgress;
    const winapi::DispatcherQueue queue = g_dispatcherQueue;
    if (queue) queue.TryEnqueue([progress] { SendStoreUpdateProgress(progress); });
}

void SendStoreUpdateProgress(double progress)
{
    if (!g_channel) return;
    try {
        g_channel->invokeMethod("storeUpdateProgress", progress);
    } catch (...) {
        // Progress is best effort: the installation and its reply go on.
    }
}

}  // namespace tessaly::plugin

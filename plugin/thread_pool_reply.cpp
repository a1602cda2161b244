/*
 * Moves a handler's work to a pool thread, which sends the one reply.
 */
#include "plugin/thread_pool_reply.h"

#include "plugin/channel_methods.h"
#include "plugin/winapi/hresult.h"
#include "plugin/winapi/last_error.h"
#include "plugin/winapi/thread_pool.h"

namespace tessaly::plugin {

void ReplyFromThreadPool(std::shared_ptr<MethodResult> result, std::function<ChannelValue()> work)
{
    // The lambda shares ownership of the result, which therefore outlives the handler that
    // returned.
    auto run = [result, work = std::move(work)] {
        try {
            result->success(work());
        } catch (...) {
            ReplyFailedHandler(*result, std::current_exception());
        }
    };
    // Nothing has replied at this point, so the caller can still answer.
    if (!winapi::TrySubmitThreadpoolCallback(std::move(run)))
        throw winapi::PlatformError(winapi::HRESULT_FROM_WIN32(winapi::GetLastError()));
}

}  // namespace tessaly::plugin

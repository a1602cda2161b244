/*
 * Builds the maps that the key store and Hello handlers send back, so that each has the same
 * "error" and "success" keys.
 */
#include "plugin/native_reply.h"

#include "plugin/hresult_names.h"

namespace tessaly::plugin {

ChannelMap StatusReply(winapi::HRESULT status)
{
    // Failure means a negative HRESULT, so a positive status such as S_FALSE counts as success and
    // leaves "error" null.
    const bool failed = winapi::FAILED(status);
    return ChannelMap{{"error", failed ? ChannelValue(ErrorNameOf(static_cast<std::uint32_t>(status))) : ChannelValue()},
                      {"success", !failed}};
}

ChannelMap NativeResultReply(const NativeResult& result, std::string_view valueKey)
{
    ChannelMap reply = StatusReply(result.status);
    reply.set(ChannelValue(valueKey), result.failed() ? ChannelValue() : ChannelValue(result.text));
    return reply;
}

}  // namespace tessaly::plugin

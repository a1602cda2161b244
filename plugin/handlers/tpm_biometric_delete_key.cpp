/*
 * Deletes the Hello key credential on a pool thread and turns the resulting HRESULT into a plain
 * status reply without a value.
 */
#include "plugin/handlers/hello_handlers.h"
#include "plugin/hello_protected_values.h"
#include "plugin/native_reply.h"
#include "plugin/thread_pool_reply.h"

namespace tessaly::plugin {

void TpmBiometricDeleteKey(const ChannelValue&, const std::shared_ptr<MethodResult>& result)
{
    ReplyFromThreadPool(result, []() -> ChannelValue { return StatusReply(HelloDeleteKey()); });
}

}  // namespace tessaly::plugin

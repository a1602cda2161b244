/*
 * Deletes the TPM key store's keys on a pool thread and answers with nothing but the status of
 * that deletion.
 */
#include "plugin/handlers/tpm_key_store_handlers.h"
#include "plugin/native_reply.h"
#include "plugin/thread_pool_reply.h"
#include "plugin/tpm_key_store.h"

namespace tessaly::plugin {

void TpmDeleteKey(const ChannelValue&, const std::shared_ptr<MethodResult>& result)
{
    ReplyFromThreadPool(result, []() -> ChannelValue { return StatusReply(TpmDeleteKeys()); });
}

}  // namespace tessaly::plugin

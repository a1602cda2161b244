/*
 * Opens a text sealed by the TPM key store on a pool thread and answers with the text or the error
 * name.
 */
#include "plugin/argument_readers.h"
#include "plugin/handlers/tpm_key_store_handlers.h"
#include "plugin/native_reply.h"
#include "plugin/thread_pool_reply.h"
#include "plugin/tpm_key_store.h"

namespace tessaly::plugin {

void TpmDecryptValue(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result)
{
    std::string encryptedBlob = GetStringArgument(arguments, "encryptedBlob");
    ReplyFromThreadPool(result, [encryptedBlob = std::move(encryptedBlob)]() -> ChannelValue {
        NativeResult value = TpmDecrypt(encryptedBlob);
        // The guard goes out of scope only after the return value is built, so the reply still
        // reads the intact text.
        const winapi::WipeTextOnExit wipe(value.text);
        return NativeResultReply(value, "value");
    });
}

}  // namespace tessaly::plugin

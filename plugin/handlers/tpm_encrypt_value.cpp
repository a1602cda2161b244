/*
 * Seals a text with the TPM key store on a pool thread, which owns the plaintext it was given.
 */
#include "plugin/argument_readers.h"
#include "plugin/handlers/tpm_key_store_handlers.h"
#include "plugin/native_reply.h"
#include "plugin/thread_pool_reply.h"
#include "plugin/tpm_key_store.h"

namespace tessaly::plugin {

void TpmEncryptValue(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result)
{
    std::string plaintext = GetStringArgument(arguments, "plaintext");
    ReplyFromThreadPool(result, [plaintext = std::move(plaintext)]() mutable -> ChannelValue {
        // Declared before the encryption, the guard also covers an exception thrown by it.
        const winapi::WipeTextOnExit wipe(plaintext);
        return NativeResultReply(TpmEncrypt(plaintext), "encryptedValue");
    });
}

}  // namespace tessaly::plugin

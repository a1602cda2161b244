/*
 * Seals a text under the Hello key on a pool thread, because the call waits for the user.
 */
#include "plugin/argument_readers.h"
#include "plugin/handlers/hello_handlers.h"
#include "plugin/hello_protected_values.h"
#include "plugin/native_reply.h"
#include "plugin/thread_pool_reply.h"

namespace tessaly::plugin {

void TpmBiometricEncryptValue(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result)
{
    std::string plaintext = GetStringArgument(arguments, "plaintext");
    // The lambda is mutable so that the guard gets a non-const reference to the captured
    // plaintext.
    ReplyFromThreadPool(result, [plaintext = std::move(plaintext)]() mutable -> ChannelValue {
        const winapi::WipeTextOnExit wipe(plaintext);
        return NativeResultReply(HelloEncrypt(plaintext), "encryptedValue");
    });
}

}  // namespace tessaly::plugin

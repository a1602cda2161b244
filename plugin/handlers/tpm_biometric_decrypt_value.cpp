/*
 * Opens a Hello-sealed text on a pool thread and answers with the usual status reply plus a finer
 * "status" word. The argument is read before the hand-over, as the work outlives this call.
 */
#include "plugin/argument_readers.h"
#include "plugin/handlers/hello_handlers.h"
#include "plugin/hello_protected_values.h"
#include "plugin/native_reply.h"
#include "plugin/thread_pool_reply.h"

namespace tessaly::plugin {

void TpmBiometricDecryptValue(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result)
{
    std::string encryptedBlob = GetStringArgument(arguments, "encryptedBlob");
    ReplyFromThreadPool(result, [encryptedBlob = std::move(encryptedBlob)]() -> ChannelValue {
        NativeResult value = HelloDecrypt(encryptedBlob);
        const winapi::WipeTextOnExit wipe(value.text);
        ChannelMap reply = StatusReply(value.status);
        reply.set("status", HelloDecryptionStatus(value.status));
        // A cancelled prompt gives "error" "ERROR_CANCELLED", "success" false, "status"
        // "user_cancelled" and a null value.
        reply.set("value", value.failed() ? ChannelValue() : ChannelValue(value.text));
        return reply;
    });
}

}  // namespace tessaly::plugin

/*
 * Forwards both string-key operations to the static TessalyPlatform facade and returns its task
 * directly, so the class keeps no state and adds no coroutine of its own.
 */
#include "platform/native/platform_string_key_cipher.h"

#include "platform/native/tessaly_platform.h"

namespace tessaly {

QCoro::Task<std::string> PlatformStringKeyCipher::encryptToStringWithKey(std::string message, Bytes key)
{
    return TessalyPlatform::encryptToStringWithKey(std::move(message), std::move(key));
}

QCoro::Task<DecryptionResult> PlatformStringKeyCipher::decryptStringWithKey(std::string encryptedMessage, Bytes key)
{
    return TessalyPlatform::decryptStringWithKey(std::move(encryptedMessage), std::move(key));
}

}  // namespace tessaly

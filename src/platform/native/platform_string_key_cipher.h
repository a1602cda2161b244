#pragma once

#include "platform/crypto/string_key_cipher_interface.h"

namespace tessaly {

// The plug-in's "formatK001" string-key format through TessalyPlatform, for
// SafariCompatibleCryptography.
class PlatformStringKeyCipher final : public StringKeyCipherInterface {
public:
    QCoro::Task<std::string> encryptToStringWithKey(std::string message, Bytes key) override;
    QCoro::Task<DecryptionResult> decryptStringWithKey(std::string encryptedMessage, Bytes key) override;
};

}  // namespace tessaly

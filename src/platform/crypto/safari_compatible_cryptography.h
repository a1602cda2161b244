#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <qcorotask.h>

#include "core/base64.h"
#include "platform/crypto/decryption_result.h"
#include "platform/crypto/tessaly_cryptography_v2.h"

namespace tessaly {

class StringKeyCipherInterface;

// The cryptography of the browser extension set-up for the browsers that need the native
// "formatK001" string-key format. Encryption goes through the plug-in facade installed with
// setStringKeyCipher.
class SafariCompatibleCryptography {
public:
    SafariCompatibleCryptography() = delete;

    // Installed once at start-up by the plug-in facade; until then the operations that need it
    // raise std::logic_error.
    static void setStringKeyCipher(std::shared_ptr<StringKeyCipherInterface> cipher);

    // Base64 of 64 random bytes.
    static std::string generateRandomDoubleSecretKey();
    // `key` is 64 raw bytes.
    static QCoro::Task<std::string> encryptWithKey(std::string message, Bytes key);
    static QCoro::Task<DecryptionResult> decryptWithKey(std::string encryptedText, Bytes key);

    // Not available on this platform: each raises UnimplementedError. The parameters are those
    // of the TessalyCryptographyV2 operations they stand for.
    static QCoro::Task<std::string> encryptWithPassword(std::string message, std::string password,
                                                        bool withChallenge,
                                                        PasswordEncryptionOptions options = {});
    static std::string encryptWithPublicKey(std::string_view message,
                                            std::string_view publicKeyBase64);
    static bool verifyPrivateKey(std::string_view secretKeyBase64,
                                 std::string_view publicKeyBase64);
};

}  // namespace tessaly

/*
 * Forwards string-key encryption and decryption to one process-wide cipher, and makes random keys
 * itself through TessalyCryptographyV2. The cipher sits behind a mutex; each operation takes its
 * own shared reference and runs without the lock. A cipher must therefore be set before the first
 * encryption or decryption, while key generation needs TessalyCryptographyV2::init instead. The
 * remaining operations only raise.
 */
#include "platform/crypto/safari_compatible_cryptography.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include <sodium.h>

#include "core/unimplemented_error.h"
#include "platform/crypto/string_key_cipher_interface.h"
#include "platform/crypto/tessaly_cryptography_v2.h"

namespace tessaly {

namespace {

constexpr std::size_t kDoubleSecretKeySize = 64;

std::mutex g_cipherMutex;
std::shared_ptr<StringKeyCipherInterface> g_cipher;

// The copy is made under the lock, which is released on return, so a long encryption never blocks
// setStringKeyCipher.
std::shared_ptr<StringKeyCipherInterface> installedCipher()
{
    std::lock_guard lock(g_cipherMutex);
    if (!g_cipher) throw std::logic_error("No string-key cipher is installed");
    return g_cipher;
}

}  // namespace

// A null cipher uninstalls the current one: later operations raise again, while those already
// running keep theirs.
void SafariCompatibleCryptography::setStringKeyCipher(
    std::shared_ptr<StringKeyCipherInterface> cipher)
{
    std::lock_guard lock(g_cipherMutex);
    g_cipher = std::move(cipher);
}

std::string SafariCompatibleCryptography::generateRandomDoubleSecretKey()
{
    // 64 bytes become 88 characters of Base64, the last two of them padding.
    Bytes key = TessalyCryptographyV2::generateSecureRandomBytes(kDoubleSecretKeySize);
    std::string encoded = base64Encode(key);
    // Only the raw bytes are wiped; the returned text is as secret and is left to the caller.
    sodium_memzero(key.data(), key.size());
    return encoded;
}

QCoro::Task<std::string> SafariCompatibleCryptography::encryptWithKey(std::string message,
                                                                      Bytes key)
{
    // Held for the whole call: replacing the cipher meanwhile must not end this one.
    std::shared_ptr<StringKeyCipherInterface> cipher = installedCipher();
    auto running = cipher->encryptToStringWithKey(std::move(message), std::move(key));
    co_return co_await std::move(running);
}

QCoro::Task<DecryptionResult> SafariCompatibleCryptography::decryptWithKey(
    std::string encryptedText, Bytes key)
{
    std::shared_ptr<StringKeyCipherInterface> cipher = installedCipher();
    auto running = cipher->decryptStringWithKey(std::move(encryptedText), std::move(key));
    co_return co_await std::move(running);
}

QCoro::Task<std::string> SafariCompatibleCryptography::encryptWithPassword(
    std::string message, std::string password, bool withChallenge,
    PasswordEncryptionOptions options)
{
    sodium_memzero(password.data(), password.size());
    throw UnimplementedError();
    // Never reached, but it makes this a coroutine, so the error is raised when the task is
    // awaited, not at the call.
    co_return std::string();
}

std::string SafariCompatibleCryptography::encryptWithPublicKey(std::string_view message,
                                                               std::string_view publicKeyBase64)
{
    throw UnimplementedError();
}

bool SafariCompatibleCryptography::verifyPrivateKey(std::string_view secretKeyBase64,
                                                    std::string_view publicKeyBase64)
{
    throw UnimplementedError();
}

}  // namespace tessaly

/*
 * Seals and opens short texts with one 32-byte key held in a file of the data folder. Sealing
 * creates the key when there is none, while opening never does. The key is read anew for each call
 * and wiped after use, so no copy is cached between calls.
 */
#include "browser/pairing/user_data_protection.h"

#include <stdexcept>

#include "core/base64.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/tessaly_files.h"
#include "vaults/perso/secret_wipe.h"

namespace tessaly {

namespace {

constexpr std::string_view kKeyFile = "user-protection.key";

// The user's key: read from its file, or made and written when there is none and `create`.
std::optional<Bytes> userKey(bool create)
{
    const auto file = TessalyFiles::getFile(kKeyFile);
    if (std::optional<std::string> stored = TessalyFiles::readString(file)) {
        Bytes key = base64Decode(*stored);
        sodiumWipe(*stored);
        // Throws instead of making a new key, which would leave all values sealed so far
        // impossible to open.
        if (key.size() != 32) throw std::runtime_error("The user protection key is damaged.");
        return key;
    }
    if (!create) return std::nullopt;
    Bytes key = TessalyCryptographyV2::generateSecretKeyForEncryption();
    std::string text = base64Encode(key);
    // Written before the key is returned, so no value is sealed with a key that failed to reach
    // the disk.
    TessalyFiles::writeStringAtomically(file, text);
    sodiumWipe(text);
    return key;
}

}  // namespace

bool UserDataProtection::isProtected(std::string_view text)
{
    return text.starts_with(kPrefix);
}

std::string UserDataProtection::protect(std::string_view value)
{
    // Safe to dereference: with `true`, userKey returns a key or throws.
    Bytes key = *userKey(true);
    std::string text = std::string(kPrefix) + TessalyCryptographyV2::encryptWithSecretKey(value, key);
    sodiumWipe(key);
    return text;
}

std::optional<std::string> UserDataProtection::unprotect(std::string_view text)
{
    if (!isProtected(text)) return std::nullopt;
    std::optional<Bytes> key = userKey(false);
    if (!key) throw std::runtime_error("A protected value was found without the user protection key.");
    DecryptionResult opened;
    try {
        opened = TessalyCryptographyV2::decryptWithSecretKey(text.substr(kPrefix.size()), *key);
    } catch (...) {
        sodiumWipe(*key);
        throw std::runtime_error("A protected value could not be opened.");
    }
    sodiumWipe(*key);
    // A failed authentication gives the same message as a decryption that throws, so callers have
    // one failure to handle.
    if (!opened.authenticationSuccess || !opened.value) {
        throw std::runtime_error("A protected value could not be opened.");
    }
    return std::move(opened.value);
}

}  // namespace tessaly

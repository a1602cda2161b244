#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <qcorotask.h>

#include "core/base64.h"
#include "core/base64_key_pair.h"
#include "platform/crypto/decryption_result.h"
#include "platform/crypto/guarded_bytes.h"
#include "platform/crypto/x_password_encrypted_data_format.h"

namespace tessaly {

// How encryptWithPassword hashes and reads its message; the defaults are what every caller but
// the browser extension's secure set-up wants.
struct PasswordEncryptionOptions {
    // Four passes over 256 MiB in place of two over 64 MiB: for passwords known to be weak.
    bool useWeakPasswordSettings = false;
    // The message is binary data given as Base64: its decoded bytes are encrypted.
    bool usesBase64Message = false;
    // Room kept after the text for the caller to append to it (a data file's second line)
    // without moving it; the text itself is the same.
    std::size_t spareCapacity = 0;
};

// The one place where the app encrypts, decrypts, signs and derives keys, over libsodium.
//
// Text formats (fields joined with "-", Base64 standard with padding):
//   "formatK002-<nonce>-<secretbox>"                                   secret-key encryption
//   "formatP003-<alg>-<ops>-<mem>-<salt>-<challenge>-<tag>-<nonce>-<secretbox>"  password encryption
//   "formatP002-..."  the same fields, read only
//
// Password work (Argon2) runs on a background worker and is awaited; everything else runs inline
// on the caller's thread. Secret keys are copied into guarded memory for each operation; the
// caller keeps its own bytes and wipes them when done.
class TessalyCryptographyV2 {
public:
    TessalyCryptographyV2() = delete;

    // Prepares libsodium; a second call does nothing. Every other operation fails with
    // std::logic_error until it has run.
    static void init();

    // --- Secret-key encryption ("formatK002") -------------------------------------------------

    // `key` must be 32 bytes, else std::invalid_argument.
    static std::string encryptWithSecretKey(std::string_view message,
                                            std::span<const std::uint8_t> key);
    // The same text written into `text`, whose content it replaces: a caller sealing one large
    // message after another keeps one buffer rather than faulting in a new one each time.
    static void encryptWithSecretKey(std::string_view message, std::span<const std::uint8_t> key,
                                     std::string& text);
    // A text without the "formatK002" prefix raises BadCryptoFormatException. Too few fields,
    // bad Base64, a wrong key, altered data or malformed UTF-8 give DecryptionResult::error().
    // A key that is not 32 bytes raises std::invalid_argument.
    static DecryptionResult decryptWithSecretKey(std::string_view text,
                                                 std::span<const std::uint8_t> key);
    // The same with a key the caller already holds in guarded memory, for a run of messages
    // under one key (a whole event log): no guarded copy per message.
    static std::string encryptWithSecretKey(std::string_view message, const GuardedBytes& key);
    static DecryptionResult decryptWithSecretKey(std::string_view text, const GuardedBytes& key);

    // --- Password encryption ("formatP003", reads "formatP002") --------------------------------

    // Argon2id with the interactive limits (or the weak-password ones), on a background worker.
    // With `withChallenge`, the text also carries a random challenge and its authentication tag,
    // which an organisation server checks through computePasswordChallengeResponse.
    static QCoro::Task<std::string> encryptWithPassword(std::string message, std::string password,
                                                        bool withChallenge,
                                                        PasswordEncryptionOptions options = {});
    // An unknown prefix raises BadCryptoFormatException. A wrong password or altered data gives
    // DecryptionResult::error() silently; a malformed text gives it too, after reporting the
    // failure with the context "TessalyCryptographyV2.decryptWithPassword", and so does a text
    // naming an Argon2 cost beyond 16 passes or 1 GiB, which is never tried.
    static QCoro::Task<DecryptionResult> decryptWithPassword(std::string text,
                                                             std::string password);
    // The same over a text that `owner` keeps in memory (a mapped file) until the decryption
    // ends: the text is only read, the message written to a buffer of its own.
    static QCoro::Task<DecryptionResult> decryptWithPassword(std::string_view text, std::shared_ptr<const void> owner,
                                                             std::string password);

    // The answer to an organisation server's password challenge: Base64 of the 32-byte
    // crypto_auth tag of the challenge. `passwordChallenge` and `passwordDerivationSalt` are
    // Base64. Every failure is raised; a cost beyond 16 passes or 1 GiB is refused untried.
    static QCoro::Task<std::string> computePasswordChallengeResponse(
        std::string passwordChallenge, std::string passwordDerivationSalt,
        PasswordEncryptedDataFormat format, std::string derivationAlgorithm,
        std::int64_t cpuCost, std::int64_t memoryCost, std::string password);

    // --- Signatures (Ed25519) ------------------------------------------------------------------

    // Base64 of the 64-byte signature followed by the message (crypto_sign); the message and the
    // 64-byte secret key are Base64.
    static std::string signWithPrivateKey(std::string_view messageBase64,
                                          std::string_view secretKeyBase64);
    // Base64 of the 64-byte detached signature over the UTF-8 bytes of `message`.
    static std::string signStringWithPrivateKey(std::string_view message,
                                                std::string_view secretKeyBase64);
    // Whether `signatureBase64` is a valid detached signature of the UTF-8 bytes of `message`
    // under the 32-byte public key; malformed Base64 or sizes count as not valid.
    static bool verifyStringSignature(std::string_view message, std::string_view signatureBase64,
                                      std::string_view publicKeyBase64);

    // --- Sealed boxes (X25519) -----------------------------------------------------------------

    // Base64 of crypto_box_seal of the UTF-8 bytes of `message` (48 bytes longer).
    static std::string encryptWithPublicKey(std::string_view message,
                                            std::string_view publicKeyBase64);
    // Opens a Base64 sealed box with a box key pair; a failed opening or malformed UTF-8 raises
    // std::runtime_error.
    static std::string decryptWithPrivateKey(std::string_view sealedBoxBase64,
                                             const Base64KeyPair& keyPair);
    // Whether the secret key opens what is sealed to the public key: true when 16 random bytes
    // come back intact. A secret key of another pair raises std::runtime_error.
    static bool verifyPrivateKey(std::string_view secretKeyBase64,
                                 std::string_view publicKeyBase64);

    // --- Keys and randomness -------------------------------------------------------------------

    static Base64KeyPair generateSigningKeyPair();     // Ed25519: 32-byte public, 64-byte secret
    static Base64KeyPair generateEncryptionKeyPair();  // X25519: 32 and 32
    static std::string generateRandomSecretKey();      // Base64 of 32 random bytes
    static Bytes generateSecretKeyForEncryption();     // 32 random bytes
    static Bytes generateSecureRandomBytes(std::size_t count);
};

}  // namespace tessaly

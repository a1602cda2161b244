/*
 * Encrypts a message with AES-CBC under the first 32 key bytes and authenticates IV and ciphertext
 * with HMAC-SHA256 under the next 32. The parts are joined into one text that DecryptStringWithKey
 * cuts by position, so the two must change together.
 */
#include "plugin/argument_readers.h"
#include "plugin/handlers/string_key_encryption.h"
#include "plugin/winapi/cryptography.h"
#include "plugin/winapi/hresult.h"

namespace tessaly::plugin {

using namespace winapi;

void EncryptToStringWithKey(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result)
{
    std::string message = GetStringArgument(arguments, "message");
    const WipeTextOnExit wipeMessage(message);
    std::string keyText = GetStringArgument(arguments, "key512Base64");
    // Each guard directly follows its text, so the early returns below and exceptions pass through
    // it too.
    const WipeTextOnExit wipeKey(keyText);

    const auto fail = [&](std::string error) { result->success(ChannelMap{{"error", std::move(error)}}); };
    if (message.empty()) return fail("EncryptToStringWithKey received an empty message.");
    if (keyText.empty()) return fail("EncryptToStringWithKey received an empty key512Base64.");
    try {
        const SecureBytes key = CryptographicBuffer::DecodeFromBase64String(keyText);
        if (key.size() < 64) return fail("EncryptToStringWithKey received an key shorter than 64 bytes.");
        const ByteSpan aesKey = ByteSpan(key).first(32);
        const ByteSpan hmacKey = ByteSpan(key).subspan(32, 32);

        const SecureBytes messageBytes = CryptographicBuffer::ConvertStringToBinary(message);
        // A new IV for each call makes equal messages give different texts. It is no secret and
        // travels in the reply.
        const SecureBytes iv = CryptographicBuffer::GenerateRandom(16);
        const Bytes ciphertext = SymmetricKey(SymmetricAlgorithm::AesCbcPkcs7, aesKey).Encrypt(messageBytes, iv);
        Bytes ivAndCiphertext(iv.begin(), iv.end());
        ivAndCiphertext.insert(ivAndCiphertext.end(), ciphertext.begin(), ciphertext.end());
        const Bytes mac = HmacSha256(hmacKey, ivAndCiphertext);

        // Encoded part by part to keep the offsets fixed: 11 characters of prefix, 44 of MAC and
        // 24 of IV put the ciphertext at 79. Encoding the joined bytes at once would lose these
        // borders.
        result->success(ChannelMap{{"encryptedMessage", "formatK001-" + CryptographicBuffer::EncodeToBase64String(mac) +
                                                            CryptographicBuffer::EncodeToBase64String(iv) +
                                                            CryptographicBuffer::EncodeToBase64String(ciphertext)}});
    } catch (const HResultError& error) {
        fail(MessageOf(error));
    }
}

}  // namespace tessaly::plugin

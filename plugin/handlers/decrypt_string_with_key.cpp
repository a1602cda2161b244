/*
 * Takes apart a text made of an 11 character prefix and the base64 of a MAC, an IV and a
 * ciphertext, checks the MAC and then decrypts. The first 32 key bytes are for AES, the next 32
 * for the HMAC. Unusable input and platform errors answer with "error", a MAC that differs with
 * authenticationSuccess false alone.
 */
#include "plugin/argument_readers.h"
#include "plugin/handlers/string_key_encryption.h"
#include "plugin/substring.h"
#include "plugin/winapi/cryptography.h"
#include "plugin/winapi/hresult.h"

namespace tessaly::plugin {

using namespace winapi;

void DecryptStringWithKey(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result)
{
    const std::string encryptedMessage = GetStringArgument(arguments, "encryptedMessage");
    std::string keyText = GetStringArgument(arguments, "key512Base64");
    const WipeTextOnExit wipeKey(keyText);

    const auto fail = [&](std::string error) { result->success(ChannelMap{{"error", std::move(error)}}); };
    if (encryptedMessage.empty()) return fail("DecryptStringWithKey received an empty encryptedMessage.");
    if (keyText.empty()) return fail("DecryptStringWithKey received an empty key512Base64.");
    try {
        const SecureBytes key = CryptographicBuffer::DecodeFromBase64String(keyText);
        // Both key halves are cut from these 64 bytes; bytes beyond them are ignored.
        if (key.size() < 64) return fail("DecryptStringWithKey received an key shorter than 64 bytes.");

        // Cut by position: the first 11 characters are not looked at.
        const std::string macText = Substring(encryptedMessage, 11, 44);
        // The 32 byte MAC takes 44 base64 characters and the 16 byte IV takes 24, so they start at
        // 11 and 55, and the ciphertext at 55 + 24 = 79.
        const std::string ivText = Substring(encryptedMessage, 55, 24);
        const std::string ciphertextText = Substring(encryptedMessage, 79);
        const SecureBytes mac = CryptographicBuffer::DecodeFromBase64String(macText);
        const SecureBytes iv = CryptographicBuffer::DecodeFromBase64String(ivText);
        const SecureBytes ciphertext = CryptographicBuffer::DecodeFromBase64String(ciphertextText);
        const ByteSpan aesKey = ByteSpan(key).first(32);
        const ByteSpan hmacKey = ByteSpan(key).subspan(32, 32);

        Bytes ivAndCiphertext(iv.begin(), iv.end());
        ivAndCiphertext.insert(ivAndCiphertext.end(), ciphertext.begin(), ciphertext.end());
        // The MAC covers the IV followed by the ciphertext, as EncryptToStringWithKey builds it.
        // It is compared first so that altered data never reaches the padding check.
        if (!CryptographicBuffer::Compare(HmacSha256(hmacKey, ivAndCiphertext), mac))
            return result->success(ChannelMap{{"authenticationSuccess", false}});

        const SecureBytes plaintext = SymmetricKey(SymmetricAlgorithm::AesCbcPkcs7, aesKey).Decrypt(ciphertext, iv);
        std::string value = CryptographicBuffer::ConvertBinaryToString(plaintext);
        const WipeTextOnExit wipeValue(value);
        result->success(ChannelMap{{"value", value}, {"authenticationSuccess", true}});
    } catch (const HResultError& error) {
        fail(MessageOf(error));
    }
}

}  // namespace tessaly::plugin

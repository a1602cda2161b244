/*
 * Pins down the two text envelopes that AesEnvelopeDecrypt reads: "AESCBCHMAC:", which is also
 * what AesEnvelopeEncrypt writes, and "AESGCM:". Fixed known answers check the format, and altered
 * copies of them check the failures. Failures come in two kinds that callers must keep apart: a
 * refused envelope returns NTE_BAD_DATA with empty text, while a failing platform step throws
 * HResultError with its own code. The last tests cover the subkey derivation and the
 * CryptographicBuffer helpers.
 */
#include "plugin/aes_envelope.h"

#include <gtest/gtest.h>

#include "plugin/winapi/hresult.h"
#include "plugin_test_support.h"

namespace tessaly::plugin {
namespace {

using namespace winapi;
using testing::CountingRandom;
using testing::knownAnswer;

Bytes contentKey()
{
    return base64Decode(knownAnswer("contentKey"));
}

// Differs from the content key in a single bit of byte 31, the smallest change a wrong key can
// have.
Bytes otherKey()
{
    Bytes key = contentKey();
    key[31] ^= 0x01;
    return key;
}

NativeResult decrypt(const std::string& envelope, const Bytes& key = contentKey())
{
    return AesEnvelopeDecrypt(key, envelope);
}

// Changes the decoded body and encodes it again, so the envelope stays valid Base64 and only its
// bytes are wrong. The prefix is given as a length: 11 for "AESCBCHMAC:" and 7 for "AESGCM:".
std::string rebase(const std::string& envelope, std::size_t prefix, const std::function<void(Bytes&)>& change)
{
    Bytes body = base64Decode(envelope.substr(prefix));
    change(body);
    return envelope.substr(0, prefix) + base64Encode(body);
}

TEST(AesEnvelope, WritesTheAuthenticatedFormByteForByte)
{
    // Replaces the random source until the end of the test. The IV is then predictable, and the
    // whole envelope can be compared with a stored one.
    const ScopedRandomSource random(std::make_shared<CountingRandom>());
    EXPECT_EQ(AesEnvelopeEncrypt(contentKey(), "abc").text, knownAnswer("envelopeOfAbc"));
}

TEST(AesEnvelope, SizesOfTheAuthenticatedForm)
{
    // 16 IV + one padding block + 32 MAC = 64 bytes, 88 Base64 characters after the prefix.
    for (const char* plaintext : {"", "abc", "fifteen bytes.."}) {
        const NativeResult sealed = AesEnvelopeEncrypt(contentKey(), plaintext);
        EXPECT_EQ(sealed.status, S_OK);
        EXPECT_EQ(sealed.text.size(), 99u) << plaintext;
        EXPECT_TRUE(sealed.text.starts_with("AESCBCHMAC:"));
        EXPECT_EQ(decrypt(sealed.text).text, plaintext);
    }
    // Sixteen bytes fill a block, so padding adds a whole second one: 16 + 32 + 32 = 80 bytes,
    // which is 108 Base64 characters.
    EXPECT_EQ(AesEnvelopeEncrypt(contentKey(), "sixteen bytes..!").text.size(), 11u + 108u);
}

TEST(AesEnvelope, ReadsBothFormsWithStatusZero)
{
    for (const auto& [envelope, plaintext] : {std::pair{knownAnswer("envelopeOfAbc"), std::string("abc")},
                                             std::pair{knownAnswer("envelopeOfEmpty"), std::string()},
                                             std::pair{knownAnswer("gcmEnvelopeOfValue"), knownAnswer("value")}}) {
        const NativeResult opened = decrypt(envelope);
        EXPECT_EQ(opened.status, S_OK) << envelope;
        EXPECT_EQ(opened.text, plaintext);
    }
}

TEST(AesEnvelope, TwoEncryptionsOfOneTextDiffer)
{
    // No random source is set here, so the two calls draw different IVs.
    const NativeResult first = AesEnvelopeEncrypt(contentKey(), "same");
    const NativeResult second = AesEnvelopeEncrypt(contentKey(), "same");
    EXPECT_NE(first.text, second.text);
    EXPECT_EQ(decrypt(first.text).text, "same");
    EXPECT_EQ(decrypt(second.text).text, "same");
}

TEST(AesEnvelope, RefusesWrongKeysChangedBytesAndUnknownPrefixes)
{
    const std::string sealed = knownAnswer("envelopeOfAbc");
    // The body is 64 bytes long, as computed above, so the loop below adds 64 envelopes to the
    // eight listed ones.
    const std::size_t bodySize = base64Decode(sealed.substr(11)).size();
    std::vector<std::string> refused = {
        "", "AESGCM:", "AESCBCHMAC:", "aescbchmac:" + sealed.substr(11), "AESCBCMAC:" + sealed.substr(11),
        "XESCBCHMAC:" + sealed.substr(11),
        // 47 bytes: one short of IV and MAC.
        "AESCBCHMAC:" + base64Encode(Bytes(47, 0)),
        // 11 bytes: one short of a nonce.
        "AESGCM:" + base64Encode(Bytes(11, 0)),
    };
    for (std::size_t i = 0; i < bodySize; ++i)  // every byte of IV, ciphertext and MAC
        refused.push_back(rebase(sealed, 11, [i](Bytes& body) { body[i] ^= 0x80; }));
    for (const std::string& envelope : refused) {
        const NativeResult opened = decrypt(envelope);
        // Each refusal looks the same, whether the prefix, the length or the MAC is wrong, and no
        // text is handed out with it.
        EXPECT_EQ(opened.status, NTE_BAD_DATA) << envelope;
        EXPECT_EQ(opened.text, "");
    }
    const NativeResult wrongKey = decrypt(sealed, otherKey());
    EXPECT_EQ(wrongKey.status, NTE_BAD_DATA);
    EXPECT_EQ(wrongKey.text, "");
}

TEST(AesEnvelope, GcmFormIsNotCheckedForIntegrity)
{
    // The nonce takes bytes 0 to 11, so body[12] is the first ciphertext byte. GCM encrypts by XOR
    // with a key stream, so XOR with 'M' ^ 'N' (0x03) turns the first plaintext letter from M into
    // N and leaves the rest alone.
    const std::string changed =
        rebase(knownAnswer("gcmEnvelopeOfValue"), 7, [](Bytes& body) { body[12] ^= 'M' ^ 'N'; });
    const NativeResult opened = decrypt(changed);
    EXPECT_EQ(opened.status, S_OK);
    EXPECT_EQ(opened.text, "Not de passe é");
}

TEST(AesEnvelope, PlatformFailuresAreRaisedWithTheirCodes)
{
    // Gives the code that was thrown, or S_OK when nothing was. A status that decrypt() merely
    // returns, such as NTE_BAD_DATA, is dropped and also shows up as S_OK.
    const auto codeOf = [](const std::string& envelope, const Bytes& key) -> HRESULT {
        try {
            decrypt(envelope, key);
        } catch (const HResultError& error) {
            return error.code();
        }
        return S_OK;
    };
    // Not Base64.
    EXPECT_EQ(codeOf("AESCBCHMAC:not base64!", contentKey()), E_INVALIDARG);
    EXPECT_EQ(codeOf("AESGCM:%%%%", contentKey()), E_INVALIDARG);
    // A good MAC over a ciphertext that is not whole blocks, and over bad padding.
    const Bytes key = contentKey();
    // Appends a correct MAC over IV and ciphertext, made with subkey 0x02. Without it the envelope
    // would be refused with NTE_BAD_DATA, and decryption would never be reached.
    const auto authentic = [&](Bytes ivAndCiphertext) {
        const SecureBytes authentication = DeriveEnvelopeSubkey(key, 0x02);
        const Bytes mac = HmacSha256(authentication, ivAndCiphertext);
        ivAndCiphertext.insert(ivAndCiphertext.end(), mac.begin(), mac.end());
        return "AESCBCHMAC:" + base64Encode(ivAndCiphertext);
    };
    // After the 16-byte IV come 5 bytes, which is no whole block. The next case has one full
    // block, so it does get decrypted and fails only on its padding.
    EXPECT_EQ(codeOf(authentic(Bytes(16 + 5, 7)), key), HRESULT_FROM_WIN32(ERROR_INVALID_USER_BUFFER));
    EXPECT_EQ(codeOf(authentic(Bytes(16 + 16, 7)), key), HRESULT_FROM_WIN32(ERROR_CRC));
    // Plaintext that is not UTF-8 (the GCM form takes any bytes).
    const std::string gcm = rebase(knownAnswer("gcmEnvelopeOfValue"), 7, [](Bytes& body) { body[12] ^= 'M' ^ 0xFF; });
    // XOR with 'M' ^ 0xFF turns the leading M into 0xFF, a byte that never occurs in UTF-8.
    EXPECT_EQ(codeOf(gcm, key), HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(AesEnvelope, SubkeysAreHashesOfTheKeyAndOneByte)
{
    const Bytes key = contentKey();
    for (std::uint8_t which : {0x01, 0x02}) {
        // The expected subkey is the SHA-256 hash of the key followed by the one selecting byte,
        // so the same key yields a separate subkey for each use.
        Bytes input = key;
        input.push_back(which);
        const SecureBytes expected = Sha256({ByteSpan(input)});
        EXPECT_EQ(DeriveEnvelopeSubkey(key, which), expected);
    }
    EXPECT_NE(DeriveEnvelopeSubkey(key, 0x01), DeriveEnvelopeSubkey(key, 0x02));
}

TEST(CryptographicBuffer, ComparesLengthThenBytes)
{
    const Bytes a{1, 2, 3};
    EXPECT_TRUE(CryptographicBuffer::Compare(a, Bytes{1, 2, 3}));
    EXPECT_FALSE(CryptographicBuffer::Compare(a, Bytes{1, 2, 4}));
    EXPECT_FALSE(CryptographicBuffer::Compare(a, Bytes{1, 2}));
    EXPECT_TRUE(CryptographicBuffer::Compare(Bytes{}, Bytes{}));
}

TEST(CryptographicBuffer, Utf8ConversionRefusesMalformedBytes)
{
    // In order: an overlong form of U+0000, the surrogate U+D800, U+110000 just above the Unicode
    // range, a three-byte sequence cut short, a lone continuation byte, and a byte UTF-8 never
    // uses.
    for (const Bytes& bad : {Bytes{0xC0, 0x80}, Bytes{0xED, 0xA0, 0x80}, Bytes{0xF4, 0x90, 0x80, 0x80}, Bytes{0xE2, 0x82},
                             Bytes{0x80}, Bytes{0xFF}}) {
        EXPECT_THROW(CryptographicBuffer::ConvertBinaryToString(bad), HResultError);
    }
    // Holds sequences of two, three and four bytes, then U+FFFD written out. That replacement
    // character is valid input, so finding it in the result must not be taken as a sign of
    // malformed bytes.
    const std::string good = "é€𝄞 \xEF\xBF\xBD";
    EXPECT_EQ(CryptographicBuffer::ConvertBinaryToString(Bytes(good.begin(), good.end())), good);
}

}  // namespace
}  // namespace tessaly::plugin

/*
 * Exercises encryption under a secret key that the caller holds, with calls that return directly
 * instead of through a task. A text has three fields: the prefix, a nonce and the sealed bytes,
 * both in Base64. The tests open texts with the class itself, compare them with libsodium's own
 * functions and with a PyNaCl fixture, and pass the key as plain or as guarded bytes. Damaged
 * texts and wrong keys must give an error result, while another format or a key of the wrong size
 * must throw.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <sodium.h>

#include "core/base64.h"
#include "crypto_test_support.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/crypto/guarded_bytes.h"
#include "platform/crypto/tessaly_cryptography_v2.h"

namespace tessaly {
namespace {

using testing::CryptoTest;
using testing::fixtureText;
using testing::textField;
using testing::withAlteredField;
using Crypto = TessalyCryptographyV2;

class SecretKeyEncryption : public CryptoTest {};

TEST_F(SecretKeyEncryption, RoundTripsTextInTheThreeFieldFormat)
{
    const Bytes key = Crypto::generateSecretKeyForEncryption();
    // The dashes in "a-b-c" must not be taken for separators; they are sealed and encoded before
    // they reach the text.
    for (const std::string& message : {std::string(), std::string("a-b-c"),
                                      fixtureText("message"), std::string(100000, 'x')}) {
        const std::string text = Crypto::encryptWithSecretKey(message, key);
        EXPECT_TRUE(text.starts_with("formatK002-"));
        EXPECT_EQ(base64Decode(textField(text, 1)).size(), 24u);
        EXPECT_EQ(base64Decode(textField(text, 2)).size(), message.size() + 16);
        EXPECT_EQ(Crypto::decryptWithSecretKey(text, key), DecryptionResult::success(message));
    }
}

// Opened with libsodium alone, for every padding of the sealed bytes.
TEST_F(SecretKeyEncryption, TextsOpenWithLibsodiumAlone)
{
    const Bytes key = Crypto::generateSecretKeyForEncryption();
    for (std::size_t size : {0u, 1u, 2u, 3u, 4u, 65536u, 65537u}) {
        const std::string message(size, 'm');
        const std::string text = Crypto::encryptWithSecretKey(message, key);
        const Bytes nonce = base64Decode(textField(text, 1));
        const Bytes sealed = base64Decode(textField(text, 2));
        // Must stop the test on a wrong size: libsodium writes sealed.size() - 16 bytes into
        // `opened`, which has room for `size` only.
        ASSERT_EQ(sealed.size(), size + crypto_secretbox_MACBYTES);
        std::string opened(size, '\0');
        // Returns 0 only when the tag matches, so this also proves that nonce and tag are where
        // libsodium expects them.
        EXPECT_EQ(crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(opened.data()), sealed.data(),
                                             sealed.size(), nonce.data(), key.data()),
                  0)
            << size;
        EXPECT_EQ(opened, message);
    }
}

// Large messages are sealed in parts: the box is still libsodium's own, byte for byte, at the
// sizes around the one from which the work is split, at each remainder of three, and with many
// parts.
TEST_F(SecretKeyEncryption, LargeMessagesAreLibsodiumsBox)
{
    const Bytes key = Crypto::generateSecretKeyForEncryption();
    constexpr std::size_t kSplitFrom = 512 * 1024;
    // The first five sizes run from 524287 to 524291, one below the split to three above it, so
    // each remainder of three also occurs at or above the split.
    for (std::size_t size : {kSplitFrom - 1, kSplitFrom, kSplitFrom + 1, kSplitFrom + 2, kSplitFrom + 3, std::size_t{1'000'003},
                             std::size_t{2'500'000}, std::size_t{2'500'001}, std::size_t{6'000'002}}) {
        std::string message(size, '\0');
        // Takes arbitrary byte values, so the message is not valid UTF-8 in general. That does no
        // harm, as this test compares sealed bytes and does not decrypt.
        for (std::size_t i = 0; i < size; ++i) message[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
        const std::string text = Crypto::encryptWithSecretKey(message, key);
        // The nonce differs with each call, so it is read back from the text. With the same key,
        // nonce and message the box is fully determined and can be computed again.
        const Bytes nonce = base64Decode(textField(text, 1));
        Bytes expected(size + crypto_secretbox_MACBYTES);
        crypto_secretbox_easy(expected.data(), reinterpret_cast<const unsigned char*>(message.data()), size, nonce.data(),
                              key.data());
        // Compares the encoded form, which also catches padding or a wrong join inside the Base64
        // where two parts meet.
        EXPECT_EQ(textField(text, 2), base64Encode(expected)) << size;
    }
}

TEST_F(SecretKeyEncryption, DrawsAFreshNonceEachTime)
{
    const Bytes key = Crypto::generateSecretKeyForEncryption();
    // Key and message are the same in both calls, so the nonce is what has to make the texts
    // differ.
    EXPECT_NE(Crypto::encryptWithSecretKey("same", key), Crypto::encryptWithSecretKey("same", key));
}

TEST_F(SecretKeyEncryption, OpensATextMadeByPyNaCl)
{
    const Bytes key = base64Decode(fixtureText("secretKey"));
    EXPECT_EQ(Crypto::decryptWithSecretKey(fixtureText("formatK002"), key),
              DecryptionResult::success(fixtureText("message")));
}

TEST_F(SecretKeyEncryption, FailsSoftlyForWrongKeysAlteredAndMalformedTexts)
{
    const Bytes key = base64Decode(fixtureText("secretKey"));
    const std::string text = fixtureText("formatK002");
    // Each row carries its own key, as the first one needs a good text with a key that does not
    // fit. "AAAA" decodes to three bytes, too few for the 24-byte nonce and for the 16-byte tag.
    // In the last row key and tag are right and only the opened bytes are no text.
    const struct {
        const char* name;
        std::string text;
        Bytes key;
    } cases[] = {
        {"another key", text, Crypto::generateSecretKeyForEncryption()},
        {"altered nonce", withAlteredField(text, 1), key},
        {"altered ciphertext", withAlteredField(text, 2), key},
        {"two fields", "formatK002-" + textField(text, 1), key},
        {"bad Base64", "formatK002-!!!!-" + textField(text, 2), key},
        {"short nonce", "formatK002-AAAA-" + textField(text, 2), key},
        {"ciphertext shorter than its tag", "formatK002-" + textField(text, 1) + "-AAAA", key},
        {"not UTF-8 inside", fixtureText("formatK002NotUtf8"), key},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crypto::decryptWithSecretKey(c.text, c.key), DecryptionResult::error()) << c.name;
    }
}

TEST_F(SecretKeyEncryption, IgnoresFieldsAfterTheThird)
{
    const Bytes key = base64Decode(fixtureText("secretKey"));
    // Adds a fourth field and an empty fifth; the ciphertext has to end at the separator after it,
    // not at the end of the text.
    EXPECT_EQ(Crypto::decryptWithSecretKey(fixtureText("formatK002") + "-extra-", key),
              DecryptionResult::success(fixtureText("message")));
}

TEST_F(SecretKeyEncryption, RaisesForAnotherFormatAndForAKeyOfTheWrongSize)
{
    const Bytes key = base64Decode(fixtureText("secretKey"));
    EXPECT_THROW(Crypto::decryptWithSecretKey("formatK001-abc-def", key), BadCryptoFormatException);
    EXPECT_THROW(Crypto::decryptWithSecretKey(testing::fixtureField("formatP003WithChallenge", "text"), key),
                 BadCryptoFormatException);
    EXPECT_THROW(Crypto::decryptWithSecretKey("", key), BadCryptoFormatException);

    // One byte short. The text used with it is good, so the key size alone causes the exception.
    const Bytes shortKey(key.begin(), key.end() - 1);
    EXPECT_THROW(Crypto::decryptWithSecretKey(fixtureText("formatK002"), shortKey),
                 std::invalid_argument);
    EXPECT_THROW(Crypto::encryptWithSecretKey("m", shortKey), std::invalid_argument);
}

TEST_F(SecretKeyEncryption, AGuardedKeyHeldByTheCallerWorksLikeItsBytes)
{
    const Bytes bytes = base64Decode(fixtureText("secretKey"));
    GuardedBytes key(bytes);
    // Done before the first use, so the calls below have to manage without writing to the key.
    key.makeReadOnly();

    EXPECT_EQ(Crypto::decryptWithSecretKey(fixtureText("formatK002"), key),
              DecryptionResult::success(fixtureText("message")));
    const std::string text = Crypto::encryptWithSecretKey("a-b-c", key);
    // Sealed with the guarded key and opened with the plain bytes, which shows that both overloads
    // use the same key.
    EXPECT_EQ(Crypto::decryptWithSecretKey(text, bytes), DecryptionResult::success("a-b-c"));
    EXPECT_EQ(Crypto::decryptWithSecretKey(withAlteredField(text, 2), key), DecryptionResult::error());
    EXPECT_THROW(Crypto::decryptWithSecretKey("formatK001-abc-def", key), BadCryptoFormatException);

    const GuardedBytes shortKey(std::span<const std::uint8_t>(bytes.data(), bytes.size() - 1));
    EXPECT_THROW(Crypto::decryptWithSecretKey(text, shortKey), std::invalid_argument);
    EXPECT_THROW(Crypto::encryptWithSecretKey("m", shortKey), std::invalid_argument);
}

// A kept buffer, longer or shorter than the text, ends up holding the text alone.
TEST_F(SecretKeyEncryption, AKeptBufferIsReplacedByTheText)
{
    const Bytes key = Crypto::generateSecretKeyForEncryption();
    // Starts longer than the first result. The buffer then goes from 200000 characters to 1400, to
    // 68 for the empty message, and up to 160068, so it both shrinks and grows.
    std::string text(200000, '#');
    for (const std::string& message : {std::string(1000, 'm'), std::string(), std::string(120000, 'n')}) {
        Crypto::encryptWithSecretKey(message, key, text);
        EXPECT_TRUE(text.starts_with("formatK002-"));
        // Only the sizes can be compared, because the second call draws another nonce. Leftovers
        // from the earlier content would make the kept text longer.
        EXPECT_EQ(text.size(), Crypto::encryptWithSecretKey(message, key).size());
        EXPECT_EQ(Crypto::decryptWithSecretKey(text, key), DecryptionResult::success(message)) << message.size();
    }
    const Bytes shortKey(key.begin(), key.end() - 1);
    // This overload checks the key size too. What the buffer holds after the exception is not
    // tested, so callers should not count on it.
    EXPECT_THROW(Crypto::encryptWithSecretKey("m", shortKey, text), std::invalid_argument);
}

}  // namespace
}  // namespace tessaly

/*
 * Checks the key pair, sealed box, signature and random byte functions. Round trips show that the
 * functions agree with each other, and stored fixture values show that they agree with PyNaCl. The
 * last tests drive a facade that hands its work to a cipher set at run time, replaced here by a
 * fake that records the key it was given. That cipher is shared static state, so the fixture
 * clears it after each of those tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/base64.h"
#include "core/unimplemented_error.h"
#include "crypto_test_support.h"
#include "core/base64_key_pair.h"
#include "platform/crypto/safari_compatible_cryptography.h"
#include "platform/crypto/string_key_cipher_interface.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::CryptoTest;
using testing::cryptoFixtures;
using testing::fixtureText;
using testing::runTask;
using Crypto = TessalyCryptographyV2;

// The fixture entry must be a JSON object holding a key pair; the name is looked up with at, so a
// misspelt one throws.
Base64KeyPair fixturePair(std::string_view key)
{
    return Base64KeyPair::fromJson(cryptoFixtures().at(key).as_object());
}

class SealedBoxes : public CryptoTest {};

TEST_F(SealedBoxes, RoundTripAndOpenABoxSealedByPyNaCl)
{
    const Base64KeyPair pair = Crypto::generateEncryptionKeyPair();
    const std::string message = fixtureText("message");
    const std::string sealed = Crypto::encryptWithPublicKey(message, pair.publicKey);
    // A sealed box adds 48 bytes: the 32-byte public key of a one-time pair and a 16-byte
    // authentication tag. A message of 5 bytes would give 53.
    EXPECT_EQ(base64Decode(sealed).size(), message.size() + 48);
    // Opening takes the whole pair, because the nonce of a sealed box is derived from both public
    // keys.
    EXPECT_EQ(Crypto::decryptWithPrivateKey(sealed, pair), message);

    EXPECT_EQ(Crypto::decryptWithPrivateKey(fixtureText("sealedBox"), fixturePair("boxKeyPair")),
              message);
}

TEST_F(SealedBoxes, RaiseWhenTheBoxDoesNotOpen)
{
    const std::string sealed = fixtureText("sealedBox");
    EXPECT_THROW(Crypto::decryptWithPrivateKey(sealed, Crypto::generateEncryptionKeyPair()),
                 std::runtime_error);
    Bytes altered = base64Decode(sealed);
    // One flipped bit in the middle is enough to fail the authentication, so no altered text is
    // returned.
    altered[altered.size() / 2] ^= 0x01;
    EXPECT_THROW(Crypto::decryptWithPrivateKey(base64Encode(altered), fixturePair("boxKeyPair")),
                 std::runtime_error);
    // "AAAA" is valid Base64 but decodes to 3 bytes, too short for a 32-byte public key.
    EXPECT_THROW(Crypto::encryptWithPublicKey("m", "AAAA"), std::invalid_argument);
}

TEST_F(SealedBoxes, VerifyPrivateKeyProvesAPairAndRaisesForAnother)
{
    const Base64KeyPair pair = fixturePair("boxKeyPair");
    EXPECT_TRUE(Crypto::verifyPrivateKey(pair.privateKey, pair.publicKey));
    const Base64KeyPair other = Crypto::generateEncryptionKeyPair();
    EXPECT_TRUE(Crypto::verifyPrivateKey(other.privateKey, other.publicKey));
    // A mismatch raises instead of answering false, so callers have to handle the exception.
    EXPECT_THROW(Crypto::verifyPrivateKey(other.privateKey, pair.publicKey), std::runtime_error);
}

class Signatures : public CryptoTest {};

TEST_F(Signatures, MatchPyNaClByteForByte)
{
    const Base64KeyPair pair = fixturePair("signingKeyPair");
    // Ed25519 is deterministic: same key and message, same bytes.
    EXPECT_EQ(Crypto::signWithPrivateKey(fixtureText("signedMessageBase64"), pair.privateKey),
              fixtureText("combinedSignature"));
    // The two signing calls differ in form: the one above takes the message as Base64 and gives
    // signature and message combined, this one takes plain text and gives the signature alone.
    EXPECT_EQ(Crypto::signStringWithPrivateKey(fixtureText("message"), pair.privateKey),
              fixtureText("detachedSignature"));
}

TEST_F(Signatures, VerifyOnlyTheSignedTextUnderItsKey)
{
    const Base64KeyPair pair = fixturePair("signingKeyPair");
    const std::string message = fixtureText("message");
    const std::string signature = fixtureText("detachedSignature");
    EXPECT_TRUE(Crypto::verifyStringSignature(message, signature, pair.publicKey));
    // A single added blank must break the signature.
    EXPECT_FALSE(Crypto::verifyStringSignature(message + " ", signature, pair.publicKey));
    EXPECT_FALSE(Crypto::verifyStringSignature(
        message, signature, Crypto::generateSigningKeyPair().publicKey));
    // Malformed signatures answer false like wrong ones: the first text is not Base64, and "AAAA"
    // gives 3 bytes where Ed25519 needs 64. Signing, by contrast, raises on bad input.
    EXPECT_FALSE(Crypto::verifyStringSignature(message, "not base64", pair.publicKey));
    EXPECT_FALSE(Crypto::verifyStringSignature(message, "AAAA", pair.publicKey));
}

TEST_F(Signatures, RaiseForASecretKeyOfTheWrongSize)
{
    const Base64KeyPair box = Crypto::generateEncryptionKeyPair();  // a 32-byte secret
    EXPECT_THROW(Crypto::signStringWithPrivateKey("m", box.privateKey), std::invalid_argument);
    // "bQ==" is the Base64 form of "m", so the message is valid and the key alone causes the
    // error. The next check turns this round, with a good key and a message that does not decode.
    EXPECT_THROW(Crypto::signWithPrivateKey("bQ==", box.privateKey), std::invalid_argument);
    EXPECT_THROW(Crypto::signWithPrivateKey("not base64", fixturePair("signingKeyPair").privateKey),
                 FormatException);
}

class KeyGeneration : public CryptoTest {};

TEST_F(KeyGeneration, GivesWorkingPairsOfTheLibrarySizes)
{
    const Base64KeyPair signing = Crypto::generateSigningKeyPair();
    EXPECT_EQ(base64Decode(signing.publicKey).size(), 32u);
    // The Ed25519 secret key is 64 bytes because it holds the 32-byte seed followed by the public
    // key.
    EXPECT_EQ(base64Decode(signing.privateKey).size(), 64u);
    EXPECT_TRUE(Crypto::verifyStringSignature(
        "text", Crypto::signStringWithPrivateKey("text", signing.privateKey), signing.publicKey));

    const Base64KeyPair box = Crypto::generateEncryptionKeyPair();
    EXPECT_EQ(base64Decode(box.publicKey).size(), 32u);
    EXPECT_EQ(base64Decode(box.privateKey).size(), 32u);
    EXPECT_NE(box, Crypto::generateEncryptionKeyPair());
}

TEST_F(KeyGeneration, GivesRandomKeysAndBytesOfTheAskedSize)
{
    // This function gives the key as Base64 text, while the next one gives the 32 raw bytes.
    EXPECT_EQ(base64Decode(Crypto::generateRandomSecretKey()).size(), 32u);
    EXPECT_EQ(Crypto::generateSecretKeyForEncryption().size(), 32u);
    EXPECT_EQ(base64Decode(SafariCompatibleCryptography::generateRandomDoubleSecretKey()).size(),
              64u);
    EXPECT_TRUE(Crypto::generateSecureRandomBytes(0).empty());
    std::set<Bytes> drawn;
    // A set drops duplicates, so 8 entries mean that the 8 draws all differed. With 16 random
    // bytes each, a chance repeat is out of the question in practice.
    for (int i = 0; i < 8; ++i) drawn.insert(Crypto::generateSecureRandomBytes(16));
    EXPECT_EQ(drawn.size(), 8u);
}

// Stands in for the plug-in facade: records what it was given.
class FakeStringKeyCipher : public StringKeyCipherInterface {
public:
    QCoro::Task<std::string> encryptToStringWithKey(std::string message, Bytes key) override
    {
        lastKey = key;
        co_return "formatK001-" + message;
    }
    QCoro::Task<DecryptionResult> decryptStringWithKey(std::string encryptedMessage,
                                                       Bytes key) override
    {
        lastKey = key;
        // One agreed text triggers a failure, which surfaces when the task is awaited.
        if (encryptedMessage == "formatK001-refused") throw std::runtime_error("native failure");
        // Cuts off the 11 characters of "formatK001-" that encryptToStringWithKey puts in front,
        // so "formatK001-hello" gives "hello".
        co_return DecryptionResult::success(encryptedMessage.substr(11));
    }
    Bytes lastKey;
};

class SafariCompatible : public CryptoTest {
protected:
    // Without this, a cipher set by one test would still be there for the next, and the check for
    // a missing cipher would depend on the order of the tests.
    void TearDown() override { SafariCompatibleCryptography::setStringKeyCipher(nullptr); }
};

TEST_F(SafariCompatible, DelegatesToThePlugInCipher)
{
    // Has to come before setStringKeyCipher, as it checks the call with no cipher in place.
    EXPECT_THROW(runTask(SafariCompatibleCryptography::encryptWithKey("m", Bytes(64))),
                 std::logic_error);

    auto cipher = std::make_shared<FakeStringKeyCipher>();
    // The test keeps its own pointer to the fake, so it can read lastKey after the calls.
    SafariCompatibleCryptography::setStringKeyCipher(cipher);
    const Bytes key = Crypto::generateSecureRandomBytes(64);
    EXPECT_EQ(runTask(SafariCompatibleCryptography::encryptWithKey("hello", key)),
              "formatK001-hello");
    EXPECT_EQ(cipher->lastKey, key);
    EXPECT_EQ(runTask(SafariCompatibleCryptography::decryptWithKey("formatK001-hello", key)),
              DecryptionResult::success("hello"));
    // An exception from the cipher passes through the facade instead of becoming a failed
    // DecryptionResult.
    EXPECT_THROW(runTask(SafariCompatibleCryptography::decryptWithKey("formatK001-refused", key)),
                 std::runtime_error);
}

TEST_F(SafariCompatible, RefusesWhatThisPlatformDoesNotProvide)
{
    const Base64KeyPair pair = Crypto::generateEncryptionKeyPair();
    // The password call returns a task and is therefore run; the two below are plain calls that
    // throw directly. The key pair is a valid one, so the refusal does not come from bad input.
    EXPECT_THROW(runTask(SafariCompatibleCryptography::encryptWithPassword("m", "pw", false)),
                 UnimplementedError);
    EXPECT_THROW(SafariCompatibleCryptography::encryptWithPublicKey("m", pair.publicKey),
                 UnimplementedError);
    EXPECT_THROW(SafariCompatibleCryptography::verifyPrivateKey(pair.privateKey, pair.publicKey),
                 UnimplementedError);
}

}  // namespace
}  // namespace tessaly

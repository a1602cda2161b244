/*
 * Checks sealing, opening and key deletion through tpmEncryptValue, tpmDecryptValue and
 * tpmDeleteKey, with a file-backed key device in a temporary folder. A sealed text is a header
 * naming ECC or RSA, Base64 key material, a bar, and an AESCBCHMAC envelope encrypted under a
 * content key. With ECC that key is derived from a persisted and an ephemeral key; without it, a
 * content key is wrapped with persisted RSA. Tests read the key files directly to repeat the
 * derivation, and flip switches on the device to cause failures.
 */
#include <gtest/gtest.h>

#include "plugin/aes_envelope.h"
#include "plugin/winapi/cryptography.h"
#include "plugin/winapi/hresult.h"
#include "plugin/winapi/key_files.h"
#include "plugin/winapi/ncrypt.h"
#include "plugin/winapi/openssl_keys.h"
#include "plugin_test_support.h"

namespace tessaly::plugin {
namespace {

using namespace winapi;
using testing::failedHandler;
using testing::modeOf;
using testing::pathOf;
using testing::PluginChannel;
using testing::textOf;

// The software device with switches for what a computer's TPM may not offer.
class TestKeyDevice final : public FileKeyDevice {
public:
    using FileKeyDevice::FileKeyDevice;

    // Does not ask the base class: the status alone decides whether the provider opens.
    SECURITY_STATUS Open() override { return openStatus; }
    bool Supports(std::string_view algorithm) override
    {
        return (algorithm != NCRYPT_ECDH_P256_ALGORITHM || eccSupported) && FileKeyDevice::Supports(algorithm);
    }
    SECURITY_STATUS Save(std::string_view name, std::span<const std::uint8_t> key) override
    {
        // A failing status returns before the base class writes, so no key file appears.
        return FAILED(saveStatus) ? saveStatus : FileKeyDevice::Save(name, key);
    }
    SECURITY_STATUS Remove(std::string_view name) override
    {
        // Only the ECC key can be made to fail here; removing another name goes to the base class.
        // That is how the order of deletion becomes visible.
        return name == "Tessaly-StorageKeyECC" && FAILED(removeEccStatus) ? removeEccStatus : FileKeyDevice::Remove(name);
    }

    SECURITY_STATUS openStatus = S_OK;
    bool eccSupported = true;
    SECURITY_STATUS saveStatus = S_OK;
    SECURITY_STATUS removeEccStatus = S_OK;
};

class TpmKeyStore : public ::testing::Test {
protected:
    ChannelMap encrypt(ChannelValue plaintext) { return plugin.map("tpmEncryptValue", ChannelMap{{"plaintext", std::move(plaintext)}}); }
    ChannelMap decrypt(ChannelValue text) { return plugin.map("tpmDecryptValue", ChannelMap{{"encryptedBlob", std::move(text)}}); }
    ChannelMap deleteKeys() { return plugin.map("tpmDeleteKey"); }

    // A failed sealing is reported with the whole reply and the test goes on, since EXPECT does
    // not stop it.
    std::string sealed(const std::string& plaintext)
    {
        const ChannelMap reply = encrypt(plaintext);
        EXPECT_EQ(*reply.find("success"), ChannelValue(true)) << toDebugString(reply);
        return textOf(reply, "encryptedValue");
    }

    // The three entries are present in success and failure alike; the one that does not apply is
    // null.
    static ChannelMap opened(std::string value)
    {
        return ChannelMap{{"error", ChannelValue()}, {"success", true}, {"value", std::move(value)}};
    }
    static ChannelMap notOpened(std::string error)
    {
        return ChannelMap{{"error", std::move(error)}, {"success", false}, {"value", ChannelValue()}};
    }
    static ChannelMap notSealed(std::string error)
    {
        return ChannelMap{{"error", std::move(error)}, {"success", false}, {"encryptedValue", ChannelValue()}};
    }

    std::filesystem::path keyFile(std::string_view name) const
    {
        std::filesystem::path file = folder / name;
        // Appends to the file name; the / operator would make ".key" a file inside a folder of
        // that name.
        file += ".key";
        return file;
    }

    // Reads the private key from disk, past the plugin, so a test can derive the content key on
    // its own. Null if there is no key file to read.
    openssl::Pkey persistedKey(std::string_view name) const
    {
        const std::optional<SecureBytes> der = ReadKeyFile(keyFile(name));
        return der ? openssl::PrivateKeyFromDer(*der) : nullptr;
    }

    // The members below build on each other in this order: folder on temporary, device on folder,
    // useDevice on device. Destruction runs backwards, so the directory goes last, after the
    // plugin.
    QTemporaryDir temporary;
    std::filesystem::path folder = pathOf(temporary) / "keys" / "tpm";
    std::shared_ptr<TestKeyDevice> device = std::make_shared<TestKeyDevice>(folder);
    ScopedPlatformKeyDevice useDevice{device};
    PluginChannel plugin;
};

TEST_F(TpmKeyStore, SealsWithAnEphemeralEccKeyAgainstThePersistedOne)
{
    const std::string text = sealed("Mot de passe é");
    // The header is 14 characters long, which is where the Base64 part starts in the cuts below.
    ASSERT_TRUE(text.starts_with("TPM-NO-UI-ECC:"));
    const std::size_t bar = text.find('|');
    ASSERT_NE(bar, std::string::npos);

    // The header holds the ephemeral key as an ECCPUBLICBLOB: "ECK1", 32, X, Y.
    const Bytes blob = base64Decode(text.substr(14, bar - 14));
    // 8 bytes of blob header plus two coordinates of 32 bytes each.
    ASSERT_EQ(blob.size(), 72u);
    // The length 32 is stored as a little-endian 32-bit number, hence 0x20 followed by three
    // zeros.
    EXPECT_EQ(Bytes(blob.begin(), blob.begin() + 8), (Bytes{0x45, 0x43, 0x4B, 0x31, 0x20, 0x00, 0x00, 0x00}));

    // Content key: SHA-256 of the ECDH secret of the persisted key and the ephemeral one.
    const openssl::Pkey persisted = persistedKey("Tessaly-StorageKeyECC");
    ASSERT_TRUE(openssl::IsEcP256(persisted.get()));
    const openssl::Pkey ephemeral = openssl::EcPublicKeyFromXY(ByteSpan(blob).subspan(8));
    ASSERT_TRUE(ephemeral);
    // ECDH gives the same secret from either side, so the persisted private key and the ephemeral
    // public key suffice to repeat it.
    const std::optional<SecureBytes> secret = openssl::EcdhSecret(persisted.get(), ephemeral.get());
    ASSERT_TRUE(secret);
    const SecureBytes contentKey = Sha256({ByteSpan(*secret)});
    const std::string envelope = text.substr(bar + 1);
    EXPECT_TRUE(envelope.starts_with("AESCBCHMAC:"));
    EXPECT_EQ(AesEnvelopeDecrypt(contentKey, envelope).text, "Mot de passe é");

    EXPECT_EQ(decrypt(text), opened("Mot de passe é"));
    // RSA is a fallback: no RSA key is created while ECC works.
    EXPECT_FALSE(std::filesystem::exists(keyFile("Tessaly-StorageKeyRSA")));
}

TEST_F(TpmKeyStore, PersistedKeysAreTheUsersAlone)
{
    sealed("x");
    // Owner read and write for the file, and owner access for its folder; group and others get no
    // bits.
    EXPECT_EQ(modeOf(keyFile("Tessaly-StorageKeyECC")), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(TpmKeyStore, WithoutEccTheContentKeyIsWrappedWithRsa)
{
    device->eccSupported = false;
    const std::string text = sealed("rsa path");
    ASSERT_TRUE(text.starts_with("TPM-NO-UI-RSA:"));
    const std::size_t bar = text.find('|');
    const Bytes wrapped = base64Decode(text.substr(14, bar - 14));
    // RSA output is as long as the modulus, so 256 bytes mean a 2048-bit key. The wrapped content
    // key itself has 32.
    ASSERT_EQ(wrapped.size(), 256u);

    const openssl::Pkey rsa = persistedKey("Tessaly-StorageKeyRSA");
    ASSERT_TRUE(openssl::IsRsa(rsa.get()));
    const std::optional<SecureBytes> contentKey = openssl::RsaOaepSha256Decrypt(rsa.get(), wrapped);
    ASSERT_TRUE(contentKey);
    EXPECT_EQ(contentKey->size(), 32u);
    EXPECT_EQ(AesEnvelopeDecrypt(*contentKey, text.substr(bar + 1)).text, "rsa path");

    EXPECT_EQ(decrypt(text), opened("rsa path"));
    EXPECT_FALSE(std::filesystem::exists(keyFile("Tessaly-StorageKeyECC")));
}

// Missing arguments and a null argument are sealed like an empty string, so opening gives "" in
// each case.
TEST_F(TpmKeyStore, EmptyAndMissingPlaintextsAreSealed)
{
    EXPECT_EQ(decrypt(textOf(plugin.map("tpmEncryptValue"), "encryptedValue")), opened(""));
    EXPECT_EQ(decrypt(textOf(plugin.map("tpmEncryptValue", ChannelValue()), "encryptedValue")), opened(""));
    EXPECT_EQ(decrypt(sealed("")), opened(""));
}

TEST_F(TpmKeyStore, TwoSealingsOfOneTextDiffer)
{
    const std::string first = sealed("same");
    const std::string second = sealed("same");
    // Already the headers differ, because each sealing uses a new ephemeral key, and so a new
    // content key.
    EXPECT_NE(first.substr(0, first.find('|')), second.substr(0, second.find('|')));
    EXPECT_NE(first, second);
    EXPECT_EQ(decrypt(first), opened("same"));
    EXPECT_EQ(decrypt(second), opened("same"));
}

TEST_F(TpmKeyStore, MalformedTextsAreRefusedWithTheirStatusNames)
{
    const std::string good = sealed("value");
    const std::string header = good.substr(0, good.find('|'));
    const std::string envelope = good.substr(good.find('|') + 1);
    // Skips the 11 characters of "AESCBCHMAC:" to reach the Base64 body, in which one bit is then
    // flipped.
    Bytes changed = base64Decode(envelope.substr(11));
    changed[20] ^= 1;
    // Two statuses split the cases: characters that are not Base64 give ERROR_INVALID_PARAMETER,
    // while a wrong structure, header or content gives NTE_BAD_DATA. The header is matched with
    // its case, and an envelope cut down to its prefix is refused as well.
    const std::pair<std::string, const char*> cases[] = {
        {"", "NTE_BAD_DATA"},
        {"TPM-NO-UI-ECC:", "NTE_BAD_DATA"},
        {"TPM-NO-UI-ECC:x", "NTE_BAD_DATA"},
        {"TPM-NO-UI-XYZ:" + good.substr(14), "NTE_BAD_DATA"},
        {"tpm-no-ui-ecc:" + good.substr(14), "NTE_BAD_DATA"},
        {header + "|AESCBCHMAC:" + base64Encode(changed), "NTE_BAD_DATA"},
        {header + "|" + envelope.substr(0, 11), "NTE_BAD_DATA"},
        {"TPM-NO-UI-ECC:not*base64|" + envelope, "ERROR_INVALID_PARAMETER"},
        {header + "|AESCBCHMAC:not*base64", "ERROR_INVALID_PARAMETER"},
        // 72 bytes that are no point of the curve.
        {"TPM-NO-UI-ECC:" + base64Encode(Bytes(72, 1)) + "|" + envelope, "NTE_BAD_DATA"},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(decrypt(text), notOpened(error)) << text;
}

TEST_F(TpmKeyStore, DeletingTheKeysMakesEveryTextUnreadable)
{
    const std::string ecc = sealed("ecc");
    device->eccSupported = false;
    // The key that sealed the ECC text is gone from here on, before the deletion call is even
    // made.
    std::filesystem::remove(keyFile("Tessaly-StorageKeyECC"));
    const std::string rsa = sealed("rsa");
    device->eccSupported = true;
    // Both keys exist now (the ECC one is new): only the RSA text can still be read.
    EXPECT_EQ(decrypt(rsa), opened("rsa"));

    EXPECT_EQ(deleteKeys(), (ChannelMap{{"error", ChannelValue()}, {"success", true}}));
    EXPECT_FALSE(std::filesystem::exists(keyFile("Tessaly-StorageKeyECC")));
    EXPECT_FALSE(std::filesystem::exists(keyFile("Tessaly-StorageKeyRSA")));
    // Opening makes new keys that derive other content keys.
    EXPECT_EQ(decrypt(ecc), notOpened("NTE_BAD_DATA"));
    // The statuses differ by path. A new ECC key still derives some content key, and the envelope
    // then fails its check; a new RSA key cannot unwrap the content key at all.
    EXPECT_EQ(decrypt(rsa), notOpened("NTE_INVALID_PARAMETER"));
    EXPECT_EQ(decrypt(sealed("next")), opened("next"));
}

TEST_F(TpmKeyStore, DeletingWithoutKeysSucceeds)
{
    // Called twice, so that deletion is shown to succeed both on an untouched folder and after an
    // earlier deletion.
    EXPECT_EQ(deleteKeys(), (ChannelMap{{"error", ChannelValue()}, {"success", true}}));
    EXPECT_EQ(deleteKeys(), (ChannelMap{{"error", ChannelValue()}, {"success", true}}));
}

TEST_F(TpmKeyStore, FailedEccDeletionLeavesBothKeys)
{
    sealed("ecc");
    device->eccSupported = false;
    // Set aside while the RSA text is sealed and moved back afterwards, so both key files exist
    // when deletion starts.
    std::filesystem::rename(keyFile("Tessaly-StorageKeyECC"), folder / "kept");
    sealed("rsa");
    std::filesystem::rename(folder / "kept", keyFile("Tessaly-StorageKeyECC"));
    device->removeEccStatus = E_ACCESSDENIED;
    EXPECT_EQ(deleteKeys(), (ChannelMap{{"error", "ERROR_ACCESS_DENIED"}, {"success", false}}));
    EXPECT_TRUE(std::filesystem::exists(keyFile("Tessaly-StorageKeyECC")));
    // The RSA key is still there, so deletion takes the ECC key first and stops at its failure.
    EXPECT_TRUE(std::filesystem::exists(keyFile("Tessaly-StorageKeyRSA")));
}

TEST_F(TpmKeyStore, ProviderFailuresAreNamed)
{
    device->openStatus = NTE_DEVICE_NOT_FOUND;
    EXPECT_EQ(encrypt("x"), notSealed("NTE_DEVICE_NOT_FOUND"));
    // The status is the provider's, not NTE_BAD_DATA for the malformed parts, so the device is
    // opened before the text's contents are judged.
    EXPECT_EQ(decrypt("TPM-NO-UI-ECC:AAAA|AESCBCHMAC:AAAA"), notOpened("NTE_DEVICE_NOT_FOUND"));
    EXPECT_EQ(deleteKeys(), (ChannelMap{{"error", "NTE_DEVICE_NOT_FOUND"}, {"success", false}}));

    // Neither key can be created: the RSA path reports its own failure.
    device->openStatus = S_OK;
    // Opening works again, but neither key can be stored, so the ECC attempt falls through to RSA
    // and that fails too.
    device->saveStatus = NTE_FAIL;
    EXPECT_EQ(encrypt("x"), notSealed("NTE_FAIL"));
    EXPECT_FALSE(std::filesystem::exists(keyFile("Tessaly-StorageKeyECC")));
    EXPECT_FALSE(std::filesystem::exists(keyFile("Tessaly-StorageKeyRSA")));
}

TEST_F(TpmKeyStore, WronglyTypedArgumentsFailTheHandler)
{
    // Unlike a missing or null plaintext, a value of another type is not taken as empty.
    EXPECT_EQ(plugin.call("tpmEncryptValue", ChannelMap{{"plaintext", 3}}), failedHandler("bad variant access"));
    EXPECT_EQ(plugin.call("tpmDecryptValue", ChannelMap{{"encryptedBlob", true}}), failedHandler("bad variant access"));
}

TEST_F(TpmKeyStore, ConcurrentCallsAllAnswer)
{
    // Eight calls are started before the first result is awaited, on a folder without keys, so
    // they can meet while the first key is being created.
    std::vector<QCoro::Task<MethodReply>> calls;
    for (int i = 0; i < 8; ++i)
        calls.push_back(plugin.channel.invokeMethod("tpmEncryptValue", ChannelMap{{"plaintext", std::to_string(i)}}));
    for (int i = 0; i < 8; ++i) {
        const MethodReply reply = tessaly::testing::runTask(std::move(calls[i]));
        // Refers into reply, which lives until the end of this round; std::get throws if the call
        // did not succeed.
        const ChannelMap& map = std::get<MethodSuccess>(reply).value.get<ChannelMap>();
        // Each text must open to its own number with the key that is now on disk. A call that had
        // sealed with a key later overwritten by another call would fail here.
        EXPECT_EQ(decrypt(textOf(map, "encryptedValue")), opened(std::to_string(i)));
    }
}

}  // namespace
}  // namespace tessaly::plugin

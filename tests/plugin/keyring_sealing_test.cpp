// The software key stores' files sealed with a key the desktop keyring holds, against a private
// Secret Service.
#include <filesystem>
#include <fstream>
#include <string>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <gtest/gtest.h>

#include "plugin/winapi/key_files.h"
#include "plugin/winapi/keyring_sealing.h"
#include "plugin/winapi/openssl_keys.h"
#include "platform/protection/user_protection.h"
#include "plugin_test_support.h"
#include "support/private_secret_service.h"
#include "ui/desktop/toolkit_desktop.h"

namespace tessaly::plugin {
namespace {

namespace fs = std::filesystem;
using namespace winapi;
using testing::pathOf;
using testing::PluginChannel;
using testing::ScopedEnvironment;
using testing::textOf;

// Reads the raw bytes and not through ReadKeyFile, which opens the sealing, so that tests can see
// what is really on disk. A file that cannot be read gives empty text.
std::string contentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class KeyringSealing : public ::testing::Test {
protected:
    // The method name is a parameter because both key stores, the tpm and the biometric one, take
    // the same arguments and give the same kind of reply.
    std::string encrypt(const std::string& method, const std::string& value)
    {
        const ChannelMap reply = plugin.map(method, ChannelMap{{"plaintext", value}});
        EXPECT_EQ(*reply.find("success"), ChannelValue(true)) << toDebugString(reply);
        return textOf(reply, "encryptedValue");
    }
    ChannelMap decrypt(const std::string& method, const std::string& text)
    {
        return plugin.map(method, ChannelMap{{"encryptedBlob", text}});
    }
    // A sealing of its own, without the key the process keeps once read.
    std::shared_ptr<KeyFileSealing> freshSealing() const
    {
        return std::make_shared<KeyFileSealing>(std::make_shared<DesktopKeyringSecrets>(), keyName());
    }
    // Must be the same name that the plugin uses, since tests read and replace the keyring entry
    // under it. It contains the folder's path, so each temporary directory has an entry of its
    // own.
    std::string keyName() const { return "platform keys of " + PlatformKeyFolder().string(); }
    fs::path keys() const { return pathOf(temporary) / "Tessaly" / "platform-keys"; }

    // Members are built in this order: the secret service and the environment are in place before
    // the plugin is, and they are taken down only after it.
    tessaly::testing::PrivateSecretService secretService;
    QTemporaryDir temporary;
    ScopedEnvironment dataHome{"XDG_DATA_HOME", QByteArray::fromStdString(pathOf(temporary).string())};
    ScopedEnvironment keyring{"TESSALY_KEYRING", "on"};
    ScopedEnvironment biometry{"TESSALY_SOFTWARE_BIOMETRY", "1"};
    PluginChannel plugin;
};

TEST_F(KeyringSealing, KeyFilesOfBothStoresAreSealedAndStillServe)
{
    // Pairs each sealing method with the key file that its first use creates.
    for (const auto& [method, file] : {std::pair{"tpmEncryptValue", "tpm/Tessaly-StorageKeyECC.key"},
                                       std::pair{"tpmBiometricEncryptValue", "hello/Tessaly-KeyCredential.key"}}) {
        SCOPED_TRACE(method);
        const std::string text = encrypt(method, "Mot de passe");
        const std::string stored = contentOf(keys() / file);
        EXPECT_TRUE(stored.starts_with("tessaly-keyring:1:"));
        // Feeds the stored bytes to the key parser as they are. A null result shows that the file
        // is not simply a readable private key.
        const SecureBytes bytes(stored.begin(), stored.end());
        EXPECT_EQ(openssl::PrivateKeyFromDer(bytes), nullptr) << "no key in the clear";
        // Compared as std::string because method is a char pointer, and == on two pointers would
        // compare addresses and not the text.
        const std::string open = std::string(method) == "tpmEncryptValue" ? "tpmDecryptValue" : "tpmBiometricDecryptValue";
        EXPECT_EQ(textOf(decrypt(open, text), "value"), "Mot de passe");
    }
    // The sealing key itself must be in the keyring under the expected name; the tests that
    // replace it rely on that.
    EXPECT_TRUE(DesktopKeyringSecrets().Read(keyName()));
}

TEST_F(KeyringSealing, AppAndPlugInUseTheKeyringAtOnce)
{
    // The plug-in's pool threads reach the keyring through the application's thread, where the
    // app's own calls run: neither side's calls may corrupt the other's. The app's side reaches the
    // keyring its start-up installs.
    installToolkitDesktop();
    UserProtection::resetForTesting();
    std::vector<QCoro::Task<std::string>> app;
    std::vector<QCoro::Task<MethodReply>> plugIn;
    // All eight calls are started before any is waited for, so the app's and the plugin's keyring
    // calls overlap. Each app value carries its round number, so an answer that went to the wrong
    // call would show.
    for (int round = 0; round < 4; ++round) {
        app.push_back(protectValue("channel key " + std::to_string(round)));
        plugIn.push_back(plugin.channel.invokeMethod("tpmEncryptValue", ChannelMap{{"plaintext", "value"}}));
    }
    for (int round = 0; round < 4; ++round) {
        const std::string sealed = tessaly::testing::runTask(std::move(app[round]));
        EXPECT_EQ(tessaly::testing::runTask(unprotectValue(sealed)), "channel key " + std::to_string(round));
        const MethodReply reply = tessaly::testing::runTask(std::move(plugIn[round]));
        const auto* success = std::get_if<MethodSuccess>(&reply);
        ASSERT_NE(success, nullptr);
        // Opening the text as well proves that the key used under load was intact, and not merely
        // that the call reported success.
        EXPECT_EQ(textOf(decrypt("tpmDecryptValue", textOf(success->value.get<ChannelMap>(), "encryptedValue")), "value"),
                  "value");
    }
}

TEST_F(KeyringSealing, PlainKeyFilesOfAnEarlierVersionServeThenAreSealed)
{
    std::string text;
    {
        // The keyring is off only inside this block, so the key file is written unsealed;
        // afterwards the fixture's "on" applies again.
        const ScopedEnvironment off("TESSALY_KEYRING", "off");
        text = encrypt("tpmBiometricEncryptValue", "pw");
    }
    const fs::path file = keys() / "hello" / "Tessaly-KeyCredential.key";
    const SecureBytes plain = *ReadKeyFile(file);
    // Confirms that the file really starts out as a plain key, without which the checks below
    // would prove nothing.
    ASSERT_NE(openssl::PrivateKeyFromDer(plain), nullptr);

    // Opening with the plain file works, and as a side effect the file is rewritten in sealed
    // form, which the next line checks.
    EXPECT_EQ(textOf(decrypt("tpmBiometricDecryptValue", text), "value"), "pw");
    EXPECT_TRUE(contentOf(file).starts_with("tessaly-keyring:1:"));
    // The bytes on disk have changed, but the key read through the sealing is the same, so texts
    // sealed earlier stay readable.
    EXPECT_EQ(*ReadKeyFile(file), plain);
    EXPECT_EQ(textOf(decrypt("tpmBiometricDecryptValue", text), "value"), "pw");
}

TEST_F(KeyringSealing, KeyFileThatDoesNotOpenIsRefusedAndKept)
{
    const std::string text = encrypt("tpmBiometricEncryptValue", "pw");
    const fs::path file = keys() / "hello" / "Tessaly-KeyCredential.key";
    const std::string before = contentOf(file);

    // breakIt damages the set-up just before the check; error and status are what opening must
    // then report.
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* error;
        const char* status;
    };
    // The cases build on each other: the keyring still holds the replaced key when the second one
    // turns the keyring off. A wrong key is reported as bad data, an unavailable keyring as a
    // device that is not ready.
    const Case cases[] = {
        {"another key in the keyring",
         [&] { DesktopKeyringSecrets().Write(keyName(), SecureBytes(32, 7)); }, "NTE_BAD_DATA", "unknown"},
        {"keyring turned off", [&] { qputenv("TESSALY_KEYRING", "off"); }, "NTE_DEVICE_NOT_READY", "lockout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        // A sealing keeps the key it has read, so the first case needs a fresh one that reads the
        // replaced key from the keyring. With the keyring off, the sealing the process has at that
        // point is used.
        const ScopedKeyFileSealing sealing(qgetenv("TESSALY_KEYRING") == "off" ? KeyFileSealings().Get() : freshSealing());
        const ChannelMap reply = decrypt("tpmBiometricDecryptValue", text);
        EXPECT_EQ(textOf(reply, "error"), c.error);
        EXPECT_EQ(textOf(reply, "status"), c.status);
        // Sealing must fail as well. Creating a new key in place of the one that does not open
        // would make every text sealed with the old key unreadable for good.
        EXPECT_EQ(*plugin.map("tpmBiometricEncryptValue", ChannelMap{{"plaintext", "new"}}).find("success"),
                  ChannelValue(false));
        // Byte for byte the same, so the file can serve again once the right key is back.
        EXPECT_EQ(contentOf(file), before);
    }
}

TEST_F(KeyringSealing, LockedKeyringIsReportedAsLockout)
{
    const std::string text = encrypt("tpmBiometricEncryptValue", "pw");
    const fs::path file = keys() / "hello" / "Tessaly-KeyCredential.key";
    const std::string before = contentOf(file);
    QDBusMessage lock = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "Lock");
    // Lock takes an array of object paths, so the list has to be a QList of QDBusObjectPath; a
    // list of strings would have another D-Bus signature.
    lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
    // If the lock call failed, the keyring would still be open and the rest would test nothing, so
    // the test stops here.
    ASSERT_EQ(QDBusConnection::sessionBus().call(lock).type(), QDBusMessage::ReplyMessage);
    // The encryption above has already read the key, and a sealing that keeps it would not notice
    // the lock. A fresh one has to ask the keyring.
    const ScopedKeyFileSealing sealing(freshSealing());

    const ChannelMap reply = decrypt("tpmBiometricDecryptValue", text);

    // A locked keyring is told apart from a damaged file, which gives NTE_BAD_DATA: the key is
    // only out of reach for now.
    EXPECT_EQ(textOf(reply, "error"), "NTE_DEVICE_NOT_READY");
    EXPECT_EQ(textOf(reply, "status"), "lockout");
    EXPECT_EQ(contentOf(file), before);
}

TEST(KeyFileFolders, OnlyTheKeyFolderIsMadePrivate)
{
    QTemporaryDir temporary;
    // Without the keyring the key file is written as it is, so only folders and modes matter here.
    const ScopedEnvironment off("TESSALY_KEYRING", "off");
    const fs::path share = pathOf(temporary) / "home" / ".local" / "share";
    const fs::path folder = share / "Tessaly" / "platform-keys" / "tpm";
    const fs::path reference = pathOf(temporary) / "made-as-any-program-would";
    // An ordinary directory made by the same process shows which mode the current umask gives.
    // Comparing with it keeps the test independent of the machine's umask.
    fs::create_directory(reference);
    const std::uint8_t bytes[] = {1, 2, 3};

    // None of the parent folders exists yet, so this one call creates the whole path.
    ASSERT_EQ(WriteKeyFile(folder / "k.key", bytes), KeyFileWrite::Written);

    EXPECT_EQ(testing::modeOf(folder), 0700u);
    EXPECT_EQ(testing::modeOf(folder / "k.key"), 0600u);
    // These two are shared with other programs in a real home directory, so they must get the
    // ordinary mode and not the 0700 of the key folder.
    for (const fs::path& created : {share.parent_path(), share}) {
        SCOPED_TRACE(created.string());
        EXPECT_EQ(testing::modeOf(created), testing::modeOf(reference));
    }
}

}  // namespace
}  // namespace tessaly::plugin

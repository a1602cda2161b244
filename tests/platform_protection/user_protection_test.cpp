/*
 * Checks that device key pairs and single values are sealed with a key held in the desktop
 * keyring, and what happens when that keyring is turned off, locked, absent or holds a different
 * key. The fixtures build on one another: the base clears TESSALY_KEYRING and resets the
 * process-wide protection and logger, and the derived ones either supply a secret service or take
 * the keyring away. Tests then go through the persistors and compare the file on disk, the
 * keyring's entry, the failure reason and the log. Tests that change the keyring or the
 * environment after a first write must reset UserProtection before the next call, so that the
 * change is taken into account.
 */
#include <filesystem>
#include <string>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base64.h"
#include "platform/files/pro_device_key_pair_persistor.h"
#include "platform/log/local_logger.h"
#include "platform/protection/keyring.h"
#include "platform/protection/user_protection.h"
#include "platform/protection/user_protection_exception.h"
#include "support/private_secret_service.h"
#include "support/data_folder_fixture.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "ui/desktop/desktop_keyring.h"
#include "ui/desktop/toolkit_desktop.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using Reason = UserProtectionException::Reason;

// Kept apart from the pair because the tests search files and error texts for exactly this string.
constexpr const char* kPrivate = "c2VjcmV0LXByaXZhdGUta2V5";
const Base64KeyPair kPair{"cHVibGlj", kPrivate};
// The exact text of an unsealed file for kPair. It serves as input for a plain file and as the
// expected output, so member order and the absence of spaces matter.
const std::string kPlainPair = R"({"public":"cHVibGlj","private":"c2VjcmV0LXByaXZhdGUta2V5"})";

// Each test chooses the app's protection afresh, from the environment it sets.
class ProtectionTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        m_previousSetting = qgetenv("TESSALY_KEYRING");
        // A value set in the developer's own shell must not decide the mode. Tests that need "on"
        // or "off" set it themselves, before they first use the protection.
        qunsetenv("TESSALY_KEYRING");
        installToolkitDesktop();
        // Both objects outlive a single test in the process. Without these resets, the mode chosen
        // by one test and the messages it already logged would carry over into the next.
        UserProtection::resetForTesting();
        LocalLogger::resetForTesting();
    }
    void TearDown() override
    {
        UserProtection::resetForTesting();
        LocalLogger::resetForTesting();
        // A null array means the variable was not set at all. It is then unset again rather than
        // left with a value, so later tests in the process see the environment as it was.
        if (m_previousSetting.isNull())
            qunsetenv("TESSALY_KEYRING");
        else
            qputenv("TESSALY_KEYRING", m_previousSetting);
        DataFolderTest::TearDown();
    }

    fs::path keyPairFile() const { return stored("vault5.deviceAuthenticationKeyPair.txt"); }

    // The failure of the task as a protection failure (a failed test when it is anything else).
    template <typename T>
    std::optional<UserProtectionException> refusal(QCoro::Task<T> task)
    {
        // Only a protection failure is returned. Any other exception, or a task that succeeds,
        // marks the test as failed and gives nullopt, so callers assert that the result is present
        // before they read its reason.
        try {
            runTask(std::move(task));
        } catch (const UserProtectionException& error) {
            return error;
        } catch (const std::exception& error) {
            ADD_FAILURE() << "other failure: " << error.what();
            return std::nullopt;
        }
        ADD_FAILURE() << "no failure";
        return std::nullopt;
    }

    int logLinesWith(const std::string& text) const
    {
        int count = 0;
        // Each comparison adds 0 or 1, so this counts matching lines, not occurrences: a line that
        // holds the text twice still counts once.
        for (const std::string& line : logLines()) count += line.find(text) != std::string::npos;
        return count;
    }

    ScopedRecordingReporter reporter;

private:
    QByteArray m_previousSetting;
};

// Adds a secret service to the base fixture. GoogleTest constructs the fixture before it calls
// SetUp(), so the service already exists when the desktop is installed and the protection is
// reset. The members are public because the breakIt functions of the Refusal rows work on them
// from outside the class.
class WithKeyring : public ProtectionTest {
public:
    // Reads the entry through the fixture's own DesktopKeyring, not through the protection under
    // test, so it also works while TESSALY_KEYRING is "off". An absent entry gives nullopt.
    std::optional<std::string> storedKey()
    {
        return runTask(keyring.read(UserProtection::instance().keyName()));
    }

    PrivateSecretService secretService;
    DesktopKeyring keyring;
};

TEST_F(WithKeyring, KeyPairIsSealedOnDiskAndReadBack)
{
    ASSERT_EQ(UserProtection::instance().mode(), UserProtection::Mode::Keyring);
    // No key exists before the first write, so the one found further down was made by set().
    EXPECT_EQ(storedKey(), std::nullopt);

    runTask(ProDeviceAuthenticationKeyPairPersistor::set(5, kPair));

    const std::string onDisk = readFile(keyPairFile());
    EXPECT_THAT(onDisk, StartsWith("tessaly-keyring:1:"));
    EXPECT_THAT(onDisk, Not(HasSubstr(kPrivate)));
    // The comparison is for equality: owner read and write and nothing else, so a bit for group or
    // others fails the test.
    EXPECT_EQ(permissionsOf(keyPairFile()), fs::perms::owner_read | fs::perms::owner_write);
    const std::optional<std::string> key = storedKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(base64Decode(*key).size(), 32u);
    EXPECT_EQ(runTask(ProDeviceAuthenticationKeyPairPersistor::get(5)), kPair);

    // A later run reads the key back from the keyring instead of making another.
    UserProtection::resetForTesting();
    EXPECT_EQ(runTask(ProDeviceAuthenticationKeyPairPersistor::get(5)), kPair);
    // An unchanged entry shows that the second run did not replace the key. Replacing it would
    // leave files sealed earlier impossible to open.
    EXPECT_EQ(storedKey(), key);
    EXPECT_EQ(logLinesWith("keyring"), 0);
}

TEST_F(WithKeyring, PlainFileOfAnEarlierVersionIsReadThenSealed)
{
    // Nothing has been stored yet in this test, so the folder has to be made before the file can
    // be written by hand.
    createFolder();
    writeFile(keyPairFile(), kPlainPair);

    EXPECT_EQ(runTask(ProDeviceAuthenticationKeyPairPersistor::get(5)), kPair);

    // Reading alone converts the file: no set() was called, yet the plain JSON has been replaced
    // by the sealed form. The second get() then proves that the converted file opens.
    EXPECT_THAT(readFile(keyPairFile()), StartsWith("tessaly-keyring:1:"));
    EXPECT_EQ(runTask(ProDeviceAuthenticationKeyPairPersistor::get(5)), kPair);
}

TEST_F(WithKeyring, SingleValuesAreSealedAndPlainOnesStillRead)
{
    const std::string channelKey = "q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJA=";
    const std::string first = runTask(protectValue(channelKey));
    const std::string second = runTask(protectValue(channelKey));

    EXPECT_TRUE(UserProtection::isSealed(first));
    // Sealing one value twice gives two different texts, so sealed values cannot be compared to
    // find out whether their contents are equal. Both still open to the same value.
    EXPECT_NE(first, second);
    EXPECT_THAT(first, Not(HasSubstr(channelKey)));
    EXPECT_EQ(runTask(unprotectValue(first)), channelKey);
    EXPECT_EQ(runTask(unprotectValue(second)), channelKey);
    // A text without the sealed form comes back unchanged, which keeps values stored in plain form
    // readable. The empty string passes through in the same way.
    EXPECT_EQ(runTask(unprotectValue(channelKey)), channelKey);
    EXPECT_EQ(runTask(unprotectValue("")), "");
}

TEST_F(WithKeyring, TurnedOffKeepsPlainFilesAndSaysSoOnce)
{
    qputenv("TESSALY_KEYRING", "off");
    runTask(ProDeviceAuthenticationKeyPairPersistor::set(5, kPair));
    // A second store is written so that the count below means once for the whole run, not once for
    // each store or call.
    runTask(ProDevicePasswordBackupKeyPairPersistor::set(5, kPair));

    EXPECT_EQ(readFile(keyPairFile()), kPlainPair);
    EXPECT_EQ(permissionsOf(keyPairFile()), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(runTask(ProDeviceAuthenticationKeyPairPersistor::get(5)), kPair);
    EXPECT_EQ(logLinesWith("Desktop keyring not used (TESSALY_KEYRING=off)"), 1);
    // The service is running here, so an empty entry shows that "off" keeps the app from creating
    // a key at all.
    EXPECT_EQ(storedKey(), std::nullopt);
}

// A sealed key pair that cannot be opened: reading fails with a reason the screens can show,
// and writing leaves the file as it is.
struct Refusal {
    const char* name;
    // Runs after a pair has been sealed and before the protection is reset. It is a plain function
    // pointer, so the lambdas in the table cannot capture and get the fixture and the file as
    // arguments.
    void (*breakIt)(WithKeyring& test, const fs::path& file);
    Reason reason;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the bytes of the struct.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class SealedFileThatDoesNotOpen : public WithKeyring, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SealedFileThatDoesNotOpen, RefusesAndOverwritesNothing)
{
    runTask(ProDeviceAuthenticationKeyPairPersistor::set(5, kPair));
    GetParam().breakIt(*this, keyPairFile());
    // The reset comes after the damage, so the next call starts over with the altered file,
    // keyring or environment. The state to compare with is recorded only after that, because the
    // damage itself may change the file or the key.
    UserProtection::resetForTesting();
    const std::string before = readFile(keyPairFile());
    const std::optional<std::string> keyBefore = storedKey();

    const std::optional<UserProtectionException> readFailure = refusal(ProDeviceAuthenticationKeyPairPersistor::get(5));
    const std::optional<UserProtectionException> writeFailure =
        refusal(ProDeviceAuthenticationKeyPairPersistor::set(5, {"bmV3", "bmV3"}));

    // Both are dereferenced below, so the test has to stop here if either call did not fail as
    // expected.
    ASSERT_TRUE(readFailure && writeFailure);
    EXPECT_EQ(readFailure->reason(), GetParam().reason);
    EXPECT_EQ(writeFailure->reason(), GetParam().reason);
    EXPECT_EQ(readFile(keyPairFile()), before);
    for (const std::string& name : fileNames()) EXPECT_THAT(name, Not(HasSubstr(".damaged-"))) << "nothing set aside";
    EXPECT_EQ(storedKey(), keyBefore) << "the keyring's entry is left alone";
    EXPECT_THAT(readFailure->toString(), Not(HasSubstr(kPrivate)));
    EXPECT_THAT(readFailure->details().value_or(""), Not(HasSubstr(kPrivate)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SealedFileThatDoesNotOpen,
    ::testing::Values(
        Refusal{"KeyGoneFromTheKeyring",
                [](WithKeyring& test, const fs::path&) {
                    runTask(test.keyring.remove(UserProtection::instance().keyName()));
                },
                Reason::KeyMissing},
        Refusal{"AnotherKeyInTheKeyring",
                [](WithKeyring& test, const fs::path&) {
                    // The replacement is 32 bytes long, like a real key, so the failure comes from
                    // opening the file with it and not from its length.
                    runTask(test.keyring.write(UserProtection::instance().keyName(),
                                               base64Encode(std::string(32, 'k'))));
                },
                Reason::WrongKey},
        Refusal{"AlteredFile",
                [](WithKeyring&, const fs::path& file) {
                    std::string text = readFile(file);
                    // Swaps one character near the end for one that is sure to differ: 'A' becomes
                    // 'B' and anything else becomes 'A'. The length stays the same, and the result
                    // is reported with the same reason as a foreign key.
                    text[text.size() - 3] = text[text.size() - 3] == 'A' ? 'B' : 'A';
                    writeFile(file, text);
                },
                Reason::WrongKey},
        Refusal{"KeyringTurnedOff", [](WithKeyring&, const fs::path&) { qputenv("TESSALY_KEYRING", "off"); },
                Reason::KeyringOff}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(WithKeyring, LockedKeyringIsAClearErrorAndNothingIsWritten)
{
    runTask(ProDeviceAuthenticationKeyPairPersistor::set(5, kPair));
    const std::string before = readFile(keyPairFile());
    QDBusMessage lock = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "Lock");
    lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
    const QDBusMessage locked = QDBusConnection::sessionBus().call(lock);
    // If the lock call failed, the keyring would stay open and the checks below would say nothing
    // about a locked one.
    ASSERT_EQ(locked.type(), QDBusMessage::ReplyMessage) << locked.errorMessage().toStdString();
    UserProtection::resetForTesting();

    const std::optional<UserProtectionException> readFailure = refusal(ProDeviceAuthenticationKeyPairPersistor::get(5));
    const std::optional<UserProtectionException> writeFailure =
        refusal(ProDeviceAuthenticationKeyPairPersistor::set(5, {"bmV3", "bmV3"}));

    ASSERT_TRUE(readFailure && writeFailure);
    EXPECT_EQ(readFailure->reason(), Reason::KeyringRefused) << "a locked keyring must not look empty";
    EXPECT_EQ(writeFailure->reason(), Reason::KeyringRefused);
    EXPECT_EQ(readFile(keyPairFile()), before);
    // Nor may a new file start a new key over the locked one.
    EXPECT_EQ(refusal(ProDevicePasswordBackupKeyPairPersistor::set(6, kPair))->reason(), Reason::KeyringRefused);
    EXPECT_FALSE(fs::exists(stored("vault6.devicePasswordBackupKeyPair.txt")));
}

// Where no keyring can be reached: the desktop's keyring without a session bus, or a program
// without the app's start-up, which installs none.
struct NoKeyring {
    const char* name;
    // Receives an empty temporary folder for rows that need a place where no bus can be found. A
    // row may ignore it.
    void (*arrange)(const QTemporaryDir& nowhere);
};

void PrintTo(const NoKeyring& situation, std::ostream* out)
{
    *out << situation.name;
}

class WithoutKeyring : public ProtectionTest, public ::testing::WithParamInterface<NoKeyring> {
protected:
    void SetUp() override
    {
        ProtectionTest::SetUp();
        // Comes after the base SetUp(), which installs the desktop, so that the row has the last
        // word on which keyring is present.
        GetParam().arrange(nowhere);
    }

    QTemporaryDir nowhere;
};

TEST_P(WithoutKeyring, FilesStayPlain)
{
    // With the variable unset, a missing keyring is no error: the app falls back to plain files
    // and logs the reason once.
    ASSERT_EQ(UserProtection::instance().mode(), UserProtection::Mode::PlainFiles);
    runTask(ProDeviceAuthenticationKeyPairPersistor::set(5, kPair));

    EXPECT_EQ(readFile(keyPairFile()), kPlainPair);
    EXPECT_EQ(runTask(ProDeviceAuthenticationKeyPairPersistor::get(5)), kPair);
    EXPECT_EQ(logLinesWith("Desktop keyring not used (no keyring service on the session bus)"), 1);
}

TEST_P(WithoutKeyring, KeyringRequiredWritesNothing)
{
    // "on" turns that fallback into a failure: set() is refused with KeyringFailed and leaves no
    // plain file behind.
    qputenv("TESSALY_KEYRING", "on");

    const std::optional<UserProtectionException> failure =
        refusal(ProDeviceAuthenticationKeyPairPersistor::set(5, kPair));

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), Reason::KeyringFailed);
    EXPECT_FALSE(fs::exists(keyPairFile()));
    EXPECT_THAT(failure->toString(), Not(HasSubstr(kPrivate)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutKeyring,
    ::testing::Values(
        NoKeyring{"UnreachableSessionBus", [](const QTemporaryDir& nowhere) { useUnreachableSessionBus(nowhere); }},
        NoKeyring{"NoneInstalled", [](const QTemporaryDir&) { setDesktopKeyring(nullptr); }}),
    [](const ::testing::TestParamInfo<NoKeyring>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaly::testing

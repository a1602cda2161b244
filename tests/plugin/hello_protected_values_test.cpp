/*
 * Seals and opens text over the plugin's channel with a key credential, while a scripted device
 * answers the prompts and records them. A sealed text is "ZEZ-BIO:", a Base64 challenge, a bar and
 * an "AESCBCHMAC:" envelope. Sealing has the device sign a fresh challenge and creates the key
 * first if there is none; opening has the stored challenge signed again and never creates a key.
 * Further tests cover the search for the dialog window, the mapping of error codes to names and
 * statuses, and the software device that an environment variable turns on.
 */
#include <thread>

#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include "plugin/hello_dialog_focus.h"
#include "plugin/hello_protected_values.h"
#include "plugin/winapi/hresult.h"
#include "plugin/winapi/key_files.h"
#include "plugin/winapi/user32.h"
#include "plugin_test_support.h"

namespace tessaly::plugin {
namespace {

using namespace winapi;
using testing::CountingRandom;
using testing::failedHandler;
using testing::knownAnswer;
using testing::modeOf;
using testing::pathOf;
using testing::PluginChannel;
using testing::ScopedEnvironment;
using testing::ScriptedHelloDevice;
using testing::textOf;

// Replies are compared as whole maps, so the helpers that build expected ones list every entry,
// with null for those that do not apply. An extra or missing entry in a reply therefore fails a
// test.
class WindowsHello : public ::testing::Test {
protected:
    // Takes a ChannelValue and not a string, so that a test can also pass null.
    ChannelMap seal(ChannelValue plaintext)
    {
        return plugin.map("tpmBiometricEncryptValue", ChannelMap{{"plaintext", std::move(plaintext)}});
    }
    ChannelMap open(ChannelValue text) { return plugin.map("tpmBiometricDecryptValue", ChannelMap{{"encryptedBlob", std::move(text)}}); }

    // For tests that need a sealed text to start from. On the first use in a test it also creates
    // the key, unless one was installed, and so causes two prompts instead of one.
    std::string sealed(const std::string& plaintext)
    {
        const ChannelMap reply = seal(plaintext);
        EXPECT_EQ(*reply.find("success"), ChannelValue(true)) << toDebugString(reply);
        return textOf(reply, "encryptedValue");
    }

    static ChannelMap opened(std::string value)
    {
        return ChannelMap{{"error", ChannelValue()}, {"success", true}, {"status", "ok"}, {"value", std::move(value)}};
    }
    static ChannelMap notOpened(std::string error, std::string status)
    {
        return ChannelMap{{"error", std::move(error)}, {"success", false}, {"status", std::move(status)}, {"value", ChannelValue()}};
    }
    // Unlike a failed opening, a failed sealing has no status entry; the error name is all the
    // caller gets.
    static ChannelMap notSealed(std::string error)
    {
        return ChannelMap{{"error", std::move(error)}, {"success", false}, {"encryptedValue", ChannelValue()}};
    }
    static ChannelMap deleted() { return ChannelMap{{"error", ChannelValue()}, {"success", true}}; }

    std::filesystem::path credentialFile() const { return folder / "Tessaly-KeyCredential.key"; }

    // Puts a fixed key where the device looks for its credential, so the next sealing finds it and
    // does not prompt for creation.
    void installKnownCredential()
    {
        const Bytes der = base64Decode(knownAnswer("helloCredentialDer"));
        ASSERT_EQ(WriteKeyFile(credentialFile(), der), KeyFileWrite::Written);
    }

    // The order of these members matters: the folder lies in the temporary directory, the device
    // works in that folder, and the device is installed before the plugin is built. They are
    // destroyed in reverse, so the plugin goes first.
    QTemporaryDir temporary;
    std::filesystem::path folder = pathOf(temporary) / "hello";
    std::shared_ptr<ScriptedHelloDevice> device = std::make_shared<ScriptedHelloDevice>(folder);
    ScopedHelloDevice useDevice{device};
    PluginChannel plugin;
};

using Prompts = std::vector<HelloPrompt>;

TEST_F(WindowsHello, SealedTextIsTheChallengeAndTheEnvelopeUnderTheSignatureHash)
{
    installKnownCredential();
    // Predictable random bytes make the challenge and the envelope repeatable; without them the
    // sealed text would differ on each run and could not be compared with a stored answer.
    const ScopedRandomSource random(std::make_shared<CountingRandom>());
    EXPECT_EQ(seal(knownAnswer("value")), (ChannelMap{{"error", ChannelValue()},
                                                      {"success", true},
                                                      {"encryptedValue", knownAnswer("helloSealedValue")}}));
    EXPECT_EQ(open(knownAnswer("helloSealedValue")), opened(knownAnswer("value")));
    // One signature for sealing and one for opening, with no CreateKey because the credential file
    // was already there.
    EXPECT_EQ(device->prompts(), (Prompts{HelloPrompt::Sign, HelloPrompt::Sign}));
}

TEST_F(WindowsHello, FirstSealingCreatesTheKeyCredential)
{
    const std::string text = sealed("master password");
    EXPECT_TRUE(text.starts_with("ZEZ-BIO:"));
    // The prefix takes 8 characters and the challenge 44, the Base64 length of 32 bytes, so the
    // bar is at 52 and the envelope starts at 53.
    EXPECT_EQ(text.find('|'), 8u + 44u);
    // This tag has 11 characters, so the Base64 body starts at 53 + 11 = 64. The tests that damage
    // a text cut it at these offsets.
    EXPECT_EQ(text.substr(53, 11), "AESCBCHMAC:");
    EXPECT_EQ(device->prompts(), (Prompts{HelloPrompt::CreateKey, HelloPrompt::Sign}));
    // The key file and its folder are open to their owner only.
    EXPECT_EQ(modeOf(credentialFile()), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);

    const std::string again = sealed("master password");
    EXPECT_NE(again, text);  // a fresh challenge each time
    EXPECT_EQ(open(text), opened("master password"));
    EXPECT_EQ(open(again), opened("master password"));
    // Two prompts for the first sealing, one for the second and one for each of the two openings:
    // 2 + 1 + 2 = 5.
    EXPECT_EQ(device->prompts().size(), 5u);
}

TEST_F(WindowsHello, MissingPlaintextIsSealedAsEmptyText)
{
    // A missing argument and a null one are both sealed as empty text. Opening then gives "" and
    // not null, which would mean that nothing was opened.
    EXPECT_EQ(open(textOf(plugin.map("tpmBiometricEncryptValue"), "encryptedValue")), opened(""));
    EXPECT_EQ(open(textOf(seal(ChannelValue()), "encryptedValue")), opened(""));
}

TEST_F(WindowsHello, UserAnswersBecomeErrorNamesAndStatuses)
{
    const std::string text = sealed("secret");
    // Preferring the password counts as cancelling. A locked device has a status of its own, while
    // the last two differ only in the error name and share the status "unknown".
    const std::pair<KeyCredentialStatus, ChannelMap> cases[] = {
        {KeyCredentialStatus::UserCanceled, notOpened("ERROR_CANCELLED", "user_cancelled")},
        {KeyCredentialStatus::UserPrefersPassword, notOpened("ERROR_CANCELLED", "user_cancelled")},
        {KeyCredentialStatus::SecurityDeviceLocked, notOpened("NTE_DEVICE_NOT_READY", "lockout")},
        {KeyCredentialStatus::UnknownError, notOpened("NTE_FAIL", "unknown")},
        {KeyCredentialStatus::NotFound, notOpened("NTE_BAD_KEYSET", "unknown")},
    };
    for (const auto& [answer, reply] : cases) {
        // The scripted answer decides even though the key exists, which is how NotFound can come
        // back here.
        device->answer({answer});
        EXPECT_EQ(open(text), reply) << static_cast<int>(answer);
    }
    device->answer({KeyCredentialStatus::UserCanceled});
    EXPECT_EQ(seal("other"), notSealed("ERROR_CANCELLED"));
}

TEST_F(WindowsHello, CancelledCreationCreatesNothing)
{
    // No key exists yet, so this answer goes to the creation prompt, and sealing stops there
    // without asking for a signature.
    device->answer({KeyCredentialStatus::UserCanceled});
    EXPECT_EQ(seal("x"), notSealed("ERROR_CANCELLED"));
    EXPECT_FALSE(std::filesystem::exists(credentialFile()));
    // The cancelled attempt left no key, so this sealing has to start with creation again.
    device->answer({KeyCredentialStatus::SecurityDeviceLocked});
    EXPECT_EQ(seal("x"), notSealed("NTE_DEVICE_NOT_READY"));
}

TEST_F(WindowsHello, MalformedTextsFailBeforeAnyPrompt)
{
    // Sealing a valid text first makes sure that a key exists, so the failures below come from the
    // texts and not from a missing key.
    const std::string good = sealed("secret");
    const std::size_t promptsBefore = device->prompts().size();
    // These lack the bar, the prefix or part of it. The prefix is compared exactly, so lower case
    // or one wrong letter is refused although the rest of the text is intact.
    for (const std::string& text : {std::string(), std::string("ZEZ-BIO:"), std::string("ZEZ-BIO:abc"),
                                    std::string("ZEZ-BIO"), "zez-bio:" + good.substr(8), "ZEZ-BIX:" + good.substr(8)})
        EXPECT_EQ(open(text), notOpened("NTE_BAD_DATA", "unknown")) << text;
    // A challenge that is not Base64 fails when it is decoded, before the signature.
    EXPECT_EQ(open("ZEZ-BIO:***|" + good.substr(53)), notOpened("ERROR_INVALID_PARAMETER", "unknown"));
    // The count is unchanged: the user is not asked to confirm a text that cannot be opened
    // anyway.
    EXPECT_EQ(device->prompts().size(), promptsBefore);
}

TEST_F(WindowsHello, DamagedEnvelopeFailsAfterThePrompt)
{
    const std::string good = sealed("secret");
    const std::size_t promptsBefore = device->prompts().size();
    // The first 53 characters are the prefix, the challenge and the bar. They stay intact, so the
    // device is still asked to sign, and only then is the envelope found to be bad.
    const std::string challenge = good.substr(0, 53);
    EXPECT_EQ(open(challenge + "AESCBCHMAX:" + good.substr(64)), notOpened("NTE_BAD_DATA", "unknown"));
    EXPECT_EQ(open(challenge), notOpened("NTE_BAD_DATA", "unknown"));
    Bytes body = base64Decode(good.substr(64));
    // Flips a single bit and encodes the bytes again, so the Base64 is valid and the failure comes
    // from the envelope's contents.
    body[5] ^= 1;
    EXPECT_EQ(open(challenge + "AESCBCHMAC:" + base64Encode(body)), notOpened("NTE_BAD_DATA", "unknown"));
    // One prompt for each of the three damaged texts.
    EXPECT_EQ(device->prompts().size(), promptsBefore + 3);
}

TEST_F(WindowsHello, DeletedKeyMakesOldTextsUnopenable)
{
    const std::string text = sealed("secret");
    EXPECT_EQ(plugin.map("tpmBiometricDeleteKey"), deleted());
    EXPECT_FALSE(std::filesystem::exists(credentialFile()));
    const std::size_t promptsBefore = device->prompts().size();
    // The text itself is fine, so the error names the missing key.
    EXPECT_EQ(open(text), notOpened("NTE_BAD_KEYSET", "unknown"));
    EXPECT_EQ(device->prompts().size(), promptsBefore);  // opening never creates the key

    EXPECT_EQ(plugin.map("tpmBiometricDeleteKey"), deleted());  // nothing left to delete
    // Sealing creates a new key under the same name. The old text now finds a key, so its error
    // changes from NTE_BAD_KEYSET to NTE_BAD_DATA.
    const std::string fresh = sealed("new");
    EXPECT_EQ(open(text), notOpened("NTE_BAD_DATA", "unknown"));  // another key, another content key
    EXPECT_EQ(open(fresh), opened("new"));
}

TEST_F(WindowsHello, TwoFirstSealingsAtOnceShareOneKey)
{
    // Both calls are started before either is waited for, while no key exists yet. If each made
    // its own key and the later one replaced the earlier, one of the two texts could not be opened
    // afterwards.
    auto first = plugin.channel.invokeMethod("tpmBiometricEncryptValue", ChannelMap{{"plaintext", "one"}});
    auto second = plugin.channel.invokeMethod("tpmBiometricEncryptValue", ChannelMap{{"plaintext", "two"}});
    const MethodReply firstReply = tessaly::testing::runTask(std::move(first));
    const MethodReply secondReply = tessaly::testing::runTask(std::move(second));
    EXPECT_EQ(open(textOf(std::get<MethodSuccess>(firstReply).value.get<ChannelMap>(), "encryptedValue")), opened("one"));
    EXPECT_EQ(open(textOf(std::get<MethodSuccess>(secondReply).value.get<ChannelMap>(), "encryptedValue")), opened("two"));
}

TEST_F(WindowsHello, WronglyTypedArgumentsFailTheHandler)
{
    // A value of the wrong type fails the whole call with an error reply. That differs from a
    // refused sealing, which is a successful call whose map says success false.
    EXPECT_EQ(plugin.call("tpmBiometricEncryptValue", ChannelMap{{"plaintext", 1.5}}), failedHandler("bad variant access"));
    EXPECT_EQ(plugin.call("tpmBiometricDecryptValue", ChannelMap{{"encryptedBlob", ChannelList{}}}),
              failedHandler("bad variant access"));
}

TEST_F(WindowsHello, DialogIsBroughtForwardWhileThePromptShows)
{
    // Atomic because the prompt callback may run on another thread than the test.
    std::atomic<bool> wasForeground = false;
    // Runs while the device is prompting and holds the prompt open, which gives the focus search
    // time to find the window.
    device->onPrompt = [&](HelloPrompt) {
        const HWND other = CreateStandInWindow(u"Credential Dialog Xaml Host", false, false);  // hidden: skipped
        const HWND dialog = CreateStandInWindow(u"Credential Dialog Xaml Host", true, true);
        const HWND front = CreateStandInWindow(u"Chrome_WidgetWin_1", true, false);
        // Limits the wait to ten seconds, so a dialog that never comes forward fails the test
        // instead of hanging it.
        QDeadlineTimer deadline(10000);
        while (GetForegroundWindow() != dialog && !deadline.hasExpired()) std::this_thread::yield();
        wasForeground = GetForegroundWindow() == dialog && !IsIconic(dialog) && IsWindowVisible(dialog);
        // Removed before the prompt returns, so the next prompt and later tests do not find these
        // windows.
        DestroyStandInWindow(front);
        DestroyStandInWindow(dialog);
        DestroyStandInWindow(other);
    };
    // The first sealing prompts twice, for creation and for the signature, so the flag holds the
    // outcome of the last prompt.
    sealed("x");
    EXPECT_TRUE(wasForeground);
}

TEST(HelloDialogFocus, EndsAfterItsPassesOrWhenStopped)
{
    auto stop = std::make_shared<FocusStopFlag>();
    // The options are the number of passes and the pause between them, and the result is the
    // number of passes made.
    EXPECT_EQ(BringHelloDialogToFront(stop, {50, std::chrono::milliseconds(1)}), 50);
    stop->set();
    // With the flag already set no pass is made. The pause of an hour shows that stopping does not
    // wait for it, as the test would otherwise hang.
    EXPECT_EQ(BringHelloDialogToFront(stop, {50, std::chrono::hours(1)}), 0);
}

TEST(HelloDialogFocus, RequestOutcomeAndErrorsPassThrough)
{
    // The wrapper hands back the callable's result and lets its exception through, so callers can
    // treat it like a direct call.
    EXPECT_EQ(WithHelloDialogFocus([] { return 42; }), 42);
    EXPECT_THROW(WithHelloDialogFocus([]() -> int { throw HResultError(E_FAIL); }), HResultError);
}

TEST(HelloErrorToHresult, KeepsSystemSecurityAndSmartCardCodesAndMapsTheRest)
{
    // Each row is the incoming code, the fallback and the expected code. E_INVALIDARG is kept
    // because it is itself a Win32 code in HRESULT form, 0x80070057. E_FAIL has no counterpart and
    // becomes the fallback, which tells whether sealing or opening failed.
    const std::tuple<HRESULT, HRESULT, HRESULT> cases[] = {
        {E_INVALIDARG, NTE_DECRYPTION_FAILURE, E_INVALIDARG},
        {HRESULT_FROM_WIN32(ERROR_CANCELLED), NTE_ENCRYPTION_FAILURE, HRESULT_FROM_WIN32(ERROR_CANCELLED)},
        {NTE_BAD_DATA, NTE_DECRYPTION_FAILURE, NTE_BAD_DATA},
        {HResult(0x80100069), NTE_DECRYPTION_FAILURE, HResult(0x80100069)},
        {E_BOUNDS, NTE_DECRYPTION_FAILURE, NTE_BAD_LEN},
        {E_NOTIMPL, NTE_ENCRYPTION_FAILURE, NTE_NOT_SUPPORTED},
        {E_NOINTERFACE, NTE_ENCRYPTION_FAILURE, NTE_NOT_SUPPORTED},
        {E_POINTER, NTE_DECRYPTION_FAILURE, NTE_INVALID_PARAMETER},
        {E_FAIL, NTE_ENCRYPTION_FAILURE, NTE_ENCRYPTION_FAILURE},
        {E_FAIL, NTE_DECRYPTION_FAILURE, NTE_DECRYPTION_FAILURE},
    };
    for (const auto& [code, fallback, expected] : cases) EXPECT_EQ(HelloErrorToHresult(code, fallback), expected) << code;
}

TEST(HelloDecryptionStatus, FromTheErrorName)
{
    // Both codes for a cancelled prompt give the same status. Codes that have a name but no status
    // of their own, such as NTE_BAD_KEYSET, end up as "unknown", as does E_FAIL.
    const std::pair<HRESULT, const char*> cases[] = {
        {S_OK, "ok"},
        {HRESULT_FROM_WIN32(ERROR_CANCELLED), "user_cancelled"},
        {NTE_USER_CANCELLED, "user_cancelled"},
        {NTE_INCORRECT_PASSWORD, "auth_failed"},
        {NTE_DEVICE_NOT_FOUND, "device_not_present"},
        {NTE_DEVICE_NOT_READY, "lockout"},
        {NTE_AUTHENTICATION_IGNORED, "disabled_by_policy"},
        {NTE_BAD_KEYSET, "unknown"},
        {NTE_FAIL, "unknown"},
        {E_FAIL, "unknown"},
    };
    for (const auto& [code, status] : cases) EXPECT_EQ(HelloDecryptionStatus(code), status) << code;
}

// Without a device a test installed, the environment decides.
class SoftwareBiometry : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    // Points the user's data folder into the temporary directory, so the software key files are
    // not written to the real one. It is set before the plugin is built.
    ScopedEnvironment dataHome{"XDG_DATA_HOME", QByteArray::fromStdString(pathOf(temporary).string())};
    PluginChannel plugin;
};

TEST_F(SoftwareBiometry, IsOffUnlessTheEnvironmentAsksForIt)
{
    // Only the exact value "1" turns the software device on; "true" and "yes" leave it off like an
    // empty value.
    for (const char* value : {"", "0", "true", "yes"}) {
        const ScopedEnvironment setting("TESSALY_SOFTWARE_BIOMETRY", value);
        EXPECT_EQ(plugin.text("getBiometryAvailability"), "not_available") << value;
        EXPECT_EQ(plugin.map("tpmBiometricEncryptValue", ChannelMap{{"plaintext", "x"}}),
                  (ChannelMap{{"error", "NTE_FAIL"}, {"success", false}, {"encryptedValue", ChannelValue()}}));
    }
    // A refused sealing must not leave even an empty folder behind.
    EXPECT_FALSE(std::filesystem::exists(pathOf(temporary) / "Tessaly"));
}

TEST_F(SoftwareBiometry, EnabledItSealsUnderTheUsersDataFolder)
{
    const ScopedEnvironment setting("TESSALY_SOFTWARE_BIOMETRY", "1");
    EXPECT_EQ(plugin.text("getBiometryAvailability"), "available_and_enrolled");
    const ChannelMap sealed = plugin.map("tpmBiometricEncryptValue", ChannelMap{{"plaintext", "pw"}});
    EXPECT_EQ(plugin.map("tpmBiometricDecryptValue", ChannelMap{{"encryptedBlob", textOf(sealed, "encryptedValue")}}),
              (ChannelMap{{"error", ChannelValue()}, {"success", true}, {"status", "ok"}, {"value", "pw"}}));
    // The software device keeps its credential in a "hello" folder below the platform keys, with
    // the same owner-only modes as in the tests above.
    const auto keys = pathOf(temporary) / "Tessaly" / "platform-keys";
    EXPECT_EQ(modeOf(keys / "hello" / "Tessaly-KeyCredential.key"), 0600u);
    EXPECT_EQ(modeOf(keys / "hello"), 0700u);
}

}  // namespace
}  // namespace tessaly::plugin

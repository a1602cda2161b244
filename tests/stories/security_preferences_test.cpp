/*
 * Checks the preferences that protect what the application shows: screen capture, the secure
 * clipboard, the integrity warning and the public key mismatch flags of professional vaults. The
 * screen capture tests put a recording messenger behind the platform channel, then compare the
 * native methods called with the prevention state and the callbacks received. Much of this state
 * is static and outlives a test, so starting values are set explicitly where they matter. Effects
 * that come from a timer or follow a vault switch are awaited by spinning the event loop.
 */
#include <chrono>
#include <string>
#include <vector>

#include <QTimer>
#include <gtest/gtest.h>

#include "app_stories_fixture.h"
#include "host/app_messenger.h"
#include "host/standard_method_codec.h"
#include "platform/native/tessaly_platform_channel.h"
#include "platform/settings/jailbreak_warning_persistor.h"
#include "platform/settings/secure_clipboard_pref_persistor.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/preferences/autolock_preferences.h"
#include "stories/preferences/security_preferences.h"
#include "support/run_task.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly::testing {
namespace {

using namespace std::chrono_literals;

// The host executable's end of "tessaly_platform_channel": answers every call with success, a
// turn of the event loop later, and remembers the methods called.
class RecordingHost final : public AppMessenger {
public:
    // Messages for other channels are dropped without a reply. The method is recorded before
    // onReply is looked at, so calls sent without a reply callback are seen too.
    void send(const std::string& channel, Bytes message, ReplyCallback onReply) override
    {
        if (channel != TessalyPlatformChannel::kChannelName) return;
        methods.push_back(StandardMethodCodec::decodeMethodCall(message).method);
        if (!onReply) return;
        // The callback is copied into the lambda because the parameter is gone by the time the
        // timer runs.
        QTimer::singleShot(0, [onReply] { onReply(StandardMethodCodec::encodeSuccessEnvelope(ChannelValue())); });
    }
    void setMessageHandler(const std::string&, MessageHandler) override {}

    std::vector<std::string> methods;
};

class ScreenCapture : public AppStoriesTest {
protected:
    void SetUp() override
    {
        AppStoriesTest::SetUp();
        TessalyPlatformChannel::setMessenger(&host);
        // The state is static, so a value left by an earlier test would otherwise carry over.
        ScreenCaptureStories::preventScreenCaptureState().setValue(true);
    }
    void TearDown() override
    {
        // Turning prevention back on ends an allowance that a test left running, before its
        // callbacks, which capture this fixture, could outlive it. The call needs the host to
        // answer, so the messenger is detached afterwards.
        runTask(ScreenCaptureStories::setPreventScreenCapture(std::nullopt, {}, {}, true));
        TessalyPlatformChannel::setMessenger(nullptr);
        AppStoriesTest::TearDown();
    }

    // Counts the first callback when the allowance begins and the second when protection returns,
    // whether through prevent() or through the timer.
    void allowFor(std::chrono::milliseconds allowance)
    {
        runTask(ScreenCaptureStories::setPreventScreenCapture(allowance, [this] { ++allowed; },
                                                              [this] { ++protectedAgain; }, false));
    }
    void prevent()
    {
        runTask(ScreenCaptureStories::setPreventScreenCapture(std::nullopt, [this] { ++allowed; },
                                                              [this] { ++protectedAgain; }, true));
    }
    static bool prevented() { return ScreenCaptureStories::preventScreenCaptureState().value(); }

    RecordingHost host;
    int allowed = 0;
    int protectedAgain = 0;
};

TEST_F(ScreenCapture, PreventingEndsTheAllowanceAtOnce)
{
    // An hour cannot run out during the test, so the return to protection seen below is the work
    // of prevent().
    allowFor(1h);
    EXPECT_FALSE(prevented());
    EXPECT_EQ(allowed, 1);
    EXPECT_TRUE(ScreenCaptureStories::isAllowanceRunning());
    EXPECT_EQ(host.methods, std::vector<std::string>{"disableScreenshotProtection"});

    prevent();
    EXPECT_TRUE(prevented());
    EXPECT_EQ(protectedAgain, 1);
    EXPECT_FALSE(ScreenCaptureStories::isAllowanceRunning());
    EXPECT_EQ(host.methods, (std::vector<std::string>{"disableScreenshotProtection", "enableScreenshotProtection"}));
}

TEST_F(ScreenCapture, ACancelledAllowanceNeverFires)
{
    allowFor(20ms);
    prevent();
    bool waited = false;
    // The wait runs well past the 20 ms allowance. A timer still alive would raise protectedAgain
    // to 2 and add a third method call.
    QTimer::singleShot(120ms, [&] { waited = true; });
    spinUntil([&] { return waited; });
    EXPECT_EQ(protectedAgain, 1);
    EXPECT_EQ(host.methods.size(), 2u);
}

TEST_F(ScreenCapture, TheAllowanceEndsByItself)
{
    allowFor(10ms);
    // Nothing calls prevent() here, so the second callback can come from the allowance's own timer
    // alone.
    spinUntil([&] { return protectedAgain == 1; });
    EXPECT_TRUE(prevented());
    EXPECT_EQ(host.methods, (std::vector<std::string>{"disableScreenshotProtection", "enableScreenshotProtection"}));
    EXPECT_TRUE(reportContexts().empty());
}

TEST_F(ScreenCapture, AnUnlockDuringAnAllowanceLeavesItAlone)
{
    allowFor(1h);
    // While an allowance runs, the unlock sends nothing to the host, so the user's permission is
    // not cut short.
    runTask(ScreenCaptureStories::maybeActivateScreenProtection());
    EXPECT_EQ(host.methods, std::vector<std::string>{"disableScreenshotProtection"});

    prevent();
    // With no allowance running, the unlock calls the host even though protection is already on.
    // That gives three calls: disable, enable, enable.
    runTask(ScreenCaptureStories::maybeActivateScreenProtection());
    EXPECT_EQ(host.methods.back(), "enableScreenshotProtection");
    EXPECT_EQ(host.methods.size(), 3u);
}

TEST_F(ScreenCapture, AnUnlockReachesTheProtectionThroughTheVaultHook)
{
    // The free function called next reaches the screen capture story through the hooks installed
    // here.
    installPreferenceHooks();
    runTask(maybeActivateScreenProtection());
    EXPECT_EQ(host.methods, std::vector<std::string>{"enableScreenshotProtection"});
}

TEST_F(ScreenCapture, AllowingWithoutDurationDoesNothing)
{
    // The false flag asks to allow capture, but without a duration there is no allowance to start,
    // so the host is not called either.
    runTask(ScreenCaptureStories::setPreventScreenCapture(std::nullopt, [this] { ++allowed; }, {}, false));
    EXPECT_TRUE(prevented());
    EXPECT_EQ(allowed, 0);
    EXPECT_TRUE(host.methods.empty());
}

TEST_F(ScreenCapture, WithoutHostTheFailureIsReportedAndNothingChanges)
{
    TessalyPlatformChannel::setMessenger(nullptr);
    // The state and the first callback depend on the host call succeeding, so a failed call leaves
    // the screen protected.
    allowFor(1h);
    EXPECT_TRUE(prevented());
    EXPECT_EQ(allowed, 0);
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"setPreventScreenCapture"});
    // TearDown still has to reach the host through the channel.
    TessalyPlatformChannel::setMessenger(&host);
}

using SecurityPreferences = AppStoriesTest;

TEST_F(SecurityPreferences, SecureClipboardIsPerVaultAndOnByDefault)
{
    auto& state = SecureClipboardPreferenceStories::shouldUseSecureClipboardState();
    state.setValue(true);
    // No vault has been made current yet, so the change has no vault to apply to: it is reported
    // and the state keeps its value.
    runTask(SecureClipboardPreferenceStories::changePref(false));
    EXPECT_TRUE(state.value());
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"SecureClipboardPreferenceStories.changePref"});

    addUnlockedPersoVault(1, std::nullopt);
    addUnlockedPersoVault(2, std::nullopt);
    // Held until the end of the test, while the shared state follows the current vault's stored
    // preference.
    const auto follower = useVaultClipboardPreference();
    setCurrentVault(1, false);
    spinUntil([&] { return state.value(); });
    runTask(SecureClipboardPreferenceStories::changePref(false));
    EXPECT_FALSE(state.value());
    EXPECT_FALSE(runTask(SecureClipboardPrefPersistor::isSecureClipboardActivated(1)));

    setCurrentVault(2, false);
    // Vault 2 has no stored choice and falls back to true; going back to vault 1 brings its stored
    // false again.
    spinUntil([&] { return state.value(); });
    setCurrentVault(1, false);
    spinUntil([&] { return !state.value(); });
    // The one report is still that of the change made without a vault.
    EXPECT_EQ(reportContexts().size(), 1u);
}

TEST_F(SecurityPreferences, TheIntegrityWarningCanBeDismissedForGood)
{
    EXPECT_FALSE(runTask(JailbreakWarningPersistor::shouldNotShowJailbreakWarning()));
    runTask(storyDeactivateJailbreakWarning());
    EXPECT_TRUE(runTask(JailbreakWarningPersistor::shouldNotShowJailbreakWarning()));
}

TEST_F(SecurityPreferences, PublicKeyMismatchOfTheCurrentProfessionalVault)
{
    ValueNotifier<bool> signing(false);
    ValueNotifier<bool> sharing(true);
    const auto pro = addProVault(4, ProVaultConfig{"Bank", std::nullopt, std::nullopt});
    addUnlockedPersoVault(1, std::nullopt);
    setCurrentVault(4, true);
    EXPECT_FALSE(useSharingPublicKeyChanged(nullptr));

    setPublicKeyMismatchFlagsLookup([&](ProVaultOrchestratorInterface& vault) {
        return &vault == pro.get() ? PublicKeyMismatchFlags{&signing, &sharing} : PublicKeyMismatchFlags{};
    });
    int rebuilds = 0;
    Subscriber screen([&] { ++rebuilds; });
    // Reading through these functions also subscribes the screen to the flags, which is why a
    // single change of signing below gives one rebuild.
    EXPECT_FALSE(useSigningPublicKeyChanged(&screen));
    EXPECT_TRUE(useSharingPublicKeyChanged(&screen));
    signing.setValue(true);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(useSigningPublicKeyChanged(&screen));

    // Both notifiers hold true at this point, so the two false results come from the current vault
    // being a personal one.
    setCurrentVault(1, false);
    EXPECT_FALSE(useSigningPublicKeyChanged(nullptr));
    EXPECT_FALSE(useSharingPublicKeyChanged(nullptr));
    // The lookup captures local variables by reference and hands out pointers to them, so it has
    // to be removed before they go out of scope.
    setPublicKeyMismatchFlagsLookup({});
}

TEST_F(SecurityPreferences, TheProfessionalOrchestratorsFlagsAreReadByDefault)
{
    auto vault = std::make_shared<ProVaultOrchestrator>(ProVaultPublicDescription(
        6, "device-6", "user@example.org", ProVaultConfig{"Bank", std::nullopt, std::nullopt},
        "https://vault.example.org", ProVaultDeviceMetadata{}));
    vaultListOrchestrator().registerProVault(vault);
    setCurrentVault(6, true);
    // No lookup is set here: the flags come from the notifiers of the registered orchestrator
    // itself.
    EXPECT_FALSE(useSigningPublicKeyChanged(nullptr));
    vault->signingPublicKeyMismatchNotifier.setValue(true);
    EXPECT_TRUE(useSigningPublicKeyChanged(nullptr));
    EXPECT_FALSE(useSharingPublicKeyChanged(nullptr));
}

}  // namespace
}  // namespace tessaly::testing

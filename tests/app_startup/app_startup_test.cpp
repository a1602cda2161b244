// The program's own start-up (installAppHooks, then the real start-up body) with a professional
// vault enrolled on the local organisation server: what lower layers ask of the app through their
// hook tables must have been installed by it.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/json/object.hpp>

#include <QTemporaryDir>

#include "app/pages/links/app_links_hub.h"
#include "app/pages/unlock/select_vault_to_unlock.h"
#include "app/pages/vault/credentials/credential_actions.h"
#include "app/pages/vault/credentials/credential_routes.h"
#include "app/services/app_services_wrapper.h"
#include "app/shell/app_bootstrap.h"
#include "app/shell/main_window.h"
#include "browser/pairing/browser_setup_preferences.h"
#include "browser/requests/extension_vault.h"
#include "browser/server/browser_ui_events.h"
#include "platform/app_version/app_version.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "ui/desktop/toolkit_desktop.h"
#include "platform/native/device_metadata_service.h"
#include "platform/native/native_services.h"
#include "state/app/loading_state.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/clipboard/clipboard_stories.h"
#include "stories/connectors/connector_stories.h"
#include "stories/contacts/contact_protocol_links.h"
#include "stories/credentials/credential_vault.h"
#include "stories/import/import_export_vault.h"
#include "stories/links/tessaly_app_links.h"
#include "stories/totp/totp_link_story.h"
#include "support/data_folder_fixture.h"
#include "support/local_organisation_server.h"
#include "support/local_personal_server.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/toast_recorder.h"
#include "ui/widgets/toasts/toast_host.h"
#include "vaults/pro/pro_shared_vault_orchestrator_interface.h"
#include "vaults/setup/perso_pairing_stories.h"
#include "vaults/setup/pro_setup_story.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly::testing {
namespace {

// Fixture that holds the two local servers, the native services and the window, so that a test
// only has to enrol a device, if it needs one, and then start the app. The enrolment has to come
// before startTheApp(), because the tests look at what the start-up itself does with a vault
// already on disk. GoogleTest builds a new fixture for each test, so no member is carried from one
// to the next.
class AppStartupTest : public DataFolderTest {
protected:
    // The order matters: the data folder comes first, the configuration file is written before the
    // organisation server is started on it, and the personal server runs before its address is
    // published in the environment.
    void SetUp() override
    {
        DataFolderTest::SetUp();
        createFolder();
        // One organisation with two settings the tests lean on: with AUTHORIZED,
        // enrolBeforeStart() can expect `authorized` straight away, and adminForceSafeBrowserSetup
        // is the flag the first test waits for. The name must stay the one that enrolBeforeStart()
        // puts in its ProVaultConfig.
        writeFile(config.path().toStdString() + "/organisation.json",
                  R"({"banks":[{"id":1,"publicId":"tessaly-demo","name":"Tessaly Demo",)"
                  R"("deviceEnrolment":"AUTHORIZED","adminForceSafeBrowserSetup":true}]})");
        organisation = std::make_unique<LocalOrganisationServer>(
            std::vector<std::string>{"--config", config.path().toStdString() + "/organisation.json"});
        personal = std::make_unique<LocalPersonalServer>();
        // The address is known only once the server object exists. The variable belongs to the
        // whole process, so TearDown() has to unset it or later tests would inherit the address of
        // a server that is gone.
        qputenv("TESSALY_PERSONAL_SERVER_URL", QByteArray::fromStdString(personal->baseUrl()));
        native = NativeServices::start();
        // A failure here leaves SetUp() at once. GoogleTest then skips the test body but still
        // runs TearDown(), which therefore has to cope with a null `native` and a null `window`.
        ASSERT_TRUE(native);
        TessalyCryptographyV2::init();
        // A fixed description of the computer, so that the enrolment does not depend on the
        // machine running the tests. TearDown() hands over an empty reader to end the replacement.
        setOperatingSystemInfoReaderForTesting(
            [] { return OperatingSystemInfo{"Debian GNU/Linux", "12", 6, 1, 0, "test-pc"}; });
    }

    void TearDown() override
    {
        // Wait for the loading state to settle before anything is destroyed, since work still
        // under way may be using the window or the native services.
        spinUntil([] { return !loadingStateNotifier().value().isLoading; });
        // The registered handle belongs to `window`, so it is withdrawn first; the other way
        // round, the app would hold a dangling pointer for a moment. Both resets do nothing when
        // the pointer is already null.
        setAppWindow(nullptr);
        window.reset();
        native.reset();
        qunsetenv("TESSALY_PERSONAL_SERVER_URL");
        setOperatingSystemInfoReaderForTesting({});
        // The base class goes last, mirroring SetUp(). The two servers are not stopped here: they
        // end with the fixture object, after this method.
        DataFolderTest::TearDown();
    }

    // This device enrolled for `email`, as the set-up pages leave it: the vault list file and the
    // device's key pairs, the vault locked and never opened.
    void enrolBeforeStart(const std::string& email)
    {
        // The enrolment runs before any start-up code, so the version is put in the cache by hand.
        setAppVersionCacheForTesting("7.5.0");
        // Starts empty so that a callback that never ran can be told from one that brought another
        // result: an empty optional does not compare equal to `authorized`, and the assertion
        // below fails in both cases.
        std::optional<DeviceAccessRequestResult> answer;
        runTask(ProSetupStory::createProVaultWithEmailSubStory(
            ProVaultConfig{"Tessaly Demo", false, {}}, email,
            [&](DeviceAccessRequestResult result, std::int64_t) { answer = result; }, [](std::int64_t) {},
            std::nullopt, organisation->baseUrl()));
        ASSERT_EQ(answer, DeviceAccessRequestResult::authorized);
    }

    // What main() does once its window is shown.
    void startTheApp()
    {
        // Hooks first, then the window, then the start-up body: code in the later two steps may
        // already call through the tables.
        installAppHooks();
        window = std::make_unique<MainWindow>();
        window->resize(800, 700);
        window->show();
        // Asked for after show(), because Qt has no window handle for a widget until its native
        // window has been created.
        setAppWindow(window->windowHandle());
        // When the start-up reports failure, the assertion returns from this helper before the
        // toast host is touched.
        ASSERT_TRUE(runTask(runStartup(window.get(), appStartupBody())));
        ToastHost::current()->setTimeScale(1000);
    }

    // Declared before `organisation`, so it is destroyed after it: the folder outlives the server
    // that was started on a file inside it.
    QTemporaryDir config;
    std::unique_ptr<LocalOrganisationServer> organisation;
    std::unique_ptr<LocalPersonalServer> personal;
    std::unique_ptr<NativeServices> native;
    std::unique_ptr<MainWindow> window;
    // Built with the fixture, so it is in place before SetUp() begins and stays until after
    // TearDown() has ended; the same holds for `toasts`.
    ScopedRecordingReporter reporter;
    ToastRecorder toasts;
};

// The vault is enrolled but never unlocked, so the forced setting has to come from the start-up's
// own work on the vault list and not from opening a vault.
TEST_F(AppStartupTest, TheOrganisationsForcedSafeModeAppliesFromStartUp)
{
    enrolBeforeStart("safe@example.com");
    startTheApp();
    // The flag may arrive after the start-up task has returned, so the test polls for it instead
    // of reading it once.
    spinUntil([] { return useUnsafeBrowserSetupStatus(nullptr).adminForceSafeBrowserSetup; });
    EXPECT_TRUE(useUnsafeBrowserSetupStatus(nullptr).safeModeApplies());
    // The index is read from the list rather than assumed, as the preferences are keyed by it.
    // at(0) throws on an empty list, which GoogleTest reports as a failure.
    const std::int64_t index = vaultListOrchestrator().rawVaultList().proVaultList.at(0).index();
    // Checks the entry filed under this very vault; at(index) throws when there is none, so a flag
    // that is set globally but not stored for the vault does not pass.
    EXPECT_EQ(browserSetupPreferencesByVault().value().at(index), (BrowserSetupPreferences{true, false}));
}

TEST_F(AppStartupTest, AnUnlockFailureThatIsNotTheNetworksIsShownInAToast)
{
    enrolBeforeStart("toast@example.com");
    startTheApp();
    // The fault is planted only after the start-up, so that it meets the unlock and not the
    // requests made while starting. The server does answer, with status 418 and a body, which
    // makes this an HTTP error and not a lost connection.
    organisation->control("POST", "faults",
                          {{"action", "error"}, {"status", 418}, {"body", boost::json::object{{"error", "teapot"}}},
                           {"times", 0},
                           {"endpoint", "get-authentication-challenges"}});
    const ProVaultPublicDescription vault = vaultListOrchestrator().rawVaultList().proVaultList.at(0);
    // Set only by the success callback. Capturing it by reference works because runTask() is
    // finished with the story before the variable goes out of scope.
    bool unlocked = false;
    runTask(selectVaultToUnlock(VaultPublicDescription(vault), [&] { unlocked = true; }));
    EXPECT_FALSE(unlocked);
    // The toast can appear after the story has returned, hence the wait. Asserting a count of
    // exactly one catches a failure that is shown twice, and guards the access to element 0 below.
    spinUntil([this] { return !toasts.texts.isEmpty(); });
    ASSERT_EQ(toasts.texts.size(), 1);
    // Only the status code is looked for, so the wording around it can change without breaking the
    // test.
    EXPECT_TRUE(toasts.texts[0].contains(QStringLiteral("418"))) << toasts.texts[0].toStdString();
}

// Each hook is a lower layer's way to reach the app: one the app leaves empty is a feature that
// silently does nothing.
TEST_F(AppStartupTest, EveryHookOfEveryTableIsInstalled)
{
    // No device is enrolled here: the hooks have to be installed even when the vault list starts
    // out empty.
    startTheApp();
    // The link callbacks come after the window's first frame.
    spinUntil([] { return static_cast<bool>(contactProtocolHooks().onSuccess); });
// Makes one entry of the list below from a table and a member: TESSALY_HOOK(vaultApp, restartApp)
// gives the name "vaultApp.restartApp" and true when the member holds a callable.
#define TESSALY_HOOK(table, member) {#table "." #member, static_cast<bool>(table.member)}
// The same for classes that keep their hooks as static members and have no table object, with
// names such as "ConnectorStories::onConnectError".
#define TESSALY_STATIC_HOOK(type, member) {#type "::" #member, static_cast<bool>(type::member)}
    // The macro turns the names of these references into text, so they are what a failure message
    // shows; renaming one changes the message.
    const VaultAppHooks& vaultApp = vaultAppHooks();
    const ProVaultOrchestrationHooks& proOrchestration = proVaultOrchestrationHooks();
    const CredentialStoryHooks& credentialStories = credentialStoryHooks();
    const ClipboardStoryHooks& clipboardStories = clipboardStoryHooks();
    const ContactProtocolHooks& contactProtocol = contactProtocolHooks();
    const ImportExportHooks& importExport = importExportHooks();
    const AppServiceHooks& appServices = appServiceHooks();
    const CredentialDialogHooks& credentialDialogs = credentialDialogHooks();
    const SharedVaultMenuStories& sharedVaultMenus = sharedVaultMenuStories();
    const AppLinkPages& appLinks = appLinkPages();
    const AppLinkHandlers& linkHandlers = TessalyAppLinks::handlers();
    const ExtensionVaultLookup& extensionVaults = extensionVaultLookup();
    const TotpLinkCallbacks& totpLinks = TotpLinkStory::callbacks();
    // Whether a hook is set is read once, while this vector is being built, which is why the wait
    // above has to come first. The list is kept by hand: a new hook is checked only after it has
    // been added here.
    const std::vector<std::pair<std::string, bool>> hooks = {
        TESSALY_HOOK(vaultApp, broadcastRefreshVaultsInBrowserExtensions),
        TESSALY_HOOK(vaultApp, maybeActivateScreenProtection),
        TESSALY_HOOK(vaultApp, restartApp),
        TESSALY_HOOK(vaultApp, showErrorToast),
        TESSALY_HOOK(vaultApp, refreshProBrowserSetupPreference),
        TESSALY_HOOK(vaultApp, applyServerAutolockDelays),
        TESSALY_HOOK(proOrchestration, createSharedVault),
        TESSALY_HOOK(proOrchestration, leaveSharedVault),
        TESSALY_HOOK(proOrchestration, refetchShamirRecoveriesToApprove),
        TESSALY_HOOK(proOrchestration, refetchShamirConfigChangesToApprove),
        TESSALY_HOOK(proOrchestration, setupShamirBackupSilently),
        TESSALY_HOOK(proOrchestration, createSharedFolder),
        TESSALY_HOOK(proOrchestration, renameSharedVault),
        TESSALY_HOOK(proOrchestration, deleteSharedVault),
        TESSALY_HOOK(proOrchestration, onProVaultRevokedUIEffect),
        TESSALY_HOOK(credentialStories, currentVault),
        TESSALY_HOOK(clipboardStories, copy),
        TESSALY_HOOK(clipboardStories, useSecureClipboard),
        TESSALY_HOOK(clipboardStories, isHttpBasicUrl),
        TESSALY_HOOK(clipboardStories, openExternally),
        TESSALY_HOOK(contactProtocol, requestChooseVaultToUnlock),
        TESSALY_HOOK(contactProtocol, onSuccess),
        TESSALY_HOOK(contactProtocol, onBadFormat),
        TESSALY_HOOK(contactProtocol, onSelfInvitationError),
        TESSALY_HOOK(contactProtocol, onInvitationRevokedError),
        TESSALY_HOOK(contactProtocol, onBadCodeError),
        TESSALY_HOOK(importExport, currentVault),
        TESSALY_HOOK(importExport, saveFile),
        TESSALY_HOOK(appServices, checkForAdvertizedAppUpdates),
        TESSALY_HOOK(appServices, stopCheckingForAppUpdates),
        TESSALY_HOOK(appServices, launchEmergencyMessagePeriodicFetch),
        TESSALY_HOOK(appServices, pauseEmergencyMessagePeriodicFetch),
        TESSALY_HOOK(appServices, useVaultClipboardPreference),
        TESSALY_HOOK(credentialDialogs, showFolderPicker),
        TESSALY_HOOK(credentialDialogs, showFolderCreationDialog),
        TESSALY_HOOK(credentialDialogs, showFilterDialog),
        TESSALY_HOOK(credentialDialogs, showPersoSharedVaultCreationForm),
        TESSALY_HOOK(credentialDialogs, expandedTileContent),
        TESSALY_HOOK(sharedVaultMenus, moveSharedVault),
        TESSALY_HOOK(sharedVaultMenus, unshare),
        TESSALY_HOOK(sharedVaultMenus, renameSharedVault),
        TESSALY_HOOK(sharedVaultMenus, putSharedVaultInTrash),
        TESSALY_HOOK(sharedVaultMenus, restoreSharedVault),
        TESSALY_HOOK(sharedVaultMenus, createProSharedVaultFolder),
        TESSALY_HOOK(appLinks, chooseVault),
        TESSALY_HOOK(appLinks, openNewContact),
        TESSALY_HOOK(appLinks, askConnectorAccountTitle),
        TESSALY_HOOK(appLinks, openConnectorAccountCreation),
        TESSALY_HOOK(appLinks, openInternetAccountCreation),
        TESSALY_HOOK(linkHandlers, handleContactProtocolLink),
        TESSALY_HOOK(linkHandlers, handleConnectorLink),
        TESSALY_HOOK(linkHandlers, showBrowserExtensionSetupsDialog),
        TESSALY_HOOK(extensionVaults, descriptions),
        TESSALY_HOOK(extensionVaults, persoVault),
        TESSALY_HOOK(extensionVaults, proVault),
        TESSALY_HOOK(totpLinks, requestChooseVault),
        TESSALY_HOOK(totpLinks, requestConfirmationToEditAccount),
        TESSALY_HOOK(totpLinks, requestConfirmationToCreateAccount),
        TESSALY_HOOK(totpLinks, onStartInternetAccountCreation),
        TESSALY_HOOK(totpLinks, onRequestConfirmationToEditAnExistingAccount),
        TESSALY_HOOK(totpLinks, onRequestToPickAnAccount),
        TESSALY_HOOK(totpLinks, onAccountEdited),
        TESSALY_HOOK(totpLinks, onAccountUpdateError),
        TESSALY_STATIC_HOOK(BrowserUIEvents, onLockVaultBrowserRequest),
        TESSALY_STATIC_HOOK(BrowserUIEvents, onUnlockVaultBrowserRequest),
        TESSALY_STATIC_HOOK(ConnectorStories, onRequestChooseVault),
        TESSALY_STATIC_HOOK(ConnectorStories, onNotAPartnerError),
        TESSALY_STATIC_HOOK(ConnectorStories, onRequestAccountNameForAutoImport),
        TESSALY_STATIC_HOOK(ConnectorStories, onImportDataError),
        TESSALY_STATIC_HOOK(ConnectorStories, onAccountCreationError),
        TESSALY_STATIC_HOOK(ConnectorStories, onAccountCreationSuccess),
        TESSALY_STATIC_HOOK(ConnectorStories, onGoToCreateConnectorAccount),
        TESSALY_STATIC_HOOK(ConnectorStories, onConnectError),
        TESSALY_STATIC_HOOK(ConnectorStories, onLinkStoryError),
        TESSALY_STATIC_HOOK(ProSetupStory, onLinkParseSuccess),
        TESSALY_STATIC_HOOK(PersoPairingStories, goToPairing),
    };
#undef TESSALY_HOOK
#undef TESSALY_STATIC_HOOK
    // EXPECT and not ASSERT, so that one run names every empty hook instead of stopping at the
    // first.
    for (const auto& [name, installed] : hooks) EXPECT_TRUE(installed) << name << " is left empty";
}

}  // namespace
}  // namespace tessaly::testing

/*
 * Follows quick set-up sessions from the pairing address through the server and the cache to a
 * restart, and checks what safe mode takes away on that path. Safe mode can come from the user's
 * stored choice or from a professional vault's preferences, fetched from an organisation server;
 * either way open sockets are revoked and no session stays in the cache. The port is cached beside
 * the sessions but outlives them, and is also published to the personal server. Much of this state
 * is shared by the whole process, so tests go through the bridge fixture and put back the vault
 * list they changed. Cache writes may finish after the call that caused them, hence the waits
 * before some checks.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include "browser/bridge_fixture.h"
#include "browser/extension_client.h"
#include "browser/pairing/browser_extension_config_stories.h"
#include "browser/pairing/browser_setup_preferences.h"
#include "browser/pairing/quick_mode_cache.h"
#include "core/json_read.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/app_version/app_version.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/settings/simple_storage.h"
#include "state/app/tessaly_connectivity.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/local_organisation_server.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using namespace std::chrono_literals;
using Stories = BrowserExtensionConfigStories;

// The code and reason an extension sees when its session is taken away, in the form waitForClose()
// returns. Codes from 4000 to 4999 are left to applications by the WebSocket protocol.
const std::pair<int, std::string> kRevoked{4002, "revoked"};

// What an extension learns from the set-up address: the session id and the channel key as raw
// bytes, already decoded from base64.
struct QuickSession {
    std::string sessionId;
    Bytes key;
};

// Builds the public description of an enrolled vault without enrolling one. The device id follows
// from the index, so 5 gives "device-5", the text expected later in the request body.
ProVaultPublicDescription proVault(std::int64_t index, std::string bank, std::string email, std::string serverUrl)
{
    return ProVaultPublicDescription(index, "device-" + std::to_string(index), std::move(email),
                                     ProVaultConfig{std::move(bank), std::nullopt, std::nullopt}, std::move(serverUrl),
                                     ProVaultDeviceMetadata{});
}

class SafeModeTest : public BridgeTest {
protected:
    void TearDown() override
    {
        // The vault list is shared by the process. Without this, the two vaults of one test would
        // make the next one behave as if professional vaults were present.
        vaultListOrchestrator().setRawVaultList(PersistableVaultList::defaultList());
        BridgeTest::TearDown();
    }

    // Plays the browser's part in quick set-up: the address meant for the browser is caught by the
    // callback and its query holds the session. If no address is handed over, the session id and
    // the key come back empty.
    QuickSession quickSetup(BrowserApp browser)
    {
        std::string url;
        runTask(Stories::getBrowserQuickSetupUrl(browser, {}, {}, {}, [&](std::string address) { url = address; }));
        // The key is base64 and may hold characters that are percent-encoded in an address.
        // FullyDecoded turns them back before base64Decode() sees them.
        const QUrlQuery query(QUrl(QString::fromStdString(url)));
        return {query.queryItemValue("sessionId").toStdString(),
                base64Decode(query.queryItemValue("key", QUrl::FullyDecoded).toStdString())};
    }

    // Sends one request and takes the next frame as its answer, so the client must have no unread
    // frame. An answer that does not open with the session key throws at value() and fails the
    // test. The request id is 1 each time and is not compared.
    boost::json::object served(ExtensionClient& client, const QuickSession& session)
    {
        client.send(ExtensionClient::requestFrame(session.sessionId, 1, json::parseObject(R"({"a":1})"), session.key));
        const boost::json::object answer = client.nextFrame();
        return json::parseObject(
            ExtensionClient::decrypt(json::read<json::Text>(answer, "encryptedResponse"), session.key).value());
    }

    // Reads the stored cache afresh on each call and is empty when none is stored. Tests tell that
    // apart from a cache which holds a port but no session.
    std::optional<BrowserExtensionQuickModeCache> cache()
    {
        return runTask(BrowserExtensionUnsafeConfigPersistor::getCache());
    }
};

TEST_F(SafeModeTest, RestartRestoresQuickSessionsOutsideSafeMode)
{
    const int port = startBridge();
    const QuickSession chrome = quickSetup(BrowserApp::googlechrome);
    // A browser the app does not know by name: its session is restored into a list, since it has
    // no browser of its own to be filed under.
    const QuickSession unlisted = quickSetup(BrowserApp::unknown);
    {
        ExtensionClient client(port, unlisted.sessionId);
        served(client, unlisted);
    }
    // The restart can only bring back what the cache holds by then, so both sessions must have
    // been written first.
    spinUntil([&] { return cache() && cache()->authorizedSessions.size() == 2; });

    // A forwarding page left by the previous run goes at the start.
    writeFile(stored("browser-setup-left.html"), "<html></html>");
    // The same port again: the cached one is tried first.
    EXPECT_EQ(restartBridge(), port);
    EXPECT_FALSE(std::filesystem::exists(stored("browser-setup-left.html")));
    // Only the known browser appears in the map; the unlisted session must not show up there under
    // BrowserApp::unknown.
    EXPECT_EQ(Stories::authorizedBrowserChannelsNotifier().value(),
              (std::map<BrowserApp, std::string>{{BrowserApp::googlechrome, chrome.sessionId}}));
    EXPECT_EQ(Stories::authorizedUnknownChannelsNotifier().value(), std::vector<std::string>{unlisted.sessionId});
    // The key read from the address before the restart still opens the answer, so the session came
    // back with its key and not only its id.
    ExtensionClient client(port, chrome.sessionId);
    EXPECT_EQ(served(client, chrome), json::parseObject(R"({"echo":{"a":1}})"));
}

TEST_F(SafeModeTest, RestartUnderChosenSafeModeRestoresNoSessionButKeepsThePort)
{
    const int port = startBridge();
    const QuickSession chrome = quickSetup(BrowserApp::googlechrome);
    ASSERT_EQ(cache()->authorizedSessions.size(), 1u);
    // The user's choice, stored while the cache still held the session.
    runTask(BrowserExtensionForceSafePersistor::set(true));

    // Safe mode concerns the sessions, not the port: an extension finds the app where it was, even
    // though it has to be paired again.
    EXPECT_EQ(restartBridge(), port);
    EXPECT_TRUE(Stories::authorizedBrowserChannelsNotifier().value().empty());
    EXPECT_FALSE(server->hasChannelKey(chrome.sessionId));
    // The session was still in the cache when the bridge stopped. The restart has to write the
    // cache anew, or the key would stay on disk and return once safe mode is switched off.
    const auto rewritten = cache();
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->port, port);
    EXPECT_TRUE(rewritten->authorizedSessions.empty());

    ExtensionClient client(port, chrome.sessionId);
    client.send(ExtensionClient::requestFrame(chrome.sessionId, 1, json::parseObject(R"({"a":1})"), chrome.key));
    // To the server the old session is now an unknown one, so it answers "unauthorized" rather
    // than with the general protocol error.
    EXPECT_EQ(client.nextFrame(), json::parseObject(R"({"error":"unauthorized","willClose":true})"));
}

TEST_F(SafeModeTest, SessionWithoutKeyInTheServerIsLeftOutOfTheCache)
{
    startBridge();
    const QuickSession chrome = quickSetup(BrowserApp::googlechrome);
    const QuickSession brave = quickSetup(BrowserApp::brave);
    // The server is told directly, so the two sides disagree until the next line: the key is gone
    // there while the cache was written with it.
    runTask(server->revokeSession(chrome.sessionId));
    // Writing the cache asks the server for each session's key. Chrome has none any more and is
    // left out; Brave is written with the key it was paired with.
    runTask(Stories::recomputeAndPersistOrDeleteUnsafeConfig());
    const auto written = cache();
    ASSERT_TRUE(written);
    ASSERT_EQ(written->authorizedSessions.size(), 1u);
    EXPECT_EQ(written->authorizedSessions[0].sessionId, brave.sessionId);
    EXPECT_EQ(written->authorizedSessions[0].secretKeyBase64, base64Encode(brave.key));
    EXPECT_EQ(written->authorizedSessions[0].browser, BrowserApp::brave);
}

TEST_F(SafeModeTest, OrganisationForcingSafeModeDropsQuickSessions)
{
    // Fixed so that the request body compared below does not depend on the build.
    setAppVersionCacheForTesting("9.9.9");
    const int port = startBridge();
    const QuickSession chrome = quickSetup(BrowserApp::googlechrome);
    ExtensionClient client(port, chrome.sessionId);
    served(client, chrome);
    // Makes sure there is a cache to lose, so that its absence further down is a change.
    ASSERT_TRUE(cache());

    EndpointServer organisation;
    organisation.answer("get-browser-setup-preference", 200,
                        R"({"adminForceSafeBrowserSetup":true,"userUseSafeBrowserSetup":false})");
    const auto api = TessalyProApi::create(proVault(5, "Bank", "user@bank.example", organisation.baseUrl()));
    // Fetching the preferences also applies them: the checks that follow need no other call to end
    // the session.
    runTask(Stories::getProVaultBrowserSetupPreferences(5, api));

    EXPECT_EQ(organisation.bodies("get-browser-setup-preference"),
              std::vector<boost::json::object>{
                  json::parseObject(R"({"userEmail":"user@bank.example","deviceId":"device-5","appVersion":"9.9.9"})")});
    // The socket was open and served when the rule arrived. It is closed at once with the revoked
    // code and not left to run until the next restart.
    EXPECT_EQ(client.waitForClose(), kRevoked);
    EXPECT_FALSE(server->hasChannelKey(chrome.sessionId));
    EXPECT_TRUE(Stories::authorizedBrowserChannelsNotifier().value().empty());
    EXPECT_TRUE(Stories::openSessions().value().empty());
    // The whole cache goes here, port included. The wait is needed because the deletion can finish
    // after the fetch has returned.
    spinUntil([&] { return !cache(); });

    // A new port choice under the administrator's rule keeps no session either.
    runTask(Stories::cacheDeviceSocketPort(port));
    EXPECT_TRUE(cache()->authorizedSessions.empty());
}

// The same, against the local organisation server, whose administrator requires the secure set-up.
TEST_F(SafeModeTest, LocalOrganisationServerForcingSafeModeDropsQuickSessions)
{
    QTemporaryDir data;
    const QString config = data.path() + "/config.json";
    // The configuration authorises devices on enrolment and forces the secure set-up, the two
    // settings this test relies on.
    writeFile(config.toStdString(),
              R"({"banks":[{"id":1,"publicId":"tessaly-demo","name":"Tessaly Demo",)"
              R"("deviceEnrolment":"AUTHORIZED","adminForceSafeBrowserSetup":true}]})");
    const LocalOrganisationServer organisation({"--config", config.toStdString()});

    const int port = startBridge();
    const QuickSession chrome = quickSetup(BrowserApp::googlechrome);
    ExtensionClient client(port, chrome.sessionId);
    served(client, chrome);

    const auto api = TessalyProApi::create(
        proVault(3, "Tessaly Demo", "user@tessaly.example", organisation.setupUrl()));
    const Base64KeyPair deviceKey = TessalyCryptographyV2::generateSigningKeyPair();
    // The device is enrolled before the preferences are asked for, and must be authorised right
    // away; a pending request would leave the test without an answer to apply.
    ASSERT_EQ(runTask(api->requestDeviceAccess("Test PC", deviceKey.publicKey, "PC", InstallType::msi, std::nullopt,
                                               "Linux")),
              DeviceAccessRequestResult::authorized);
    runTask(Stories::getProVaultBrowserSetupPreferences(3, api));

    // The first member is the administrator's rule, the second the user's own choice.
    EXPECT_EQ(browserSetupPreferencesByVault().value().at(3), (BrowserSetupPreferences{true, false}));
    EXPECT_EQ(client.waitForClose(), kRevoked);
    EXPECT_TRUE(Stories::authorizedBrowserChannelsNotifier().value().empty());
    spinUntil([&] { return !cache(); });
}

TEST_F(SafeModeTest, FailedPreferenceFetchMeansNoSafeModeForThatVault)
{
    startBridge();
    EndpointServer organisation;
    organisation.answer("get-browser-setup-preference", 403, R"({"error":"forbidden"})");
    const auto api = TessalyProApi::create(proVault(5, "Bank", "user@bank.example", organisation.baseUrl()));
    runTask(Stories::getProVaultBrowserSetupPreferences(5, api));
    EXPECT_TRUE(reported("getBrowserSetupPreferences"));
    // With no earlier answer to fall back on, the vault still gets an entry, the unknown
    // preferences. The next test covers a failure after an answer was received.
    EXPECT_EQ(browserSetupPreferencesByVault().value(),
              (std::map<std::int64_t, BrowserSetupPreferences>{{5, BrowserSetupPreferences::unknown()}}));
}

// An offline user must not get quick set-up back: the administrator's rule holds until the server
// answers again, in this run and in the next one.
TEST_F(SafeModeTest, AnUnansweredFetchKeepsTheLastPreferenceUntilAFetchSucceeds)
{
    startBridge();
    EndpointServer organisation;
    const auto api = TessalyProApi::create(proVault(5, "Bank", "user@bank.example", organisation.baseUrl()));
    const BrowserSetupPreferences forced{true, false};
    // Steps run in order and build on each other: expected is what must be held after the step,
    // which for a failed fetch is the result of the last answered one. The first body leaves out
    // the user's choice, which then counts as false.
    const struct {
        const char* step;
        int status;
        const char* body;
        bool restart;
        BrowserSetupPreferences expected;
    } steps[] = {
        {"answered", 200, R"({"adminForceSafeBrowserSetup":true})", false, forced},
        {"refused", 403, R"({"error":"forbidden"})", false, forced},
        {"server error", 500, "oops", false, forced},
        {"refused after a restart", 403, R"({"error":"forbidden"})", true, forced},
        {"answered again", 200, R"({"adminForceSafeBrowserSetup":false,"userUseSafeBrowserSetup":true})", false,
         BrowserSetupPreferences{false, true}},
        {"refused after another restart", 403, R"({"error":"forbidden"})", true, BrowserSetupPreferences{false, true}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        // Imitates a new run: the preferences in memory are emptied and the storage object is
        // dropped, so the expected value can only come from what was persisted. The server then
        // refuses, which rules out a fresh answer as the source.
        if (step.restart) {
            browserSetupPreferencesByVault().setValue({});
            SimpleStorage::resetForTesting();
        }
        organisation.answer("get-browser-setup-preference", step.status, step.body);
        runTask(Stories::getProVaultBrowserSetupPreferences(5, api));
        EXPECT_EQ(browserSetupPreferencesByVault().value(),
                  (std::map<std::int64_t, BrowserSetupPreferences>{{5, step.expected}}));
    }
    // The administrator's rule is off by now, yet safe mode still applies because the user's own
    // choice in the last answer was true.
    EXPECT_TRUE(useUnsafeBrowserSetupStatus(nullptr).safeModeApplies());
    // Another vault's last answer is its own.
    runTask(Stories::getProVaultBrowserSetupPreferences(6, api));
    // The server still refuses, as in the last step. Vault 6 has no stored answer, so it gets the
    // unknown preferences and not those of vault 5.
    EXPECT_EQ(browserSetupPreferencesByVault().value().at(6), BrowserSetupPreferences::unknown());
}

TEST_F(SafeModeTest, UserSwitchWithoutProfessionalVaultDisconnectsEveryBrowser)
{
    const int port = startBridge();
    const QuickSession chrome = quickSetup(BrowserApp::googlechrome);
    ExtensionClient client(port, chrome.sessionId);
    served(client, chrome);

    int errors = 0;
    // Without a professional vault the choice is stored on this device. The first callback reports
    // errors; the two others, for a vault that must be unlocked and for a choice held by another
    // vault, are left empty as neither case should arise.
    runTask(Stories::storyUpdateBrowserSetupUserPreference(true, [&] { ++errors; }, {}, {}));
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(client.waitForClose(), kRevoked);
    EXPECT_TRUE(runTask(BrowserExtensionForceSafePersistor::get()));
    EXPECT_TRUE(useUnsafeBrowserSetupStatus(nullptr).userUseSafeBrowserSetup);
    EXPECT_FALSE(cache());

    // Switching back lifts safe mode but pairs nothing again: the sessions dropped above stay
    // dropped.
    runTask(Stories::storyUpdateBrowserSetupUserPreference(false, [&] { ++errors; }, {}, {}));
    EXPECT_FALSE(runTask(BrowserExtensionForceSafePersistor::get()));
    EXPECT_FALSE(useUnsafeBrowserSetupStatus(nullptr).safeModeApplies());
}

TEST_F(SafeModeTest, UserSwitchWithProfessionalVaultsNeedsTheRightVault)
{
    startBridge();
    PersistableVaultList list;
    // Two vaults are listed but neither is unlocked, and nothing listens at their server address,
    // so the story has to decide from the list and the preferences set below.
    list.proVaultList = {proVault(5, "Bank A", "a@bank-a.example", "http://127.0.0.1:1"),
                         proVault(6, "Bank B", "b@bank-b.example", "http://127.0.0.1:1")};
    vaultListOrchestrator().setRawVaultList(list);
    // Vault 5 carries the user's choice of safe set-up and vault 6 the defaults, which makes vault
    // 5 the one in the way when the choice is switched off.
    setBrowserSetupPreferences(5, {false, true});
    setBrowserSetupPreferences(6, {});

    std::vector<std::pair<std::string, std::string>> otherVaults;
    int needsUnlocked = 0;
    const auto onOther = [&](std::string bank, std::string email) { otherVaults.emplace_back(bank, email); };
    // Switching off cannot be done from here while vault 5 holds the choice, so its name and email
    // are handed to the callback for the user to be told. The choice itself stays on.
    runTask(Stories::storyUpdateBrowserSetupUserPreference(false, {}, [&] { ++needsUnlocked; }, onOther));
    EXPECT_EQ(otherVaults, (std::vector<std::pair<std::string, std::string>>{{"Bank A", "a@bank-a.example"}}));
    EXPECT_TRUE(useUnsafeBrowserSetupStatus(nullptr).userUseSafeBrowserSetup);

    runTask(Stories::storyUpdateBrowserSetupUserPreference(true, {}, [&] { ++needsUnlocked; }, onOther));
    // The count covers both calls: switching on asks once for an unlocked vault, and no second
    // entry is added to otherVaults.
    EXPECT_EQ(needsUnlocked, 1);
    EXPECT_EQ(otherVaults.size(), 1u);
}

TEST_F(SafeModeTest, PortIsPublishedToThePersonalServer)
{
    setAppVersionCacheForTesting("9.9.9");
    const int port = startBridge();
    // The whole list of bodies is compared, so a second publication of the same port would fail
    // here as well.
    EXPECT_EQ(personalServer->bodies("set-device-socket-port"),
              std::vector<boost::json::object>{json::parseObject(
                  R"({"appVersion":"9.9.9","deviceUuid":"0d7b5a52-3c31-4d2a-9d0c-2f4f0b9c1e11","socketPort":)" +
                  std::to_string(port) + "}")});
    EXPECT_TRUE(Stories::portSyncedToServer().value());
    EXPECT_EQ(Stories::activeSocketPort().value(), port);
}

TEST_F(SafeModeTest, RefusedPortPublicationIsReportedAndNotRetriedOnline)
{
    personalServer->answer("set-device-socket-port", 404, "");
    startBridge();
    EXPECT_TRUE(reported("cacheDeviceSocketPort"));
    EXPECT_FALSE(Stories::portSyncedToServer().value());
    // The server was reached and said no, so regained connectivity would change nothing: no
    // listener is left waiting.
    EXPECT_EQ(connectivity().connectivityRestoredListenerCount(), 0u);
    // The port is remembered all the same.
    EXPECT_EQ(cache()->port, *server->port());
}

TEST_F(SafeModeTest, PortPublicationFailedOfflineIsRetriedOnceOnline)
{
    // Offline has to be set before the bridge starts, because the failed publication is judged by
    // the connectivity at that moment. The same failure online would leave no listener.
    connectivity().onConnectivityChanged({ConnectivityResult::none});
    ASSERT_FALSE(connectivity().value());
    personalServer->answer("set-device-socket-port", 408, "");
    startBridge();
    EXPECT_TRUE(reported("cacheDeviceSocketPort"));
    EXPECT_EQ(connectivity().connectivityRestoredListenerCount(), 1u);

    personalServer->answer("set-device-socket-port", 200, "");
    connectivity().onConnectivityChanged({ConnectivityResult::ethernet});
    // The retry runs from the connectivity listener, so nothing here can await it. Afterwards
    // there are two requests in all, the failed one and the retry, and the listener has removed
    // itself.
    spinUntil([] { return Stories::portSyncedToServer().value(); });
    EXPECT_EQ(personalServer->bodies("set-device-socket-port").size(), 2u);
    EXPECT_EQ(connectivity().connectivityRestoredListenerCount(), 0u);
}

TEST_F(SafeModeTest, CacheWrittenBeforeKeysWereProtectedIsStillRead)
{
    // A cache as plain JSON: the key is bare base64 without a sealing prefix, and the browser name
    // is one the app does not know.
    const Bytes key(32, 7);
    boost::json::object session;
    session["sessionId"] = "old-session";
    session["secretKeyBase64"] = base64Encode(key);
    session["browser"] = "netscape";
    boost::json::object plain;
    plain["port"] = 50123;
    plain["authorizedSessions"] = boost::json::array{session};
    runTask(SimpleStorage::set(BrowserExtensionUnsafeConfigPersistor::kKey, boost::json::value(plain)));

    const auto read = cache();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->authorizedSessions.size(), 1u);
    // An unreadable browser name costs the name, not the session, which is kept as unknown
    // together with its key.
    EXPECT_EQ(read->authorizedSessions[0].browser, BrowserApp::unknown);
    EXPECT_EQ(read->authorizedSessions[0].secretKeyBase64, base64Encode(key));

    // Nothing was started before, so this is the first start and the stored cache is its only
    // source of sessions.
    restartBridge();
    EXPECT_EQ(Stories::authorizedUnknownChannelsNotifier().value(), std::vector<std::string>{"old-session"});
    EXPECT_EQ(server->channelKey("old-session"), key);
    // Rewritten with the port, the session kept.
    const auto rewritten = cache();
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->authorizedSessions.size(), 1u);
}

}  // namespace
}  // namespace tessaly::testing

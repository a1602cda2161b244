/*
 * Drives both ways of pairing a browser extension with the bridge, over real sockets and with a
 * clock the tests move by hand. A quick set-up puts the channel key in the address given to the
 * browser, so the extension can send encrypted requests at once. A secure set-up puts only a
 * session id there: the extension sends its public key, opens the returned secret with the code
 * shown to the user, and proves itself with its private key encrypted under the channel key. The
 * tests follow the published step, the session lists, the settings file and the close codes as
 * these exchanges succeed, fail, expire or are revoked.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QUrl>
#include <QUrlQuery>

#include "browser/bridge_fixture.h"
#include "browser/extension_client.h"
#include "browser/pairing/browser_extension_config_stories.h"
#include "browser/pairing/browser_setup_preferences.h"
#include "browser/pairing/setup_page_opener.h"
#include "core/json_read.h"
#include "platform/protection/user_protection.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using namespace std::chrono_literals;
using Stories = BrowserExtensionConfigStories;
using Steps = BrowserSetupSteps;

// Close code and reason, as waitForClose() returns them. This one comes when the set-up itself
// drops its socket, with no clock movement needed; the two below follow an error answer and come a
// second later.
const std::pair<int, std::string> kCancelled{4001, "cancelled"};
const std::pair<int, std::string> kSecretRefused{4010, "getSetupProtectedChannelSecret error"};
const std::pair<int, std::string> kCheckRefused{4011, "checkExtensionPrivateKeyAndGetChannelKey error"};

// A parameter that is absent gives an empty string, which secureSetup() uses to check that no key
// is in the address. Full decoding matters for the Base64 key, whose characters are
// percent-encoded in the address.
std::string queryValue(const std::string& url, const char* name)
{
    return QUrlQuery(QUrl(QString::fromStdString(url))).queryItemValue(name, QUrl::FullyDecoded).toStdString();
}

// Starts a bridge for each test and keeps what the set-up callbacks report. The helpers play the
// extension's side of the exchange one message at a time, so that a test can stop, repeat or spoil
// a step.
class PairingTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        port = startBridge();
        // Records each step change in order from here on; the step in force at subscription is not
        // expected in the list.
        stepWatch = Stories::setupCurrentStepNotifier().subscribe(
            [this] { steps.push_back(Stories::setupCurrentStepNotifier().value()); });
    }

    // A quick set-up: the address handed to the browser.
    std::string quickSetup(BrowserApp browser, std::function<void()> onUnknownConnected = {})
    {
        std::string url;
        bool failed = false;
        // Either failure callback sets the same flag, so a set-up that cannot reach a running
        // server fails here too.
        runTask(Stories::getBrowserQuickSetupUrl(
            browser, [&] { failed = true; }, std::move(onUnknownConnected), [&] { failed = true; },
            [&](std::string address) { url = std::move(address); }));
        EXPECT_FALSE(failed);
        return url;
    }

    // A secure set-up whose address was copied: its session id.
    std::string secureSetup(BrowserApp browser = BrowserApp::firefox)
    {
        // The code is kept in the fixture, where pairUpToTheSecret() finds it. Calling this again
        // overwrites it, so a test must finish with one set-up's code before starting the next.
        runTask(Stories::browserSecureSetupInit(
            browser, [this](std::string shown) { code = std::move(shown); }, [this] { ++errors; },
            [this] { ++done; }));
        const std::optional<std::string> url = Stories::getBrowserRedirectUrlToCopyForSecureSetup({});
        EXPECT_TRUE(url);
        // The address may be copied about by the user, so it must not carry the channel key; the
        // extension gets that only by opening the secret with the code.
        EXPECT_EQ(queryValue(*url, "key"), "");
        return queryValue(*url, "sessionId");
    }

    // This frame goes out unencrypted, as the two sides share no key yet. The answer holds either
    // protectedChannelSecret or an error with willClose.
    boost::json::object stepOne(ExtensionClient& client, const std::string& sessionId)
    {
        boost::json::object frame;
        frame["sessionId"] = sessionId;
        frame["extensionPublicKey"] = client.publicKey();
        client.send(frame);
        return client.nextFrame();
    }

    // Ties two things together in one frame: the channel key, which shows that the code was known,
    // and the private key, which must match the public key sent in step one.
    // FailedProofEndsTheSetUp shows that the right channel key with another private key is
    // refused.
    boost::json::object proof(ExtensionClient& client, const std::string& sessionId, const std::string& privateKey,
                              const Bytes& key)
    {
        boost::json::object frame;
        frame["sessionId"] = sessionId;
        frame["extensionSetupCheck"] = ExtensionClient::encrypt(privateKey, key);
        client.send(frame);
        return client.nextFrame();
    }

    // Step 1 answered with the secret, opened with the code: the channel key.
    Bytes pairUpToTheSecret(ExtensionClient& client, const std::string& sessionId)
    {
        const boost::json::object answer = stepOne(client, sessionId);
        // Uses the code of the latest secureSetup(), so the session id must come from that same
        // call.
        return client.openProtectedChannelSecret(json::read<json::Text>(answer, "protectedChannelSecret"), code);
    }

    // Sends a request encrypted under the key and decrypts the answer with it. Getting the echo
    // back therefore shows that the bridge holds this key for this session.
    boost::json::object served(ExtensionClient& client, const std::string& sessionId, const Bytes& key)
    {
        client.send(ExtensionClient::requestFrame(sessionId, 1, json::parseObject(R"({"a":1})"), key));
        const boost::json::object answer = client.nextFrame();
        return json::parseObject(
            ExtensionClient::decrypt(json::read<json::Text>(answer, "encryptedResponse"), key).value());
    }

    // For a refusal that was answered with willClose: the socket stays open until a one-second
    // timer fires, and time moves only by hand, so waiting without this advance would wait for a
    // close that never falls due.
    std::pair<int, std::string> closedAfterOneSecond(ExtensionClient& client)
    {
        clock->advance(1s);
        return client.waitForClose();
    }

    int port = 0;
    // The code last shown to the user by a secure set-up.
    std::string code;
    int errors = 0;
    int done = 0;
    std::vector<Steps> steps;
    // Declared after steps, so it is destroyed first and its callback cannot write to a list that
    // is already gone.
    Subscription stepWatch;
};

TEST_F(PairingTest, QuickSetupTrustsTheSessionAndRemembersIt)
{
    const std::string url = quickSetup(BrowserApp::googlechrome);
    const std::string sessionId = queryValue(url, "sessionId");
    const std::string keyText = queryValue(url, "key");
    // The key is percent-encoded because Base64 may contain "+", "/" and "=", which have their own
    // meaning in a query.
    EXPECT_EQ(url, Stories::webAppBaseUrl() + "/browser-channel-setup?port=" + std::to_string(port) + "&sessionId=" +
                       sessionId + "&browser=googlechrome&key=" +
                       QUrl::toPercentEncoding(QString::fromStdString(keyText)).toStdString() +
                       "&deviceUuid=0d7b5a52-3c31-4d2a-9d0c-2f4f0b9c1e11");
    const Bytes key = base64Decode(keyText);
    // An ASSERT, since the key is used for encryption below and a wrong length would only cause
    // confusing failures there.
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(Stories::authorizedBrowserChannelsNotifier().value(),
              (std::map<BrowserApp, std::string>{{BrowserApp::googlechrome, sessionId}}));

    ExtensionClient client(port, sessionId);
    // No step one and no proof: in a quick set-up, holding the key from the address is enough.
    EXPECT_EQ(served(client, sessionId, key), json::parseObject(R"({"echo":{"a":1}})"));
    EXPECT_EQ(Stories::openSessions().value(), std::vector<std::string>{sessionId});

    // Remembered with its key in the user's protection (sealed under the keyring, which tests
    // leave off: the sealing itself is the quick-mode cache's test).
    const std::string settings = readFile(stored("settings.json"));
    const boost::json::object cache = json::read<json::Object>(json::parseObject(settings), "BROWSER_EXTENSION_QUICK_MODE_CACHE");
    EXPECT_EQ(json::read<json::Integer>(cache, "port"), port);
    const auto& sessions = json::read<json::Array>(cache, "authorizedSessions");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(json::read<json::Text>(sessions[0].as_object(), "sessionId"), sessionId);
    EXPECT_EQ(json::read<json::Text>(sessions[0].as_object(), "browser"), "googlechrome");
    EXPECT_EQ(runTask(unprotectValue(json::read<json::Text>(sessions[0].as_object(), "secretKeyBase64"))), keyText);
    EXPECT_EQ(allLogsAndReports().find(keyText), std::string::npos);

    // A new quick set-up of the same browser takes its place; the old session still talks.
    const std::string newer = queryValue(quickSetup(BrowserApp::googlechrome), "sessionId");
    // The list holds one session per browser, so the newer id replaces the older. Being listed and
    // being able to talk are separate: the older session's key stays with the server.
    EXPECT_EQ(Stories::authorizedBrowserChannelsNotifier().value().at(BrowserApp::googlechrome), newer);
    EXPECT_EQ(served(client, sessionId, key), json::parseObject(R"({"echo":{"a":1}})"));
}

TEST_F(PairingTest, UnidentifiedBrowserIsListedOnceItConnects)
{
    int connected = 0;
    // With no browser name to list it under, the session stays out of the lists until a request
    // shows that something has connected.
    const std::string url = quickSetup(BrowserApp::unknown, [&] { ++connected; });
    const std::string sessionId = queryValue(url, "sessionId");
    EXPECT_TRUE(Stories::authorizedUnknownChannelsNotifier().value().empty());
    EXPECT_EQ(connected, 0);

    ExtensionClient client(port, sessionId);
    served(client, sessionId, base64Decode(queryValue(url, "key")));
    // The second request checks that the callback runs on the first contact alone.
    served(client, sessionId, base64Decode(queryValue(url, "key")));
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(Stories::authorizedUnknownChannelsNotifier().value(), std::vector<std::string>{sessionId});
    // The settings are written in the background, so the test turns the event loop until the id
    // appears in the file.
    spinUntil([&] { return readFile(stored("settings.json")).find(sessionId) != std::string::npos; });
}

TEST_F(PairingTest, SetUpAddressReachesTheBrowserThroughAPrivatePage)
{
    std::vector<std::pair<BrowserApp, std::string>> launched;
    // Stands in for starting a browser and keeps the page address it would have been given.
    setBrowserLauncher([&](BrowserApp browser, std::string pageUrl) -> QCoro::Task<> {
        launched.emplace_back(browser, std::move(pageUrl));
        co_return;
    });
    const std::string url = quickSetup(BrowserApp::firefox);
    const std::string keyText = queryValue(url, "key");
    runTask(Stories::storyOpenQuickSetupUrl(BrowserApp::firefox, url));

    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].first, BrowserApp::firefox);
    const std::string& pageUrl = launched[0].second;
    EXPECT_TRUE(pageUrl.starts_with("file://"));
    // The browser is handed the address of a local page, which must not contain the key; the key
    // stands only inside that page, readable by its owner alone.
    EXPECT_EQ(pageUrl.find(keyText), std::string::npos);
    const std::filesystem::path page = QUrl(QString::fromStdString(pageUrl)).toLocalFile().toStdString();
    EXPECT_EQ(page.parent_path(), folder());
    EXPECT_EQ(permissionsOf(page), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string html = readFile(page);
    // The page sends the browser on to the real address. With replace() the page leaves no entry
    // of its own in the tab's history.
    EXPECT_NE(html.find("window.location.replace(\"" + url + "\")"), std::string::npos);
    EXPECT_EQ(allLogsAndReports().find(keyText), std::string::npos);

    // The page contains the key, so it must not stay on disk: by three minutes a timer has removed
    // it.
    clock->advance(3min);
    EXPECT_FALSE(std::filesystem::exists(page));
}

TEST_F(PairingTest, SecureSetupPairsTheExtensionThatProvesTheCode)
{
    const std::string sessionId = secureSetup(BrowserApp::firefox);
    ASSERT_EQ(code.size(), 6u);
    // Kept as text, so that a code with leading zeros still has its six characters.
    EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }));

    ExtensionClient client(port, sessionId);
    const Bytes key = pairUpToTheSecret(client, sessionId);
    EXPECT_EQ(proof(client, sessionId, client.privateKey(), key), json::parseObject(R"({"status":"ok"})"));
    EXPECT_EQ(done, 1);
    // The complete order of a successful set-up. A step added, dropped or moved in the stories has
    // to be changed here as well.
    EXPECT_EQ(steps, (std::vector<Steps>{Steps::generatingSecrets, Steps::waitingForUserReadiness,
                                         Steps::waitingForExtensionToOpenSocket, Steps::encryptingSecret,
                                         Steps::waitingForAuthCodeOnExtension, Steps::verifyingExtension, Steps::done}));
    EXPECT_EQ(Stories::authorizedBrowserChannelsNotifier().value(),
              (std::map<BrowserApp, std::string>{{BrowserApp::firefox, sessionId}}));
    EXPECT_EQ(served(client, sessionId, key), json::parseObject(R"({"echo":{"a":1}})"));
    EXPECT_EQ(allLogsAndReports().find(base64Encode(key)), std::string::npos);

    // The code has served: the same proof again, from another socket, pairs nothing.
    ExtensionClient replay(port, sessionId);
    // Everything in this frame is correct, yet it is refused because the set-up is finished.
    // Refusing it must leave the session that did pair connected, as the last check shows.
    EXPECT_EQ(proof(replay, sessionId, client.privateKey(), key), json::parseObject(R"({"error":"cancelled","willClose":true})"));
    EXPECT_EQ(closedAfterOneSecond(replay), kCheckRefused);
    EXPECT_TRUE(client.isConnected());

    Stories::browserSetupResetOnPageQuit();
    // The reset reaches the step notifier only after the event loop has turned.
    spinUntil([] { return Stories::setupCurrentStepNotifier().value() == Steps::notStarted; });
}

// Sockets that prove nothing are dropped after a few seconds, but the set-up's own socket waits
// for the user: opened before the code is typed, its proof may come close to ten seconds after
// the secret. Once the set-up is over, it is timed like any other.
TEST_F(PairingTest, TheSetUpSocketWaitsForTheUserPastTheDeadlineOfOtherSockets)
{
    const std::string sessionId = secureSetup();
    ExtensionClient client(port, sessionId);
    ExtensionClient stranger(port, "stranger");
    // Both sockets are equally old and silent. Only the stranger's closes, so the exemption
    // belongs to the set-up's session and not to new sockets in general.
    clock->advance(SocketServer::kProofDeadline);
    stranger.waitForClose();
    ASSERT_TRUE(client.isConnected());

    const Bytes key = pairUpToTheSecret(client, sessionId);
    // Nine seconds after the secret is still inside the ten allowed for the proof.
    clock->advance(9s);
    ASSERT_TRUE(client.isConnected());
    EXPECT_EQ(proof(client, sessionId, client.privateKey(), key), json::parseObject(R"({"status":"ok"})"));
    EXPECT_EQ(served(client, sessionId, key), json::parseObject(R"({"echo":{"a":1}})"));

    // A set-up forgotten by a new one, its socket silent.
    const std::string abandoned = secureSetup();
    ExtensionClient silent(port, abandoned);
    clock->advance(SocketServer::kProofDeadline);
    ASSERT_TRUE(silent.isConnected());
    // Starting another set-up ends the exemption of the abandoned one. Its socket outlived one
    // deadline above and must now close once a further deadline has passed.
    secureSetup();
    clock->advance(SocketServer::kProofDeadline);
    silent.waitForClose();
    // The paired client has lived through all these advances, since a socket that has proved
    // itself is no longer timed.
    EXPECT_TRUE(client.isConnected());
}

TEST_F(PairingTest, SecondStepOneEndsTheSetUp)
{
    const std::string sessionId = secureSetup();
    ExtensionClient first(port, sessionId);
    // The first extension already holds the right channel key when the second one appears, which
    // lets the end of the test try a proof that would otherwise succeed.
    const Bytes key = pairUpToTheSecret(first, sessionId);

    ExtensionClient second(port, sessionId);
    // Two extensions claiming one session means that one of them is not the user's, and the bridge
    // cannot tell which. It therefore ends the set-up for both: the first is cancelled at once,
    // the second gets an error and is closed a second later.
    EXPECT_EQ(stepOne(second, sessionId), json::parseObject(R"({"error":"cancelled","willClose":true})"));
    EXPECT_EQ(first.waitForClose(), kCancelled);
    EXPECT_EQ(closedAfterOneSecond(second), kSecretRefused);
    EXPECT_EQ(Stories::setupCurrentStepNotifier().value(), Steps::hackDetected);

    // Even the right proof, made with the code, no longer pairs.
    ExtensionClient late(port, sessionId);
    EXPECT_EQ(proof(late, sessionId, first.privateKey(), key), json::parseObject(R"({"error":"cancelled","willClose":true})"));
    EXPECT_EQ(closedAfterOneSecond(late), kCheckRefused);
    // Refusing the proof is not enough: no key may remain under which the session could be served.
    EXPECT_FALSE(server->hasChannelKey(sessionId));
}

TEST_F(PairingTest, FailedProofEndsTheSetUp)
{
    const std::string sessionId = secureSetup();
    ExtensionClient client(port, sessionId);
    const Bytes key = pairUpToTheSecret(client, sessionId);

    // The channel key, with the private key of another pair.
    ExtensionClient other(port, "unrelated");
    EXPECT_EQ(proof(client, sessionId, other.privateKey(), key), json::parseObject(R"({"error":"cancelled","willClose":true})"));
    EXPECT_EQ(closedAfterOneSecond(client), kCheckRefused);
    EXPECT_EQ(Stories::setupCurrentStepNotifier().value(), Steps::hackDetected);
    const auto& logs = recorder().logs;
    // The exact text is checked, so rewording the log message means changing this line too.
    EXPECT_NE(std::find(logs.begin(), logs.end(), "DANGER, HACK ATTEMPT: extension check failed!"), logs.end());

    // One attempt per code: the right proof after a wrong one is refused.
    ExtensionClient retry(port, sessionId);
    // Allowing a second try would permit guessing the code again and again, so a failed proof uses
    // it up.
    EXPECT_EQ(proof(retry, sessionId, client.privateKey(), key), json::parseObject(R"({"error":"cancelled","willClose":true})"));
    EXPECT_EQ(closedAfterOneSecond(retry), kCheckRefused);
    EXPECT_FALSE(server->hasChannelKey(sessionId));
    EXPECT_EQ(done, 0);
}

TEST_F(PairingTest, ProofAfterTenSecondsIsRefusedEvenBeforeTheTimerRuns)
{
    const std::string sessionId = secureSetup();
    ExtensionClient client(port, sessionId);
    const Bytes key = pairUpToTheSecret(client, sessionId);

    // Moves the time to the deadline but leaves the timer unfired, as when the event loop is late.
    // The proof is refused only if its handler compares the time itself and does not count on the
    // timer having run.
    clock->skipWithoutFiring(10s);
    // Built by hand because proof() waits for an answer frame, whereas this test looks at the
    // close.
    boost::json::object frame;
    frame["sessionId"] = sessionId;
    frame["extensionSetupCheck"] = ExtensionClient::encrypt(client.privateKey(), key);
    client.send(frame);
    EXPECT_EQ(client.waitForClose(), kCancelled);
    EXPECT_EQ(Stories::setupCurrentStepNotifier().value(), Steps::timerExpired);
    EXPECT_FALSE(server->hasChannelKey(sessionId));
    EXPECT_EQ(done, 0);
}

TEST_F(PairingTest, ExpiredTimerCancelsTheSetUpSocket)
{
    const std::string sessionId = secureSetup();
    ExtensionClient client(port, sessionId);
    const boost::json::object answer = stepOne(client, sessionId);
    ASSERT_TRUE(answer.contains("protectedChannelSecret"));

    // One millisecond short of the limit: 9999 + 1 = 10000 ms, so the two advances pin the
    // deadline exactly.
    clock->advance(9999ms);
    // Lets a close that came too early reach the client, which would otherwise still look
    // connected.
    QCoreApplication::processEvents();
    EXPECT_TRUE(client.isConnected());
    clock->advance(1ms);
    EXPECT_EQ(client.waitForClose(), kCancelled);
    EXPECT_EQ(Stories::setupCurrentStepNotifier().value(), Steps::timerExpired);
}

TEST_F(PairingTest, ForeignStepOneIsRefusedWithoutDisturbingTheSetUp)
{
    const std::string sessionId = secureSetup();
    ExtensionClient genuine(port, sessionId);
    ExtensionClient stranger(port, "stranger");
    // The session id is not the one of the running set-up. Unlike a second step one with the right
    // id, this must not raise hackDetected, or any local program could end a set-up by sending one
    // frame.
    EXPECT_EQ(stepOne(stranger, "stranger"), json::parseObject(R"({"error":"cancelled","willClose":true})"));
    EXPECT_EQ(closedAfterOneSecond(stranger), kSecretRefused);
    EXPECT_EQ(Stories::setupCurrentStepNotifier().value(), Steps::waitingForExtensionToOpenSocket);

    // The set-up's own socket is still the one the page's quit cancels.
    Stories::browserSetupResetOnPageQuit();
    // Shows that the stranger did not take the genuine socket's place in the set-up's records.
    EXPECT_EQ(genuine.waitForClose(), kCancelled);
}

TEST_F(PairingTest, SafeModeComingIntoForceDropsQuickSessionsOnly)
{
    const std::string quickUrl = quickSetup(BrowserApp::googlechrome);
    const std::string quick = queryValue(quickUrl, "sessionId");
    ExtensionClient quickClient(port, quick);
    // Served once first, so that the session about to be revoked is known to have worked.
    served(quickClient, quick, base64Decode(queryValue(quickUrl, "key")));

    const std::string secure = secureSetup(BrowserApp::firefox);
    ExtensionClient secureClient(port, secure);
    const Bytes key = pairUpToTheSecret(secureClient, secure);
    ASSERT_EQ(proof(secureClient, secure, secureClient.privateKey(), key), json::parseObject(R"({"status":"ok"})"));

    // An organisation's administrator requires the secure set-up.
    setBrowserSetupPreferences(5, {true, false});
    // The close comes from the preference change itself, without a clock advance or a new request.
    EXPECT_EQ(quickClient.waitForClose(), std::make_pair(4002, std::string("revoked")));
    EXPECT_EQ(Stories::authorizedBrowserChannelsNotifier().value(),
              (std::map<BrowserApp, std::string>{{BrowserApp::firefox, secure}}));
    EXPECT_EQ(served(secureClient, secure, key), json::parseObject(R"({"echo":{"a":1}})"));
    // The whole cache entry has to go, not just its sessions, or quick sessions could be restored
    // from it later.
    spinUntil([&] { return readFile(stored("settings.json")).find("BROWSER_EXTENSION_QUICK_MODE_CACHE") == std::string::npos; });
}

TEST_F(PairingTest, DisconnectedBrowsersLeaveTheListsAndTheCache)
{
    const std::string chromeUrl = quickSetup(BrowserApp::googlechrome);
    const std::string chrome = queryValue(chromeUrl, "sessionId");
    int connected = 0;
    const std::string unlistedUrl = quickSetup(BrowserApp::unknown, [&] { ++connected; });
    const std::string unlisted = queryValue(unlistedUrl, "sessionId");
    ExtensionClient chromeClient(port, chrome);
    served(chromeClient, chrome, base64Decode(queryValue(chromeUrl, "key")));
    ExtensionClient unlistedClient(port, unlisted);
    served(unlistedClient, unlisted, base64Decode(queryValue(unlistedUrl, "key")));
    // Waits until the session is on disk; otherwise the check at the end could pass because the id
    // had not been written yet.
    spinUntil([&] { return readFile(stored("settings.json")).find(unlisted) != std::string::npos; });

    runTask(Stories::storyDisconnectBrowser(BrowserApp::googlechrome));
    EXPECT_EQ(chromeClient.waitForClose(), std::make_pair(4002, std::string("revoked")));
    // The unidentified browser is still connected at this point, but it is kept in its own list
    // and so does not appear here.
    EXPECT_TRUE(Stories::authorizedBrowserChannelsNotifier().value().empty());
    EXPECT_EQ(Stories::openSessions().value(), std::vector<std::string>{unlisted});

    runTask(Stories::storyDisconnectUnknownBrowser(unlisted));
    EXPECT_EQ(unlistedClient.waitForClose(), std::make_pair(4002, std::string("revoked")));
    EXPECT_TRUE(Stories::authorizedUnknownChannelsNotifier().value().empty());
    EXPECT_TRUE(Stories::openSessions().value().empty());
    // Read without spinning, so both disconnect tasks must have finished updating the file by the
    // time they complete.
    const std::string settings = readFile(stored("settings.json"));
    EXPECT_EQ(settings.find(chrome), std::string::npos);
    EXPECT_EQ(settings.find(unlisted), std::string::npos);
}

TEST_F(PairingTest, DisplacedSessionMustBePairedAgain)
{
    const std::string url = quickSetup(BrowserApp::edge);
    const std::string sessionId = queryValue(url, "sessionId");
    const Bytes key = base64Decode(queryValue(url, "key"));
    ExtensionClient first(port, sessionId);
    served(first, sessionId, key);
    ExtensionClient second(port, sessionId);
    // A valid request for the same session from a second socket. The key is known to two
    // connections, so the bridge drops the older socket and forgets the session instead of
    // choosing between them.
    second.send(ExtensionClient::requestFrame(sessionId, 2, json::parseObject(R"({"a":1})"), key));
    EXPECT_EQ(first.waitForClose(), std::make_pair(4002, std::string("revoked_for_security")));
    EXPECT_TRUE(Stories::authorizedBrowserChannelsNotifier().value().empty());
    // The cached copy must go as well, or the session could come back without a new pairing.
    spinUntil([&] { return readFile(stored("settings.json")).find(sessionId) == std::string::npos; });
}

TEST_F(PairingTest, SafariSecureSetUpIsNotProvidedHere)
{
    // The set-up starts normally and gives out an address; the failure appears only when the
    // extension asks for the secret.
    const std::string sessionId = secureSetup(BrowserApp::safari);
    ExtensionClient client(port, sessionId);
    EXPECT_EQ(stepOne(client, sessionId), json::parseObject(R"({"error":"cancelled","willClose":true})"));
    EXPECT_EQ(closedAfterOneSecond(client), kSecretRefused);
    // This counts as an error and not as hackDetected: onError runs once and a report is filed
    // under the name checked below.
    EXPECT_EQ(Stories::setupCurrentStepNotifier().value(), Steps::errored);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(reported("BrowserExtensionConfigStories.browserSecureSetupInit.getSetupProtectedChannelSecret"));
}

TEST(BrowserSetupLink, RecognisedByItsHost)
{
    EXPECT_TRUE(Stories::isBrowserSetupLink("tessaly://browser-setup?browser=firefox"));
    EXPECT_TRUE(Stories::isBrowserSetupLink("tessaly://browser-setup/"));
    // The host must match in full, since a test for the prefix "browser-setup" would accept this
    // one. The next link has the right words in its path, but another scheme and host.
    EXPECT_FALSE(Stories::isBrowserSetupLink("tessaly://browser-setups"));
    EXPECT_FALSE(Stories::isBrowserSetupLink("https://example.com/browser-setup"));
}

TEST_F(PairingTest, WithoutServerBothSetUpsSayTheServerIsNotRunning)
{
    // Replaces the fixture's running server with one that is created and registered but not
    // started.
    registerSocketServer(nullptr);
    server = SocketServer::create();
    registerSocketServer(server);
    int notRunning = 0;
    runTask(Stories::getBrowserQuickSetupUrl(BrowserApp::edge, {}, {}, [&] { ++notRunning; }, {}));
    runTask(Stories::browserSecureSetupInit(BrowserApp::edge, {}, {}, {}));
    runTask(Stories::browserSecureSetupOpenBrowser({}, [&] { ++notRunning; }));
    EXPECT_FALSE(Stories::getBrowserRedirectUrlToCopyForSecureSetup([&] { ++notRunning; }));
    // The three come from the quick set-up, from opening the browser and from copying the address.
    // The secure set-up's init is given no callback that counts, so it adds nothing.
    EXPECT_EQ(notRunning, 3);
    EXPECT_TRUE(Stories::authorizedBrowserChannelsNotifier().value().empty());
}

}  // namespace
}  // namespace tessaly::testing

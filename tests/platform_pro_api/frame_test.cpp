// The request frame: URLs, identity keys, the full frame's silent re-authentication and the
// device-only frame.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "core/json_write.h"
#include "platform/http/native_proxied_http_request.h"
#include "pro_api_fixture.h"
#include "support/allocation_count.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using Keys = std::vector<std::string>;

// The tests recognise this reply by its lastUpdatedAt: a call that returns "stamp-1" got the
// vault, whether on its first send or after a 401. The adjacent raw strings join into one JSON
// object, so each piece but the last has to end with its own comma.
constexpr const char* kFramedVault =
    R"({"encryptedData":"formatP003-x","lastUpdatedAt":"stamp-1","sharedVaults":[],)"
    R"("allowedToExport":true,"allowedOffline":false,"defaultAutolockDelay":null,)"
    R"("maxAutolockDelay":600,"needsPasswordBackup":false})";

// Adds to the common fixture what the tests of overlapping requests need: replies scripted with a
// hold name wait in the server until release() names them, so a test fixes the order of events
// instead of relying on timing.
class ProApiFrame : public ProApiTest {
protected:
    // Matches on the end of the line only, so whatever the client writes before the endpoint and
    // status does not matter.
    std::size_t logsEndingWith(const std::string& suffix)
    {
        return std::count_if(m_reporter->logs.begin(), m_reporter->logs.end(),
                             [&](const std::string& line) { return line.ends_with(suffix); });
    }

    // Lets two requests held under "first answers" get their 401, then, once both refusals have
    // reached the client, the re-authentication held under "reauthentication" go on.
    void releaseTwo401sThenTheReauthentication()
    {
        // Both requests have to be waiting at the server before either is answered. Otherwise the
        // first could be refused and re-authenticated before the second was sent, and nothing
        // would overlap.
        spinUntil([&] { return m_server.heldCount("first answers") == 2; });
        m_server.release("first answers");
        // Releasing a 401 does not mean the client has seen it; its log line does. Letting the
        // re-authentication go on after only one refusal could finish it before the second request
        // needed it.
        spinUntil([&] {
            return logsEndingWith("get-vault-data -> 401") == 2 &&
                   m_server.heldCount("reauthentication") == 1;
        });
        m_server.release("reauthentication");
    }
};

TEST_F(ProApiFrame, PostsToTheTrimmedServerUrlWithoutItsTrailingSlash)
{
    // The slash is the last character only once the trailing space and newline are gone, so
    // trimming has to come before the slash is dropped. The path checked below would otherwise be
    // wrong.
    auto api = TessalyProApi::create(description("  " + m_server.url() + "/ \n"));
    // The body has an "error" key and yet the call must return normally: "empty_data" with a
    // device challenge is an accepted answer here.
    m_server.script("get-authentication-challenges",
                    {{200, R"({"error":"empty_data","deviceChallenge":"AAAA"})"}});
    runTask(api->getAuthenticationChallenges());

    ASSERT_EQ(m_server.requests().size(), 1u);
    EXPECT_EQ(m_server.requests()[0].method, "POST");
    EXPECT_EQ(m_server.requests()[0].path, "/api2/get-authentication-challenges");
    // Keys are compared as a vector, so order counts as well as presence. No deviceSession is sent
    // at all in this request, unlike the signed-in ones, which send null.
    EXPECT_EQ(m_server.requests()[0].keys(), (Keys{"userEmail", "deviceId"}));
    EXPECT_EQ(m_server.requests()[0].text("userEmail"), kEmail);
    EXPECT_EQ(m_server.requests()[0].text("deviceId"), kDeviceId);
}

TEST_F(ProApiFrame, SignedInBodiesStartWithTheIdentityKeys)
{
    m_server.script("get-vault-data", {{200, kFramedVault}});
    m_server.script("get-shamir-configs", {{200, "[]"}});
    // A 204 with an empty body has to count as success for a call that returns nothing.
    m_server.script("rename-device", {{204, ""}});
    runTask(m_api->getVaultData());
    runTask(m_api->getShamirConfigs());
    runTask(m_api->renameDevice("device-9", "Laptop"));

    const auto vault = m_server.requestsTo("get-vault-data").at(0);
    EXPECT_EQ(vault.keys(), (Keys{"userEmail", "deviceId", "deviceSession", "appVersion"}));
    // Nothing has authenticated yet. The key is still sent, as null, which keeps its place in the
    // body for the session that a re-authentication brings.
    EXPECT_TRUE(vault.at("deviceSession").is_null());
    EXPECT_EQ(vault.text("appVersion"), kAppVersion);
    // Shamir requests carry no app version.
    EXPECT_EQ(m_server.requestsTo("get-shamir-configs").at(0).keys(),
              (Keys{"userEmail", "deviceId", "deviceSession"}));
    // The endpoint's own parameters follow the identity keys, in the order of the method's
    // arguments.
    EXPECT_EQ(m_server.requestsTo("rename-device").at(0).keys(),
              (Keys{"userEmail", "deviceId", "deviceSession", "appVersion", "deviceToRename",
                    "newName"}));
}

TEST_F(ProApiFrame, A401IsResentOnceAfterOneReauthenticationWithTheNewSession)
{
    // The password has to be kept before the 401 arrives, because the re-authentication takes it
    // from the client without asking the caller; with none kept, the answer sent would be empty.
    m_api->setMasterPassword(std::string(kPassword));
    const std::string challenge = newChallenge();
    // Replies are used up in order: the first send meets the 401, the resend gets the vault.
    m_server.script("get-vault-data", {{401, ""}, {200, kFramedVault}});
    scriptFullReauth("session-2", challenge);

    const ProDataResponse vault = runTask(m_api->getVaultData());

    EXPECT_EQ(vault.lastUpdatedAt, "stamp-1");
    // The complete list of calls shows that the refused request went again exactly once, and only
    // after authenticate had answered.
    EXPECT_EQ(m_server.endpoints(), (Keys{"get-vault-data", "get-authentication-challenges",
                                          "authenticate", "get-vault-data"}));
    const auto authenticate = m_server.requestsTo("authenticate").at(0);
    EXPECT_EQ(authenticate.keys(), (Keys{"deviceId", "userEmail", "passwordChallengeResponse",
                                         "deviceChallengeResponse"}));
    EXPECT_TRUE(isSignedChallenge(authenticate.at("deviceChallengeResponse"), challenge));
    EXPECT_EQ(authenticate.text("passwordChallengeResponse"), expectedPasswordResponse(kPassword));
    // The resent body has the same keys in the same order as a first send; only the session's
    // value has changed.
    const auto resent = m_server.requestsTo("get-vault-data").at(1);
    EXPECT_EQ(resent.text("deviceSession"), "session-2");
    EXPECT_EQ(resent.keys(), (Keys{"userEmail", "deviceId", "deviceSession", "appVersion"}));
    EXPECT_EQ(m_api->deviceSession(), "session-2");
}

TEST_F(ProApiFrame, ConcurrentRequestsRefusedWith401ShareOneReauthentication)
{
    // The first two replies share one hold name and are alike, so it does not matter which request
    // gets which. The last two answer the resends and are not held.
    m_server.script("get-vault-data",
                    {{401, "", "first answers"}, {401, "", "first answers"}, {200, kFramedVault},
                     {200, kFramedVault}});
    m_server.script("get-authentication-challenges",
                    {{200, fullChallengesBody(newChallenge()), "reauthentication"}});
    m_server.script("authenticate", {{200, R"({"deviceSession":"session-2"})"}});

    // Neither call is awaited yet: both have to be under way together, and the helper waits until
    // the server holds the two of them.
    auto first = m_api->getVaultData();
    auto second = m_api->getVaultData();
    releaseTwo401sThenTheReauthentication();

    EXPECT_EQ(runTask(std::move(first)).lastUpdatedAt, "stamp-1");
    EXPECT_EQ(runTask(std::move(second)).lastUpdatedAt, "stamp-1");
    EXPECT_EQ(m_server.countOf("get-authentication-challenges"), 1u);
    EXPECT_EQ(m_server.countOf("authenticate"), 1u);
    const auto requests = m_server.requestsTo("get-vault-data");
    // Two refused sends plus two resends make four. The assertion also guards the indexing of the
    // last two, which must both carry the session from the single authenticate.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].text("deviceSession"), "session-2");
    EXPECT_EQ(requests[3].text("deviceSession"), "session-2");
}

TEST_F(ProApiFrame, AFailedReauthenticationReachesEveryWaitingRequest)
{
    m_server.script("get-vault-data", {{401, "", "first answers"}, {401, "", "first answers"}});
    m_server.script("get-authentication-challenges",
                    {{200, fullChallengesBody(newChallenge()), "reauthentication"}});
    // The refusal comes with status 200, so it is the "error" in the body that makes the
    // authentication fail.
    m_server.script("authenticate", {{200, R"({"error":"bad_password"})"}});

    auto first = m_api->getVaultData();
    auto second = m_api->getVaultData();
    releaseTwo401sThenTheReauthentication();

    EXPECT_THROW(runTask(std::move(first)), WrongMasterPasswordException);
    EXPECT_THROW(runTask(std::move(second)), WrongMasterPasswordException);
    EXPECT_EQ(m_server.countOf("authenticate"), 1u);
    // Only the two original sends: once the shared re-authentication has failed, neither request
    // is sent again.
    EXPECT_EQ(m_server.countOf("get-vault-data"), 2u);
}

// The first 401 is taken as an expired session. When the resend with the new session is refused
// too, there is no second re-authentication, and for this endpoint the refusal means that access
// to the shared vault was withdrawn.
TEST_F(ProApiFrame, ASecond401IsJudgedByTheEndpoint)
{
    m_server.script("get-shared-vault-data", {{401, ""}, {401, ""}});
    scriptFullReauth("session-2");
    EXPECT_THROW(runTask(m_api->getSharedVaultData(12)), SharedVaultAccessRevokedException);
    EXPECT_EQ(m_server.countOf("authenticate"), 1u);
    EXPECT_EQ(m_server.countOf("get-shared-vault-data"), 2u);
}

// The new session only replaces a deviceSession the body already has. A body without one still
// triggers the re-authentication and goes again, but the key is not added to it.
TEST_F(ProApiFrame, ABodyWithoutSessionIsResentUnchanged)
{
    m_server.script("some-endpoint", {{401, ""}, {200, "{}"}});
    scriptFullReauth("session-2");
    runTask(m_api->_postWithReauth("some-endpoint", {{"a", 1}}));
    const auto requests = m_server.requestsTo("some-endpoint");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body, R"({"a":1})");
}

// Stands in for the native channel's reply. "success" stays true even for a 401, since it tells
// that the exchange worked and the status carries the refusal. The content is taken by value so
// that it lives in the coroutine's own frame.
QCoro::Task<std::optional<ChannelMap>> answered(std::int32_t status, std::string content)
{
    co_return ChannelMap{{"success", true}, {"responseStatusCode", status}, {"responseContent", std::move(content)}};
}

// After an import the vault's text is tens of megabytes: up to its first send it is written into
// the body and into the request's own text, nothing more; after a refused session the body goes
// again, the new session in place of the old one and every other byte as before.
TEST_F(ProApiTest, ALargeVaultsTextIsInItsBodyOnceAndSentAgainWithTheNewSession)
{
    // 8 << 20 is 8,388,608 bytes, large enough for one extra copy of the text to outweigh every
    // other allocation.
    constexpr std::size_t kVault = 8 << 20;
    std::string sealed = "formatP003-" + std::string(kVault, 'V');
    VaultStats stats;
    stats.nbAccounts = 3;
    stats.nbAccountsWeak = 1;
    const std::vector<ProPasswordBackup> backups{{"sealed", "device-7"}};
    // Captures the sealed text by reference, so both expected bodies have to be built before that
    // text is moved into the call. The session is passed as raw JSON: null bare, a string with its
    // quotes.
    const auto bodyWith = [&](const std::string& session) {
        return R"({"userEmail":"ada@example.org","deviceId":"device-7","deviceSession":)" + session +
               R"(,"appVersion":"6.2.0","newEncryptedData":")" + sealed + R"(","lastUpdatedAt":"stamp-1","vaultStats":)" +
               json::serialize(stats.toMap()) + R"(,"backups":[{"encryptedPassword":"sealed","deviceId":"device-7"}]})";
    };
    const std::string first = bodyWith("null");
    const std::string second = bodyWith(R"("session-2")");

    m_api->setMasterPassword(std::string(kPassword));
    scriptFullReauth("session-2");
    std::vector<std::string> sent;
    std::optional<AllocationCount> count;
    std::size_t bytesAtFirstSend = 0;
    // Takes only the vault upload itself and passes every other request on to the socket. That is
    // why the server's list of endpoints, checked at the end, holds the two authentication calls
    // and no upload.
    NativeProxiedHttpRequest::setNativeRequestChannel([&](NativeHttpRequest request) {
        if (!request.path.ends_with("/update-vault-data")) return requestOverSocket(std::move(request));
        // Read before the body is stored, so the figure covers just what the client allocated up
        // to its first send.
        if (sent.empty()) bytesAtFirstSend = count->bytes();
        sent.push_back(std::move(request.data).value_or(""));
        // The body has already been added, so a size of 1 means the first send, which is refused;
        // the second one succeeds.
        return sent.size() == 1 ? answered(401, "") : answered(200, R"({"lastUpdatedAt":"stamp-2"})");
    });
    // Counting starts only here, after the expected bodies and the scripts exist, and the text is
    // moved into the call so that no copy made by the test is counted.
    count.emplace();
    auto updating = m_api->updateVaultData(std::move(sealed), "stamp-1", backups, stats);
    EXPECT_EQ(runTask(std::move(updating)), "stamp-2");
    count.reset();

    ASSERT_EQ(sent.size(), 2u);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both multi-megabyte strings on a
    // failure; this shows the first 200 characters.
    EXPECT_TRUE(sent[0] == first) << sent[0].substr(0, 200);
    EXPECT_TRUE(sent[1] == second) << sent[1].substr(0, 200);
    EXPECT_EQ(m_server.endpoints(), (Keys{"get-authentication-challenges", "authenticate"}));
    // The limit is 20,971,520 bytes. Two copies of the text take about 16.8 million and leave half
    // a vault's size for the rest; a third copy would reach about 25.2 million and fail.
    EXPECT_LT(bytesAtFirstSend, kVault * 5 / 2);
}

// A full session needs a password challenge as well as a device challenge. With only the latter on
// offer, the client has to stop before it calls authenticate.
TEST_F(ProApiFrame, ReauthenticationNeedsAPasswordChallenge)
{
    m_server.script("get-vault-data", {{401, ""}});
    m_server.script("get-authentication-challenges",
                    {{200, R"({"error":"empty_data","deviceChallenge":"AAAA"})"}});
    try {
        runTask(m_api->getVaultData());
        // Without this the test would pass when nothing is thrown, since the message is checked
        // only in the handler.
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Should not reauthenticate with a DeviceChallenge");
    }
    EXPECT_EQ(m_server.countOf("authenticate"), 0u);
}

// A missing password is not an error on the client's side: the request goes out with an empty
// answer, and the server's "bad_password" becomes the exception.
TEST_F(ProApiFrame, WithoutAKeptPasswordTheEmptyAnswerIsSent)
{
    m_server.script("get-authentication-challenges", {{200, fullChallengesBody(newChallenge())}});
    m_server.script("authenticate", {{200, R"({"error":"bad_password"})"}});
    EXPECT_THROW(runTask(m_api->fullReauth()), WrongMasterPasswordException);
    EXPECT_EQ(m_server.requestsTo("authenticate").at(0).text("passwordChallengeResponse"), "");
    EXPECT_EQ(m_reporter->logs.back(), "authenticate error: bad_password");
}

TEST_F(ProApiFrame, AVaultWithoutDeviceKeyCannotReauthenticate)
{
    auto api = TessalyProApi::create(
        ProVaultPublicDescription(kIndex + 1, kDeviceId, kEmail, ProVaultConfig{"Acme Bank", false, {}},
                                  m_server.url(), ProVaultDeviceMetadata{}));
    m_server.script("get-authentication-challenges", {{200, fullChallengesBody(newChallenge())}});
    EXPECT_THROW(runTask(api->fullReauth()), std::runtime_error);
    EXPECT_EQ(m_server.countOf("authenticate"), 0u);
}

// --- The device-only frame ---------------------------------------------------------------------

constexpr const char* kNotSetUp = R"({"status":"not_setup"})";

// The first call finds no device-only session, so it fetches a challenge and authenticates; the
// second reuses "only-1", which is why both authentication endpoints appear once.
TEST_F(ProApiFrame, TheDeviceOnlyFrameAuthenticatesTheDeviceFirst)
{
    m_server.script("get-authentication-challenges",
                    {{200, R"({"error":"empty_data","deviceChallenge":"c2lnbiBtZQ=="})"}});
    m_server.script("authenticate-device-only", {{200, R"({"deviceOnlySession":"only-1"})"}});
    m_server.script("get-shamir-recovery-status", {{200, kNotSetUp}, {200, kNotSetUp}});

    runTask(m_api->getShamirRecoveryStatus());
    runTask(m_api->getShamirRecoveryStatus());

    EXPECT_EQ(m_server.endpoints(),
              (Keys{"get-authentication-challenges", "authenticate-device-only",
                    "get-shamir-recovery-status", "get-shamir-recovery-status"}));
    const auto authenticate = m_server.requestsTo("authenticate-device-only").at(0);
    EXPECT_EQ(authenticate.keys(), (Keys{"userEmail", "deviceId", "deviceChallengeResponse"}));
    EXPECT_TRUE(isSignedChallenge(authenticate.at("deviceChallengeResponse"), "c2lnbiBtZQ=="));
    const auto status = m_server.requestsTo("get-shamir-recovery-status").at(1);
    EXPECT_EQ(status.keys(), (Keys{"userEmail", "deviceId", "deviceOnlySession"}));
    EXPECT_EQ(status.text("deviceOnlySession"), "only-1");
    // The device-only session is kept apart and must not pass for a full one.
    EXPECT_FALSE(m_api->deviceSession().has_value());
}

struct DeviceOnly401Case {
    const char* name;
    std::vector<Reply> replies;
    // Includes the authentication before the first request, so 1 means no retry and 2 means one
    // retry.
    std::size_t expectedAuthentications;
    std::size_t expectedRequests;
    bool wrongPassword;  // else UnexpectedApiResult
};

class DeviceOnly401 : public ProApiTest, public ::testing::WithParamInterface<DeviceOnly401Case> {};

TEST_P(DeviceOnly401, OnlyBadDeviceSessionIsRetriedAndOnlyOnce)
{
    const DeviceOnly401Case& c = GetParam();
    // Two different sessions are scripted so that the one in the last request tells whether a
    // second authentication really took effect.
    scriptDeviceOnlyAuth("only-1");
    scriptDeviceOnlyAuth("only-2");
    m_server.script("get-recovery-key-pair", c.replies);

    if (c.wrongPassword) {
        EXPECT_THROW(runTask(m_api->getRecoveryKeyPair("answer")), WrongMasterPasswordException);
    } else {
        EXPECT_THROW(runTask(m_api->getRecoveryKeyPair("answer")), UnexpectedApiResult);
    }
    EXPECT_EQ(m_server.countOf("authenticate-device-only"), c.expectedAuthentications);
    const auto requests = m_server.requestsTo("get-recovery-key-pair");
    ASSERT_EQ(requests.size(), c.expectedRequests);
    EXPECT_EQ(requests.back().text("deviceOnlySession"),
              c.expectedAuthentications == 2 ? "only-2" : "only-1");
}

// Only the exact error "badDeviceSession" leads to a retry. Another error or an empty body counts
// as a wrong password at once. A second "badDeviceSession" or a body that is not JSON ends as
// UnexpectedApiResult, and "badSessionThenWrongAnswer" shows that the retry's own 401 is judged by
// its own body.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceOnly401,
    ::testing::Values(
        DeviceOnly401Case{"badSessionThenWrongAnswer",
                          {{401, R"({"error":"badDeviceSession"})"}, {401, R"({"error":"bad"})"}},
                          2, 2, true},
        DeviceOnly401Case{"otherError", {{401, R"({"error":"bad_password"})"}}, 1, 1, true},
        DeviceOnly401Case{"emptyBody", {{401, ""}}, 1, 1, true},
        DeviceOnly401Case{"badSessionTwice",
                          {{401, R"({"error":"badDeviceSession"})"},
                           {401, R"({"error":"badDeviceSession"})"}},
                          2, 2, false},
        DeviceOnly401Case{"notJson", {{401, "<nope>"}}, 1, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProApiFrame, ADeviceOnlyAuthenticationDuringAFullOneReusesItsSession)
{
    m_server.script("get-vault-data", {{401, ""}, {200, kFramedVault}});
    m_server.script("get-authentication-challenges",
                    {{200, fullChallengesBody(newChallenge()), "reauthentication"}});
    m_server.script("authenticate", {{200, R"({"deviceSession":"session-2"})"}});
    m_server.script("abort-shamir-recovery", {{200, "{}"}});

    auto vault = m_api->getVaultData();
    // The full re-authentication has to be in progress before the device-only call starts;
    // otherwise that call would find nothing to wait for and would authenticate by itself.
    spinUntil([&] { return m_server.heldCount("reauthentication") == 1; });
    auto abort = m_api->abortShamirRecovery();
    m_server.release("reauthentication");
    runTask(std::move(vault));
    runTask(std::move(abort));

    EXPECT_EQ(m_server.countOf("get-authentication-challenges"), 1u);
    EXPECT_EQ(m_server.countOf("authenticate-device-only"), 0u);
    // The full session is sent under the device-only key, so the one authentication served both
    // frames.
    EXPECT_EQ(m_server.requestsTo("abort-shamir-recovery").at(0).text("deviceOnlySession"),
              "session-2");
}

TEST_F(ProApiFrame, DisconnectForgetsTheSignedInStateEvenWhenTheServerIsGone)
{
    m_api->setMasterPassword(std::string(kPassword));
    scriptFullReauth("session-2");
    scriptDeviceOnlyAuth("only-1");
    m_server.script("get-matching-email-addresses-for-sharing",
                    {{200, R"({"emails":[],"searchSession":"search-1"})"}});
    m_server.script("get-shamir-recovery-status", {{200, kNotSetUp}});
    // The calls run in the order in which their replies were scripted, since both kinds of
    // authentication begin with get-authentication-challenges.
    runTask(m_api->fullReauth());
    runTask(m_api->getMatchingEmailAddressesForSharing("bo"));
    runTask(m_api->getShamirRecoveryStatus());

    // Nothing is expected to listen on this local port, so the disconnect request fails. The call
    // must still return normally, clear its state and leave one report.
    m_api->setNewServerUrl("http://127.0.0.1:1");
    runTask(m_api->disconnect());

    EXPECT_FALSE(m_api->deviceSession().has_value());
    EXPECT_FALSE(m_api->searchSession().has_value());
    EXPECT_FALSE(m_api->masterPassword().has_value());
    // Disconnecting leaves the device-only session in place. That it exists at all shows that a
    // full re-authentication already finished does not spare the device-only one.
    EXPECT_EQ(m_api->deviceOnlySession(), "only-1");
    ASSERT_EQ(m_reporter->reports.size(), 1u);
    EXPECT_EQ(m_reporter->reports[0].context, "TessalProApiAuthentication.disconnect");
}

TEST_F(ProApiFrame, DisconnectSendsTheSessionOnly)
{
    scriptFullReauth("session-2");
    m_server.script("disconnect", {{200, ""}});
    runTask(m_api->fullReauth());
    runTask(m_api->disconnect());
    const auto request = m_server.requestsTo("disconnect").at(0);
    // Unlike other signed-in requests, this body has no identity keys and no app version.
    EXPECT_EQ(request.body, R"({"deviceSession":"session-2"})");
}

TEST_F(ProApiFrame, AChangedServerUrlKeepsTheSessions)
{
    scriptFullReauth("session-2");
    runTask(m_api->fullReauth());
    // The second server has no authentication scripted: the request must reach it with the session
    // obtained from the first one.
    OrganisationResponder moved;
    moved.script("get-vault-data", {{200, kFramedVault}});
    m_api->setNewServerUrl(moved.url());
    runTask(m_api->getVaultData());
    EXPECT_EQ(moved.requestsTo("get-vault-data").at(0).text("deviceSession"), "session-2");
    EXPECT_EQ(m_api->description().index(), kIndex);
}

}  // namespace
}  // namespace tessaly::testing

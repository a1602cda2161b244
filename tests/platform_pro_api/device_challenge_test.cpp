// Endpoints that prove the device with a signed challenge instead of a session, and the bound on
// how long they keep signing for a server that never settles.

#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "pro_api_fixture.h"
#include "support/run_task.h"
#include "table_support.h"

namespace tessaly::testing {
namespace {

using Keys = std::vector<std::string>;

// The challenge is pasted in without escaping, so it must not hold quotes or backslashes.
std::string challengeReply(const std::string& challenge)
{
    return R"({"deviceChallenge":")" + challenge + R"("})";
}

class DeviceChallengeTest : public ProApiTest {};

// --- Servers that keep asking ------------------------------------------------------------------

struct Restless {
    // Ends up in the name of the generated test, so it may hold only characters that gtest accepts
    // there.
    const char* name;
    std::string endpoint;
    // The server answers every request with this status and a fresh challenge, or "expired".
    int status;
    // When true, the endpoint gives no challenge itself and the client has to fetch one from
    // get-authentication-challenges before it can sign again. When false, the endpoint's own reply
    // carries the next challenge.
    bool expiredInsteadOfChallenge;
    Call call;
};

// Each row is one endpoint whose server never settles, so a call ends only through the client's
// own limit.
class RestlessServer : public ProApiTest, public ::testing::WithParamInterface<Restless> {};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Restless.
// It makes a failing row show its name instead of its raw bytes.
void PrintTo(const Restless& row, std::ostream* out)
{
    *out << row.name;
}

TEST_P(RestlessServer, StopsAfterThreeAttempts)
{
    const Restless& row = GetParam();
    // The challenge each request was answered with, if any, in request order.
    std::vector<std::optional<std::string>> given;
    // The fallback adds exactly one entry to given per request, so given[i] belongs to
    // requests()[i]. It captures locals by reference, which works because the call runs to its end
    // inside this test.
    m_server.setFallback([&](const OrganisationResponder::Request& request)
                             -> std::optional<Reply> {
        const std::string challenge = newChallenge();
        if (request.endpoint == "get-authentication-challenges") {
            given.emplace_back(challenge);
            // This is the reply for a vault without data: "empty_data" together with a device
            // challenge, which the client may sign on its own.
            return Reply{200, R"({"error":"empty_data","deviceChallenge":")" + challenge + R"("})"};
        }
        if (row.expiredInsteadOfChallenge) {
            // An empty entry for a reply without a challenge keeps the indexes of given in step
            // with the requests.
            given.emplace_back();
            return Reply{row.status, R"({"error":"expired"})"};
        }
        given.emplace_back(challenge);
        return Reply{row.status, challengeReply(challenge)};
    });

    std::exception_ptr failure;
    // The exception is kept rather than matched by EXPECT_THROW, so that a wrong one can be
    // described in the message. If nothing is thrown, failure stays null.
    try {
        runTask(row.call(m_api));
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(raises<UnexpectedApiResult>()(failure)) << describe(failure);
    // Only the endpoint's own requests count towards the limit; the requests that fetch a
    // challenge in between do not.
    EXPECT_EQ(m_server.countOf(row.endpoint),
              static_cast<std::size_t>(TessalyProApi::kMaxSignedAttempts));
    // Every resend answers the last challenge the server gave.
    std::optional<std::string> lastChallenge;
    std::size_t attempts = 0;
    // A request is checked before its own reply is taken into account, because it can only sign a
    // challenge given earlier. For the expired row, given reads none, c1, none, c2, none: the
    // attempt at index 2 must sign c1 and the one at index 4 must sign c2. For the other rows it
    // reads c1, c2, c3, so attempt 2 signs c1 and attempt 3 signs c2.
    for (std::size_t i = 0; i < m_server.requests().size(); ++i) {
        const auto& request = m_server.requests()[i];
        // The counter moves only when the endpoint matches, since && stops before it otherwise.
        // The first attempt is passed over because no challenge has been given yet.
        if (request.endpoint == row.endpoint && ++attempts > 1) {
            ASSERT_TRUE(lastChallenge.has_value());
            EXPECT_TRUE(isSignedChallenge(request.at("deviceChallengeResponse"), *lastChallenge))
                << "attempt " << attempts;
        }
        if (given.at(i)) lastChallenge = given[i];
    }
}

// The calls are coroutine lambdas without captures. The api pointer comes in as a parameter by
// value, which the coroutine keeps until it ends, whereas captures would go away with the lambda
// object. Only revoke-device sends its challenge with status 403; the other rows use 200.
INSTANTIATE_TEST_SUITE_P(
    Endpoints, RestlessServer,
    ::testing::Values(
        Restless{"addNewData", "add-new-data", 200, true,
                 [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
                     auto running = api->addProVaultData("signed", "data", {}, "sk", "gk");
                     co_await running;
                 }},
        Restless{"selfRevocation", "revoke-device", 403, false,
                 [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
                     auto running = api->selfRevokeDeviceWhithoutFullAuthentication("device-7");
                     co_await running;
                 }},
        Restless{"passwordBackup", "get-password-backup", 200, false,
                 [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
                     auto running = api->getPasswordBackup(std::string("token"), std::nullopt);
                     co_await running;
                 }},
        Restless{"passwordReset", "request-password-reset", 200, false,
                 [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
                     auto running = api->requestPasswordReset();
                     co_await running;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- One challenge, then an answer -------------------------------------------------------------

TEST_F(DeviceChallengeTest, AnExpiredUploadIsSignedAgainWithTheSameData)
{
    const std::string challenge = newChallenge();
    // The replies are used in order: the first upload is told "expired", one challenge is fetched,
    // and the second upload is accepted.
    m_server.script("add-new-data",
                    {{200, R"({"error":"expired"})"},
                     {200, R"({"lastUpdatedAt":"s1","deviceSession":"session-1",)"
                           R"("allowedToExport":true,"allowedOffline":true,)"
                           R"("defaultAutolockDelay":300,"maxAutolockDelay":null})"}});
    m_server.script("get-authentication-challenges",
                    {{200, R"({"error":"empty_data","deviceChallenge":")" + challenge + R"("})"}});

    const AddProVaultDataResult result = runTask(m_api->addProVaultData(
        "first-response", "data", {ProPasswordBackup{"sealed", "device-7"}}, "sk", "gk"));

    // The reply's null maxAutolockDelay becomes std::nullopt. The session is not part of the
    // result: the api object keeps it for later requests.
    EXPECT_EQ(result, (AddProVaultDataResult{"s1", true, 300, std::nullopt}));
    EXPECT_EQ(m_api->deviceSession(), "session-1");
    const auto requests = m_server.requestsTo("add-new-data");
    ASSERT_EQ(requests.size(), 2u);
    // The key lists are compared as vectors, so the order of the keys counts as well as their
    // presence.
    EXPECT_EQ(requests[0].keys(), (Keys{"newEncryptedData", "sharingPublicKey", "signingPublicKey",
                                        "deviceChallengeResponse", "deviceId", "userEmail",
                                        "backups"}));
    // The caller's response goes out untouched on the first attempt; only the resend holds a
    // signature made here. The data and the backups have to survive the first sending to be sent
    // again unchanged.
    EXPECT_EQ(requests[0].text("deviceChallengeResponse"), "first-response");
    EXPECT_TRUE(isSignedChallenge(requests[1].at("deviceChallengeResponse"), challenge));
    EXPECT_EQ(requests[1].at("backups"), requests[0].at("backups"));
    EXPECT_EQ(requests[1].text("newEncryptedData"), "data");
}

TEST_F(DeviceChallengeTest, AnExpiredUploadOfAVaultWithDataIsRefused)
{
    m_server.script("add-new-data", {{200, R"({"error":"expired"})"}});
    // A full set of challenges means that the vault already holds data, so the client must not
    // push its new vault over it. The upload fails after its first request, without a resend.
    m_server.script("get-authentication-challenges", {{200, fullChallengesBody(newChallenge())}});
    EXPECT_THROW(runTask(m_api->addProVaultData("r", "data", {}, "sk", "gk")), UnexpectedApiResult);
    EXPECT_EQ(m_server.countOf("add-new-data"), 1u);
}

TEST_F(DeviceChallengeTest, PasswordBackupKeepsItsTokenWhenItSignsAChallenge)
{
    const std::string challenge = newChallenge();
    m_server.script("get-password-backup",
                    {{200, challengeReply(challenge)}, {200, R"({"encryptedPasswordBackup":"sealed"})"}});
    EXPECT_EQ(runTask(m_api->getPasswordBackup(std::string("reset-token"), std::nullopt)), "sealed");
    const auto requests = m_server.requestsTo("get-password-backup");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].keys(), (Keys{"userEmail", "deviceId", "resetToken"}));
    // The first request has no response key at all. The resend adds it at the end and keeps the
    // token, without which the server could not tell which reset is meant.
    EXPECT_EQ(requests[1].keys(), (Keys{"userEmail", "deviceId", "resetToken", "deviceChallengeResponse"}));
    EXPECT_EQ(requests[1].text("resetToken"), "reset-token");
    EXPECT_TRUE(isSignedChallenge(requests[1].at("deviceChallengeResponse"), challenge));
}

TEST_F(DeviceChallengeTest, PasswordBackupRefusals)
{
    // Each known error text has its own exception, and a text outside the list falls back to
    // UnexpectedApiResult.
    const std::vector<std::pair<std::string, Outcome>> cases = {
        {"not_admin_authorized", raises<PasswordResetRequestNotYetAuthorizedException>()},
        {"no_request", raises<PasswordResetRequestNotFoundException>()},
        {"bad_token", raises<PasswordResetRequestBadTokenException>()},
        {"expired", raises<PasswordResetRequestExpiredTokenException>()},
        {"other", raises<UnexpectedApiResult>()},
    };
    for (const auto& [error, outcome] : cases) {
        m_server.script("get-password-backup", {{403, R"({"error":")" + error + R"("})"}});
        std::exception_ptr failure;
        try {
            runTask(m_api->getPasswordBackup(std::nullopt, std::string("openid-session")));
        } catch (...) {
            failure = std::current_exception();
        }
        EXPECT_TRUE(outcome(failure)) << error << ": " << describe(failure);
    }
    // A missing argument leaves its key out instead of sending null: here there is an
    // openidSession key and no resetToken.
    EXPECT_EQ(m_server.requestsTo("get-password-backup").at(0).keys(),
              (Keys{"userEmail", "deviceId", "openidSession"}));
    // One reply for each of the two calls below: 404 has its own exception, while a 200 without
    // the backup counts as an unexpected answer.
    m_server.script("get-password-backup", {{404, ""}, {200, "{}"}});
    EXPECT_THROW(runTask(m_api->getPasswordBackup(std::nullopt, std::nullopt)),
                 ProServerNotFoundException);
    EXPECT_THROW(runTask(m_api->getPasswordBackup(std::nullopt, std::nullopt)), UnexpectedApiResult);
}

TEST_F(DeviceChallengeTest, PasswordResetRequest)
{
    const std::string challenge = newChallenge();
    // Five replies serve four calls. The first call takes two, the challenge and then
    // "pending_admin_check", and the other three take one each. "later" is not a known status, so
    // it is refused rather than mapped to one of the others.
    m_server.script("request-password-reset",
                    {{200, challengeReply(challenge)},
                     {200, R"({"resetStatus":"pending_admin_check"})"},
                     {200, R"({"resetStatus":"mail_sent"})"},
                     {200, R"({"resetStatus":"later"})"},
                     {404, ""}});
    EXPECT_EQ(runTask(m_api->requestPasswordReset()), PasswordResetRequestStatus::pendingAdminCheck);
    EXPECT_EQ(runTask(m_api->requestPasswordReset()), PasswordResetRequestStatus::mailSent);
    EXPECT_THROW(runTask(m_api->requestPasswordReset()), UnexpectedApiResult);
    EXPECT_THROW(runTask(m_api->requestPasswordReset()), ProServerNotFoundException);
    const auto requests = m_server.requestsTo("request-password-reset");
    EXPECT_EQ(requests[0].keys(), (Keys{"userEmail", "deviceId"}));
    // The second request is the first call's resend, so it is the one that must answer the
    // challenge.
    EXPECT_TRUE(isSignedChallenge(requests[1].at("deviceChallengeResponse"), challenge));
}

TEST_F(DeviceChallengeTest, SelfRevocation)
{
    const std::string challenge = newChallenge();
    // The first call takes the challenge and the 204; the second takes the 401 and ends without an
    // exception too, so a device the server no longer accepts counts as revoked.
    m_server.script("revoke-device", {{403, challengeReply(challenge)}, {204, ""}, {401, ""}});
    runTask(m_api->selfRevokeDeviceWhithoutFullAuthentication("device-7"));
    runTask(m_api->selfRevokeDeviceWhithoutFullAuthentication("device-7"));
    const auto requests = m_server.requestsTo("revoke-device");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].keys(), (Keys{"userEmail", "deviceId", "deviceToDelete"}));
    EXPECT_TRUE(isSignedChallenge(requests[1].at("deviceChallengeResponse"), challenge));
    // A signature is not carried over to a later call: the second one starts again without it.
    EXPECT_FALSE(requests[2].has("deviceChallengeResponse"));

    // A 400 is unexpected whether or not its body can be read as JSON, so a parsing error does not
    // reach the caller.
    m_server.script("revoke-device", {{400, "not json"}, {404, ""}, {400, "{}"}});
    EXPECT_THROW(runTask(m_api->selfRevokeDeviceWhithoutFullAuthentication("device-7")),
                 UnexpectedApiResult);
    EXPECT_THROW(runTask(m_api->selfRevokeDeviceWhithoutFullAuthentication("device-7")),
                 ProServerNotFoundException);
    EXPECT_THROW(runTask(m_api->selfRevokeDeviceWhithoutFullAuthentication("device-7")),
                 UnexpectedApiResult);
}

TEST_F(DeviceChallengeTest, CheckDevice)
{
    m_server.script("check-device", {{200, ""}});
    runTask(m_api->checkDevice("123456"));
    EXPECT_EQ(m_server.countOf("check-device"), 1u);
    EXPECT_EQ(m_server.requests().back().keys(),
              (Keys{"userEmail", "deviceId", "deviceValidationCode"}));

    // One answer to the signed resend; the first request of each case is met with a challenge.
    struct Case {
        int status;
        std::string body;
        Outcome outcome;
    };
    // A second challenge is not signed: the call ends normally, and its last request still answers
    // the first challenge. Among the 403 replies the error text decides the exception, and a body
    // that is not JSON counts as unexpected.
    const std::vector<Case> secondAnswers = {
        {200, "", succeeds()},
        {403, R"({"deviceChallenge":"again"})", succeeds()},
        {400, "{}", raises<UnexpectedApiResult>()},
        {404, "", raises<ProServerNotFoundException>()},
        {403, R"({"error":"revoked"})", raises<ProDeviceRevokedException>()},
        {403, R"({"error":"bad_code"})", raises<WrongValidationCodeException>()},
        {403, R"({"error":"expired_code"})", raises<ExpiredCodeException>()},
        {403, R"({"error":"other"})", raises<UnexpectedApiResult>()},
        {403, "<html>", raises<UnexpectedApiResult>()},
    };
    for (const Case& c : secondAnswers) {
        const std::string challenge = newChallenge();
        m_server.script("check-device", {{403, challengeReply(challenge)}, {c.status, c.body}});
        std::exception_ptr failure;
        try {
            runTask(m_api->checkDevice("123456"));
        } catch (...) {
            failure = std::current_exception();
        }
        EXPECT_TRUE(c.outcome(failure)) << c.status << " " << c.body << ": " << describe(failure);
        // The last request recorded is the resend, because a case sends nothing after it.
        const auto second = m_server.requests().back();
        EXPECT_EQ(second.keys(), (Keys{"userEmail", "deviceId", "deviceValidationCode",
                                       "deviceChallengeResponse"}));
        EXPECT_TRUE(isSignedChallenge(second.at("deviceChallengeResponse"), challenge));
    }
    // A 403 with neither a challenge nor an error gives the client nothing to sign, so it fails at
    // once.
    m_server.script("check-device", {{403, "{}"}});
    EXPECT_THROW(runTask(m_api->checkDevice("123456")), UnexpectedApiResult);
}

TEST_F(DeviceChallengeTest, DeviceMetadataUpdate)
{
    const auto update = [&] {
        runTask(m_api->updateDeviceMetadata("Ada's PC", "Desktop", InstallType::msi,
                                            "Windows 11 Pro 23H2 (10.0.22631)"));
    };
    m_server.script("update-device-metadata", {{200, ""}});
    update();
    ASSERT_EQ(m_server.countOf("update-device-metadata"), 1u);
    const auto first = m_server.requests().back();
    // Here the response key is present and null on the first request, where the other endpoints
    // leave it out. The raw strings use the delimiter j because the text itself holds a
    // parenthesis followed by a quote, after the build number, which would end a plain raw string
    // early.
    EXPECT_EQ(first.body,
              R"j({"userEmail":"ada@example.org","deviceId":"device-7","deviceName":"Ada's PC",)j"
              R"j("deviceType":"Desktop","osFamily":"windows",)j"
              R"j("osNameAndVersion":"Windows 11 Pro 23H2 (10.0.22631)","installType":"msi",)j"
              R"j("appVersion":"6.2.0","deviceChallengeResponse":null})j");

    const std::string challenge = newChallenge();
    // Only one resend is made: the second challenge goes unanswered and the update ends quietly,
    // without a report.
    m_server.script("update-device-metadata",
                    {{403, challengeReply(challenge)}, {403, challengeReply(newChallenge())}});
    update();
    const auto requests = m_server.requestsTo("update-device-metadata");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(isSignedChallenge(requests[2].at("deviceChallengeResponse"), challenge));
    EXPECT_TRUE(m_reporter->reports.empty());

    // A failed update reaches the reporter and not the caller. If it were thrown, runTask would
    // pass it on and this test would stop here.
    m_server.script("update-device-metadata", {{403, R"({"error":"device_deleted"})"}});
    update();
    ASSERT_EQ(m_reporter->reports.size(), 1u);
    EXPECT_EQ(m_reporter->reports[0].context, "TessalProApiAuthentication.updateDeviceMetadata");
    EXPECT_EQ(m_reporter->reports[0].message, "ProDeviceRevokedException");

    m_server.script("update-device-metadata", {{404, ""}});
    update();
    EXPECT_EQ(m_reporter->reports.back().message, "ProServerNotFoundException");
    // One request for the first update, two for the challenged one and one for each of the two
    // failures make five.
    EXPECT_EQ(m_server.countOf("update-device-metadata"), 5u);
}

}  // namespace
}  // namespace tessaly::testing

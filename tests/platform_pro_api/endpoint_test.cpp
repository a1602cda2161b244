// What the endpoints send, byte for byte, and what they read back.

#include "core/json_read.h"
#include "core/json_write.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/http/native_proxied_http_request.h"
#include "pro_api_fixture.h"
#include "support/allocation_count.h"
#include "support/run_task.h"
#include "table_support.h"

namespace tessaly::testing {
namespace {

// The signed-in identity as a client without a session sends it.
#define FULL R"("userEmail":"ada@example.org","deviceId":"device-7","deviceSession":null)"
// Starts with a comma so that it can follow FULL directly. These are macros because the compiler
// joins neighbouring string literals, which it cannot do with constants.
#define APP R"(,"appVersion":"6.2.0")"
// The identity without a session key, for requests made before the device has a full session.
#define DEVICE R"("userEmail":"ada@example.org","deviceId":"device-7")"

// One call, the reply it is given and the request body it must produce.
struct Sent {
    std::string name;
    Call call;
    std::string endpoint;
    // Sent back with status 200. It has to be complete enough for the call to read it, since an
    // exception would end the test before the body is compared.
    std::string reply;
    // The whole expected text. The word SERVER stands for the test server's address, which is not
    // known when the rows are built.
    std::string body;
};

void PrintTo(const Sent& row, std::ostream* out)
{
    *out << row.name;
}

// gtest calls this while it registers the tests, before a fixture exists, so a row can use neither
// the server nor the api object and gets the api as a parameter later.
std::vector<Sent> sentBodies()
{
    // Used only for the expected text. The lambda below captures nothing and builds its own equal
    // copy, so the two must be changed together. The expected part comes from the same serializer
    // the client can use, so this row fixes where vaultStats stands in the frame rather than what
    // is inside it.
    VaultStats stats;
    stats.nbAccounts = 2;
    return {
        {"updateVaultData",
         [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
             VaultStats stats;
             stats.nbAccounts = 2;
             // A local of a coroutine lives until the coroutine ends, so the list is still there
             // while the call is awaited.
             std::vector<ProPasswordBackup> backups{{"sealed", "device-7"}};
             auto running = api->updateVaultData("formatP003-new", "stamp-1", backups, stats);
             co_await running;
         },
         "update-vault-data", R"({"lastUpdatedAt":"stamp-2"})",
         "{" FULL APP R"(,"newEncryptedData":"formatP003-new","lastUpdatedAt":"stamp-1","vaultStats":)" +
             json::serialize(stats.toMap()) +
             R"(,"backups":[{"encryptedPassword":"sealed","deviceId":"device-7"}]})"},
        {"checkMyPublicKeys", CALL(checkMyPublicKeys("sk", "gk")), "check-user-public-keys",
         R"({"matchesSharingPublicKey":true,"matchesSigningPublicKey":true})",
         "{" FULL APP R"(,"sharingPublicKey":"sk","signingPublicKey":"gk"})"},
        {"getSharedVaultData", CALL(getSharedVaultData(12)), "get-shared-vault-data",
         R"({"sharedVault":{"id":12,"name":"T","encryptedData":"e","encryptedKey":"k","lastUpdatedAt":"s"}})",
         "{" FULL APP R"(,"sharedVaultId":12})"},
        {"updateSharedVaultData",
         [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
             // Only a code is added, yet the expected body also has an empty "accounts" list: an
             // empty kind is sent as [] and not left out.
             SharedVaultContentDetails details;
             details.codes.push_back({"sv12/3", "Door"});
             auto running = api->updateSharedVaultData(details, "s1", "e2", 12, VaultStats());
             co_await running;
         },
         "update-shared-vault-data", R"({"lastUpdatedAt":"s2"})",
         "{" FULL APP R"(,"sharedVaultId":12,"newEncryptedData":"e2","lastUpdatedAt":"s1","vaultStats":)" +
             json::serialize(VaultStats().toMap()) +
             R"(,"contentDetails":{"accounts":[],"codes":[{"id":"sv12/3","name":"Door"}]}})"},
        {"createProSharedVault", CALL(createProSharedVault("e", "sealed-key", "Team")),
         "create-shared-vault", R"({"sharedVaultId":12,"lastUpdatedAt":"s"})",
         "{" FULL APP R"(,"encryptedData":"e","sharedVaultName":"Team","encryptedSharedVaultKey":"sealed-key"})"},
        {"deleteSharedVaultData", CALL(deleteSharedVaultData(12)), "delete-shared-vault", "",
         "{" FULL APP R"(,"sharedVaultId":12})"},
        {"renameSharedVaultData", CALL(renameSharedVaultData(12, "New")), "rename-shared-vault", "",
         "{" FULL APP R"(,"sharedVaultId":12,"newName":"New"})"},
        {"getRecipientsForSharedVaults", CALL(getRecipientsForSharedVaults(12)),
         "get-recipients-for-shared-vault", R"({"recipients":[]})",
         "{" FULL APP R"(,"sharedVaultId":12})"},
        {"removeRecipientsFromSharedVault",
         [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
             // The identifiers follow sharedVaultId in this frame; in
             // update-recipients-rights-on-shared-vault they come before it.
             std::vector<std::int64_t> ids{4, 5};
             auto running = api->removeRecipientsFromSharedVault(12, ids);
             co_await running;
         },
         "remove-recipients-from-shared-vault", "",
         "{" FULL APP R"(,"sharedVaultId":12,"recipientIds":[4,5]})"},
        {"getMatchingEmailAddressesForSharing", CALL(getMatchingEmailAddressesForSharing("bo")),
         "get-matching-email-addresses-for-sharing", R"({"emails":[]})",
         "{" FULL APP R"(,"emailAddressSearch":"bo","searchSession":null})"},
        {"addRecipientToSharedVault",
         CALL(addRecipientToSharedVault(12, 9, "sealed-key", AccessLevel::BlindAccess)),
         "add-recipient-to-shared-vault", "",
         "{" FULL APP R"(,"sharedVaultId":12,"recipientId":9,"encryptedSharedVaultKey":"sealed-key","accessLevel":"blind"})"},
        {"getRecipientPublicKey", CALL(getRecipientPublicKey("bo@example.org")),
         "get-recipient-public-key", R"({"id":9,"publicKey":"pk"})",
         "{" FULL APP R"(,"emailAddress":"bo@example.org"})"},
        {"updateRecipientsRightsOnSharedVault",
         [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
             // The recipients come first in this frame although the body is otherwise close to the
             // removal above. The access level is sent as a short text: EditorAccess becomes
             // "editor", as BlindAccess becomes "blind" in the row that adds a recipient.
             std::vector<std::int64_t> ids{4};
             auto running =
                 api->updateRecipientsRightsOnSharedVault(ids, 12, AccessLevel::EditorAccess);
             co_await running;
         },
         "update-recipients-rights-on-shared-vault", "",
         "{" FULL APP R"(,"recipientIds":[4],"sharedVaultId":12,"updatedAccessLevel":"editor"})"},
        {"updateShamirBackup",
         [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
             // From this row to finishShamirRecovery the frames hold FULL without APP, so these
             // requests carry no appVersion. Adding the version to a common frame for all
             // endpoints would break them.
             std::vector<ShamirHolderShare> shares{{8, {"a", "b"}}};
             auto running = api->updateShamirBackup(3, shares);
             co_await running;
         },
         "update-shamir-backup", "",
         "{" FULL R"(,"shamirConfigId":3,"holderShares":[)" +
             json::serialize(ShamirHolderShare{8, {"a", "b"}}.toJson()) + "]}"},
        {"sendSecurityAlertForBrokenChainIntegrity",
         CALL(sendSecurityAlertForBrokenChainIntegrity("chain")), "shamir-security-alert", "",
         "{" FULL R"(,"brokenShamirChain":"chain","bankName":"Acme Bank","bankUrl":")" +
             std::string("SERVER") + R"("})"},
        {"signShamirConfigChange",
         CALL(signShamirConfigChange(false, 3, "sig", "2026-01-02T03:04:05.000Z")),
         "sign-shamir-config-change", "",
         "{" FULL R"(,"shamirConfigId":3,"signedAt":"2026-01-02T03:04:05.000Z","approved":false,"signature":"sig"})"},
        {"denyShamirRequestApproval", CALL(denyShamirRequestApproval(8, 3)),
         "deny-shamir-request-approval", "", "{" FULL R"(,"targetVaultId":8,"shamirConfigId":3})"},
        {"openShamirShares",
         [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
             // Unlike updateShamirBackup, which sends objects, the opened shares go out as a plain
             // list of texts.
             std::vector<std::string> shares{"s1"};
             auto running = api->openShamirShares(8, 3, shares);
             co_await running;
         },
         "open-shamir-shares", "",
         "{" FULL R"(,"targetVaultId":8,"shamirConfigId":3,"openShares":["s1"]})"},
        {"finishShamirRecovery", CALL(finishShamirRecovery()), "finish-shamir-recovery", "",
         "{" FULL "}"},
        {"getAuthorizedDevices", CALL(getAuthorizedDevices()), "get-authorized-devices",
         R"({"devices":[]})", "{" FULL APP "}"},
        {"revokeAnyDeviceWhithFullAuthentication",
         CALL(revokeAnyDeviceWhithFullAuthentication("device-9")), "revoke-device", "",
         "{" FULL APP R"(,"deviceToDelete":"device-9"})"},
        {"getUrlList", CALL(getUrlList()), "url-list", R"({"urlList":[]})", "{" FULL APP "}"},
        {"requestDeviceAccess",
         CALL(requestDeviceAccess("PC", "device-public", "Desktop", InstallType::store,
                                  std::string("openid-1"), "Windows 11")),
         "request-device-access", R"({"authorizationStatus":"MAIL_SENT"})",
         "{" DEVICE R"(,"deviceName":"PC","deviceType":"Desktop","osFamily":"windows",)"
         R"("osNameAndVersion":"Windows 11","installType":"store","appVersion":"6.2.0",)"
         R"("devicePublicKey":"device-public","openidSession":"openid-1"})"},
        {"getProConfig",
         [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
             // A static call that needs only the server's address. Its body is an empty object, so
             // neither the user nor the device is named.
             auto running = TessalyProApi::getProConfig(api->description().serverUrl());
             co_await running;
         },
         "bank-config", R"({"bankName":"Acme"})", "{}"},
        {"authenticateWithOpenidAuthCode",
         [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
             // Also static, so the frame holds the sign-on values in place of the user and device.
             // The completion is where a refusal would be delivered; this row's reply is a
             // success.
             SharedCompletion<std::string> failure;
             auto running = TessalyProApi::authenticateWithOpenidAuthCode(
                 "auth-code", api->description().serverUrl(), "verifier", "nonce-1", failure,
                 "https://idp.example.org/.well-known/openid-configuration");
             co_await running;
         },
         "authenticate-with-openid-auth-code", R"({"openidSession":"s","email":"a@x.org"})",
         R"({"openidConfigurationUrl":"https://idp.example.org/.well-known/openid-configuration",)"
         R"("scope":"openid email","authCode":"auth-code","redirectUri":"tessaly://openidconnect/",)"
         R"("codeVerifier":"verifier","nonce":"nonce-1"})"},
    };
}

// Runs one test per row of sentBodies, each with a fresh fixture and so with an empty list of
// requests.
class SentBody : public ProApiTest, public ::testing::WithParamInterface<Sent> {};

TEST_P(SentBody, IsExactlyTheEndpointsFrame)
{
    const Sent& row = GetParam();
    m_server.script(row.endpoint, {{200, row.reply}});
    runTask(row.call(m_api));
    // Exactly one request: with the session still null, these calls do not authenticate first.
    ASSERT_EQ(m_server.requests().size(), 1u);
    EXPECT_EQ(m_server.requests()[0].path, "/api2/" + row.endpoint);
    std::string expected = row.body;
    // Only the security alert row holds the marker. The 6 is the length of the word SERVER, so the
    // two have to change together.
    if (const auto at = expected.find("SERVER"); at != std::string::npos) {
        expected.replace(at, 6, m_server.url());
    }
    // Whole texts are compared, so a changed key order, a dropped null or an added space fails as
    // much as a wrong value.
    EXPECT_EQ(m_server.requests()[0].body, expected);
}

INSTANTIATE_TEST_SUITE_P(Endpoints, SentBody, ::testing::ValuesIn(sentBodies()),
                         [](const auto& info) { return info.param.name; });

// These two endpoints work with a session proven by the device alone. Their bodies leave out
// deviceSession and appVersion, put their own keys after the identity and end with
// deviceOnlySession, which is the same for both calls.
TEST_F(ProApiTest, DeviceOnlyRequestsCarryTheirKeysThenTheSession)
{
    scriptDeviceOnlyAuth("only-1");
    m_server.script("request-shamir-recovery", {{200, ""}});
    m_server.script("get-recovery-key-pair", {{200, R"({"protectedRecoveryKey":"pk"})"}});
    // The arguments and the frame run in opposite order: the protected key pair is passed first
    // but sent after the public key.
    runTask(m_api->requestShamirRecovery("protected", "public"));
    EXPECT_EQ(runTask(m_api->getRecoveryKeyPair("answer")), "pk");
    EXPECT_EQ(m_server.requestsTo("request-shamir-recovery").at(0).body,
              "{" DEVICE R"(,"publicKey":"public","protectedKeyPair":"protected","deviceOnlySession":"only-1"})");
    EXPECT_EQ(m_server.requestsTo("get-recovery-key-pair").at(0).body,
              "{" DEVICE R"(,"passwordChallengeResponse":"answer","deviceOnlySession":"only-1"})");
}

// --- Replies -------------------------------------------------------------------------------------

TEST_F(ProApiTest, ChallengesOfAVaultWithoutDataAndOfAVaultWithData)
{
    // The "error" key does not mean failure here. "empty_data" says that the vault has no data
    // yet, so there is only a device challenge to sign. The second reply gives both challenges
    // along with what the password derivation needs; it names no data format, and the result has
    // deprecatedP002.
    m_server.script("get-authentication-challenges",
                    {{200, R"({"error":"empty_data","deviceChallenge":"AAAA"})"},
                     {200, R"({"deviceChallenge":"AAAA","passwordChallenge":"BBBB",)"
                           R"("passwordDerivationSalt":"CCCC","derivationAlgorithm":"argon2id13",)"
                           R"("cpuCost":2,"memoryCost":8192,"hasPasswordBackup":true})"}});
    EXPECT_EQ(runTask(m_api->getAuthenticationChallenges()),
              AuthenticationChallenges(DeviceChallenge{"AAAA"}));
    EXPECT_EQ(runTask(m_api->getAuthenticationChallenges()),
              AuthenticationChallenges(DeviceAndPasswordChallenge{
                  "AAAA",
                  {"BBBB", "CCCC", PasswordEncryptedDataFormat::deprecatedP002, "argon2id13", 2, 8192},
                  true}));
}

TEST_F(ProApiTest, ABlockedAuthenticationCarriesItsRetryDate)
{
    m_server.script("authenticate",
                    {{200, R"({"error":"blocked","nextRetryDate":"2030-01-02T03:04:05.000Z"})"}});
    // The exception is caught by hand because its content matters and not only its type. FAIL
    // inside the try block covers the case where nothing is thrown.
    try {
        runTask(m_api->authenticate("d", "p"));
        FAIL() << "no failure";
    } catch (const AuthBlockedException& blocked) {
        EXPECT_EQ(blocked.nextRetryDate(), DateTime::parse("2030-01-02T03:04:05.000Z"));
    }
    // The refusal is logged, with the server's error text at the end, as well as thrown.
    EXPECT_EQ(m_reporter->logs.back(), "authenticate error: blocked");
}

TEST_F(ProApiTest, AnEmptyAuthenticationAnswerNamesTheUserAndDevice)
{
    // An empty body with status 200 is still a failure, since there is no session to read from it.
    m_server.script("authenticate", {{200, ""}});
    try {
        runTask(m_api->authenticate("d", "p"));
        FAIL() << "no failure";
    } catch (const UnexpectedApiResult& error) {
        EXPECT_EQ(error.detail(), "when trying to authenticate ada@example.org on device device-7");
    }
    m_server.script("update-vault-data", {{200, ""}});
    try {
        runTask(m_api->updateVaultData("e", "s", {}, VaultStats()));
        FAIL() << "no failure";
    } catch (const UnexpectedApiResult& error) {
        // The wording differs from the one for authentication: this one names the endpoint, so the
        // request can be told from the message alone.
        EXPECT_EQ(error.detail(),
                  "when trying to update-vault-data for ada@example.org on device device-7");
    }
}

TEST_F(ProApiTest, AnUnreadableVaultIsReportedThenUnexpected)
{
    // A number where the text should be makes the reading fail. The reading error goes to the
    // reporter, and the caller sees only UnexpectedApiResult.
    m_server.script("get-vault-data", {{200, R"({"encryptedData":3})"}});
    EXPECT_THROW(runTask(m_api->getVaultData()), UnexpectedApiResult);
    ASSERT_EQ(m_reporter->reports.size(), 1u);
    EXPECT_EQ(m_reporter->reports[0].context, "TessalProApiAuthentication.getVaultData");
}

// A channel answer with status 200. The body is a parameter by value, so the coroutine owns it
// while it runs.
QCoro::Task<std::optional<ChannelMap>> answeredWith(std::string body)
{
    ChannelMap reply{{"success", true}, {"responseStatusCode", std::int32_t(200)}};
    // Set by assignment and not in the braces above, because the elements of an initializer list
    // are const and can only be copied, which for a whole vault would spoil the measurement below.
    reply["responseContent"] = std::move(body);
    co_return std::move(reply);
}

// A reply holding a whole vault: its text is written into the reply's own body once read, not
// into a block of its own; a reply refused after its text was read keeps its body for the report.
TEST_F(ProApiTest, AVaultTextIsTakenOutOfItsReplyWithoutAFreshCopy)
{
    // 8 << 20 is 8,388,608 letters, and the 11 characters in front make 8,388,619 bytes, large
    // enough for one extra copy to stand out from the small allocations around it.
    const std::string vaultText = "formatP003-" + std::string(8 << 20, 'A');
    const std::string framed = R"({"encryptedData":")" + vaultText + R"(","lastUpdatedAt":"stamp-1",)"
                               R"("sharedVaults":[],"allowedToExport":true,"allowedOffline":true,)"
                               R"("needsPasswordBackup":false})";
    // The same text, but with a number as lastUpdatedAt, so the reply is refused.
    const std::string refused = R"({"encryptedData":")" + vaultText + R"(","lastUpdatedAt":3})";
    auto body = std::make_shared<std::string>(framed);
    // Takes the place of the test server for this test. The string is moved out on each call, so
    // no second copy is alive while the reply is read, and the pointer is shared so that the test
    // can fill it again before the next call.
    NativeProxiedHttpRequest::setNativeRequestChannel(
        [body](NativeHttpRequest) { return answeredWith(std::move(*body)); });

    std::optional<ProDataResponse> vault;
    std::size_t bytes = 0;
    {
        // Counting starts after the large strings are built and stops before they are compared, so
        // only the call itself is measured. The count is read before the block ends because the
        // counter does not outlive it.
        const AllocationCount count;
        vault = runTask(m_api->getVaultData());
        bytes = count.bytes();
    }
    EXPECT_EQ(vault->encryptedData, vaultText);
    EXPECT_EQ(vault->lastUpdatedAt, "stamp-1");
    // The reply's tree holds the text once; a fresh copy would take as much again.
    EXPECT_LT(bytes, vaultText.size() * 3 / 2) << "the vault's text is " << vaultText.size() << " bytes";

    *body = refused;
    try {
        runTask(m_api->getVaultData());
        FAIL() << "no failure";
    } catch (const UnexpectedApiResult& error) {
        // The whole text has to match, so a body left with a gap where the vault's text was taken
        // out would fail here.
        EXPECT_EQ(error.body(), refused);
    }
}

TEST_F(ProApiTest, PublicKeyMatchesReadNullAsFalse)
{
    // A null match must not count as a match, or a key the server does not confirm would pass for
    // a good one.
    m_server.script("check-user-public-keys",
                    {{200, R"({"matchesSharingPublicKey":true,"matchesSigningPublicKey":null})"}});
    EXPECT_EQ(runTask(m_api->checkMyPublicKeys("sk", "gk")), (ProPublicKeysResponse{true, false}));
}

TEST_F(ProApiTest, ColleagueSearchesChainTheirSearchSession)
{
    // The first search sends a null session and gets "search-1", and the second sends it back. The
    // second reply names no session, and the api object keeps the one it has.
    m_server.script("get-matching-email-addresses-for-sharing",
                    {{200, R"({"emails":["bob@example.org"],"searchSession":"search-1"})"},
                     {200, R"({"emails":[]})"}});
    EXPECT_EQ(runTask(m_api->getMatchingEmailAddressesForSharing("bo")),
              std::vector<std::string>{"bob@example.org"});
    runTask(m_api->getMatchingEmailAddressesForSharing("bob"));
    const auto requests = m_server.requestsTo("get-matching-email-addresses-for-sharing");
    EXPECT_TRUE(requests[0].at("searchSession").is_null());
    EXPECT_EQ(requests[1].text("searchSession"), "search-1");
    EXPECT_EQ(m_api->searchSession(), "search-1");
}

// One configuration as the server lists it. createdAt goes only into the outer object; the date
// inside the change is fixed, so a bad date makes just the outer field unreadable.
std::string shamirConfig(int id, const std::string& createdAt)
{
    // The change is JSON carried inside a JSON text, so its quotes are escaped. In a raw string
    // the backslashes stay as they are and end up in the reply.
    const std::string change =
        R"({\"previousShamirConfig\":null,\"thisShamirConfig\":{\"configId\":)" +
        std::to_string(id) +
        R"(,\"configName\":\"c\",\"bankPublicId\":\"b\",\"createdAt\":\"2026-01-01T00:00:00.000Z\",)"
        R"(\"minShares\":1,\"supportEmail\":\"s@x.org\",\"creatorEmail\":\"c@x.org\",\"shareholders\":[]}})";
    return R"({"id":)" + std::to_string(id) +
           R"(,"name":"c","minShares":1,"supportEmail":"s@x.org","bankPublicId":"b","createdAt":")" +
           createdAt + R"(","change":")" + change +
           R"(","changeSignatures":[],"holders":[],"needsUpdate":false})";
}

TEST_F(ProApiTest, ShamirConfigurationsWithAnUnreadableDateAreLeftOutAndReported)
{
    // Only the middle entry has a date that cannot be read. It is left out with one report, and
    // its neighbours keep their order.
    m_server.script("get-shamir-configs",
                    {{200, "[" + shamirConfig(1, "2026-01-01T00:00:00.000Z") + "," +
                               shamirConfig(2, "yesterday") + "," +
                               shamirConfig(3, "2026-02-01T00:00:00.000Z") + "]"}});
    const auto configs = runTask(m_api->getShamirConfigs());
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].id, 1);
    EXPECT_EQ(configs[1].id, 3);
    ASSERT_EQ(m_reporter->reports.size(), 1u);
    EXPECT_EQ(m_reporter->reports[0].context, "TessalyProApiShamir.getShamirConfigs");

    // The 7 is the length of the text "id":4, with its quotes, colon and comma, so the object
    // stays valid JSON. The configId in the change is not hit, because its quotes are escaped.
    std::string missingId = shamirConfig(4, "2026-01-01T00:00:00.000Z");
    missingId.replace(missingId.find(R"("id":4,)"), 7, "");
    m_server.script("get-shamir-configs", {{200, "[" + missingId + "]"}});
    // A missing id is not treated like an unreadable date: the whole call fails instead of leaving
    // the entry out.
    EXPECT_THROW(runTask(m_api->getShamirConfigs()), JsonReadError);
}

TEST_F(ProApiTest, RecoveryStatusesAndAccessResults)
{
    scriptDeviceOnlyAuth("only-1");
    // A refused recovery is not a type of its own but a MissingShares with isRefused set. When no
    // request is pending, the status is RecoveryNotStarted and not an error.
    m_server.script("get-shamir-recovery-status",
                    {{200, R"({"status":"refused","supportEmail":"s@x.org"})"},
                     {200, R"({"status":"no_pending_recovery_request"})"}});
    const ShamirRecoveryStatus refused = runTask(m_api->getShamirRecoveryStatus());
    // Has to stop the test on failure, because std::get on another alternative would throw.
    ASSERT_TRUE(std::holds_alternative<MissingShares>(refused));
    EXPECT_TRUE(std::get<MissingShares>(refused).isRefused);
    EXPECT_TRUE(std::holds_alternative<RecoveryNotStarted>(runTask(m_api->getShamirRecoveryStatus())));

    // The replies are used in order, so they have to match the order of the results in the loop
    // below.
    m_server.script("request-device-access", {{200, R"({"authorizationStatus":"AUTHORIZED"})"},
                                              {200, R"({"authorizationStatus":"PENDING"})"},
                                              {200, R"({"authorizationStatus":"MAIL_SENT"})"}});
    for (const auto expected : {DeviceAccessRequestResult::authorized,
                                DeviceAccessRequestResult::pending,
                                DeviceAccessRequestResult::mailSent}) {
        EXPECT_EQ(runTask(m_api->requestDeviceAccess("PC", "pk", "Desktop", InstallType::msi,
                                                     std::nullopt, "Windows 11")),
                  expected);
    }
    // Without an OpenID session the key is left out, while the colleague search sends its missing
    // session as null.
    EXPECT_FALSE(m_server.requestsTo("request-device-access").at(0).has("openidSession"));
}

TEST_F(ProApiTest, ListsAreReadFromTheirKeys)
{
    // The status is 400, and the list is read all the same. A null osFamily and installType are
    // accepted, and the system's text is taken from the key osVersion although the field is named
    // osNameAndVersion.
    m_server.script("get-authorized-devices",
                    {{400, R"({"devices":[{"deviceName":"PC","deviceId":"d1",)"
                           R"("createdAt":"2026-01-01T00:00:00.000Z","deviceType":"Desktop",)"
                           R"("osFamily":null,"osVersion":"Windows 10","installType":null,)"
                           R"("appVersion":"6.1.0"}]})"}});
    const auto devices = runTask(m_api->getAuthorizedDevices());
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].deviceId, "d1");
    EXPECT_EQ(devices[0].osNameAndVersion, "Windows 10");

    m_server.script("url-list",
                    {{200, R"({"urlList":[{"name":"Intranet","url":"https://intra.example.org"}]})"}});
    const auto urls = runTask(m_api->getUrlList());
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].url, "https://intra.example.org");

    // Only the name is given; the other fields take their defaults, which are no value, false and
    // an empty list.
    m_server.script("bank-config", {{200, R"({"bankName":"Acme"})"}});
    EXPECT_EQ(runTask(TessalyProApi::getProConfig(m_server.url())),
              (ProConfigResponse{std::nullopt, "Acme", false, {}}));

    m_server.script("create-shared-vault", {{200, R"({"sharedVaultId":12,"lastUpdatedAt":"s1"})"}});
    EXPECT_EQ(runTask(m_api->createProSharedVault("e", "k", "Team")),
              (CreatedProSharedVault{12, "s1"}));
}

TEST_F(ProApiTest, AnOpenIdRefusalFailsThePendingSignOnAndGivesNothing)
{
    // Stands for a sign-on that is still waiting somewhere else. The refusal reaches it through
    // this completion, while the caller gets an empty result and no exception.
    SharedCompletion<std::string> failure;
    m_server.script("authenticate-with-openid-auth-code",
                    {{200, R"({"error":"authentication_failed"})"}});
    const auto result = runTask(TessalyProApi::authenticateWithOpenidAuthCode(
        "code", m_server.url(), "verifier", "nonce", failure, "https://idp.example.org/conf"));
    EXPECT_FALSE(result.has_value());
    // Has to hold before the wait below, which would otherwise have nothing to end it.
    ASSERT_TRUE(failure.isCompleted());
    EXPECT_EQ(runTask(failure.wait()), "authentication_failed");
    // The log line has the same form as for a blocked password authentication.
    EXPECT_EQ(m_reporter->logs.back(), "authenticate error: authentication_failed");
}

}  // namespace
}  // namespace tessaly::testing

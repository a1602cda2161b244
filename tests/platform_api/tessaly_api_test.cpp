/*
 * Pins down how TessalyApi speaks to the server: the path, the exact JSON text of a request, and
 * the way a reply turns into a result or an exception. A test scripts an answer, runs a call on a
 * fresh TessalyApi and then looks at the last request the server received. Replies are mostly
 * covered by two tables that share one parameterised test, each row pairing a prepared call with a
 * status, a body and the expected outcome. Event uploads have tests of their own, because their
 * bodies are written as text piece by piece.
 */
#include "platform/api/personal/tessaly_api.h"

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api_test_support.h"
#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "core/unimplemented_error.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

constexpr const char* kVersion = "7.5.0";

class TessalyApiTest : public ApiTest {
protected:
    // Makes a new object on each use. In runTask(api().method()) the temporary lives until the
    // whole expression is done, so the task can use it to its end.
    TessalyApi api() const { return TessalyApi(kVersion, server.baseUrl()); }

    // The body the last request carried, as text.
    std::string sentBody() { return server.lastRequest().body.toStdString(); }
    std::string sentTarget() { return server.lastRequest().target.toStdString(); }

    ScriptedServer server;
};

// Bodies are compared as whole strings, so key order matters as well as content: appVersion comes
// first in each of them. Some operations live under /api and others under /api2, and mixing the
// two up would show in the target.
TEST_F(TessalyApiTest, VersionOneAndTwoPathsWithTheAppVersionFirst)
{
    server.answer(200, R"({"minimumAllowedAppVersion":"7.0.0","mostRecentVersionByPlatform":{"windows":"7.6.0"},)"
                       R"("appVersionCheckIntervalInMinutes":60})");
    const AppVersionInformationsDto versions = runTask(api().fetchAppVersionInformations());
    EXPECT_EQ(versions.minimumAllowedAppVersion, "7.0.0");
    EXPECT_EQ(sentTarget(), "/api2/get-app-versions");
    EXPECT_EQ(sentBody(), R"({"appVersion":"7.5.0"})");

    server.answer(204, "");
    // For both checks a 204 without a body means yes. A 200 with an empty object means no, as
    // SmallEndpointAnswers shows.
    EXPECT_TRUE(runTask(api().checkIsPro("https://pro.example/acme")));
    EXPECT_EQ(sentTarget(), "/api/checkIsPro");
    EXPECT_EQ(sentBody(), R"({"appVersion":"7.5.0","proUrl":"https://pro.example/acme"})");

    EXPECT_TRUE(runTask(api().checkIsPartner("https://partner.example")));
    EXPECT_EQ(sentTarget(), "/api/checkPartner");
    // The same version goes out twice here, as appVersion and again as baseVersion.
    EXPECT_EQ(sentBody(), R"({"appVersion":"7.5.0","dataReceiverUrl":"https://partner.example","baseVersion":"7.5.0"})");

    server.answer(200, R"({"insertedEventIdsMap":{}})");
    // Empty lists are still sent, as [] and not left out, and an empty map in the reply is a valid
    // answer.
    EXPECT_TRUE(runTask(api().updatePersoVaultEvents("v", "code", 2, {}, {})).empty());
    EXPECT_EQ(sentTarget(), "/api2/update-perso-vault-events");
    EXPECT_EQ(sentBody(), R"({"appVersion":"7.5.0","vaultSyncId":"v","syncAuthCode":"code","deviceIndex":2,)"
                          R"("encryptedEventsQueue":[],"encryptedMissingEvents":[]})");

    server.answer(201, R"({"syncId":"s1","expirationDate":"2026-01-01T10:00:00.000Z"})");
    // The auth code is passed before the vault, while the body lists the vault first. Both are
    // plain strings, so swapping them would compile; the distinct values "auth" and "vault" make a
    // mix-up visible in the expected body.
    runTask(api().sendPhysicalTransferEncryptedData("enc", "P1", PhysicalDataTransferType::passwordRecovery, 3,
                                                    "auth", "vault"));
    EXPECT_EQ(sentTarget(), "/api2/sendEncryptedDataForOneTimeSync");
    EXPECT_EQ(sentBody(), R"({"appVersion":"7.5.0","encryptedData":"enc","syncCode":"P1",)"
                          R"("syncType":"PASSWORD_RECOVERY","vaultSyncId":"vault","vaultAuthCode":"auth","deviceIndex":3})");
}

TEST_F(TessalyApiTest, EventUploadsCarryTheQueueAndTheMissingEventsInOrder)
{
    server.answer(200, R"({"insertedEventIdsMap":{"0":12,"1":13}})");
    const TessalyApi::InsertedEventIdsMap inserted = runTask(api().updateSharedVaultEvents(
        "v", "code", 1, "sv", {{0, "q0"}, {1, "q1"}}, {{4, "m4"}}));
    // JSON object keys are text, so "0" and "1" are parsed into numbers: the event queued as 0 is
    // paired with 12 and the one queued as 1 with 13.
    EXPECT_THAT(inserted, ElementsAre(Pair(0, 12), Pair(1, 13)));
    EXPECT_EQ(sentTarget(), "/api2/update-shared-vault-events");
    // Queued events carry a tempId, while missing events carry an eventIndex. The vault fields are
    // named differently too: vaultId and vaultAuthCode here, vaultSyncId and syncAuthCode in the
    // personal upload.
    EXPECT_EQ(sentBody(), R"({"appVersion":"7.5.0","vaultId":"v","vaultAuthCode":"code","deviceIndex":1,)"
                          R"("sharedVaultId":"sv","encryptedEventsQueue":[{"tempId":0,"encryptedData":"q0"},)"
                          R"({"tempId":1,"encryptedData":"q1"}],"encryptedMissingEvents":[{"eventIndex":4,"encryptedData":"m4"}]})");

    // The two bad maps fail in different ways: a key that is not a number raises FormatException,
    // and a number sent as text raises JsonReadError.
    server.answer(200, R"({"insertedEventIdsMap":{"first":12}})");
    EXPECT_THROW(runTask(api().updatePersoVaultEvents("v", "code", 1, {{0, "q0"}}, {})), FormatException);
    server.answer(200, R"({"insertedEventIdsMap":{"0":"12"}})");
    EXPECT_THROW(runTask(api().updatePersoVaultEvents("v", "code", 1, {{0, "q0"}}, {})), JsonReadError);
}

// An upload is written as text item by item as its events are sealed: byte for byte the body
// built as JSON values and serialised, whatever the texts hold.
TEST_F(TessalyApiTest, EventUploadsWrittenItemByItemAreTheBodiesBuiltAsValues)
{
    struct Case {
        const char* name;
        std::vector<EncryptedEventQueueItem> queue;
        std::vector<EncryptedEvent> missing;
    };
    // The rows look for places where hand-written text could differ from the serialiser: commas
    // around empty and single lists, items out of numeric order, characters that need escapes
    // beside ones that do not, and the largest and smallest 64-bit identifiers. The space after
    // \xa1 is needed, since the d and e of "del" are hex digits and would be read as part of that
    // escape.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"queue only", {{0, "formatK002$bm9uY2U=$c2VhbGVk/+=="}, {1, "q1"}}, {}},
        {"missing only", {}, {{7, "m7"}, {0, ""}}},
        {"both", {{0, "q0"}}, {{3, "m3"}, {1, "m1"}}},
        {"escapes", {{0, "quote \" backslash \\ slash / tab \t line \n control \x01\x1f"}},
         {{-1, "\u00e9t\u00e9 \xf0\x9f\x92\xa1 del \x7f"}}},
        {"large identifiers", {{std::numeric_limits<std::int64_t>::max(), "a"}},
         {{std::numeric_limits<std::int64_t>::min(), "b"}}},
    };
    for (const Case& c : cases) {
        server.answer(200, R"({"insertedEventIdsMap":{}})");
        // The vault id holds a quote and the code ends in a backslash, so the fields in front of
        // the lists are tested for escaping too.
        runTask(api().updatePersoVaultEvents("v\"1", "code\\", 2, c.queue, c.missing));
        // The expected side is serialised from values and compared as text; comparing parsed
        // values would hide a difference in key order or escapes.
        EXPECT_EQ(sentBody(), json::serialize(boost::json::object{{"appVersion", kVersion},
                                                                  {"vaultSyncId", "v\"1"},
                                                                  {"syncAuthCode", "code\\"},
                                                                  {"deviceIndex", 2},
                                                                  {"encryptedEventsQueue", json::toValue(c.queue)},
                                                                  {"encryptedMissingEvents", json::toValue(c.missing)}}))
            << c.name;

        server.answer(200, R"({"insertedEventIdsMap":{}})");
        // Repeats the row for the shared vault, whose body has one more field, sharedVaultId,
        // before the lists, here with a letter outside ASCII.
        runTask(api().updateSharedVaultEvents("v", "code", 1, "s\u00e9", c.queue, c.missing));
        EXPECT_EQ(sentBody(), json::serialize(boost::json::object{{"appVersion", kVersion},
                                                                  {"vaultId", "v"},
                                                                  {"vaultAuthCode", "code"},
                                                                  {"deviceIndex", 1},
                                                                  {"sharedVaultId", "s\u00e9"},
                                                                  {"encryptedEventsQueue", json::toValue(c.queue)},
                                                                  {"encryptedMissingEvents", json::toValue(c.missing)}}))
            << c.name;
    }
}

TEST_F(TessalyApiTest, AnUploadGoesOnlyWhereItWasStartedFor)
{
    // The upload object remembers which kind of vault it was started for. Both kinds have the same
    // type, so handing one to the other operation compiles and is refused only at run time, with
    // std::logic_error.
    EventUploadText perso = api().startPersoVaultEventsUpload("v", "code", 1);
    perso.addQueued(0, "q0");
    EXPECT_THROW(runTask(api().updateSharedVaultEvents(std::move(perso))), std::logic_error);
    EventUploadText shared = api().startSharedVaultEventsUpload("v", "code", 1, "sv");
    shared.addMissing(2, "m2");
    // Queued events come before missing ones in the body, and the text is written in that order,
    // so once a missing event is in, the queue can take no more.
    EXPECT_THROW(shared.addQueued(0, "q0"), std::logic_error);
    EXPECT_THROW(runTask(api().updatePersoVaultEvents(std::move(shared))), std::logic_error);
    // The misuse is noticed before anything is sent.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TessalyApiTest, ContactSupportSendsTheBuildNumberInPlaceOfTheFrameVersion)
{
    server.answer(204, "");
    ContactSupportRequest request;
    request.isPro = true;
    request.bankName = "Acme";
    request.osNameAndVersion = "Debian 12";
    request.deviceType = "desktop";
    request.deviceName = "laptop";
    request.installType = InstallType::store;
    // Takes the place of kVersion in the body: appVersion goes out as "7.5.0+381" and not "7.5.0".
    request.appVersionWithBuildNumber = "7.5.0+381";
    request.deviceUUID = "d-1";
    request.emailObject = "Sync";
    request.emailAddress = "me@example.com";
    request.emailMessage = "Hello";
    // Newest day first on purpose: the body has to keep this order and not sort the names.
    request.logs = {{"v6-local-2026-01-02.log", "b"}, {"v6-local-2026-01-01.log", "a"}};
    runTask(api().contactSupport(request));

    EXPECT_EQ(sentTarget(), "/api2/contact-support");
    // Fields the request leaves unset, serverUrl and persoVaultUuid, are sent as null and not
    // dropped. The value of osFamily is not set on the request above; the call adds it.
    EXPECT_EQ(sentBody(),
              R"({"appVersion":"7.5.0+381","isPro":true,"bankName":"Acme","serverUrl":null,"osFamily":"windows",)"
              R"("osNameAndVersion":"Debian 12","deviceType":"desktop","deviceName":"laptop","installType":"store",)"
              R"("deviceUUID":"d-1","emailObject":"Sync","emailAddress":"me@example.com","emailMessage":"Hello",)"
              R"("persoVaultUuid":null,"logs":{"v6-local-2026-01-02.log":"b","v6-local-2026-01-01.log":"a"}})");

    // An empty 204 was accepted above, while an empty 302 is refused even though it names no
    // error.
    server.answer(302, "");
    EXPECT_THROW(runTask(api().contactSupport(request)), UnexpectedApiResult);
}

// One operation called with fixed arguments, its result dropped.
using Call = std::function<QCoro::Task<>(TessalyApi)>;

struct ReplyCase {
    // Becomes part of the test's name through the lambda that ends each table, so it must be
    // unique within its table and made of letters and digits.
    const char* name;
    Call call;
    int status;
    QByteArray body;
    Outcome outcome;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReplyCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ReplyCase& c, std::ostream* out)
{
    *out << c.name;
}

// Gives operations with different result types one common type, so they fit in the same table: the
// result is awaited and dropped, while an exception passes through to the caller.
template <class Operation>
Call calling(Operation operation)
{
    // This lambda is a coroutine: its parameter is kept in the coroutine's frame, but the captured
    // operation stays in the closure. The Call must therefore outlive the task it returned, which
    // holds for the table rows, as they own their Call.
    return [operation](TessalyApi api) -> QCoro::Task<> {
        // Holding the task in a variable keeps it alive until the await is over.
        auto running = operation(api);
        co_await running;
    };
}

// The arguments of these calls are fixed, so the scripted reply alone decides the outcome. This
// one decodes its reply even at 200, so an error text found there still raises.
const Call createPersoVault = calling([](const TessalyApi& a) { return a.getVaultSyncID("code"); });
const Call getPersoEvents = calling([](const TessalyApi& a) { return a.getPersoVaultEvents("v", "code", -1, 1); });
// An empty body counts as success, even at 400. A body with content is read even at 200, where
// "device_revoked" raises PersoDeviceRevokedException.
const Call updateStatus = calling([](const TessalyApi& a) { return a.updateDeviceSyncStatus("v", "code", 1, 3, {2}); });
// Success is everything below 300, unread: "not json" passes at 299 and raises FormatException at
// 300.
const Call revokeDevice = calling([](const TessalyApi& a) { return a.revokeDevice(1, 2, "code", "v"); });
// Looks at the status before the body: a 408 raises the timeout exception although its body, "not
// json", could not be decoded.
const Call createShared = calling([](const TessalyApi& a) { return a.createSharedVault("v", "code", 1); });
// Used with a 500 as well, where the server failure is raised below this class and the
// "device_revoked" in the body is not turned into its own exception.
const Call invite = calling([](const TessalyApi& a) { return a.inviteContactToSharedVault("v", "code", 1, "sv", "r", {}); });
// A 200 that carries an error still succeeds, since the body is not read. At 400 a body without an
// error succeeds too, but an empty body at 302 raises FormatException, because there the body must
// be JSON.
const Call removeRecipient =
    calling([](const TessalyApi& a) { return a.removeRecipientFromSharedVault("v", "code", 1, "sv", "w"); });
const Call sharedEvents = calling([](const TessalyApi& a) { return a.getSharedVaultEvents("v", "code", -1, 1, "sv"); });
const Call invitationData =
    calling([](const TessalyApi& a) { return a.getContactInvitationData("v", "code", 1, "i", "P1"); });
const Call contactVault = calling([](const TessalyApi& a) { return a.getContactVaultId("r", "v", "code", 1); });
// Stricter than the vault calls about the error field: a number in its place raises JsonReadError
// here, and UnexpectedApiResult from createPersoVault. Data that is missing or not text is an
// unexpected result.
const Call transferData = calling(
    [](const TessalyApi& a) { return a.getPhysicalTransferEncryptedData("s", "P1", PhysicalDataTransferType::devicePairing); });
// Cancelling counts as done when the reply is empty, even at 404, but a named error raises even at
// 200.
const Call cancelTransfer = calling([](const TessalyApi& a) { return a.cancelPhysicalTransfer("s", "P1"); });
// A 200 with a complete body is refused, as is a 403 whose "device_revoked" is not looked up: 201
// is the status this call accepts.
const Call sendTransfer = calling([](const TessalyApi& a) {
    return a.sendPhysicalTransferEncryptedData("e", "P1", PhysicalDataTransferType::devicePairing, 1, "code", "v");
});
const Call checkIsPro = calling([](const TessalyApi& a) { return a.checkIsPro("https://pro.example"); });
// Despite its name an HTTP redirect is not followed or accepted: 302 is unexpected. The new
// address arrives in the redirectionUrl field of a 200 reply.
const Call redirection = calling([](const TessalyApi& a) { return a.getProServerRedirection("https://pro.example"); });

// Combines the fixture, which brings the server and api(), with access to the current table row.
class TessalyApiReplyTest : public TessalyApiTest, public ::testing::WithParamInterface<ReplyCase> {};

// The text of a refusal is not enough to know the exception; the endpoint counts as well. For
// example "bad_sync_id" raises ContactInvitationRevokedException from invitationData,
// PhysicalTransferBadId from transferData and UnexpectedApiResult from cancelTransfer.
TEST_P(TessalyApiReplyTest, ReadsTheReplyByItsRule)
{
    const ReplyCase& c = GetParam();
    server.answer(c.status, c.body);
    // Stays null when the call returns normally, and that is what the rows with succeeds() are
    // checked against.
    std::exception_ptr failure;
    try {
        runTask(c.call(api()));
    } catch (...) {
        failure = std::current_exception();
    }
    EXPECT_TRUE(c.outcome(failure)) << c.status << " " << c.body.toStdString() << " gave " << describe(failure);
}

// Every refusal text to its exception, through an endpoint that recognises it.
INSTANTIATE_TEST_SUITE_P(
    Refusals, TessalyApiReplyTest,
    ::testing::Values(
        ReplyCase{"deprecated", createPersoVault, 403, R"({"error":"deprecated_app"})", raises<DeprecatedAppException>()},
        ReplyCase{"deviceRevoked", getPersoEvents, 403, R"({"error":"device_revoked"})",
                  raises<PersoDeviceRevokedException>()},
        ReplyCase{"revoked", contactVault, 403, R"({"error":"revoked"})", raises<RevokedContactException>()},
        ReplyCase{"relationshipRevoked", invite, 403, R"({"error":"contact_relationship_revoked"})",
                  raises<RevokedContactException>()},
        ReplyCase{"pending", contactVault, 409, R"({"error":"pending_invitation"})", raises<PendingInvitationException>()},
        ReplyCase{"accessRevoked", sharedEvents, 403, R"({"error":"shared_vault_access_revoked"})",
                  raises<SharedVaultAccessRevokedException>()},
        ReplyCase{"sharedVaultMissing", sharedEvents, 404, R"({"error":"shared_vault_missing_error"})",
                  raises<SharedVaultMissingException>()},
        ReplyCase{"selfInvitation", invitationData, 403, R"({"error":"cannot_self_accept_invitation"})",
                  raises<SelfInvitationException>()},
        ReplyCase{"invitationBadId", invitationData, 404, R"({"error":"bad_sync_id"})",
                  raises<ContactInvitationRevokedException>()},
        ReplyCase{"transferBadId", transferData, 404, R"({"error":"bad_sync_id"})", raises<PhysicalTransferBadId>()},
        ReplyCase{"expired", transferData, 410, R"({"error":"expired"})", raises<PhysicalTransferExpired>()},
        ReplyCase{"consumed", transferData, 409, R"({"error":"already_consumed"})",
                  raises<PhysicalTransferAlreadyConsumed>()},
        ReplyCase{"badCode", transferData, 403, R"({"error":"bad_sync_code"})", raises<PhysicalTransferBadCode>()},
        // A refusal the endpoint does not list, or an unknown one, is unexpected.
        ReplyCase{"unlisted", getPersoEvents, 404, R"({"error":"shared_vault_missing_error"})",
                  raises<UnexpectedApiResult>()},
        ReplyCase{"transferUnlisted", transferData, 403, R"({"error":"device_revoked"})", raises<UnexpectedApiResult>()},
        ReplyCase{"unknown", createPersoVault, 403, R"({"error":"unauthorized"})", raises<UnexpectedApiResult>()},
        ReplyCase{"errorNotText", createPersoVault, 400, R"({"error":3})", raises<UnexpectedApiResult>()},
        ReplyCase{"transferErrorNotText", transferData, 400, R"({"error":3})", raises<JsonReadError>()}),
    [](const auto& info) { return std::string(info.param.name); });

// Each group covers one way of deciding whether the body is read at all, with rows on both sides
// of the decision. To move an operation to another rule, change its rows here as well, since one
// status can mean opposite things: a 200 holding "device_revoked" succeeds for removeRecipient and
// raises for updateStatus.
INSTANTIATE_TEST_SUITE_P(
    ReadingRules, TessalyApiReplyTest,
    ::testing::Values(
        // Always: decoded whatever the status.
        ReplyCase{"alwaysRead", createPersoVault, 200, R"({"vaultSyncId":"v1"})", succeeds()},
        ReplyCase{"alwaysNotJson", createPersoVault, 200, "vault", raises<FormatException>()},
        ReplyCase{"alwaysNotObject", createPersoVault, 200, "[]", raises<JsonReadError>()},
        ReplyCase{"alwaysMistyped", createPersoVault, 200, R"({"vaultSyncId":1})", raises<JsonReadError>()},
        ReplyCase{"alwaysRefusalIn2xx", createPersoVault, 200, R"({"error":"device_revoked"})",
                  raises<PersoDeviceRevokedException>()},
        // Outside 2xx: a 2xx status is success unread; another status is read for "error" only.
        ReplyCase{"outside2xxEmpty204", removeRecipient, 204, "", succeeds()},
        ReplyCase{"outside2xxUnread200", removeRecipient, 200, R"({"error":"device_revoked"})", succeeds()},
        ReplyCase{"outside2xxRefusal", removeRecipient, 400, R"({"error":"device_revoked"})",
                  raises<PersoDeviceRevokedException>()},
        ReplyCase{"outside2xxNoError", removeRecipient, 400, R"({"message":"x"})", succeeds()},
        ReplyCase{"outside2xxNotJson", removeRecipient, 302, "", raises<FormatException>()},
        // From 300.
        ReplyCase{"from300Unread299", revokeDevice, 299, "not json", succeeds()},
        ReplyCase{"from300NotJson", revokeDevice, 300, "not json", raises<FormatException>()},
        ReplyCase{"from300Refusal", revokeDevice, 403, R"({"error":"deprecated_app"})", raises<DeprecatedAppException>()},
        // Non-empty.
        ReplyCase{"nonEmptyEmpty", updateStatus, 400, "", succeeds()},
        ReplyCase{"nonEmptyRefusal", updateStatus, 200, R"({"error":"device_revoked"})",
                  raises<PersoDeviceRevokedException>()},
        ReplyCase{"nonEmptyNoError", updateStatus, 200, R"({})", succeeds()},
        ReplyCase{"cancelAnyStatus", cancelTransfer, 404, "", succeeds()},
        ReplyCase{"cancelRefusal", cancelTransfer, 200, R"({"error":"bad_sync_id"})", raises<UnexpectedApiResult>()},
        // By status.
        ReplyCase{"sharedTimeOut", createShared, 408, "not json", raises<TimeOutAPIException>()},
        ReplyCase{"sharedCreated", createShared, 200, R"({"sharedVaultId":"sv1"})", succeeds()},
        ReplyCase{"sendNot201", sendTransfer, 200, R"({"syncId":"s","expirationDate":"2026-01-01T10:00:00Z"})",
                  raises<UnexpectedApiResult>()},
        ReplyCase{"sendRefusalIgnored", sendTransfer, 403, R"({"error":"device_revoked"})", raises<UnexpectedApiResult>()},
        ReplyCase{"proNotFound", checkIsPro, 404, "", raises<ProServerNotFoundException>()},
        ReplyCase{"proTimeOut", checkIsPro, 408, "", raises<TimeOutAPIException>()},
        ReplyCase{"proOtherError", checkIsPro, 200, R"({"error":"bad_request"})", raises<UnexpectedApiResult>()},
        ReplyCase{"redirectionNotFound", redirection, 404, "", raises<ProServerNotFoundException>()},
        ReplyCase{"redirectionTimeOut", redirection, 408, "", raises<TimeOutAPIException>()},
        ReplyCase{"redirectionOther", redirection, 302, "", raises<UnexpectedApiResult>()},
        ReplyCase{"transferDataNotText", transferData, 200, R"({"data":12})", raises<UnexpectedApiResult>()},
        ReplyCase{"transferDataMissing", transferData, 200, R"({})", raises<UnexpectedApiResult>()},
        ReplyCase{"serverError", invite, 500, R"({"error":"device_revoked"})", raises<ServerInternalErrorException>()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TessalyApiTest, SmallEndpointAnswers)
{
    // This error is an ordinary "no" and gives false, while another error text at the same status,
    // "bad_request" in the table above, raises UnexpectedApiResult.
    server.answer(200, R"({"error":"unregistered_pro"})");
    EXPECT_FALSE(runTask(api().checkIsPro("https://pro.example")));
    server.answer(200, R"({})");
    EXPECT_FALSE(runTask(api().checkIsPro("https://pro.example")));
    EXPECT_FALSE(runTask(api().checkIsPartner("https://partner.example")));

    // Still answered with the empty object scripted above: a reply without redirectionUrl means
    // there is no redirection.
    EXPECT_EQ(runTask(api().getProServerRedirection("https://pro.example")), std::nullopt);
    server.answer(200, R"({"redirectionUrl":"https://new.example/acme"})");
    EXPECT_EQ(runTask(api().getProServerRedirection("https://pro.example")), "https://new.example/acme");

    // An explicit null is read as no backup and is not an error of type.
    server.answer(200, R"({"backups":null})");
    EXPECT_EQ(runTask(api().getContactDataBackups("r", "v", "code", 1)), std::nullopt);
    server.answer(200, R"({"backups":"sealed"})");
    EXPECT_EQ(runTask(api().getContactDataBackups("r", "v", "code", 1)), "sealed");

    server.answer(200, R"({"syncStatus":"COMPLETE"})");
    EXPECT_EQ(runTask(api().getPhysicalTransferStatus("s", "P1")), PhysicalDataTransferStatus::complete);
    // The caller passes no transfer type, yet the body has one: the status query sends NEW_DEVICE
    // by itself.
    EXPECT_EQ(sentBody(), R"({"appVersion":"7.5.0","syncId":"s","syncCode":"P1","syncType":"NEW_DEVICE"})");
    server.answer(200, R"({"syncStatus":"pending"})");
    // Written out as a try block because the message is checked too: it has to name the status
    // text that was not recognised.
    try {
        runTask(api().getPhysicalTransferStatus("s", "P1"));
        ADD_FAILURE();
    } catch (const UnimplementedError& error) {
        EXPECT_STREQ(error.what(), "Unknown TransferStatus pending");
    }

    server.answer(200, R"({"emergencyMessage":null,"emergencyMessageCheckFrequencyMinutes":30})");
    // A null message is accepted, and the check interval beside it is still read.
    EXPECT_EQ(runTask(api().getEmergencyMessage()).emergencyMessageCheckFrequencyInMinutes, 30);
}

// The exception must carry enough to understand the failure without the server: address, status,
// reason and body. The status shows up twice in the text, "403, 403", because the reason phrase is
// the number as well.
TEST_F(TessalyApiTest, UnexpectedAnswersKeepTheWholeExchange)
{
    server.answer(403, R"({"error":"unauthorized"})");
    try {
        runTask(api().getVaultSyncID("code"));
        FAIL();
    } catch (const UnexpectedApiResult& error) {
        EXPECT_EQ(error.url(), server.baseUrl() + "/api2/create-perso-vault");
        EXPECT_EQ(error.statusCode(), 403);
        EXPECT_EQ(error.reasonPhrase(), "403");
        EXPECT_EQ(error.body(), R"({"error":"unauthorized"})");
        EXPECT_EQ(error.toString(), "UnexpectedApiResult: " + server.baseUrl() +
                                        R"(/api2/create-perso-vault returned 403, 403, {"error":"unauthorized"}, -)");
    }
}

TEST_F(TessalyApiTest, RefusedConnectionReachesTheCaller)
{
    // Points at a port where nothing listens, so no reply exists to interpret. The transport
    // exception passes through TessalyApi unchanged and is not turned into UnexpectedApiResult.
    const TessalyApi unreachable(kVersion, "http://127.0.0.1:" + std::to_string(closedPort()));
    EXPECT_THROW(runTask(unreachable.getAllPersoVaultEvents("v", "code")), HttpTransportException);
}

}  // namespace
}  // namespace tessaly::testing

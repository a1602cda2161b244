/*
 * Checks the connector calls against a scripted local server: the route, query and JSON body they
 * send, and the result or exception each status and body turns into. A test sets the answer, runs
 * one call to its end, then looks at the last request the server received. An answer stays in
 * place until the next one is set, so several calls may share it. Deletion is checked apart,
 * because its failures come back as a status and may leave error reports.
 */
#include "platform/api/connector/connector_api.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api_test_support.h"
#include "core/format_exception.h"
#include "core/json_read.h"
#include "model/exceptions/import_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// GoogleTest builds a new fixture for each test, so every test starts with its own server, an
// empty request list and the default answer of 200 with an empty body.
class ConnectorApiTest : public ApiTest {
protected:
    // The partner's base URL as links carry it: a path, a trailing "/" and a stray space.
    std::string partner() const { return server.baseUrl() + "/partner/ "; }

    std::string sentBody() { return server.lastRequest().body.toStdString(); }
    std::string sentTarget() { return server.lastRequest().target.toStdString(); }

    std::vector<SharedFieldStructure> fields() const
    {
        // The type "email" and the key "mail" differ on purpose in spelling, so a body that
        // swapped the two would not match.
        return {SharedFieldStructure{RequestableField::email, "mail", boost::json::object{{"address", "a@b.example"}}}};
    }

    ScriptedServer server;
};

TEST_F(ConnectorApiTest, RequestsGoToTheRouteBelowThePartnerUrlWithoutFrame)
{
    server.answer(200, R"({"connectionToken":"t1","redirectionUri":"https://partner.example/done"})");
    const connector_api::ConnectorConnectResult result =
        runTask(connector_api::connect(partner(), "user-1", "pw", "button-9"));
    EXPECT_EQ(result, (connector_api::ConnectorConnectResult{"t1", "https://partner.example/done"}));
    EXPECT_EQ(sentTarget(), "/partner/connect");
    EXPECT_EQ(sentBody(), R"({"userId":"user-1","password":"pw","buttonId":"button-9"})");
    EXPECT_EQ(server.lastRequest().header("Authorization"), std::nullopt);

    server.answer(200, R"({"userId":"user-2"})");
    EXPECT_EQ(runTask(connector_api::createAccount(partner(), "pw", fields())), "user-2");
    EXPECT_EQ(sentTarget(), "/partner/create-account");
    EXPECT_EQ(sentBody(), R"({"password":"pw","data":[{"type":"email","key":"mail","value":{"address":"a@b.example"}}]})");

    // A 404 with a readable body still counts as a configuration here: the call returns version
    // "3" instead of throwing.
    server.answer(404, R"({"fields":[],"generalConfigVersion":"3"})");
    EXPECT_EQ(runTask(connector_api::getConnectorButtonConfig(partner(), "button-9")).generalConfigVersion, "3");
    EXPECT_EQ(server.lastRequest().method, "GET");
    EXPECT_EQ(sentTarget(), "/partner/button-config?buttonId=button-9");
}

TEST_F(ConnectorApiTest, AButtonIdFromALinkStaysOneQueryValueAndATileSendsNone)
{
    // Left as it is, "&" would begin a second parameter and "#" would cut the rest off as a
    // fragment. They must arrive as %26 and %23, and the space as %20.
    server.answer(200, R"({"fields":[],"generalConfigVersion":"1"})");
    runTask(connector_api::getConnectorButtonConfig(partner(), "a&b c#d"));
    EXPECT_EQ(sentTarget(), "/partner/button-config?buttonId=a%26b%20c%23d");

    server.answer(200, R"({"connectionToken":"t","redirectionUri":"https://partner.example/"})");
    runTask(connector_api::connect(partner(), "u", "pw", std::nullopt));
    // A missing button id is written as null; the key itself stays in the body.
    EXPECT_EQ(sentBody(), R"({"userId":"u","password":"pw","buttonId":null})");
}

TEST_F(ConnectorApiTest, ConnectAndExportRefusals)
{
    server.answer(401, "");
    try {
        runTask(connector_api::connect(partner(), "u", "pw", "b"));
        // Reached when the call returns without throwing, which the catch block alone would let
        // pass unnoticed.
        ADD_FAILURE();
    } catch (const ConnectorAccountConnectionRefusedException& error) {
        EXPECT_EQ(error.statusCode(), 401);
    }
    server.answer(400, R"({"error":"bad"})");
    EXPECT_THROW(runTask(connector_api::connect(partner(), "u", "pw", "b")), JsonReadError)
        << "400 is read as an answer";

    // The 400 answer from above is still set. Connect tried to decode that body, while the export
    // turns the same reply into UnexpectedApiResult.
    EXPECT_THROW(runTask(connector_api::exportAccountWithToken(partner(), "t", "pw")), UnexpectedApiResult);
    server.answer(401, "");
    EXPECT_THROW(runTask(connector_api::exportAccountWithToken(partner(), "t", "pw")),
                 ConnectorAccountConnectionRefusedException);
    server.answer(200, "");
    try {
        runTask(connector_api::exportAccountWithToken(partner(), "t", "pw"));
        ADD_FAILURE();
    } catch (const UnexpectedApiResult& error) {
        EXPECT_EQ(error.detail(), "Empty response body");
    }
    // A null userData is accepted and the user id is still returned.
    server.answer(200, R"({"userId":"u7","userData":null})");
    EXPECT_EQ(runTask(connector_api::exportAccountWithToken(partner(), "t", "pw")).userId, "u7");
    EXPECT_EQ(sentBody(), R"({"connectionToken":"t","newPassword":"pw"})");
}

TEST_F(ConnectorApiTest, CreateAndUpdateRefusals)
{
    server.answer(403, R"({"message":"Account exists"})");
    try {
        runTask(connector_api::createAccount(partner(), "pw", fields()));
        ADD_FAILURE();
    } catch (const ConnectorForbiddenException& error) {
        EXPECT_EQ(error.details(), "Account exists");
    }
    server.answer(403, "Forbidden");
    EXPECT_THROW(runTask(connector_api::createAccount(partner(), "pw", fields())), FormatException)
        << "the body is decoded before the status is looked at";

    // An update is judged by the message in the body more than by the status: 400 with no body and
    // 404 without a message both pass, while 200 with a message is a refusal. A 500 throws even
    // with an empty body.
    server.answer(400, "");
    EXPECT_NO_THROW(runTask(connector_api::updateData(partner(), "u", "pw", fields())));
    server.answer(404, R"({"status":"ignored"})");
    EXPECT_NO_THROW(runTask(connector_api::updateData(partner(), "u", "pw", fields())));
    server.answer(200, R"({"message":"Email refused"})");
    EXPECT_THROW(runTask(connector_api::updateData(partner(), "u", "pw", fields())), ConnectorForbiddenException);
    EXPECT_EQ(sentTarget(), "/partner/update-data");
    server.answer(500, "");
    EXPECT_THROW(runTask(connector_api::updateData(partner(), "u", "pw", fields())), ServerInternalErrorException);
}

TEST_F(ConnectorApiTest, DeletionNeverRaisesAndNeverTakesARefusedLoginForADeletion)
{
    struct Case {
        int status;
        QByteArray body;
        DeletionStatus expected;
        // Contexts of the expected error reports, oldest first; empty when the outcome must go
        // unreported.
        std::vector<std::string> reportContexts;
    };
    const std::string context = "connector_api.deleteAccountAndData";
    // Status names are matched by case, so "pending" is an error although "PENDING" is not. A body
    // that cannot be understood gives one report, and the 503 gives two: one from the request
    // below, then one from the deletion itself.
    const Case cases[] = {
        {200, R"({"deletionStatus":"PENDING"})", DeletionStatus::pending, {}},
        {202, R"({"deletionStatus":"DONE"})", DeletionStatus::done, {}},
        {403, R"({"deletionStatus":"DENIED"})", DeletionStatus::denied, {}},
        // The partner did not recognise the user: its account may well still exist.
        {401, R"({"deletionStatus":"DONE"})", DeletionStatus::error, {}},
        {404, "", DeletionStatus::error, {}},
        {200, R"({"deletionStatus":"pending"})", DeletionStatus::error, {context}},
        {200, "not json", DeletionStatus::error, {context}},
        {503, "", DeletionStatus::error, {"postForJson", context}},
    };
    for (const Case& c : cases) {
        server.answer(c.status, c.body);
        // The recorder lives for the whole test, so reports of the previous case would otherwise
        // be counted again.
        recorder().reports.clear();
        EXPECT_EQ(runTask(connector_api::deleteAccountAndData(partner(), "u", "pw")), c.expected)
            << c.status << " " << c.body.toStdString();
        std::vector<std::string> contexts;
        for (const auto& report : recorder().reports) contexts.push_back(report.context);
        EXPECT_EQ(contexts, c.reportContexts) << c.status << " " << c.body.toStdString();
    }
    EXPECT_EQ(sentTarget(), "/partner/delete-account-and-data");
    EXPECT_EQ(sentBody(), R"({"userId":"u","password":"pw"})");

    // With nothing listening on the port, the call still returns a status. It leaves a single
    // report, unlike the 503 above, which left two.
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort());
    recorder().reports.clear();
    EXPECT_EQ(runTask(connector_api::deleteAccountAndData(closed, "u", "pw")), DeletionStatus::error);
    // ASSERT stops the test here, since the next line reads element 0.
    ASSERT_EQ(recorder().reports.size(), 1u);
    EXPECT_EQ(recorder().reports[0].context, context);
}

}  // namespace
}  // namespace tessaly::testing

// The connector stories against a scripted partner server and the local personal server: which
// way a connector link goes, what the partner is sent, what the vault keeps and what the browser
// opens.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "core/uri.h"
#include "core/uri_component.h"
#include "model/exceptions/import_exceptions.h"
#include "partner_site.h"
#include "platform/http/proxied_request.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/credentials/element_lists.h"
#include "state/credentials/search_state.h"
#include "stories/connectors/connector_stories.h"
#include "support/connector_stories_callbacks.h"
#include "support/run_task.h"
#include "tests/stories/current_vault_fixture.h"
#include "vaults/setup/protocol_link.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Puts the entries in one JSON array so that a test can compare all the shared data with one
// literal. The comparison also fixes the order of the entries and of the keys inside each one,
// because boost::json writes keys in insertion order.
std::string dataText(const ConnectorAccountState& account)
{
    boost::json::array data;
    for (const auto& entry : account.accountData()) data.push_back(entry);
    return boost::json::serialize(data);
}

// Two declared fields, which is where "with 2 fields" in the creation test comes from. The second
// has no "mandatory" key, so the configuration must still be read when that key is absent.
constexpr const char* kButtonConfig =
    R"({"fields":[{"type":"email","key":"mail","mandatory":true},{"type":"firstname","key":"First name"}],)"
    R"("generalConfigVersion":"2"})";

// Runs the connector flows with every user interaction replaced by a callback that appends a line
// to calls, so a test can check both which callbacks ran and in what order. The callbacks are
// static members of ConnectorStories: they are installed before each test and dropped after it,
// and a test may replace one in between.
class ConnectorStoriesTest : public CurrentPersoVaultTest {
protected:
    void SetUp() override
    {
        CurrentPersoVaultTest::SetUp();
        // These answers are only defaults: a later call to answer with the same route replaces the
        // entry, which is how tests script a failure.
        partner.answer("button-config", 200, kButtonConfig);
        partner.answer("connect", 200,
                       R"({"connectionToken":"tok+1","redirectionUri":"https://partner.example/in?x=1"})");
        // Counts the partner checks; changes nothing.
        addFault({{"action", "delay"}, {"ms", 0}, {"times", 0}, {"endpoint", "checkPartner"}});

        // The lambda reads chosenVault when it is called, not when it is installed, so a test can
        // change the choice between two links.
        ConnectorStories::onRequestChooseVault = [this]() -> QCoro::Task<std::pair<std::optional<std::int64_t>, bool>> {
            calls.push_back("choose vault");
            co_return std::pair<std::optional<std::int64_t>, bool>{chosenVault, false};
        };
        ConnectorStories::onNotAPartnerError = [this] { calls.push_back("not a partner"); };
        ConnectorStories::onRequestAccountNameForAutoImport =
            [this](std::optional<std::string> host) -> QCoro::Task<std::optional<std::string>> {
            calls.push_back("title for " + host.value_or("(none)"));
            co_return importTitle;
        };
        ConnectorStories::onImportDataError = [this](const std::string&) { calls.push_back("import error"); };
        ConnectorStories::onAccountCreationError = [this](const std::string&) { calls.push_back("creation error"); };
        ConnectorStories::onAccountCreationSuccess = [this](const std::string& title) {
            calls.push_back("imported " + title);
        };
        ConnectorStories::onGoToCreateConnectorAccount = [this](const std::string& url, const std::string& buttonId,
                                                                const std::vector<ButtonFieldDeclaration>& fields) {
            calls.push_back("create form " + buttonId + " with " + std::to_string(fields.size()) + " fields");
            // The address is checked here and left out of the recorded text, because it contains
            // the port of the test server and could not be written in a literal.
            EXPECT_EQ(url, partner.url());
        };
        ConnectorStories::onConnectError = [this](const std::string& error) {
            calls.push_back("connect error " + error);
        };
        ConnectorStories::onLinkStoryError = [this](const TessalyException* error) {
            // The two forms tell a null error from a real one: a test that expects exactly "link
            // error" also asserts that no exception was passed to the callback.
            calls.push_back(error ? "link error " + error->toString() : "link error");
        };
    }
    void TearDown() override
    {
        // The installed lambdas capture this fixture, so they have to go before it is destroyed; a
        // later call would otherwise reach a dead object.
        forgetConnectorStoriesCallbacks();
        // A successful import or creation leaves the account title in the search state, which
        // outlives the fixture and would carry over into the next test.
        setSearch("");
        CurrentPersoVaultTest::TearDown();
    }

    // Tells the local personal server that the address of this run's partner belongs to a partner.
    // Without this call the partner check answers no and the flow stops at "not a partner". A
    // failed ASSERT here only leaves this method, and the test that called it goes on.
    void registerPartner() const
    {
        const Uri uri = Uri::parse(server->baseUrl() + "/__test__/config").value();
        const auto response = runTask(ProxiedRequest::postForJSON(
            uri, boost::json::object{{"partnerUrls", boost::json::array{boost::json::string(partner.url())}}}));
        ASSERT_EQ(response.statusCode, 200) << response.body;
    }
    // Relies on the zero-delay fault added in SetUp, whose only role is to have its matches
    // counted.
    std::int64_t partnerChecks() const { return faultMatches(); }

    // The partner address has to be encoded to fit in a query value. The extra part is appended as
    // it is, so it must start with "&" and already be encoded: "&connectionToken=t%26k" carries
    // the token "t&k".
    std::string link(const std::string& extra = "") const
    {
        return "tessaly://protocol?url=" + encodeUriComponent(partner.url()) + "&buttonId=b1" + extra;
    }
    // The text must be a valid address, since the parse result is dereferenced unchecked. Tests
    // look at calls and states right after this returns, so the whole flow has to be over by then.
    void follow(const std::string& text) { runTask(ConnectorStories::handleConnectorLink(*Uri::parse(text))); }

    void addAccount(const std::string& login, const std::string& name, const std::string& password)
    {
        runTask(vault->createConnectorAccount(
            {boost::json::object{
                {"type", "email"}, {"key", "mail"}, {"value", {{"address", login + "@mail.example"}}}}},
            login, name, password, partner.url()));
    }
    // Copies the current list at each call. After an import or an edit, call it again rather than
    // keep an earlier result.
    std::vector<std::shared_ptr<const ConnectorAccountState>> accounts() const
    {
        return *connectorAccountListState().value();
    }

    Partner partner;
    BrowserCatcher browser;
    std::vector<std::string> calls;
    // Zero is a real vault identifier, the one removePersoVault(0) takes further down; a cancelled
    // choice is the empty optional.
    std::optional<std::int64_t> chosenVault = 0;
    std::optional<std::string> importTitle = "Imported account";
};

TEST(ConnectorLinks, TheHostAndBothParametersMakeAConnectorLinkWhateverTheScheme)
{
    // The host must be exactly "protocol": "protocols" and "contact-protocol" fail even with both
    // parameters. Parameters count by presence, not by content, so "url=&buttonId=" passes, and
    // neither their order nor an extra one matters.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"tessaly://protocol?url=https%3A%2F%2Fp.example&buttonId=b", true},
        {"https://protocol?url=&buttonId=", true},
        {"other://protocol?buttonId=b&url=u&userId=x", true},
        {"tessaly://protocol?url=u", false},
        {"tessaly://protocol?buttonId=b", false},
        {"tessaly://protocols?url=u&buttonId=b", false},
        {"tessaly://contact-protocol?url=u&buttonId=b", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ConnectorStories::isConnectorProcotolLink(*Uri::parse(text)), expected) << text;
    }
}

TEST_F(ConnectorStoriesTest, AnExistingAccountSignsInWithoutAskingWhetherThePartnerIsOne)
{
    addAccount("u-1", "First", "pw-1");
    // A second account at the same partner makes the userId of the link matter: "pw-2" in the body
    // below shows that the match was by login and not by position.
    addAccount("u-2", "Second", "pw-2");
    follow(link("&userId=u-2"));
    EXPECT_THAT(calls, ElementsAre("choose vault"));
    EXPECT_THAT(partner.routes(), ElementsAre("button-config?buttonId=b1", "connect"));
    EXPECT_EQ(boost::json::serialize(partner.body("connect")), R"({"userId":"u-2","password":"pw-2","buttonId":"b1"})");
    // The token "tok+1" must arrive as "tok%2B1", since a bare "+" in a query is often read as a
    // space. The query of the redirection address, "x=1", is replaced and not extended.
    EXPECT_THAT(browser.opened, ElementsAre("https://partner.example/in?userId=u-2&connectionToken=tok%2B1"));
    EXPECT_EQ(partnerChecks(), 0);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);

    // An empty user identifier takes the first account of that partner.
    follow(link("&userId="));
    // body returns the last request to the route, so this looks at the second sign-in and not at
    // the one checked above.
    EXPECT_EQ(partner.body("connect").at("userId"), "u-1");
    EXPECT_THAT(reportContexts(), IsEmpty());
    expectNoSecretInLogs({"pw-1", "pw-2", "tok+1"});
}

TEST_F(ConnectorStoriesTest, WhenTheButtonConfigurationFailsNoSignInHappens)
{
    addAccount("u-1", "First", "pw-1");
    partner.answer("button-config", 404, "<html>not here</html>");
    follow(link());
    // An account exists, yet "connect" is missing from the routes: the configuration is asked
    // first and its failure ends the flow before any password is sent.
    EXPECT_THAT(partner.routes(), ElementsAre("button-config?buttonId=b1"));
    EXPECT_THAT(calls, ElementsAre("choose vault", "link error"));
    EXPECT_THAT(reportContexts(), ElementsAre("ConnectorStories.handleConnectorLink"));
    EXPECT_THAT(browser.opened, IsEmpty());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(ConnectorStoriesTest, ARefusedSignInIsShownAsAConnectionError)
{
    addAccount("u-1", "First", "pw-1");
    partner.answer("connect", 401, "");
    follow(link());
    // Stops the test before calls[1] is read if the list is shorter. The first entry is the vault
    // choice, the second the error.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_THAT(calls[1], ::testing::StartsWith("connect error "));
    EXPECT_THAT(calls[1], ::testing::HasSubstr("401"));
    EXPECT_THAT(reportContexts(), ElementsAre("ConnectorStories.handleConnectorLink"));
    EXPECT_THAT(browser.opened, IsEmpty());
}

TEST_F(ConnectorStoriesTest, WithoutAccountTheLinkGoesToThePartnerCheckThenToCreationOrImport)
{
    // Not a partner: nothing more is asked of the partner site.
    follow(link("&connectionToken="));
    EXPECT_THAT(calls, ElementsAre("choose vault", "not a partner"));
    EXPECT_THAT(partner.routes(), IsEmpty());
    // The count is one here, against zero when an account exists: the partner check is made only
    // once no stored account can sign in.
    EXPECT_EQ(partnerChecks(), 1);

    // A partner, with an empty token: the creation form with the button's fields.
    registerPartner();
    calls.clear();
    follow(link("&connectionToken="));
    EXPECT_THAT(calls, ElementsAre("choose vault", "create form b1 with 2 fields"));
    // Routes are not cleared with calls. The list still holds a single entry because the first
    // link never reached the partner site.
    EXPECT_THAT(partner.routes(), ElementsAre("button-config?buttonId=b1"));
    EXPECT_THAT(reportContexts(), IsEmpty());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(ConnectorStoriesTest, AnImportAsksTheTitleBeforeThePartnerChangesThePassword)
{
    registerPartner();
    partner.answer(
        "export-account", 200,
        R"({"userId":"u-9","userData":[{"type":"email","key":"mail","value":{"address":"ann@mail.example"}}]})");
    // Stands for a user who gives up at the title. Calling "export-account" sends a new password
    // to the partner, so the title has to be settled first; otherwise giving up would leave the
    // partner with a password the user does not have.
    importTitle = std::nullopt;
    follow(link("&connectionToken=t%26k"));
    // The title callback receives the bare host of the partner address, without the port or the
    // "/partner" path.
    EXPECT_THAT(calls, ElementsAre("choose vault", "title for 127.0.0.1"));
    EXPECT_THAT(partner.routes(), ElementsAre("button-config?buttonId=b1")) << "the partner kept its password";
    EXPECT_THAT(accounts(), IsEmpty());

    calls.clear();
    importTitle = "Partner";
    follow(link("&connectionToken=t%26k"));
    EXPECT_THAT(calls, ElementsAre("choose vault", "title for 127.0.0.1", "imported Partner"));
    const boost::json::object sent = partner.body("export-account");
    // The token is decoded exactly once on its way from the link to the JSON body: "t%26k" becomes
    // "t&k".
    EXPECT_EQ(sent.at("connectionToken"), "t&k");
    const std::string password(sent.at("newPassword").as_string());
    EXPECT_EQ(password.size(), 18u);
    ASSERT_EQ(accounts().size(), 1u);
    const auto& account = *accounts()[0];
    EXPECT_EQ(account.name(), "Partner");
    EXPECT_EQ(account.login(), "u-9");
    // The stored password must be the very one sent as newPassword. It is generated during the
    // import, so the test can only learn it from the request.
    EXPECT_EQ(account.password(), password);
    EXPECT_EQ(account.url(), partner.url());
    EXPECT_EQ(dataText(account), R"([{"type":"email","key":"mail","value":{"address":"ann@mail.example"}}])");
    EXPECT_EQ(searchState().value(), "Partner");
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    expectNoSecretInLogs({password, "t&k"});
}

// Once the partner took the new password, a vault that could not store the account hands that
// password, its only copy, to the user, and storing again on the user's word keeps it.
TEST_F(ConnectorStoriesTest, AnImportedPasswordTheVaultCouldNotStoreIsShownThenStoredOnRetry)
{
    registerPartner();
    partner.answer("export-account", 200, R"({"userId":"u-9","userData":[]})");
    // The vault goes from the list while the title is asked: storing the account fails.
    ConnectorStories::onRequestAccountNameForAutoImport =
        [this](std::optional<std::string>) -> QCoro::Task<std::optional<std::string>> {
        calls.push_back("title");
        // Removing the vault at this moment lets the earlier steps succeed: the choice is made and
        // the partner still receives the new password, and only the storing that follows finds no
        // vault.
        vaultListOrchestrator().removePersoVault(0);
        co_return std::optional<std::string>("Partner");
    };
    bool retry = false;
    std::vector<std::string> shown;
    ConnectorStories::onImportedPasswordNotStored = [&](std::string userId,
                                                        std::shared_ptr<const SecretText> password) -> QCoro::Task<bool> {
        calls.push_back("password shown for " + userId);
        shown.push_back(password->text());
        // The vault has to be back in the list before true is returned, because that answer makes
        // the flow store the account again at once.
        if (retry) vaultListOrchestrator().registerPersoVault(vault);
        co_return retry;
    };

    follow(link("&connectionToken=tk"));
    EXPECT_THAT(calls, ElementsAre("choose vault", "title", "creation error", "password shown for u-9"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::string(partner.body("export-account").at("newPassword").as_string()));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    expectNoSecretInLogs({shown[0]});

    // Undoes the removal made by the title callback in the first round, so the second link starts
    // from the same state; the callback then removes the vault again.
    vaultListOrchestrator().registerPersoVault(vault);
    calls.clear();
    retry = true;
    follow(link("&connectionToken=tk"));
    // The creation error is still reported before the password is shown, even though the retry
    // then succeeds. The success callback comes last.
    EXPECT_THAT(calls, ElementsAre("choose vault", "title", "creation error", "password shown for u-9", "imported Partner"));
    ASSERT_EQ(accounts().size(), 1u);
    EXPECT_EQ(accounts()[0]->password(), std::string(partner.body("export-account").at("newPassword").as_string()));
    // Each import generates its own password, so the comparison is with the last one shown;
    // shown[0] belongs to the first round.
    EXPECT_EQ(accounts()[0]->password(), shown.back());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

// A synchronisation that fails once the account is queued leaves it in the vault: nothing to hand
// over.
TEST_F(ConnectorStoriesTest, AnImportedAccountQueuedDespiteAFailedSynchronisationAsksNothing)
{
    registerPartner();
    partner.answer("export-account", 200, R"({"userId":"u-9","userData":[]})");
    ConnectorStories::onRequestAccountNameForAutoImport =
        [this](std::optional<std::string>) -> QCoro::Task<std::optional<std::string>> {
        calls.push_back("title");
        // A refusal: an unreachable server would leave the account kept in the data file, saved.
        addFault({{"action", "error"},
                  {"status", 200},
                  {"endpoint", "update-perso-vault-events"},
                  {"body", boost::json::object{{"error", "device_revoked"}}},
                  {"times", 0}});
        co_return std::optional<std::string>("Partner");
    };
    // Installed only to be noticed: a call would add "password shown" to the list expected below.
    ConnectorStories::onImportedPasswordNotStored = [this](std::string, std::shared_ptr<const SecretText>) -> QCoro::Task<bool> {
        calls.push_back("password shown");
        co_return false;
    };
    follow(link("&connectionToken=tk"));
    // The creation error alone does not lead to showing the password. What counts is whether the
    // account reached the vault, and the next checks find it there with the password the partner
    // took.
    EXPECT_THAT(calls, ElementsAre("choose vault", "title", "creation error"));
    ASSERT_EQ(accounts().size(), 1u);
    EXPECT_EQ(accounts()[0]->password(), std::string(partner.body("export-account").at("newPassword").as_string()));
}

TEST_F(ConnectorStoriesTest, ARefusedImportOrAMissingParameterEndsInItsCallback)
{
    registerPartner();
    partner.answer("export-account", 401, "");
    follow(link("&connectionToken=tk"));
    EXPECT_THAT(calls, ElementsAre("choose vault", "title for 127.0.0.1", "import error"));
    EXPECT_THAT(accounts(), IsEmpty());

    calls.clear();
    // This link has no buttonId. The vault choice still comes first, so the missing parameter is
    // found only after it and ends in a link error without an exception.
    follow("tessaly://protocol?url=" + encodeUriComponent(partner.url()));
    EXPECT_THAT(calls, ElementsAre("choose vault", "link error"));

    // A cancelled vault choice ends everything.
    calls.clear();
    chosenVault = std::nullopt;
    follow(link("&connectionToken=tk"));
    EXPECT_THAT(calls, ElementsAre("choose vault"));
    // Reports add up over the whole test: three links leave two, one for the refused import and
    // one for the missing parameter. Cancelling the vault choice is not reported.
    EXPECT_THAT(reportContexts(),
                ElementsAre("ConnectorStories.handleConnectorLink", "ConnectorStories.handleConnectorLink"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(ConnectorStoriesTest, CreatingAnAccountSharesTheTypedFieldsStoresItAndSignsIn)
{
    partner.answer("create-account", 200, R"({"userId":"u-new"})");
    // Values and fields pair up by position: the address goes with "mail" and "Ann" with "First
    // name". The field type decides the shape sent to the partner, an object holding "address" for
    // an email and plain text for a first name.
    ConnectorStories::CreateRequest request{
        .title = "Shop",
        .buttonId = "b1",
        .values = {"ann@mail.example", "Ann"},
        .fields = {{RequestableField::email, "mail", true}, {RequestableField::firstname, "First name", std::nullopt}},
        .onError = [this] { calls.push_back("error"); },
        .onSuccess = [this] { calls.push_back("created"); },
        .partnerUrl = partner.url(),
    };
    runTask(ConnectorStories::onCreateConnectorAccount(request));
    EXPECT_THAT(calls, ElementsAre("created"));
    const boost::json::object sent = partner.body("create-account");
    EXPECT_EQ(boost::json::serialize(sent.at("data")),
              R"([{"type":"email","key":"mail","value":{"address":"ann@mail.example"}},)"
              R"({"type":"firstname","key":"First name","value":"Ann"}])");
    const std::string password(sent.at("password").as_string());
    EXPECT_EQ(password.size(), 18u);
    // Compares objects and not text, so the order of the keys is left open here. The same
    // generated password must appear in the creation request, in this sign-in and in the vault.
    EXPECT_EQ(partner.body("connect"),
              (boost::json::object{{"userId", "u-new"}, {"password", password}, {"buttonId", "b1"}}));
    ASSERT_EQ(accounts().size(), 1u);
    EXPECT_EQ(accounts()[0]->password(), password);
    EXPECT_EQ(accounts()[0]->login(), "u-new");
    EXPECT_THAT(browser.opened, ElementsAre("https://partner.example/in?userId=u-new&connectionToken=tok%2B1"));
    EXPECT_EQ(searchState().value(), "Shop");
    EXPECT_EQ(synchronizationState().value(), SyncState::success);

    // The partner refuses: nothing is stored.
    calls.clear();
    partner.answer("create-account", 403, R"({"message":"Already registered"})");
    runTask(ConnectorStories::onCreateConnectorAccount(request));
    EXPECT_THAT(calls, ElementsAre("error"));
    // The one account left is from the first creation; the refused request added none, although it
    // ran with the same title and values.
    EXPECT_EQ(accounts().size(), 1u);
    EXPECT_THAT(reportContexts(), ElementsAre("ConnectorStories.onCreateConnectorAccount"));
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    expectNoSecretInLogs({password});
}

class ConnectorEdit : public ConnectorStoriesTest {
protected:
    void SetUp() override
    {
        ConnectorStoriesTest::SetUp();
        // The order matters: the email is at index 1, where edit looks for it, and the first name
        // before it shows whether an edit disturbs the other entries.
        runTask(vault->createConnectorAccount(
            {boost::json::object{{"type", "firstname"}, {"key", "fn"}, {"value", "Ann"}},
             boost::json::object{{"type", "email"}, {"key", "mail"}, {"value", {{"address", "old@mail.example"}}}}},
            "u-1", "Shop", "pw-1", partner.url()));
    }

    void edit(const std::string& address, const std::string& title, const std::string& note,
              std::vector<SharedFieldStructure> fields = {})
    {
        // By default the edit covers the email the account holds now, read again at each call, so
        // it follows the addresses saved by earlier edits. Pass fields only to try another kind of
        // field.
        if (fields.empty()) {
            fields.push_back(SharedFieldStructure::fromMap(accounts()[0]->accountData()[1]));
        }
        runTask(ConnectorStories::onEditConnectorAccount(
            {.emailFields = std::move(fields),
             .newTitle = title,
             .newNote = note,
             .newAddresses = {address},
             .account = accounts()[0],
             .onError = [this] { calls.push_back("error"); },
             .onNoChange = [this] { calls.push_back("no change"); },
             .onSuccess = [this] { calls.push_back("saved"); },
             .onPartnerError =
                 [this](const TessalyException& error) { calls.push_back("partner " + error.toString()); }}));
    }
};

TEST_F(ConnectorEdit, OnlyChangedAddressesGoToThePartnerAndTheOtherFieldsStay)
{
    // An account created without a note equals one with an empty note, so this call changes
    // nothing and ends in "no change" instead of a save.
    edit("old@mail.example", "Shop", "");
    EXPECT_THAT(calls, ElementsAre("no change"));

    edit("old@mail.example", "Shop", "A note");
    EXPECT_THAT(calls, ElementsAre("no change", "saved"));
    EXPECT_THAT(partner.routes(), IsEmpty()) << "a note is not the partner's business";
    EXPECT_EQ(accounts()[0]->note(), "A note");

    // Address and title change together, but the body below holds only the address; the new title
    // stays in the vault. Since calls is not cleared, each expected list repeats the earlier
    // entries.
    edit("new@mail.example", "Shop 2", "A note");
    EXPECT_THAT(calls, ElementsAre("no change", "saved", "saved"));
    EXPECT_EQ(
        boost::json::serialize(partner.body("update-data")),
        R"({"userId":"u-1","password":"pw-1","data":[{"type":"email","key":"mail","value":{"address":"new@mail.example"}}]})");
    EXPECT_EQ(accounts()[0]->name(), "Shop 2");
    EXPECT_EQ(
        dataText(*accounts()[0]),
        R"([{"type":"firstname","key":"fn","value":"Ann"},{"type":"email","key":"mail","value":{"address":"new@mail.example"}}])");
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(ConnectorEdit, APartnerRefusalOrAFieldThatIsNoEmailEndTheEdit)
{
    // A refusal can come with status 200: the "message" in the body is enough to make it a
    // ConnectorForbiddenException. The partner is asked before anything is recorded, so the title
    // "Renamed" is lost along with the address.
    partner.answer("update-data", 200, R"({"message":"Address taken"})");
    edit("new@mail.example", "Renamed", "");
    ASSERT_THAT(calls, ElementsAre("partner ConnectorForbiddenException Address taken"));
    EXPECT_EQ(accounts()[0]->name(), "Shop") << "nothing recorded";
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);

    calls.clear();
    // A first name is passed where emails are expected. No address can be taken from it, so the
    // edit ends in the general error callback and not in the partner one.
    edit("x", "Shop", "", {SharedFieldStructure{RequestableField::firstname, "fn", "Ann"}});
    EXPECT_THAT(calls, ElementsAre("error"));
    ASSERT_EQ(recorder().reports.size(), 2u);
    // The two failures are reported under different contexts: the partner's refusal without the
    // class prefix, the other error with it.
    EXPECT_EQ(recorder().reports[0].context, "onEditConnectorAccount");
    EXPECT_EQ(recorder().reports[1].context, "ConnectorStories.onEditConnectorAccount");
    EXPECT_EQ(recorder().reports[1].message, "Cannot extract email on field of type RequestableField.firstname");
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(ConnectorStoriesTest, ATileSignsInWithoutButton)
{
    std::vector<std::string> errors;
    const auto onError = [&errors](const std::string& error) { errors.push_back(error); };
    runTask(ConnectorStories::connect("u-1", onError, "pw-1", partner.url()));
    // Without a button the key is still sent, with null as its value.
    EXPECT_EQ(boost::json::serialize(partner.body("connect")), R"({"userId":"u-1","password":"pw-1","buttonId":null})");
    EXPECT_THAT(browser.opened, ElementsAre("https://partner.example/in?userId=u-1&connectionToken=tok%2B1"));
    EXPECT_THAT(errors, IsEmpty());

    partner.answer("connect", 401, "");
    runTask(ConnectorStories::connect("u-1", onError, "pw-1", partner.url()));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("401"));

    // The desktop is handed web pages only.
    for (const char* address : {"file:///etc/passwd", "ms-settings:privacy", "javascript:alert(1)"}) {
        partner.answer("connect", 200, std::string(R"({"connectionToken":"t","redirectionUri":")") + address + "\"}");
        runTask(ConnectorStories::connect("u-1", onError, "pw-1", partner.url()));
    }
    // One error from the 401 plus one for each of the three addresses makes four. The count is
    // needed because the catcher only receives "https" addresses: opened staying at one could not
    // show that a "file" address was held back.
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_EQ(browser.opened.size(), 1u);
    EXPECT_THAT(reportContexts(), ::testing::Each(::testing::Eq("ConnectorStories.connect")));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST(ConnectorEmails, SharedAddressesOnceInOrderOfFirstAppearance)
{
    const auto account = [](std::vector<boost::json::object> data) {
        return std::make_shared<const ConnectorAccountState>(
            ConnectorAccountState::Fields{.accountData = std::move(data)});
    };
    const auto email = [](const std::string& address) {
        return boost::json::object{{"type", "email"}, {"key", "mail"}, {"value", generateEmailValue(address)}};
    };
    const boost::json::object name{{"type", "lastname"}, {"key", "n"}, {"value", "a@b.example"}};
    EXPECT_THAT(extractEmails({account({email("b@x.example"), name, email("")}),
                               account({email("a@x.example"), email("b@x.example")})}),
                ElementsAre("b@x.example", "a@x.example"));
    // An unknown field type throws instead of being passed over like the last name above.
    EXPECT_THROW(extractEmails({account({{{"type", "shoeSize"}, {"key", "s"}, {"value", "42"}}})}), std::exception);
}

}  // namespace
}  // namespace tessaly::testing

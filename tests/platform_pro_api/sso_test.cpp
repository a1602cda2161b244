// Single sign-on: the PKCE texts, the authorisation request, the discovery document and the
// handling of the provider's redirect.

#include <map>
#include <regex>
#include <set>

#include "core/uri.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/sso/pkce.h"
#include "platform/sso/sso.h"
#include "pro_api_fixture.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using Parameters = std::map<std::string, std::string>;

// Tests single sign-on from the PKCE texts up to the whole redirect protocol, with a scripted
// server playing both the discovery document and the organisation server. The protocol tests
// script the discovery reply, start a sign-on, read its state out of the captured authorisation
// address and feed a redirect link carrying that state back in. Results show up in two completions
// and in one ordered event list, which the callbacks and the loader hook share. Sign-ons in
// progress are held by SSO itself, so the tests also watch its pending count.
std::string formDecode(const std::string& text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In form encoding a plus stands for a space, while a literal plus arrives as %2B.
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            // For "%2F" the two digits give 47, the slash. Skipping two more characters here, plus
            // the loop's own step, moves past the whole escape. An escape cut short by the end of
            // the text fails the bound above and is kept as it stands.
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Splits the raw query first and decodes names and values afterwards, so an escaped ampersand or
// equals sign inside a value cannot break a pair apart. The address must parse, since the result
// is dereferenced unchecked. When a name occurs twice, the later value wins.
Parameters queryOf(const std::string& url)
{
    Parameters parameters;
    const std::optional<Uri> uri = Uri::parse(url);
    std::string query = uri->query().value_or("");
    std::size_t start = 0;
    while (start <= query.size()) {
        // The last pair has no ampersand after it; the minimum turns "not found" into the end of
        // the query, and the next start then lies past the size and ends the loop.
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        parameters[formDecode(pair.substr(0, equals))] = formDecode(pair.substr(equals + 1));
        start = end + 1;
    }
    return parameters;
}

// True for an empty text as well, so the callers check the length separately.
bool drawnFromTheAlphabet(const std::string& text)
{
    return text.find_first_not_of(pkce::kAlphabet) == std::string::npos;
}

// RFC 7636, appendix B (also what Python's hashlib and base64 give).
TEST(Pkce, TheS256ChallengeOfThePublishedExample)
{
    // A fixed vector pins the hash and the unpadded, URL-safe Base64 together; a round trip
    // through the same code could not show an error in either.
    EXPECT_EQ(pkce::codeChallengeS256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, RandomTextsUseTheWholeAlphabetAndOnlyIt)
{
    std::set<char> seen;
    std::set<std::string> texts;
    // 300 texts of 64 characters make 19,200 draws, about 290 for each of the 66 characters, so an
    // even draw practically cannot leave one out.
    for (int i = 0; i < 300; ++i) {
        const std::string text = pkce::randomString(64);
        ASSERT_EQ(text.size(), 64u);
        ASSERT_TRUE(drawnFromTheAlphabet(text)) << text;
        seen.insert(text.begin(), text.end());
        texts.insert(text);
    }
    // Each text was already checked to stay inside the alphabet, so equal sizes mean that the
    // whole alphabet was seen.
    EXPECT_EQ(seen.size(), pkce::kAlphabet.size());
    EXPECT_EQ(texts.size(), 300u);
    // 26 upper-case letters, 26 lower-case letters, 10 digits and 4 punctuation marks, the set RFC
    // 7636 allows in a verifier.
    EXPECT_EQ(pkce::kAlphabet.size(), 66u);
}

TEST(SSOLinks, OnlyTheAppSchemeAndTheOpenIdHostAreRedirects)
{
    // The accepted links show that letter case, the trailing slash and the query do not matter.
    // The refused ones have a foreign host or a foreign scheme.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"tessaly://openidconnect/?code=a&state=b", true},
        {"TESSALY://OpenIdConnect/", true},
        {"tessaly://openidconnect", true},
        {"tessaly://device-protocol/?code=a", false},
        {"https://openidconnect/?code=a", false},
        {"other://openidconnect/", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(SSO::isOpenidRedirectLink(*Uri::parse(text)), expected) << text;
    }
}

TEST(SSOLinks, TheAuthorizationUrlKeepsTheEndpointsParameters)
{
    // The endpoint brings a port, a query and a fragment of its own. The result must keep the
    // tenant, replace the existing prompt in its place instead of adding a second one, append the
    // new parameters, and leave the fragment at the very end.
    const Uri endpoint = *Uri::parse("https://idp.example.org:8443/oauth2/authorize?tenant=ac+me&prompt=none#top");
    EXPECT_EQ(SSO::authorizationUrl(endpoint, "app/1", "st", "ch", "no", true),
              "https://idp.example.org:8443/oauth2/authorize?tenant=ac+me&prompt=login&client_id=app%2F1"
              "&response_type=code&redirect_uri=tessaly%3A%2F%2Fopenidconnect%2F&response_mode=query"
              "&scope=openid+email&state=st&code_challenge_method=S256&code_challenge=ch&nonce=no#top");
    EXPECT_EQ(queryOf(SSO::authorizationUrl(endpoint, "app", "st", "ch", "no", false)).at("prompt"),
              "select_account");
}

// --- The protocol against a scripted discovery document and organisation server ------------------

constexpr const char* kDiscoveryPath = "/.well-known/openid-configuration";

// Replaces the two outward effects of a sign-on, opening an address and hiding the loader, with
// recorders, and supplies the steps from which the protocol tests are built.
class SingleSignOn : public ProApiTest {
protected:
    void SetUp() override
    {
        ProApiTest::SetUp();
        // The hooks belong to SSO, not to an instance, and capture this fixture. GoogleTest makes
        // a new fixture object for each test, so they have to be set again every time.
        SSO::setUrlOpenerForTesting([this](std::string url) -> QCoro::Task<> {
            m_opened.push_back(std::move(url));
            co_return;
        });
        // Goes into the same list as the callbacks, so that a test can check the order between
        // them.
        SSO::setLoaderHider([this] { m_events.push_back("hideLoader"); });
    }

    std::string discoveryUrl() const { return m_server.url() + kDiscoveryPath; }

    // The endpoint is pasted into the JSON text without escaping, so it must not contain a quote
    // or a backslash.
    void scriptDiscovery(const std::string& authorizationEndpoint = "https://idp.example.org/authorize")
    {
        m_server.script("openid-configuration",
                        {{200, R"({"issuer":"https://idp.example.org","authorization_endpoint":")" +
                                   authorizationEndpoint +
                                   R"(","token_endpoint":"https://idp.example.org/token"})"}});
    }

    // Writes one event as kind, error and description joined by colons, with "-" for an absent
    // description, as in "user:access_denied:-". The kind is captured by value because the
    // callback runs after this method has returned.
    SSO::ErrorCallback recorder(std::string kind)
    {
        return [this, kind](std::string error, std::optional<std::string> description) {
            m_events.push_back(kind + ":" + error + ":" + description.value_or("-"));
        };
    }

    // Starts a sign-on and answers its state.
    std::string start(bool forceNewLogin = false)
    {
        auto starting = SSO::startProtocol(
            "client-1", forceNewLogin, m_success, m_failure, recorder("configuration"),
            recorder("programming"), [this] {
                // Recording the number of exchanges at this moment proves that the redirect
                // callback runs before the code is sent: the event must say 0.
                m_events.push_back("redirect, exchanges so far: " +
                                   std::to_string(m_server.countOf("authenticate-with-openid-auth-code")));
            },
            recorder("temporary"), recorder("user"), discoveryUrl(), m_server.url() + "/");
        runTask(std::move(starting));
        // Nothing is opened when the configuration is refused, and the state is then empty.
        // Otherwise the newest address counts, so a second start in one test gets its own state.
        return m_opened.empty() ? std::string() : queryOf(m_opened.back()).at("state");
    }

    void redirect(const std::string& link) { runTask(SSO::onOpenidRedirect(*Uri::parse(link))); }

    // Checks for completion before waiting, so that a failure which never came is reported as a
    // failed expectation instead of leaving the test waiting.
    std::string failureText()
    {
        EXPECT_TRUE(m_failure.isCompleted());
        return m_failure.isCompleted() ? runTask(m_failure.wait()) : std::string();
    }

    SharedCompletion<SSOAuthenticatedResult> m_success;
    SharedCompletion<std::string> m_failure;
    // Addresses given to the opener, oldest first.
    std::vector<std::string> m_opened;
    // Callback and loader events in the order they happened; the tests compare the list as a
    // whole, so an unexpected extra event fails too.
    std::vector<std::string> m_events;
};

TEST_F(SingleSignOn, ACodeIsExchangedThroughTheOrganisationServerWithTheVerifier)
{
    scriptDiscovery();
    const std::string state = start();
    ASSERT_EQ(m_opened.size(), 1u);
    const Parameters sent = queryOf(m_opened[0]);
    // The endpoint has no query of its own, so the client id comes first, right after the question
    // mark.
    EXPECT_TRUE(m_opened[0].starts_with("https://idp.example.org/authorize?client_id=client-1&"));
    EXPECT_EQ(sent.at("response_type"), "code");
    EXPECT_EQ(sent.at("redirect_uri"), "tessaly://openidconnect/");
    EXPECT_EQ(sent.at("response_mode"), "query");
    EXPECT_EQ(sent.at("scope"), "openid email");
    EXPECT_EQ(sent.at("code_challenge_method"), "S256");
    EXPECT_EQ(sent.at("prompt"), "select_account");
    // The state is a random (version 4) UUID: the third group starts with 4 and the fourth with 8,
    // 9, a or b.
    EXPECT_TRUE(std::regex_match(
        state, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(SSO::pendingCount(), 1u);
    EXPECT_EQ(m_server.requestsTo("openid-configuration").at(0).method, "GET");

    m_server.script("authenticate-with-openid-auth-code",
                    {{200, R"({"openidSession":"openid-1","email":"ada@example.org","nonce":"x"})"}});
    // The code is form-encoded, so "c0de+1%2F2" has to reach the organisation server as "c0de
    // 1/2".
    redirect("tessaly://openidconnect/?code=c0de+1%2F2&state=" + state);

    ASSERT_EQ(m_server.countOf("authenticate-with-openid-auth-code"), 1u);
    const auto exchange = m_server.requestsTo("authenticate-with-openid-auth-code").at(0);
    EXPECT_EQ(exchange.path, "/api2/authenticate-with-openid-auth-code");
    EXPECT_EQ(exchange.text("authCode"), "c0de 1/2");
    EXPECT_EQ(exchange.text("openidConfigurationUrl"), discoveryUrl());
    const std::string verifier = exchange.text("codeVerifier").value_or("");
    EXPECT_EQ(verifier.size(), 64u);
    EXPECT_TRUE(drawnFromTheAlphabet(verifier));
    // Ties the two halves of PKCE together: the verifier sent now must hash to the challenge that
    // went out in the authorisation address.
    EXPECT_EQ(pkce::codeChallengeS256(verifier), sent.at("code_challenge"));
    EXPECT_EQ(exchange.text("nonce"), sent.at("nonce"));
    EXPECT_EQ(sent.at("nonce").size(), 32u);
    EXPECT_TRUE(drawnFromTheAlphabet(sent.at("nonce")));

    // One event only: the redirect callback ran once, before the exchange, and neither an error
    // callback nor the loader hook ran.
    EXPECT_EQ(m_events, std::vector<std::string>{"redirect, exchanges so far: 0"});
    ASSERT_TRUE(m_success.isCompleted());
    EXPECT_EQ(runTask(m_success.wait()), (SSOAuthenticatedResult{"openid-1", "ada@example.org"}));
    EXPECT_FALSE(m_failure.isCompleted());
    EXPECT_EQ(SSO::pendingCount(), 0u);

    // A replayed link finds nothing to finish.
    redirect("tessaly://openidconnect/?code=c0de&state=" + state);
    EXPECT_EQ(m_server.countOf("authenticate-with-openid-auth-code"), 1u);
}

TEST_F(SingleSignOn, APasswordResetForcesANewLogin)
{
    scriptDiscovery();
    start(true);
    EXPECT_EQ(queryOf(m_opened.at(0)).at("prompt"), "login");
}

TEST_F(SingleSignOn, AnUnreadableDiscoveryDocumentIsAConfigurationError)
{
    // The first three replies fail as a fetch: a key is missing, the status is 404 although both
    // keys are there, and the text is not JSON. The last two can be read but hold an empty
    // endpoint or one that is no address, which gives the other error code.
    const std::vector<std::pair<Reply, std::string>> cases = {
        {{200, R"({"authorization_endpoint":"https://idp.example.org/authorize"})"},
         "configuration:openid_configuration_fetch_failed:Cannot fetch OpenID Connect configuration."},
        {{404, R"({"authorization_endpoint":"a","token_endpoint":"b"})"},
         "configuration:openid_configuration_fetch_failed:Cannot fetch OpenID Connect configuration."},
        {{200, "not json"},
         "configuration:openid_configuration_fetch_failed:Cannot fetch OpenID Connect configuration."},
        {{200, R"({"authorization_endpoint":"","token_endpoint":"https://idp.example.org/token"})"},
         "configuration:openid_configuration_invalid:OpenID Connect endpoints are empty."},
        {{200, R"({"authorization_endpoint":"https://idp.example.org/a","token_endpoint":"no address"})"},
         "configuration:openid_configuration_invalid:OpenID Connect endpoints are empty."},
    };
    for (const auto& [reply, expected] : cases) {
        m_events.clear();
        m_server.script("openid-configuration", {reply});
        start();
        EXPECT_EQ(m_events, std::vector<std::string>{expected}) << reply.body;
    }
    EXPECT_TRUE(m_opened.empty());
    EXPECT_EQ(SSO::pendingCount(), 0u);
    // Three of the replies end as a failed fetch, but the 404 is refused without this log line.
    const auto logged = std::count_if(m_reporter->logs.begin(), m_reporter->logs.end(), [](const auto& line) {
        return line.starts_with("Error fetching openid_configuration file: ");
    });
    EXPECT_EQ(logged, 2);  // the missing key and the text that is not JSON
}

TEST_F(SingleSignOn, ProviderErrorsGoToTheCallbackOfTheirGroupAndLeaveTheSignOnPending)
{
    scriptDiscovery();
    const std::string state = start();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"invalid_request", "programming"},     {"unsupported_response_type", "programming"},
        {"unauthorized_client", "configuration"}, {"invalid_resource", "configuration"},
        {"server_error", "temporary"},          {"temporarily_unavailable", "temporary"},
        {"login_required", "user"},             {"interaction_required", "user"},
        {"access_denied", "user"},
    };
    // One state serves all nine redirects, which works only because these errors leave the sign-on
    // pending.
    for (const auto& [error, group] : cases) {
        m_events.clear();
        redirect("tessaly://openidconnect/?error=" + error + "&error_description=Nope+now&state=" + state);
        EXPECT_EQ(m_events, std::vector<std::string>{group + ":" + error + ":Nope now"});
    }
    m_events.clear();
    // A known error needs no state to reach its callback.
    redirect("tessaly://openidconnect/?error=access_denied");
    EXPECT_EQ(m_events, std::vector<std::string>{"user:access_denied:-"});
    EXPECT_EQ(SSO::pendingCount(), 1u);
    EXPECT_FALSE(m_failure.isCompleted());
    EXPECT_FALSE(m_success.isCompleted());
}

TEST_F(SingleSignOn, AnUnknownErrorCodeEndsTheSignOnItNames)
{
    scriptDiscovery();
    const std::string state = start();
    // An error code outside the known groups is matched by its state, so one naming a different
    // sign-on must not end this one.
    redirect("tessaly://openidconnect/?error=consent_revoked&state=unknown-state");
    EXPECT_FALSE(m_failure.isCompleted());

    redirect("tessaly://openidconnect/?error=consent_revoked&state=" + state);
    // Without a description the error code itself becomes the failure text; the second half of the
    // test shows that a description takes its place.
    EXPECT_EQ(failureText(), "consent_revoked");
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(SSO::pendingCount(), 0u);

    scriptDiscovery();
    // The first completion is already used up, so the second sign-on needs a fresh one, put in
    // place before start hands it over.
    SharedCompletion<std::string> secondFailure;
    m_failure = secondFailure;
    const std::string second = start();
    redirect("tessaly://openidconnect/?error=x&error_description=Account+locked&state=" + second);
    EXPECT_EQ(failureText(), "Account locked");
}

TEST_F(SingleSignOn, LinksOfUnknownSignOnsAreIgnored)
{
    scriptDiscovery();
    start();
    // Three ways to match nothing: a foreign state, a code without a state, and a state with
    // neither code nor error. None may use up the pending sign-on.
    redirect("tessaly://openidconnect/?code=c&state=someone-else");
    redirect("tessaly://openidconnect/?code=c");
    redirect("tessaly://openidconnect/?state=x");
    EXPECT_EQ(m_server.countOf("authenticate-with-openid-auth-code"), 0u);
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(SSO::pendingCount(), 1u);
}

TEST_F(SingleSignOn, ARefusedCodeFailsTheSignOnOnceAndALaterLinkIsIgnored)
{
    scriptDiscovery();
    const std::string state = start();
    // A refusal the server names in a 200 reply is an expected result: its text ends the sign-on
    // and no report is made, unlike the failed exchange with status 400 tested below.
    m_server.script("authenticate-with-openid-auth-code", {{200, R"({"error":"authentication_failed"})"}});
    redirect("tessaly://openidconnect/?code=c&state=" + state);
    EXPECT_EQ(failureText(), "authentication_failed");
    EXPECT_TRUE(m_reporter->reports.empty());

    redirect("tessaly://openidconnect/?code=c&state=" + state);
    EXPECT_EQ(m_server.countOf("authenticate-with-openid-auth-code"), 1u);
    EXPECT_TRUE(m_reporter->reports.empty());
    EXPECT_FALSE(m_success.isCompleted());
}

TEST_F(SingleSignOn, AFailedExchangeHidesTheLoaderAndIsReported)
{
    scriptDiscovery();
    const std::string state = start();
    m_server.script("authenticate-with-openid-auth-code", {{400, R"({"error":"invalid_grant"})"}});
    redirect("tessaly://openidconnect/?code=c&state=" + state);

    EXPECT_TRUE(failureText().starts_with("UnexpectedApiResult: "));
    // The loader is hidden only after the redirect callback has run, so the order of the two
    // events is part of the check.
    EXPECT_EQ(m_events, (std::vector<std::string>{"redirect, exchanges so far: 0", "hideLoader"}));
    ASSERT_EQ(m_reporter->reports.size(), 1u);
    EXPECT_EQ(m_reporter->reports[0].context, "SSO.onOpenidRedirect");
    EXPECT_EQ(SSO::pendingCount(), 0u);
}

TEST_F(SingleSignOn, ASecondLinkDuringTheExchangeIsIgnored)
{
    scriptDiscovery();
    const std::string state = start();
    m_server.script("authenticate-with-openid-auth-code",
                    {{200, R"({"openidSession":"openid-1","email":"ada@example.org"})", "exchange"}});
    // The reply is scripted with a hold name, so this sign-on stays in the middle of its exchange
    // until the server is told to release it.
    auto first = SSO::onOpenidRedirect(*Uri::parse("tessaly://openidconnect/?code=c&state=" + state));
    // Waits until the request has really arrived; otherwise the second link might not meet an
    // exchange in progress.
    spinUntil([&] { return m_server.heldCount("exchange") == 1; });
    redirect("tessaly://openidconnect/?code=c&state=" + state);
    // The release must come before the first task is run to its end, because that task is waiting
    // for the held reply.
    m_server.release("exchange");
    runTask(std::move(first));
    EXPECT_EQ(m_server.countOf("authenticate-with-openid-auth-code"), 1u);
    EXPECT_TRUE(m_success.isCompleted());
}

}  // namespace
}  // namespace tessaly::testing

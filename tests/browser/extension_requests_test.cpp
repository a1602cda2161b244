// The extensions' requests as an extension sends them: encrypted frames over the local socket,
// answered by the dispatcher over vaults held in memory.

#include <chrono>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimer>
#include <qcorotimer.h>
#include <sodium.h>

#include "browser/bridge_fixture.h"
#include "browser/extension_client.h"
#include "browser/extension_vault_double.h"
#include "browser/pairing/browser_extension_config_stories.h"
#include "browser/requests/extension_requests.h"
#include "stories/totp/totp_stories.h"
#include "browser/requests/vault_list_content.h"
#include "browser/server/browser_ui_events.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "state/app/loading_state.h"
#include "stories/clipboard/clipboard_stories.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSessionId = "9f1d2c3b-0000-4000-8000-00000000000a";
// RFC 6238's SHA-1 secret, "12345678901234567890".
constexpr const char* kRfcSecret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
constexpr const char* kStrongPassword = "Xk9#mQ2$vL7&pR4!wZ";

QCoro::Task<> done()
{
    co_return;
}

// A wait a test ends by hand: awaited by a double, opened by the test.
class Gate {
public:
    Gate() { m_timer.setSingleShot(true); }
    QCoro::Task<> wait()
    {
        ++waiting;
        // Awaited as a timer, not through its timeout signal: that signal's private tag reaches
        // a signal awaiter as a null reference.
        if (!m_timer.isActive()) m_timer.start(std::chrono::hours(1));
        co_await m_timer;
    }
    void open() { m_timer.start(0); }
    int waiting = 0;

private:
    QTimer m_timer;
};

class ExtensionRequestsTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        extensionVaultLookup() = ExtensionVaultLookup{
            .descriptions = [this] { return descriptions; },
            .persoVault = [this](std::int64_t index) { return find(persoVaults, index); },
            .proVault = [this](std::int64_t index) { return find(proVaults, index); },
        };
        m_savedCopy = clipboardStoryHooks().copy;
        clipboardStoryHooks().copy = [this](std::string text, bool sensitive, bool secure) {
            copied.push_back(text + (sensitive ? " sensitive" : "") + (secure ? " cleared" : ""));
            return done();
        };
        runTask(BrowserExtensionConfigStories::startServerSocket(handleBrowserExtensionMessages));
        m_key = Bytes(32);
        randombytes_buf(m_key.data(), m_key.size());
        server->authorizeSessionDirectly(m_key, kSessionId);
        client.emplace(*server->port(), kSessionId);
        ASSERT_TRUE(client->isConnected());
    }

    void TearDown() override
    {
        client.reset();
        resetExtensionVaultLookup();
        clipboardStoryHooks().copy = m_savedCopy;
        BrowserUIEvents::onLockVaultBrowserRequest = nullptr;
        BrowserUIEvents::onUnlockVaultBrowserRequest = nullptr;
        hideLoader();
        BridgeTest::TearDown();
    }

    std::shared_ptr<MemoryVault> addPerso(std::int64_t index, std::string name,
                                          std::vector<std::shared_ptr<const FolderState>> folders = {},
                                          std::vector<std::shared_ptr<const InternetAccountState>> accounts = {})
    {
        auto vault = std::make_shared<MemoryVault>(std::move(folders), std::move(accounts));
        persoVaults[index] = vault;
        descriptions.emplace_back(PersoVaultPublicDescription{.index = index, .name = std::move(name)});
        return vault;
    }

    std::shared_ptr<MemoryVault> addPro(std::int64_t index, std::string bankName, std::string email,
                                        std::vector<std::shared_ptr<const FolderState>> folders = {},
                                        std::vector<std::shared_ptr<const InternetAccountState>> accounts = {})
    {
        auto vault = std::make_shared<MemoryVault>(std::move(folders), std::move(accounts));
        proVaults[index] = vault;
        descriptions.emplace_back(ProVaultPublicDescription(index, "device", std::move(email),
                                                            ProVaultConfig{.bankName = std::move(bankName), .preventUpdatePopup = std::nullopt, .ssoConfigs = std::nullopt},
                                                            "https://vault.example.org", ProVaultDeviceMetadata{}));
        return vault;
    }

    void send(const boost::json::object& request)
    {
        client->send(ExtensionClient::requestFrame(kSessionId, ++m_requestId, request, m_key));
    }

    // The next answer, decrypted; pushes met on the way are kept in `pushes`.
    boost::json::object nextAnswer()
    {
        for (;;) {
            const boost::json::object frame = client->nextFrame();
            if (const auto pushed = json::readOptional<json::Text>(frame, "encryptedMessage")) {
                pushes.push_back(ExtensionClient::decrypt(*pushed, m_key).value_or("?"));
                continue;
            }
            const auto opened = ExtensionClient::decrypt(json::read<json::Text>(frame, "encryptedResponse"), m_key);
            if (!opened) throw std::runtime_error("the answer does not open with the session key");
            return json::parseObject(*opened);
        }
    }

    boost::json::object ask(const boost::json::object& request)
    {
        send(request);
        return nextAnswer();
    }
    boost::json::object ask(std::string_view request) { return ask(json::parseObject(request)); }

    long requestFailures()
    {
        return std::count_if(recorder().reports.begin(), recorder().reports.end(),
                             [](const auto& report) { return report.context == "handleBrowserExtensionMessages"; });
    }

    std::vector<VaultPublicDescription> descriptions;
    std::map<std::int64_t, std::shared_ptr<MemoryVault>> persoVaults;
    std::map<std::int64_t, std::shared_ptr<MemoryVault>> proVaults;
    std::vector<std::string> copied;
    std::vector<std::string> pushes;
    std::optional<ExtensionClient> client;

private:
    static std::shared_ptr<ExtensionVault> find(const std::map<std::int64_t, std::shared_ptr<MemoryVault>>& vaults,
                                                std::int64_t index)
    {
        const auto found = vaults.find(index);
        return found == vaults.end() ? nullptr : found->second;
    }

    Bytes m_key;
    std::int64_t m_requestId = 0;
    std::function<QCoro::Task<>(std::string, bool, bool)> m_savedCopy;
};

// --- The vault list ------------------------------------------------------------------------------

TEST_F(ExtensionRequestsTest, VaultListIsWrittenByteForByte)
{
    addPerso(0, "Personal",
             {folderState("0_1", "Work"), folderState("0_2", "projects 10", "0_1"), folderState("0_3", "Projects 2", "0_1"),
              folderState("0_9", "Ghost", "0_404")},
             {accountState("0_4", "bank 10", "0_0", "me@bank", "a", {"https://bank.example"}),
              accountState("0_5", "Bank 2", "0_0", "", "", {}, TotpUrlDescriptor::fromSecret(kRfcSecret)),
              accountState("0_6", "Mail", "0_1", "me", kStrongPassword, {"https://mail.example", "https://mail2.example"}),
              accountState("0_7", "Orphan", "0_404", "x", "a"),
              accountState("0_8", "Deep", "0_2", "d", "\xF0\x9D\x84\x9E" "a")});
    addPro(1, "Acme", "a@acme.example", {}, {accountState("1", "Hidden", "0_0", "h", "a")})->locked = true;
    const auto globex = addPro(2, "Globex", "b@globex.example", {folderState("sv7/0_0", "Team", "0_0", true)},
                               {accountState("sv7/1", "Reader acct", "sv7/0_0", "r", "a"),
                                accountState("sv7/2", "Editor acct", "sv7/0_0", "e", "a"),
                                accountState("sv7/3", "Blind acct", "sv7/0_0", "b", "a")});
    globex->levels = {{"sv7/1", AccessLevel::ReaderAccess},
                      {"sv7/2", AccessLevel::EditorAccess},
                      {"sv7/3", AccessLevel::BlindAccess}};

    const boost::json::object answer = ask(R"({"request":"getVaultListContent"})");

    EXPECT_EQ(json::serialize(answer),
              R"({"persoVaults":[{"id":0,"name":"Personal","isLocked":false,"children":[)"
              R"({"type":"account","id":"0_5","name":"Bank 2","login":"","redirectUrls":[],"hasPassword":false,"pwdLength":0,"passwordShield":"strong","hasTotp":true,"canSeeSecrets":true,"canUpdateSecrets":true},)"
              R"({"type":"account","id":"0_4","name":"bank 10","login":"me@bank","redirectUrls":["https://bank.example"],"hasPassword":true,"pwdLength":1,"passwordShield":"weak","hasTotp":false,"canSeeSecrets":true,"canUpdateSecrets":true},)"
              R"({"type":"folder","id":"0_1","name":"Work","isShared":false,"children":[)"
              R"({"type":"account","id":"0_6","name":"Mail","login":"me","redirectUrls":["https://mail.example","https://mail2.example"],"hasPassword":true,"pwdLength":18,"passwordShield":"strong","hasTotp":false,"canSeeSecrets":true,"canUpdateSecrets":true},)"
              R"({"type":"folder","id":"0_3","name":"Projects 2","isShared":false,"children":[]},)"
              R"({"type":"folder","id":"0_2","name":"projects 10","isShared":false,"children":[)"
              R"({"type":"account","id":"0_8","name":"Deep","login":"d","redirectUrls":[],"hasPassword":true,"pwdLength":3,"passwordShield":"weak","hasTotp":false,"canSeeSecrets":true,"canUpdateSecrets":true}]}]}]}],)"
              R"("proVaults":[{"id":1,"bankName":"Acme","userEmail":"a@acme.example","isLocked":true,"children":[]},)"
              R"({"id":2,"bankName":"Globex","userEmail":"b@globex.example","isLocked":false,"children":[)"
              R"({"type":"folder","id":"sv7/0_0","name":"Team","isShared":true,"children":[)"
              R"({"type":"account","id":"sv7/3","name":"Blind acct","login":"b","redirectUrls":[],"hasPassword":true,"pwdLength":1,"passwordShield":"unknown","hasTotp":false,"canSeeSecrets":false,"canUpdateSecrets":false},)"
              R"({"type":"account","id":"sv7/2","name":"Editor acct","login":"e","redirectUrls":[],"hasPassword":true,"pwdLength":1,"passwordShield":"weak","hasTotp":false,"canSeeSecrets":true,"canUpdateSecrets":true},)"
              R"({"type":"account","id":"sv7/1","name":"Reader acct","login":"r","redirectUrls":[],"hasPassword":true,"pwdLength":1,"passwordShield":"unknown","hasTotp":false,"canSeeSecrets":true,"canUpdateSecrets":false}]}]}]})");
    // No secret of the list reaches the logs.
    EXPECT_EQ(allLogsAndReports().find(kStrongPassword), std::string::npos);
}

TEST_F(ExtensionRequestsTest, ShieldFollowsAPasswordChangeOfTheSameAccount)
{
    const auto vault = addPerso(0, "Personal", {}, {accountState("0_1", "Mail", "0_0", "me", "a")});
    const auto shieldOf = [this] {
        const boost::json::object answer = ask(R"({"request":"getVaultListContent"})");
        return json::serialize(answer.at("persoVaults").as_array()[0].as_object().at("children").as_array()[0].as_object().at("passwordShield"));
    };
    EXPECT_EQ(shieldOf(), R"("weak")");
    vault->elements = std::make_shared<ElementLists>(
        VaultElementLists{.internetAccounts = {accountState("0_1", "Mail", "0_0", "me", kStrongPassword)}});
    EXPECT_EQ(shieldOf(), R"("strong")");
    EXPECT_EQ(json::serialize(ask(R"({"request":"getAccountCredentials","vaultId":0,"accountId":"0_1"})").at("passwordShield")),
              R"("strong")");
}

TEST_F(ExtensionRequestsTest, AVaultWithoutOrchestratorFailsTheList)
{
    addPerso(0, "Personal");
    descriptions.emplace_back(PersoVaultPublicDescription{.index = 5, .name = "Gone"});
    EXPECT_EQ(ask(R"({"request":"getVaultListContent"})"), json::parseObject(R"({"error":"contract_error"})"));
    EXPECT_EQ(requestFailures(), 1);
}

// --- Reading kinds -------------------------------------------------------------------------------

class ReadingRequestsTest : public ExtensionRequestsTest {
protected:
    void SetUp() override
    {
        ExtensionRequestsTest::SetUp();
        TotpUrlDescriptor totp = TotpUrlDescriptor::fromSecret(kRfcSecret);
        perso = addPerso(0, "Personal", {},
                         {accountState("0_1", "Intranet", "0_0", "user@corp", "p@ss:word",
                                  {"https://intranet.example/login", "http://plain.example"}, totp),
                          accountState("0_2", "No code", "0_0", "n", "a")});
        pro = addPro(1, "Acme", "a@acme.example", {folderState("sv1/0_0", "Shared", "0_0", true)},
                     {accountState("sv1/1", "Readable", "sv1/0_0", "reader", "r-secret", {"https://r.example"}, totp),
                      accountState("sv1/2", "Blind", "sv1/0_0", "blind", "b-secret", {"https://b.example"}, totp)});
        pro->levels = {{"sv1/1", AccessLevel::ReaderAccess}, {"sv1/2", AccessLevel::BlindAccess}};
        lockedPro = addPro(2, "Locked", "l@locked.example", {}, {accountState("3", "Locked", "0_0", "l", "l-secret")});
        lockedPro->locked = true;
    }

    std::shared_ptr<MemoryVault> perso;
    std::shared_ptr<MemoryVault> pro;
    std::shared_ptr<MemoryVault> lockedPro;
};

TEST_F(ReadingRequestsTest, CredentialsCopyAndAddressOfAnAccountThatMaySeeSecrets)
{
    EXPECT_EQ(ask(R"({"request":"getAccountCredentials","vaultId":0,"accountId":"0_1"})"),
              json::parseObject(R"({"login":"user@corp","password":"p@ss:word","passwordShield":"weak"})"));
    // A reader sees secrets.
    EXPECT_EQ(ask(R"({"request":"getAccountCredentials","vaultId":1,"accountId":"sv1/1"})").at("password"), "r-secret");

    EXPECT_EQ(ask(R"({"request":"copyPassword","vaultId":1,"accountId":"sv1/1"})"), boost::json::object());
    EXPECT_EQ(copied, std::vector<std::string>{"r-secret sensitive cleared"});

    EXPECT_EQ(ask(R"({"request":"getHttpBasicAuthenticatedUrl","vaultId":0,"accountId":"0_1","url":"https://intranet.example/app?x=1#top"})"),
              json::parseObject(R"({"authenticatedUrl":"https://user%40corp:p%40ss%3Aword@intranet.example/app"})"));
    EXPECT_EQ(ask(R"({"request":"getHttpBasicAuthenticatedUrl","vaultId":0,"accountId":"0_1","url":"https://intranet.example/my%20page"})"),
              json::parseObject(R"({"authenticatedUrl":"https://user%40corp:p%40ss%3Aword@intranet.example/my%20page"})"));

    for (const char* secret : {"p@ss:word", "r-secret", "p%40ss%3Aword"}) {
        EXPECT_EQ(allLogsAndReports().find(secret), std::string::npos) << secret;
    }
}

TEST_F(ReadingRequestsTest, OneTimeCodeOfTheCurrentWindow)
{
    const std::int64_t before = QDateTime::currentSecsSinceEpoch();
    const boost::json::object answer = ask(R"({"request":"getAccountTotp","vaultId":1,"accountId":"sv1/1"})");
    const std::int64_t after = QDateTime::currentSecsSinceEpoch();
    const TotpUrlDescriptor totp = TotpUrlDescriptor::fromSecret(kRfcSecret);
    const std::string code = json::read<json::Text>(answer, "totp");
    EXPECT_TRUE(code == TotpStories::generateTotpAt(totp, before) || code == TotpStories::generateTotpAt(totp, after)) << code;
    const std::int64_t remaining = json::read<json::Integer>(answer, "remainingSeconds");
    EXPECT_GE(remaining, 1);
    EXPECT_LE(remaining, 30);
    EXPECT_EQ(answer.size(), 2u);
}

TEST_F(ReadingRequestsTest, RefusedReadsAnswerContractErrorAndAreReported)
{
    struct Case {
        const char* request;
        const char* why;
    };
    const Case cases[] = {
        {R"({"request":"getAccountCredentials","vaultId":9,"accountId":"0_1"})", "no such vault"},
        {R"({"request":"getAccountCredentials","vaultId":2,"accountId":"3"})", "locked vault"},
        {R"({"request":"getAccountCredentials","vaultId":0,"accountId":"0_9"})", "no such account"},
        {R"({"request":"getAccountCredentials","vaultId":1,"accountId":"sv1/2"})", "blind account"},
        {R"({"request":"getAccountCredentials","vaultId":"0","accountId":"0_1"})", "vault id as text"},
        {R"({"request":"getAccountCredentials","vaultId":0})", "no account id"},
        {R"({"request":"copyPassword","vaultId":1,"accountId":"sv1/2"})", "blind copy"},
        {R"({"request":"getAccountTotp","vaultId":1,"accountId":"sv1/2"})", "blind one-time code"},
        {R"({"request":"getAccountTotp","vaultId":0,"accountId":"0_2"})", "no one-time password"},
        {R"({"request":"getHttpBasicAuthenticatedUrl","vaultId":1,"accountId":"sv1/2","url":"https://b.example"})", "blind address"},
        {R"({"request":"getHttpBasicAuthenticatedUrl","vaultId":0,"accountId":"0_1","url":"https://attacker.example/"})", "another site"},
        {R"({"request":"getHttpBasicAuthenticatedUrl","vaultId":0,"accountId":"0_1","url":"http://intranet.example/"})", "plain http"},
        {R"({"request":"getHttpBasicAuthenticatedUrl","vaultId":0,"accountId":"0_1","url":"http://plain.example/"})", "the account's own http site"},
        {R"({"request":"getHttpBasicAuthenticatedUrl","vaultId":0,"accountId":"0_1","url":"https://intranet.example:8443/"})", "another port"},
        {R"({"request":"getHttpBasicAuthenticatedUrl","vaultId":0,"accountId":"0_1","url":"https://intranet.example.attacker.example/"})", "a longer host"},
        // A blank is no character of an address: the text reads as no site of the account's.
        {R"({"request":"getHttpBasicAuthenticatedUrl","vaultId":0,"accountId":"0_1","url":"https://intranet.example/my page"})", "a blank in the path"},
        {R"({"request":"getHttpBasicAuthenticatedUrl","vaultId":0,"accountId":"0_1","url":"https://intranet example/"})", "a blank in the host"},
        {R"({"request":7})", "request kind not a text"},
    };
    long reports = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(ask(c.request), json::parseObject(R"({"error":"contract_error"})")) << c.why;
        EXPECT_EQ(requestFailures(), ++reports) << c.why;
    }
    EXPECT_TRUE(copied.empty());
    for (const char* secret : {"b-secret", "p@ss:word", "l-secret"}) {
        EXPECT_EQ(allLogsAndReports().find(secret), std::string::npos) << secret;
    }
}

TEST_F(ReadingRequestsTest, MissingAndUnknownKinds)
{
    EXPECT_EQ(ask(R"({"vaultId":0})"), json::parseObject(R"({"error":"missing_request"})"));
    EXPECT_EQ(ask(R"({"request":"getVaultListContents"})"), json::parseObject(R"({"error":"unknwown_request"})"));
    EXPECT_EQ(requestFailures(), 0);
    EXPECT_EQ(ask(R"({"request":"ping"})"), json::parseObject(R"({"pong":true})"));
}

TEST_F(ReadingRequestsTest, EveryRequestRestartsTheAutolockOfEveryUnlockedVault)
{
    ask(R"({"request":"ping"})");
    ask(R"({"request":"nothing we know"})");
    EXPECT_EQ(perso->autolockResets, 2);
    EXPECT_EQ(pro->autolockResets, 2);
    EXPECT_EQ(lockedPro->autolockResets, 0);
    // Without a kind, nothing is served.
    ask(R"({})");
    EXPECT_EQ(perso->autolockResets, 2);
    EXPECT_NE(std::find(recorder().logs.begin(), recorder().logs.end(), "handleBrowserExtensionMessages ping"),
              recorder().logs.end());
}

TEST_F(ReadingRequestsTest, GeneratedPasswordsAreStrongAndFresh)
{
    const std::string first = json::read<json::Text>(ask(R"({"request":"generateStrongPassword"})"), "generatedPassword");
    const std::string second = json::read<json::Text>(ask(R"({"request":"generateStrongPassword"})"), "generatedPassword");
    EXPECT_EQ(first.size(), 18u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), ::islower));
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), ::isupper));
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), ::isdigit));
    EXPECT_EQ(allLogsAndReports().find(first), std::string::npos);
}

// --- Writing kinds -------------------------------------------------------------------------------

class WritingRequestsTest : public ExtensionRequestsTest {
protected:
    void SetUp() override
    {
        ExtensionRequestsTest::SetUp();
        perso = addPerso(0, "Personal", {}, {accountState("0_1", "Shop", "0_0", "me", "old")});
        pro = addPro(1, "Acme", "a@acme.example", {folderState("sv1/0_0", "Shared", "0_0", true)},
                     {accountState("sv1/1", "Edited", "sv1/0_0", "e", "e"), accountState("sv1/2", "Read", "sv1/0_0", "r", "r"),
                      accountState("sv1/3", "Blind", "sv1/0_0", "b", "b")});
        pro->levels = {{"sv1/1", AccessLevel::EditorAccess},
                       {"sv1/2", AccessLevel::ReaderAccess},
                       {"sv1/3", AccessLevel::BlindAccess}};
        locked = addPro(2, "Locked", "l@locked.example");
        locked->locked = true;
    }

    std::shared_ptr<MemoryVault> perso;
    std::shared_ptr<MemoryVault> pro;
    std::shared_ptr<MemoryVault> locked;
};

TEST_F(WritingRequestsTest, AccountsAreCreatedAtTheVaultRoot)
{
    struct Case {
        const char* request;
        const char* write;
    };
    const Case cases[] = {
        {R"({"request":"createAccountInVault","vaultId":0,"url":"https://www.shop.example:8443/cart?id=1#x","login":"me","password":"pw"})",
         "create me|www.shop.example|0_0|pw|https://www.shop.example:8443"},
        {R"({"request":"createAccountInVault","vaultId":0,"url":"shop.example/login","login":"me"})",
         "create me|shop.example|0_0||https://shop.example"},
        // Without an address: named after the login, no address at all.
        {R"({"request":"createAccountInVault","vaultId":0,"login":"me@mail","password":"pw"})", "create me@mail|me@mail|0_0|pw|"},
        {R"({"request":"createAccountInVault","vaultId":0,"url":"","login":"me@mail"})", "create me@mail|me@mail|0_0||"},
        {R"({"request":"createAccountInVault","vaultId":1,"url":"https://pro.example","password":"pw"})",
         "create |pro.example|0_0|pw|https://pro.example"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(ask(c.request), json::parseObject(R"({"success":true})")) << c.request;
        expected.push_back(c.write);
    }
    std::vector<std::string> writes = perso->writes;
    writes.insert(writes.end(), pro->writes.begin(), pro->writes.end());
    EXPECT_EQ(writes, expected);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);

    // An identical account: nothing created, still a success.
    perso->creates = false;
    EXPECT_EQ(ask(R"({"request":"createAccountInVault","vaultId":0,"url":"https://shop.example","login":"me"})"),
              json::parseObject(R"({"success":true})"));
}

TEST_F(WritingRequestsTest, UpdatesChangeOnlyWhatIsGiven)
{
    EXPECT_EQ(ask(R"({"request":"updateAccountInVault","vaultId":0,"accountId":"0_1","newLogin":"","newPassword":"n3w"})"),
              json::parseObject(R"({"success":true})"));
    EXPECT_EQ(ask(R"({"request":"updateAccountInVault","vaultId":1,"accountId":"sv1/1","newLogin":"l2","newPassword":"p2"})"),
              json::parseObject(R"({"success":true})"));
    EXPECT_EQ(ask(R"({"request":"updateAccountInVault","vaultId":0,"accountId":"0_1"})"), json::parseObject(R"({"success":true})"));
    EXPECT_EQ(perso->writes, std::vector<std::string>{"password 0_1 n3w"});
    EXPECT_EQ(pro->writes, (std::vector<std::string>{"login sv1/1 l2", "password sv1/1 p2"}));
    EXPECT_EQ(allLogsAndReports().find("n3w"), std::string::npos);
}

TEST_F(WritingRequestsTest, AddressesAreAddedWithoutQueryOrFragment)
{
    EXPECT_EQ(ask(R"({"request":"addUrlToAccount","vaultId":0,"accountId":"0_1","url":"https://shop.example/a?b=1#c"})"),
              json::parseObject(R"({"success":true})"));
    EXPECT_EQ(ask(R"({"request":"addUrlToAccount","vaultId":0,"accountId":"0_1","url":"https://shop.example/p#c?d"})"),
              json::parseObject(R"({"success":true})"));
    EXPECT_EQ(ask(R"({"request":"addUrlToAccount","vaultId":1,"accountId":"sv1/1","url":"https://shop.example"})"),
              json::parseObject(R"({"success":true})"));
    EXPECT_EQ(perso->writes, (std::vector<std::string>{"url 0_1 https://shop.example/a", "url 0_1 https://shop.example/p"}));
    EXPECT_EQ(pro->writes, std::vector<std::string>{"url sv1/1 https://shop.example"});
}

TEST_F(WritingRequestsTest, RefusedWritesChangeNothing)
{
    struct Case {
        const char* request;
        const char* answer;
    };
    const Case cases[] = {
        {R"({"request":"createAccountInVault","vaultId":2,"url":"https://x.example"})", R"({"success":false,"error":"vault_locked_or_missing"})"},
        {R"({"request":"createAccountInVault","vaultId":9,"url":"https://x.example"})", R"({"success":false,"error":"vault_locked_or_missing"})"},
        {R"({"request":"createAccountInVault","vaultId":0})", R"({"error":"contract_error"})"},
        {R"({"request":"createAccountInVault","url":"https://x.example"})", R"({"error":"contract_error"})"},
        {R"({"request":"updateAccountInVault","vaultId":2,"accountId":"3","newPassword":"x"})", R"({"success":false,"error":"vault_locked_or_missing"})"},
        {R"({"request":"updateAccountInVault","vaultId":1,"accountId":"sv1/2","newPassword":"x"})", R"({"error":"contract_error"})"},
        {R"({"request":"updateAccountInVault","vaultId":1,"accountId":"sv1/3","newLogin":"x"})", R"({"error":"contract_error"})"},
        {R"({"request":"updateAccountInVault","vaultId":0,"newLogin":"x"})", R"({"error":"contract_error"})"},
        {R"({"request":"addUrlToAccount","vaultId":2,"accountId":"3","url":"https://x.example"})", R"({"success":false,"error":"vault_locked_or_missing"})"},
        {R"({"request":"addUrlToAccount","vaultId":1,"accountId":"sv1/2","url":"https://x.example"})", R"({"error":"contract_error"})"},
        {R"({"request":"addUrlToAccount","vaultId":0,"accountId":"0_1"})", R"({"success":false})"},
        {R"({"request":"addUrlToAccount","vaultId":0,"accountId":"0_1","url":""})", R"({"success":false})"},
        {R"({"request":"addUrlToAccount","vaultId":0,"url":"https://x.example"})", R"({"success":false})"},
        {R"({"request":"addUrlToAccount","accountId":"0_1","url":"https://x.example"})", R"({"success":false})"},
    };
    for (const Case& c : cases) EXPECT_EQ(ask(c.request), json::parseObject(c.answer)) << c.request;
    EXPECT_TRUE(perso->writes.empty());
    EXPECT_TRUE(pro->writes.empty());
    EXPECT_TRUE(locked->writes.empty());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(WritingRequestsTest, AFailedWriteIsReportedAndAnswered)
{
    perso->failure = std::make_exception_ptr(std::runtime_error("synchronisation refused"));
    EXPECT_EQ(ask(R"({"request":"updateAccountInVault","vaultId":0,"accountId":"0_1","newPassword":"s3cr3t-new"})"),
              json::parseObject(R"({"error":"contract_error"})"));
    EXPECT_EQ(requestFailures(), 1);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(allLogsAndReports().find("s3cr3t-new"), std::string::npos);
}

// --- The loader ----------------------------------------------------------------------------------

TEST_F(WritingRequestsTest, AWriteShowsTheLoaderUntilItEnds)
{
    Gate gate;
    perso->duringWrite = [&gate] { return gate.wait(); };
    send(json::parseObject(R"({"request":"createAccountInVault","vaultId":0,"url":"https://x.example"})"));
    spinUntil([&] { return gate.waiting == 1; });
    EXPECT_TRUE(loadingStateNotifier().value().isLoading);
    gate.open();
    EXPECT_EQ(nextAnswer(), json::parseObject(R"({"success":true})"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(WritingRequestsTest, WritesSideBySideKeepTheLoaderUntilTheLastEnds)
{
    Gate first;
    Gate second;
    perso->duringWrite = [&first] { return first.wait(); };
    pro->duringWrite = [&second] { return second.wait(); };
    send(json::parseObject(R"({"request":"createAccountInVault","vaultId":0,"url":"https://x.example"})"));
    send(json::parseObject(R"({"request":"addUrlToAccount","vaultId":1,"accountId":"sv1/1","url":"https://y.example"})"));
    spinUntil([&] { return first.waiting == 1 && second.waiting == 1; });
    first.open();
    EXPECT_EQ(nextAnswer(), json::parseObject(R"({"success":true})"));
    EXPECT_TRUE(loadingStateNotifier().value().isLoading);
    second.open();
    EXPECT_EQ(nextAnswer(), json::parseObject(R"({"success":true})"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

// A story that shows the loader while a write runs keeps it past the write's end; a story
// that hides it meanwhile leaves the write's.
TEST_F(WritingRequestsTest, AWriteAndAStoryHideOnlyTheirOwnLoader)
{
    for (const bool storyEndsFirst : {false, true}) {
        SCOPED_TRACE(storyEndsFirst ? "story ends first" : "write ends first");
        Gate gate;
        perso->duringWrite = [&gate] { return gate.wait(); };
        send(json::parseObject(R"({"request":"createAccountInVault","vaultId":0,"url":"https://x.example"})"));
        spinUntil([&] { return gate.waiting == 1; });
        showLoader("Synchronising");
        if (storyEndsFirst) {
            hideLoader();
            EXPECT_TRUE(loadingStateNotifier().value().isLoading);
        }
        gate.open();
        EXPECT_EQ(nextAnswer(), json::parseObject(R"({"success":true})"));
        EXPECT_EQ(loadingStateNotifier().value().isLoading, !storyEndsFirst);
        hideLoader();
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        perso->duringWrite = nullptr;
    }
}

TEST_F(WritingRequestsTest, TheLoaderOfARunningSynchronisationStaysShown)
{
    showLoader();
    ask(R"({"request":"ping"})");
    ask(R"({"request":"getAccountCredentials","vaultId":9,"accountId":"0_1"})");
    ask(R"({"request":"createAccountInVault","vaultId":0,"url":"https://x.example"})");
    ask(R"({"request":"updateAccountInVault","vaultId":2,"accountId":"3","newPassword":"x"})");
    EXPECT_TRUE(loadingStateNotifier().value().isLoading);
}

// --- Lock and unlock -----------------------------------------------------------------------------

class LockRequestsTest : public ExtensionRequestsTest {
protected:
    void SetUp() override
    {
        ExtensionRequestsTest::SetUp();
        vault = addPerso(0, "Personal");
        vault->locked = true;
        BrowserUIEvents::onUnlockVaultBrowserRequest = [this](std::int64_t index) { return unlockPrompt(index); };
        BrowserUIEvents::onLockVaultBrowserRequest = [this](std::int64_t index) {
            prompts.push_back("lock " + std::to_string(index));
            return done();
        };
    }

    // What the user does in the window: unlocks unless told to leave the prompt.
    QCoro::Task<> unlockPrompt(std::int64_t index)
    {
        prompts.push_back("unlock " + std::to_string(index));
        if (holdPrompt) co_await gate.wait();
        if (index != 0) throw std::invalid_argument("No vault with id " + std::to_string(index));
        if (!userLeaves) vault->locked = false;
    }

    std::shared_ptr<MemoryVault> vault;
    std::vector<std::string> prompts;
    bool userLeaves = false;
    bool holdPrompt = false;
    Gate gate;
};

TEST_F(LockRequestsTest, UnlockWaitsForTheUserThenRefreshesTheExtensions)
{
    EXPECT_EQ(ask(R"({"request":"unlockVault","vaultId":0})"), json::parseObject(R"({"success":true})"));
    EXPECT_EQ(prompts, std::vector<std::string>{"unlock 0"});
    EXPECT_EQ(pushes, std::vector<std::string>{R"({"msgFromApp":"forceRefresh"})"});
    EXPECT_FALSE(browserUnlockInProgress());
}

TEST_F(LockRequestsTest, ALeftPromptAnswersNoSuccessAndAllowsTheNextUnlock)
{
    userLeaves = true;
    EXPECT_EQ(ask(R"({"request":"unlockVault","vaultId":0})"), json::parseObject(R"({"success":false})"));
    EXPECT_FALSE(browserUnlockInProgress());
    EXPECT_TRUE(pushes.empty());
    userLeaves = false;
    EXPECT_EQ(ask(R"({"request":"unlockVault","vaultId":0})"), json::parseObject(R"({"success":true})"));
}

TEST_F(LockRequestsTest, OneUnlockAtATime)
{
    holdPrompt = true;
    send(json::parseObject(R"({"request":"unlockVault","vaultId":0})"));
    spinUntil([&] { return gate.waiting == 1; });
    EXPECT_TRUE(browserUnlockInProgress());
    EXPECT_EQ(ask(R"({"request":"unlockVault","vaultId":0})"),
              json::parseObject(R"({"success":false,"error":"unlock_in_progress"})"));
    // Other requests go on meanwhile.
    EXPECT_EQ(ask(R"({"request":"ping"})"), json::parseObject(R"({"pong":true})"));
    gate.open();
    EXPECT_EQ(nextAnswer(), json::parseObject(R"({"success":true})"));
    EXPECT_EQ(prompts, std::vector<std::string>{"unlock 0"});
    EXPECT_FALSE(browserUnlockInProgress());
}

TEST_F(LockRequestsTest, FailedUnlocksLeaveNoUnlockMarked)
{
    EXPECT_EQ(ask(R"({"request":"unlockVault"})"), json::parseObject(R"({"error":"contract_error"})"));
    EXPECT_FALSE(browserUnlockInProgress());
    EXPECT_EQ(ask(R"({"request":"unlockVault","vaultId":4})"), json::parseObject(R"({"error":"contract_error"})"));
    EXPECT_FALSE(browserUnlockInProgress());
    EXPECT_EQ(requestFailures(), 2);
    EXPECT_EQ(ask(R"({"request":"unlockVault","vaultId":0})"), json::parseObject(R"({"success":true})"));
}

TEST_F(LockRequestsTest, LockGoesThroughTheWindowThenRefreshesTheExtensions)
{
    vault->locked = false;
    EXPECT_EQ(ask(R"({"request":"lockVault","vaultId":0})"), boost::json::object());
    EXPECT_EQ(prompts, std::vector<std::string>{"lock 0"});
    EXPECT_EQ(pushes, std::vector<std::string>{R"({"msgFromApp":"forceRefresh"})"});
    EXPECT_EQ(ask(R"({"request":"lockVault"})"), json::parseObject(R"({"error":"contract_error"})"));
}

}  // namespace
}  // namespace tessaly::testing

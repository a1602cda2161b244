// The requests on a professional vault of the local organisation server: each shared vault's
// account gets the level the user has in that shared vault, whatever vault the window shows.

#include <gtest/gtest.h>

#include "browser/requests/extension_requests.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "tests/vaults_pro/pro_access_fixture.h"
#include "tests/vaults_pro/pro_vault_test_access.h"

namespace tessaly::testing {
namespace {

// A shared vault with fixed content and level, synchronised with nothing.
class FixedSharedVault final : public ProSharedVaultOrchestratorInterface {
public:
    // No override below adds, edits or removes an account, so the effect of a request shows in
    // events alone.
    FixedSharedVault(std::int64_t id, AccessLevel level, InternetAccountDTO account) : m_id(id), m_level(level)
    {
        m_content.internetAccountList.push_back(std::move(account));
    }
    std::int64_t id() const override { return m_id; }
    std::string name() const override { return "Shared " + std::to_string(m_id); }
    std::optional<AccessLevel> accessLevel() const override { return m_level; }
    const RawProSharedVaultContent& content() const override { return m_content; }
    std::string nextElementID() override { return m_content.nextElementID(); }
    // Events are recorded and not applied to m_content. After a login edit the account still reads
    // "login7", so a test has to look in events, not at the account.
    void addEvent(TessalyEvent event) override { events.push_back(std::move(event)); }
    void updateFromRemoteData(const ProSharedVaultRemoteData&) override {}
    QCoro::Task<> synchroniseSharedVault(std::shared_ptr<TessalyProApi>, PasswordOccurrences) override { co_return; }
    // Only the id is filled in; the other members keep their defaults.
    ProSharedVaultRemoteData getCachableSharedVaultData() const override
    {
        ProSharedVaultRemoteData data;
        data.id = m_id;
        return data;
    }

    std::vector<TessalyEvent> events;

private:
    std::int64_t m_id;
    AccessLevel m_level;
    RawProSharedVaultContent m_content;
};

// Each test enrols one professional vault and hangs three shared vaults on it, one per access
// level, so the account id in a request picks the level it meets. Positions in sharedVaults follow
// the table in SetUp: 0 is vault 7 (editor), 1 is vault 8 (reader), 2 is vault 9 (blind).
class ProVaultRequestsTest : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        // The running test's name goes into the email, so tests of different names do not enrol
        // the same user.
        index = enrolUnlocked(newEmail(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        vault = realVault(index);
        const std::pair<std::int64_t, AccessLevel> shares[] = {
            {7, AccessLevel::EditorAccess}, {8, AccessLevel::ReaderAccess}, {9, AccessLevel::BlindAccess}};
        // Texts follow from the id: 7 gives the login "login7" and the password "secret-7", eight
        // characters long. The account id is "1" in all three, so only the shared vault's id tells
        // the accounts apart.
        for (const auto& [id, level] : shares) {
            auto shared = std::make_shared<FixedSharedVault>(
                id, level,
                InternetAccountDTO{.id = "1", .parentID = "0_0", .name = "Shared " + std::to_string(id),
                                   .login = "login" + std::to_string(id), .password = "secret-" + std::to_string(id)});
            ProVaultOrchestratorTestAccess::addSharedVault(*vault, shared);
            sharedVaults.push_back(shared);
        }
        // The shared vaults came in through the test access, so the state is rebuilt before
        // requests look for their accounts in it.
        vault->rebuildFullState();
        // The server knows nothing of these shared vaults: their recipients are none.
        addOrganisationFault({{"action", "error"}, {"status", 200}, {"body", {{"recipients", boost::json::array()}}},
                              {"times", 0}, {"endpoint", "get-recipients-for-shared-vault"}});
    }

    void TearDown() override
    {
        clearOrganisationFaults();
        ProAccessTest::TearDown();
    }

    // Takes the request as JSON text, runs it through the extension's message handler and waits up
    // to 30 seconds. A refusal comes back as an ordinary object with an "error" member, so tests
    // compare it like any other answer.
    boost::json::object ask(const std::string& request)
    {
        return runTask(handleBrowserExtensionMessages(json::parseObject(request)), 30s).toObject();
    }
    std::string vaultId() const { return std::to_string(index); }

    std::int64_t index = 0;
    std::shared_ptr<ProVaultOrchestrator> vault;
    std::vector<std::shared_ptr<FixedSharedVault>> sharedVaults;
};

TEST_F(ProVaultRequestsTest, EachSharedVaultsLevelDecides)
{
    const boost::json::object contractError = json::parseObject(R"({"error":"contract_error"})");
    // "sv8/1" means account 1 of shared vault 8. Reader access is enough to be given the password.
    EXPECT_EQ(ask(R"({"request":"getAccountCredentials","vaultId":)" + vaultId() + R"(,"accountId":"sv8/1"})").at("password"),
              "secret-8");
    EXPECT_EQ(ask(R"({"request":"getAccountCredentials","vaultId":)" + vaultId() + R"(,"accountId":"sv9/1"})"), contractError);
    // Reading and changing are separate rights: the vault that has just given out its password
    // refuses a new one, and its empty event list shows that nothing was recorded before the
    // refusal.
    EXPECT_EQ(ask(R"({"request":"updateAccountInVault","vaultId":)" + vaultId() +
                  R"(,"accountId":"sv8/1","newPassword":"changed"})"),
              contractError);
    EXPECT_TRUE(sharedVaults[1]->events.empty());
    EXPECT_EQ(ask(R"({"request":"updateAccountInVault","vaultId":)" + vaultId() +
                  R"(,"accountId":"sv7/1","newLogin":"new-login"})"),
              json::parseObject(R"({"success":true})"));
    // Only newLogin was sent, so one event is expected. A second one would mean that a member
    // absent from the request was treated as a change.
    ASSERT_EQ(sharedVaults[0]->events.size(), 1u);
    EXPECT_EQ(sharedVaults[0]->events[0].tag(), "editInternetAccountLogin");

    const std::string list = json::serialize(ask(R"({"request":"getVaultListContent"})"));
    // Each fragment spans neighbouring members, so their order in the answer matters too. The
    // length 8 is that of "secret-8" and "secret-9". The third fragment names no login;
    // canUpdateSecrets being true is what ties it to the editor vault.
    for (const char* expected : {R"("login":"login8","redirectUrls":[],"hasPassword":true,"pwdLength":8,"passwordShield":"unknown","hasTotp":false,"canSeeSecrets":true,"canUpdateSecrets":false})",
                                 R"("login":"login9","redirectUrls":[],"hasPassword":true,"pwdLength":8,"passwordShield":"unknown","hasTotp":false,"canSeeSecrets":false,"canUpdateSecrets":false})",
                                 R"("passwordShield":"weak","hasTotp":false,"canSeeSecrets":true,"canUpdateSecrets":true})"}) {
        EXPECT_NE(list.find(expected), std::string::npos) << expected << "\n" << list;
    }
    // The list gives a password's length and rights but not its text, even for the accounts whose
    // secrets the user can see.
    EXPECT_EQ(list.find("secret-"), std::string::npos);
}

TEST_F(ProVaultRequestsTest, AccountsAreCreatedAtTheVaultsOwnRoot)
{
    EXPECT_EQ(ask(R"({"request":"createAccountInVault","vaultId":)" + vaultId() +
                  R"(,"url":"https://intranet.example/home","login":"me","password":"pw"})"),
              json::parseObject(R"({"success":true})"));
    const auto state = vault->unlockedState();
    // No name was sent: the account is found by the host of its address, which the request handler
    // used as the name.
    const auto created = std::find_if(state->internetAccounts().begin(), state->internetAccounts().end(),
                                      [](const auto& account) { return account->name() == "intranet.example"; });
    ASSERT_NE(created, state->internetAccounts().end());
    EXPECT_EQ((*created)->parentID(), "0_0");
    // The stored address ends at the host; the path of the requested page is dropped.
    EXPECT_EQ((*created)->urls(), std::vector<std::string>{"https://intranet.example"});
    // Accounts of shared vaults carry a slash in their id, as in "sv8/1". An id without one shows
    // that the account went into the vault itself.
    EXPECT_EQ((*created)->id().find('/'), std::string::npos);
}

}  // namespace
}  // namespace tessaly::testing

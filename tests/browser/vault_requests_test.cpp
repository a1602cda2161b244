// The requests on a real personal vault of the local server, reached through the vault list:
// what the extension asks is what the vault holds afterwards.

#include <gtest/gtest.h>

#include "browser/requests/extension_requests.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "tests/vaults/vaults_fixture.h"

namespace tessaly::testing {
namespace {

// Each test starts from one unlocked personal vault with id 0, entered in the vault list. The
// requests know it only as "vaultId":0, while the tests look at the same vault directly through
// the pointer kept here, so a reply and the vault's real contents can be compared.
class VaultRequestsTest : public PersoVaultTest {
protected:
    void SetUp() override
    {
        PersoVaultTest::SetUp();
        vault = createVault(0, "Personal");
        // ask() passes the handler nothing but JSON, so the vault has to be in the list before the
        // first request can find it by its id.
        runTask(vaultListOrchestrator().addPersoVault(vault));
    }

    // Replies come back as parsed objects, whose equality ignores the order of keys. Tests that
    // care about the exact text serialize the reply first.
    static boost::json::object ask(std::string_view request)
    {
        return runTask(handleBrowserExtensionMessages(json::parseObject(request)), 30s).toObject();
    }

    // Throws instead of using an EXPECT because it has to return an account. Any count other than
    // one ends the test, which also makes each call a check that nothing was added twice.
    std::shared_ptr<const InternetAccountState> onlyAccount() const
    {
        const auto& accounts = vault->unlockedState()->internetAccounts();
        if (accounts.size() != 1) throw std::runtime_error("expected one account, found " + std::to_string(accounts.size()));
        return accounts.front();
    }

    std::shared_ptr<PersoVaultOrchestrator> vault;
};

TEST_F(VaultRequestsTest, WhatTheExtensionWritesIsWhatTheVaultHolds)
{
    const boost::json::object success = json::parseObject(R"({"success":true})");
    EXPECT_EQ(ask(R"({"request":"createAccountInVault","vaultId":0,"url":"https://shop.example/cart?id=1","login":"me","password":"pw-1"})"),
              success);
    // The same account again: nothing more.
    EXPECT_EQ(ask(R"({"request":"createAccountInVault","vaultId":0,"url":"https://shop.example/cart","login":"me","password":"pw-1"})"),
              success);
    // Fails if the second creation added an account. The two URLs differ only by "?id=1", and both
    // come down to the same site, login and password.
    auto account = onlyAccount();
    EXPECT_EQ(account->name(), "shop.example");
    EXPECT_EQ(account->parentID(), "0_0");
    // Creation keeps only scheme and host: "/cart?id=1" is gone, and the host alone became the
    // name.
    EXPECT_EQ(account->urls(), std::vector<std::string>{"https://shop.example"});

    EXPECT_EQ(ask(R"({"request":"updateAccountInVault","vaultId":0,"accountId":")" + account->id() +
                  R"(","newLogin":"me2","newPassword":"pw-2"})"),
              success);
    EXPECT_EQ(ask(R"({"request":"addUrlToAccount","vaultId":0,"accountId":")" + account->id() +
                  R"(","url":"https://shop.example/login?next=1#top"})"),
              success);
    account = onlyAccount();
    EXPECT_EQ(account->login(), "me2");
    EXPECT_EQ(account->password(), "pw-2");
    EXPECT_EQ(account->urls(), (std::vector<std::string>{"https://shop.example", "https://shop.example/login"}));

    EXPECT_EQ(ask(R"({"request":"getAccountCredentials","vaultId":0,"accountId":")" + account->id() + R"("})"),
              json::parseObject(R"({"login":"me2","password":"pw-2","passwordShield":"weak"})"));
    // Compared as text, so the order of the keys counts too. The list gives the password's length,
    // 4 for "pw-2", and its strength, but not the password itself.
    EXPECT_EQ(json::serialize(ask(R"({"request":"getVaultListContent"})")),
              R"({"persoVaults":[{"id":0,"name":"Personal","isLocked":false,"children":[{"type":"account","id":")" +
                  account->id() +
                  R"(","name":"shop.example","login":"me2","redirectUrls":["https://shop.example","https://shop.example/login"],)"
                  R"("hasPassword":true,"pwdLength":4,"passwordShield":"weak","hasTotp":false,"canSeeSecrets":true,"canUpdateSecrets":true}]}],"proVaults":[]})");
    // Comes last so that the logs of all the requests above are covered, for the replaced password
    // as well as the current one.
    expectNoSecretInLogs({"pw-1", "pw-2"});
}

// Without any vault shown in the window, each account's access is that of its own vault.
TEST_F(VaultRequestsTest, AccessComesFromTheAccountsOwnVault)
{
    const auto shared = addSharedVault(*vault, "1_9");
    runTask(vault->createInternetAccount("reader", "Shared", std::nullopt, "1_9/0_0", "s3cret", std::nullopt,
                                         {"https://shared.example"}));
    // The account is created before the access is lowered to reader. The level is set directly on
    // the shared vault's object, so the full state is rebuilt by hand before any request is made.
    shared->accessLevel = AccessLevel::ReaderAccess;
    vault->_rebuildFullState();
    const std::string id = onlyAccount()->id();

    EXPECT_EQ(ask(R"({"request":"getAccountCredentials","vaultId":0,"accountId":")" + id + R"("})").at("password"), "s3cret");
    // A reader may fetch the password but not change it: the write is answered with an error, and
    // the stored value is read again below to show that it did not move.
    EXPECT_EQ(ask(R"({"request":"updateAccountInVault","vaultId":0,"accountId":")" + id + R"(","newPassword":"changed"})"),
              json::parseObject(R"({"error":"contract_error"})"));
    EXPECT_EQ(onlyAccount()->password(), "s3cret");
}

TEST_F(VaultRequestsTest, ALockedVaultIsListedEmptyAndRefusesWrites)
{
    runTask(vault->lock());
    EXPECT_EQ(json::serialize(ask(R"({"request":"getVaultListContent"})")),
              R"({"persoVaults":[{"id":0,"name":"Personal","isLocked":true,"children":[]}],"proVaults":[]})");
    // Creation answers a locked vault with "success":false and a precise error, while a
    // credentials request gets the general contract_error with no "success" key.
    EXPECT_EQ(ask(R"({"request":"createAccountInVault","vaultId":0,"url":"https://x.example"})"),
              json::parseObject(R"({"success":false,"error":"vault_locked_or_missing"})"));
    EXPECT_EQ(ask(R"({"request":"getAccountCredentials","vaultId":0,"accountId":"0_1"})"),
              json::parseObject(R"({"error":"contract_error"})"));
}

}  // namespace
}  // namespace tessaly::testing
